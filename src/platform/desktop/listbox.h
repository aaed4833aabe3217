// A list box control holding text items. On Windows a real LISTBOX control
// worked through its messages (LB_GETCOUNT, LB_GETTEXT, LB_ADDSTRING);
// elsewhere a model with the same rules.
#ifndef TERAZI_PLATFORM_DESKTOP_LISTBOX_H_
#define TERAZI_PLATFORM_DESKTOP_LISTBOX_H_

#include <memory>
#include <string>

#include "platform/status.h"

namespace terazi {

class ListBox {
 public:
  // A sorted list box (LBS_SORT) places each added item in its sort order:
  // without regard to letter case, in the order of the Turkish alphabet
  // (C < Ç < D, H < I < İ < J), an item equal to others after them.
  static Status Create(bool sorted, std::unique_ptr<ListBox>* list_box);
  ~ListBox();
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  // The native handle (the control's HWND on Windows).
  void* handle() const;

  int Count() const;
  // The UTF-8 text of the item at the 0-based `index`; empty when there is no
  // such item.
  std::string ItemText(int index) const;
  // Adds `text` (UTF-8) without naming a position: last, or in sort order
  // when the list box is sorted. Fails when the list box refuses it.
  Status AddItem(const std::string& text);

 private:
  struct Impl;
  explicit ListBox(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace terazi

#endif  // TERAZI_PLATFORM_DESKTOP_LISTBOX_H_
