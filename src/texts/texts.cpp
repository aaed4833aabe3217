#include "texts/texts.h"

namespace terazi {

std::string FillText(std::string_view text,
                     std::initializer_list<Placed> values) {
  std::string out;
  out.reserve(text.size());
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
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const Placed* placed = values.begin();
    while (placed != values.end() && placed->name != name) ++placed;
    out.append(placed != values.end() ? placed->value
                                      : text.substr(open, close + 1 - open));
    i = close + 1;
  }
  return out;
}

}  // namespace terazi
