// The names that went into the files with letters the code page could not
// write: a closest letter or '?' stands in for them on the labels.
#ifndef TERAZI_EXPORT_INEXACT_NAMES_H_
#define TERAZI_EXPORT_INEXACT_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "posdb/product_row.h"

namespace terazi {

// Counts the rows whose name was written inexactly and keeps the first
// kListed of them, so that its memory stays the same however many there are.
class InexactNames {
 public:
  static constexpr size_t kListed = 10;

  // Notes a row whose name went into a file inexactly.
  void Add(const ProductRow& row);

  uint64_t count() const { return count_; }

  // The Turkish list told after the completion message, no line end at its
  // end: how many names the code page `code_page` could not write exactly,
  // the first kListed as name (as the database holds it) and barcode, then
  // how many more. "" when every name was written exactly.
  std::string Report(unsigned code_page, size_t listed = kListed) const;

 private:
  struct Entry {
    std::string name;     // as shown in the message
    std::string barcode;  // as shown in the message
  };
  uint64_t count_ = 0;
  std::vector<Entry> listed_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_INEXACT_NAMES_H_
