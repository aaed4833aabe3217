/*
 * Backs ListBox with a real LISTBOX control: Create makes a popup control without WS_VISIBLE, and
 * every other call sends it one wide message, converting between UTF-8 and UTF-16. The object owns
 * the window and destroys it; sorting is left to the control's LBS_SORT style.
 */
#include <windows.h>

#include <memory>
#include <string>

#include "platform/desktop/listbox.h"
#include "platform/unicode.h"
#include "platform/win32_error.h"

namespace terazi {

struct ListBox::Impl {
  HWND hwnd = nullptr;
};

ListBox::ListBox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ListBox::~ListBox() {
  if (impl_->hwnd != nullptr) DestroyWindow(impl_->hwnd);
}

Status ListBox::Create(bool sorted, std::unique_ptr<ListBox>* list_box) {
  auto impl = std::make_unique<Impl>();
  // LBS_HASSTRINGS makes the control keep its own copy of each item's text, which LB_GETTEXT later
  // reads back.
  const DWORD style = WS_POPUP | LBS_HASSTRINGS | (sorted ? LBS_SORT : 0);
  impl->hwnd =
      CreateWindowExW(0, L"LISTBOX", L"", style, 0, 0, 200, 200, nullptr,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  // On failure the reason comes from the thread's last error, and `list_box` is left as it was.
  if (impl->hwnd == nullptr) return LastErrorStatus("CreateWindowExW(LISTBOX)");
  list_box->reset(new ListBox(std::move(impl)));
  return Status();
}

void* ListBox::handle() const { return impl_->hwnd; }

int ListBox::Count() const {
  return static_cast<int>(SendMessageW(impl_->hwnd, LB_GETCOUNT, 0, 0));
}

std::string ListBox::ItemText(int index) const {
  const LRESULT length =
      SendMessageW(impl_->hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // The length is asked first so the buffer holds the text plus its NUL; an index outside the list
  // answers LB_ERR (-1) and gives empty text.
  if (length == LB_ERR || length < 0) return std::string();
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const LRESULT copied =
      SendMessageW(impl_->hwnd, LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&text[0]));
  if (copied == LB_ERR || copied < 0) return std::string();
  // Cutting to the count copied drops the NUL written into the extra unit.
  text.resize(static_cast<size_t>(copied));
  return Utf16ToUtf8(text);
}

Status ListBox::AddItem(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  const LRESULT r = SendMessageW(impl_->hwnd, LB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(wide.c_str()));
  // LB_ERRSPACE is negative like LB_ERR, so it must be tested before `r < 0` to keep its own
  // message.
  if (r == LB_ERRSPACE) return Status::Error("The list box is full");
  if (r < 0) return Status::Error("The list box refused the item");
  return Status();
}

}  // namespace terazi
