#include "texts/texts.h"

namespace terazi {

std::string FillText(std::string_view text,
                     std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  const std::string_view* value = values.begin();
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    const size_t close =
        open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    if (value != values.end()) out.append(*value++);
    i = close + 1;
  }
  return out;
}

}  // namespace terazi
