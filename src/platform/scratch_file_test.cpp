/*
 * Checks on every platform that appended pieces come back whole and in order through ReadAll, that
 * a later ReadAll starts again from the first byte, that a never-opened file reads back empty, and
 * that a taker's error ends ReadAll. ReadBack joins ReadAll's pieces into one string.
 */
#include "platform/scratch_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terazi {
namespace {

std::string ReadBack(ScratchFile* file) {
  std::string read;
  // Each piece is taken with Status(), so the read goes on to the end; a failed ReadAll still
  // returns what came before it.
  const Status s = file->ReadAll([&](std::string_view piece) {
    read.append(piece);
    return Status();
  });
  EXPECT_TRUE(s.ok()) << s.message();
  return read;
}

TEST(ScratchFileTest, PiecesOfEverySizeAreReadBackInOrder) {
  // Sizes around the write block (64 KiB).
  const size_t kBlock = 64 * 1024;
  // Empty and zero-length cases, and sums that land on, just under or just over block edges:
  // {kBlock - 1, 1, 1} ends one byte into the second block.
  const std::vector<std::vector<size_t>> cases = {
      {},
      {0},
      {1, 0, 55},
      {kBlock},
      {kBlock - 1, 1, 1},
      {kBlock - 3, 7},
      {10, kBlock + 5, 3},
      {3 * kBlock + 1},
      {100, 2 * kBlock, kBlock - 100, 2}};
  for (const std::vector<size_t>& sizes : cases) {
    std::string description;
    for (size_t n : sizes) description += std::to_string(n) + " ";
    SCOPED_TRACE("pieces: " + description);
    ScratchFile file;
    ASSERT_TRUE(file.Open().ok()) << file.status().message();
    std::string expected;
    for (size_t n : sizes) {
      std::string piece;
      for (size_t i = 0; i < n; ++i) {
        // The letter follows the byte's place in the whole file: offset 27 gives 'b' (27 % 26 =
        // 1), so a piece read out of place or twice changes the text.
        piece += static_cast<char>('a' + (expected.size() + i) % 26);
      }
      expected += piece;
      file.Append(piece);
    }
    EXPECT_EQ(ReadBack(&file), expected);
    // Read again, and more added after a read.
    file.Append("end");
    EXPECT_EQ(ReadBack(&file), expected + "end");
    EXPECT_TRUE(file.status().ok());
  }
}

TEST(ScratchFileTest, FileNeverOpenedKeepsNothing) {
  ScratchFile file;
  file.Append("lost");
  EXPECT_FALSE(file.is_open());
  // ReadBack expects success, so a file never opened reads as empty without error, unlike a failed
  // Open, whose ReadAll fails.
  EXPECT_EQ(ReadBack(&file), "");
}

TEST(ScratchFileTest, ReadStopsAtTheTakersFailure) {
  ScratchFile file;
  ASSERT_TRUE(file.Open().ok());
  // 200 KiB is more than one 64 KiB block, so ReadAll has more than one piece to give.
  file.Append(std::string(200 * 1024, 'x'));
  int pieces = 0;
  const Status s = file.ReadAll([&](std::string_view) {
    ++pieces;
    return Status::Error("full");
  });
  EXPECT_EQ(s.message(), "full");
  // One piece shows the taker's error ends the read, and its message is what ReadAll returns.
  EXPECT_EQ(pieces, 1);
}

}  // namespace
}  // namespace terazi
