#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/listbox.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

// The lower-case form of a code point under Turkish rules, for the letters
// a Turkish list holds: I -> ı, İ -> i.
char32_t TurkishLower(char32_t c) {
  if (c == U'I') return U'ı';
  if (c == U'İ') return U'i';
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == U'Ğ' || c == U'Ş') return c + 1;
  return c;
}

// A sort weight per character: other characters before letters, letters in
// the order of the Turkish alphabet without regard to case, and every other
// character after them in code point order.
unsigned long Weight(char32_t c) {
  constexpr unsigned long kLetters = 0x110000;
  c = TurkishLower(c);
  auto letter = [](char32_t base) {
    return kLetters + static_cast<unsigned long>(base - U'a') * 4;
  };
  if (c >= U'a' && c <= U'z') return letter(c);
  switch (c) {
    case U'ç':
      return letter(U'c') + 2;
    case U'ğ':
      return letter(U'g') + 2;
    case U'ı':
      return letter(U'h') + 2;
    case U'ö':
      return letter(U'o') + 2;
    case U'ş':
      return letter(U's') + 2;
    case U'ü':
      return letter(U'u') + 2;
  }
  if (c < U'a') return c;
  return kLetters * 2 + c;
}

std::vector<unsigned long> SortKey(const std::string& text) {
  std::vector<unsigned long> key;
  for (char32_t c : Utf8ToU32(text)) key.push_back(Weight(c));
  return key;
}

}  // namespace

struct ListBox::Impl {
  bool sorted = false;
  std::vector<std::string> items;
};

ListBox::ListBox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ListBox::~ListBox() = default;

Status ListBox::Create(bool sorted, std::unique_ptr<ListBox>* list_box) {
  auto impl = std::make_unique<Impl>();
  impl->sorted = sorted;
  list_box->reset(new ListBox(std::move(impl)));
  return Status();
}

void* ListBox::handle() const { return impl_.get(); }

int ListBox::Count() const { return static_cast<int>(impl_->items.size()); }

std::string ListBox::ItemText(int index) const {
  if (index < 0 || index >= Count()) return std::string();
  return impl_->items[static_cast<size_t>(index)];
}

Status ListBox::AddItem(const std::string& text) {
  std::vector<std::string>& items = impl_->items;
  if (!impl_->sorted) {
    items.push_back(text);
    return Status();
  }
  const std::vector<unsigned long> key = SortKey(text);
  const auto place = std::upper_bound(
      items.begin(), items.end(), key,
      [](const std::vector<unsigned long>& k, const std::string& item) {
        return k < SortKey(item);
      });
  items.insert(place, text);
  return Status();
}

}  // namespace terazi
