/*
 * Gives ReadSettledSmallFile its clock and pause on POSIX, and answers with stat whether a path,
 * or the folder of a file, exists.
 */
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/small_file.h"

namespace terazi {

unsigned long long SmallFileClockMs() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // CLOCK_MONOTONIC never goes back when the wall clock is set; tv_sec 3 and tv_nsec 250000000
  // give 3250.
  return static_cast<unsigned long long>(now.tv_sec) * 1000 +
         static_cast<unsigned long long>(now.tv_nsec) / 1000000;
}

void SmallFilePause(int milliseconds) {
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
  // An interrupted nanosleep writes what remains into `left`, so the loop sleeps only the rest;
  // 150 ms is tv_sec 0, tv_nsec 150000000.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool PathExists(const std::string& native_path) {
  struct stat st;
  return ::stat(native_path.c_str(), &st) == 0;
}

bool FolderOfFileExists(const std::string& native_path) {
  const size_t slash = native_path.find_last_of('/');
  // "a.xml" gives ".", "/a.xml" gives "/" (the cut would be empty), "/x/y/a.xml" gives "/x/y".
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                          : native_path.substr(0, slash);
  struct stat st;
  // stat follows links, so a link to a folder counts; a file in the folder's place gives false.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace terazi
