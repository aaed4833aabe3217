// What the row walk of an export run counts and lists, owned by the walk's
// caller and filled by the walk's writing thread alone; read once the walk
// has returned.
#ifndef TERAZI_EXPORT_WALK_TALLY_H_
#define TERAZI_EXPORT_WALK_TALLY_H_

#include <cstdint>
#include <optional>

#include "export/inexact_names.h"
#include "export/left_out.h"
#include "export/plu_clash.h"
#include "export/scale_changes.h"

namespace terazi {

struct WalkTally {
  // The scale file's lines that were built (an empty line in a failed
  // line's place is not one).
  uint64_t scale_lines = 0;
  // The rows whose barcode is not 4 characters long, which have no lines.
  uint64_t other_barcodes = 0;
  // The rows a line of which could not be built.
  LeftOutRows left_out;
  // The PLU codes written with more than one price or name.
  PluClashes clashes;
  // The names written with letters the code page lacks.
  InexactNames inexact_names;
  // The built scale lines against the scale file replaced: absent when no
  // comparison was asked for; the walk notes nothing in it either when it
  // read no old file (ScaleChanges::comparing).
  std::optional<ScaleChanges> changes;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_WALK_TALLY_H_
