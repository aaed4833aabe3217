#include "texts/texts.h"

namespace terazi {

void FillText(std::string_view text, std::initializer_list<Placed> values,
              std::string* out) {
  // Room for the text with every value, asked for once (and never less
  // than a reused `out` has: the library would give it back).
  size_t room = out->size() + text.size();
  for (const Placed& placed : values) room += placed.value.size();
  if (room > out->capacity()) out->reserve(room);
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    const size_t close =
        open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      out->append(text.substr(i));
      break;
    }
    out->append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const Placed* placed = values.begin();
    while (placed != values.end() && placed->name != name) ++placed;
    out->append(placed != values.end() ? placed->value
                                       : text.substr(open, close + 1 - open));
    i = close + 1;
  }
}

std::string FillText(std::string_view text,
                     std::initializer_list<Placed> values) {
  std::string out;
  FillText(text, values, &out);
  return out;
}

}  // namespace terazi
