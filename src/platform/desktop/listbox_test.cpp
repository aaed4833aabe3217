/*
 * Tests ListBox only through its public calls, so the same tests hold for the Windows control and
 * the model elsewhere: adding order, Turkish case-blind sorting, and reading outside the list.
 */
#include "platform/desktop/listbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace terazi {
namespace {

using Items = std::vector<std::string>;

// Adds `added` in order and reads every item back by index; a failed creation is recorded and
// yields an empty list, so the caller's comparison fails too.
Items Fill(bool sorted, const Items& added) {
  std::unique_ptr<ListBox> list_box;
  const Status s = ListBox::Create(sorted, &list_box);
  EXPECT_TRUE(s.ok()) << s.message();
  if (!list_box) return {};
  for (const std::string& item : added) {
    EXPECT_TRUE(list_box->AddItem(item).ok()) << item;
  }
  Items items;
  for (int i = 0; i < list_box->Count(); ++i) {
    items.push_back(list_box->ItemText(i));
  }
  return items;
}

TEST(ListBoxTest, UnsortedListKeepsTheOrderOfAdding) {
  const Items added = {"b", "", "A", "Çay 🍵", "b"};
  EXPECT_EQ(Fill(false, added), added);
}

// Each case puts one Turkish letter between its neighbours (C < Ç < D, U < Ü < V, O < Ö < P), and
// the first checks that case is ignored.
TEST(ListBoxTest, SortedListPlacesItemsInTurkishOrderIgnoringCase) {
  struct Case {
    Items added;
    Items sorted;
  } cases[] = {
      {{"b", "C", "a"}, {"a", "b", "C"}},
      {{"Dondurma", "Çay", "cacık"}, {"cacık", "Çay", "Dondurma"}},
      {{"Tuz", "şeker", "Ayran"}, {"Ayran", "şeker", "Tuz"}},
      {{"Üzüm", "Uskumru", "Vişne"}, {"Uskumru", "Üzüm", "Vişne"}},
      {{"Öz", "Pide", "Orkinos"}, {"Orkinos", "Öz", "Pide"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(true, c.added), c.sorted) << "first added: " << c.added[0];
  }
}

// Index 0 of an empty list, and -1 or 1 of a one-item list, all read as empty text.
TEST(ListBoxTest, ItemTextOutsideTheListIsEmpty) {
  std::unique_ptr<ListBox> list_box;
  ASSERT_TRUE(ListBox::Create(false, &list_box).ok());
  EXPECT_EQ(list_box->Count(), 0);
  EXPECT_EQ(list_box->ItemText(0), "");
  ASSERT_TRUE(list_box->AddItem("x").ok());
  EXPECT_EQ(list_box->Count(), 1);
  EXPECT_EQ(list_box->ItemText(-1), "");
  EXPECT_EQ(list_box->ItemText(1), "");
  EXPECT_EQ(list_box->ItemText(0), "x");
}

}  // namespace
}  // namespace terazi
