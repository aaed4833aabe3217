/*
 * Builds a list's report text from the heading, the kept lines and a count of the items not
 * listed.
 */
#include "export/listed_items.h"

#include "texts/texts.h"

namespace terazi {

std::string ListedItems::Report(const std::string& heading, const char* more,
                                size_t listed) const {
  if (count_ == 0) return "";
  if (listed > lines_.size()) listed = lines_.size();
  std::string text = heading;
  for (size_t i = 0; i < listed; ++i) text += "\n" + lines_[i];
  // With 12 items counted and 2 listed, this last line counts 10.
  if (count_ > listed) {
    text += "\n" + FillText(more, {{"sayı", std::to_string(count_ - listed)}});
  }
  return text;
}

}  // namespace terazi
