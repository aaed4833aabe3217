// A row's two lines as strings, for tests that gather or compare lines.
#ifndef TERAZI_TESTING_TEST_LINES_H_
#define TERAZI_TESTING_TEST_LINES_H_

#include <string>

#include "export/records.h"
#include "posdb/product_row.h"

namespace terazi {

// Appends the row's scale line and PLU list line (code page bytes, no line
// end) as the row walk builds them, through BuildLines into line buffers;
// a line not built appends nothing. The faults as BuildLines gives them.
inline LineFaults AppendLines(const ProductRow& row, std::string* scale_line,
                              std::string* plu_list_line) {
  LineBuffer scale;
  LineBuffer list;
  const LineFaults faults = BuildLines(row, &scale, &list);
  scale_line->append(scale.line());
  plu_list_line->append(list.line());
  return faults;
}

}  // namespace terazi

#endif  // TERAZI_TESTING_TEST_LINES_H_
