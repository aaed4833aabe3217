// What changed on the scale: the scale file a run replaces against the lines
// it writes now, by PLU code, so that the user sees that a price changed in
// the POS went out without reading the file. The old file is read back as
// the scale file it is, under the folder's lock, before the walk; it never
// changes what is written, and a file that cannot be read so only takes the
// comparison away.
#ifndef TERAZI_EXPORT_SCALE_CHANGES_H_
#define TERAZI_EXPORT_SCALE_CHANGES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/records.h"
#include "platform/status.h"

namespace terazi {

// The most bytes of an old scale file that are read: two million scale lines
// with their line ends, far beyond any menu. A larger file is not compared.
constexpr unsigned long long kMostOldScaleBytes =
    2000000ULL * (kScaleLineWidth + kLineEndSize);

// The lines of one scale file by PLU code, kept small whatever their number:
// one entry a PLU code written (a code has at most 4 digits), each with its
// first kKept different lines' name and price and a digest of all its lines.
class ScaleFileLines {
 public:
  // Different lines of a code kept to be compared and shown.
  static constexpr size_t kKept = 3;
  // Name, second PLU code and price: what tells apart two scale lines of the
  // same code, the rest being the code and constant fields.
  static constexpr size_t kVariantAt = 11;
  static constexpr size_t kVariantSize = 33;

  ScaleFileLines();

  // Notes `line` (no line end) when it is a scale line as the builders write
  // it: kScaleLineWidth bytes, the constant fields, a PLU code of digits
  // without leading zeros filled with spaces (four spaces for 0), the same
  // code twice, and a price of 8 digits. Returns false, noting nothing,
  // for anything else.
  bool Add(std::string_view line);

  // A code's lines. Two codes' lines are the same when their sets of
  // different lines are (order and repetition aside); a code with more than
  // kKept different lines is compared by the digest of all of them, where a
  // repeated line counts again.
  struct Variant {
    char bytes[kVariantSize];
  };
  struct Entry {
    uint64_t digest = 0;  // the sum of every line's hash
    uint32_t lines = 0;
    uint16_t plu = 0;
    uint8_t variants = 0;  // kept, in the order the file first has them
    bool more = false;     // a different line beyond the kKept kept
    std::array<Variant, kKept> kept;
  };

  // The entry of PLU code `plu` (0 to 9999); null when no line had it.
  const Entry* Find(uint16_t plu) const {
    return entry_of_[plu] == 0 ? nullptr : &entries_[entry_of_[plu] - 1];
  }
  size_t codes() const { return entries_.size(); }

 private:
  std::vector<uint16_t> entry_of_;  // entry index + 1 for each PLU code
  std::vector<Entry> entries_;
};

// The comparison of one run: the old scale file, read before the walk, and
// the lines the walk writes.
class ScaleChanges {
 public:
  // What became of the old scale file.
  enum class Old {
    kNotRead,   // no old file was looked for
    kMissing,   // no old file: a first run, nothing to tell
    kUnusable,  // too large, unreadable, or not a scale file
    kRead,
  };

  // Reads the scale file at `native_path` (the one the run replaces) as a
  // scale file, streamed: empty lines skipped, any other line not a scale
  // line (ScaleFileLines::Add) or a file over kMostOldScaleBytes makes it
  // kUnusable. Never fails the run.
  void ReadOld(const std::string& native_path);
  Old old() const { return old_state_; }
  // Whether the walk's lines are to be noted: an old file was read.
  bool comparing() const { return old_state_ == Old::kRead; }

  // Notes a scale line that the walk wrote (no line end).
  void AddNew(std::string_view scale_line) { (void)new_.Add(scale_line); }

  // The message's line after the count: what changed against the old file,
  // that nothing did, or that it could not be compared; "" without an old
  // file.
  std::string Line() const;

  // How many PLU codes changed.
  size_t count() const;
  // The report's heading of the changes, with the count.
  std::string Heading() const;
  // Hands every change, one line a call ended with CR LF, to `take`: the
  // prices, the names, the codes with several lines, the new codes and the
  // removed ones, each in the order of their codes; stops at the first
  // failure.
  Status WriteLines(
      const std::function<Status(std::string_view line)>& take) const;

 private:
  Old old_state_ = Old::kNotRead;
  ScaleFileLines old_;
  ScaleFileLines new_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_SCALE_CHANGES_H_
