/*
 * Tests the POSIX ReadFileInPieces against what can stand at a path: a FIFO, a device, a folder,
 * missing paths and a regular file just over three pieces long. Each case checks the reported
 * problem, the Status and the bytes handed over. A second test checks that reading stops at the
 * taker's first error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_pieces.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// What stands at the path, each told at once: a FIFO without a writer would
// block an open that waits for one.
TEST(FilePiecesPosixTest, WhatStandsAtThePath) {
  ScratchDir dir;
  // The FIFO has no writer, so a blocking open would hang the test here.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // Three full pieces plus 5 bytes, so a full read needs at least four pieces.
  dir.Write("file", std::string(3 * kFilePieceBytes + 5, 'x'));
  struct Case {
    std::string path;
    unsigned long long max_bytes;
    SmallFileProblem problem;
    size_t bytes;
  };
  // A bound one byte below the file's size gives kTooLarge before any byte is handed over; a bound
  // equal to the size passes.
  const Case cases[] = {
      {dir.Path("fifo"), 100, SmallFileProblem::kNotRegular, 0},
      {"/dev/zero", 100, SmallFileProblem::kNotRegular, 0},
      {dir.path(), 100, SmallFileProblem::kFolder, 0},
      {dir.Path("missing"), 100, SmallFileProblem::kMissing, 0},
      {dir.Path("missing/file"), 100, SmallFileProblem::kMissing, 0},
      {dir.Path("file"), 3 * kFilePieceBytes + 4, SmallFileProblem::kTooLarge,
       0},
      {dir.Path("file"), 3 * kFilePieceBytes + 5, SmallFileProblem::kNone,
       3 * kFilePieceBytes + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.max_bytes));
    size_t bytes = 0;
    size_t pieces = 0;
    // The problem starts at a value no successful call leaves, so the call must overwrite it.
    SmallFileProblem problem = SmallFileProblem::kUnreadable;
    const Status s = ReadFileInPieces(
        c.path, c.max_bytes,
        [&](std::string_view piece) {
          EXPECT_LE(piece.size(), kFilePieceBytes);
          bytes += piece.size();
          ++pieces;
          return Status();
        },
        &problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(s.ok(), c.problem == SmallFileProblem::kNone) << s.message();
    EXPECT_EQ(bytes, c.bytes);
    if (c.bytes > 0) {
      // Three full pieces plus the last 5 bytes make at least four calls.
      EXPECT_GE(pieces, 4u);
    }
  }
}

TEST(FilePiecesPosixTest, StopsAtTheFirstFailureOfTheTaker) {
  ScratchDir dir;
  dir.Write("file", std::string(3 * kFilePieceBytes, 'x'));
  size_t pieces = 0;
  SmallFileProblem problem = SmallFileProblem::kUnreadable;
  // The 1 GiB bound keeps the size check from stopping the read.
  const Status s = ReadFileInPieces(
      dir.Path("file"), 1ULL << 30,
      [&](std::string_view) {
        ++pieces;
        return Status::Error("enough");
      },
      &problem);
  EXPECT_EQ(s.message(), "enough");
  EXPECT_EQ(problem, SmallFileProblem::kNone);
  // Only one piece arrives, because reading stops at the first error, and *problem stays kNone
  // since the failure came from the taker.
  EXPECT_EQ(pieces, 1u);
}

}  // namespace
}  // namespace terazi
