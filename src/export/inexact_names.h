// The names that went into the files with letters the code page could not
// write: a closest letter or '?' stands in for them on the labels.
#ifndef TERAZI_EXPORT_INEXACT_NAMES_H_
#define TERAZI_EXPORT_INEXACT_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "export/listed_items.h"
#include "platform/scratch_file.h"
#include "posdb/product_row.h"

namespace terazi {

// Counts the names written inexactly, each name once: the rows of one item
// (one per portion or price) carry the same name and barcode and are one
// entry, listed (ListedItems): the first kListed kept for the message, and
// every entry's line spooled for the report file; its memory stays bounded
// however many rows there are.
class InexactNames {
 public:
  // The different names told once each. Past them a name is still told,
  // but once per row, so that memory stays bounded (a few hundred KB);
  // a scale holds at most 10,000 PLU codes.
  static constexpr size_t kRemembered = 10000;

  // Notes a row whose name went into a file inexactly.
  void Add(const ProductRow& row);

  // How many entries were noted.
  uint64_t count() const { return items_.count(); }

  // The Turkish list told after the completion message, no line end at its
  // end: how many names the code page `code_page` could not write exactly
  // (Heading), the first `listed` (at most kListed) as name (as the
  // database holds it) and barcode, then how many more, then what to do
  // (Action). "" when every name was written exactly.
  std::string Report(unsigned code_page, size_t listed = kListed) const;
  std::string Heading(unsigned code_page) const;
  // The last line: the system locale to set where the files' code page is
  // not 1254, else to remove such letters in the POS.
  static const char* Action(unsigned code_page);

  // Where every entry's line goes (ListedItems::spool).
  ScratchFile& spool() { return items_.spool(); }

 private:
  ListedItems items_;
  // A 64-bit hash of each entry's name and barcode: two different ones
  // sharing it is as good as impossible among 10,000.
  std::unordered_set<uint64_t> seen_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_INEXACT_NAMES_H_
