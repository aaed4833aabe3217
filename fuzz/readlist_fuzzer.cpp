// ReadList on an arbitrary list file. The first input byte picks a plain
// (even) or a sorted (odd) list box; the rest is the file. The items read are
// set against the field rules of ayarmodul.h worked out here on the bytes:
// the same items (in file order, or the same ones in any order for a sorted
// list box), after the item the list box held before.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/desktop/listbox.h"
#include "platform/unicode.h"
#include "util/ayarmodul.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool FieldEnd(char c) { return c == ',' || c == '\r' || c == '\n'; }

std::vector<std::string> ExpectedItems(std::string_view f) {
  std::vector<std::string> items;
  size_t i = 0;
  while (i < f.size()) {
    while (i < f.size() && Blank(f[i])) ++i;
    std::string field;
    if (i < f.size() && f[i] == '"') {
      ++i;
      while (i < f.size() && f[i] != '"') field += f[i++];
      if (i < f.size()) ++i;  // the closing quote
      while (i < f.size() && !FieldEnd(f[i])) ++i;
    } else {
      while (i < f.size() && !FieldEnd(f[i])) field += f[i++];
      while (!field.empty() && Blank(field.back())) field.pop_back();
    }
    if (i < f.size()) {
      const char end = f[i++];
      if (end == '\r' && i < f.size() && f[i] == '\n') ++i;
    }
    items.push_back(terazi::U32ToUtf8(terazi::DecodeAnsi(field)));
  }
  return items;
}

std::string ListPath() {
  static std::string path;  // removed at exit
  if (path.empty()) {
    // Memory-backed when there is such a folder: a disk file rewritten on
    // every run makes the file system, not the code, the bottleneck.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp == nullptr)
      tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(tmp) + "/readlist-XXXXXX";
    const int fd = mkstemp(pattern.data());
    Check(fd >= 0, "a temporary list file");
    close(fd);
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool sorted = data[0] & 1;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const std::string path = ListPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "the list file opens");
  Check(std::fwrite(file.data(), 1, file.size(), f) == file.size(),
        "the list file is written");
  std::fclose(f);

  std::unique_ptr<terazi::ListBox> box;
  Check(terazi::ListBox::Create(sorted, &box).ok(), "a list box");
  const std::string before = "önceki";
  Check(box->AddItem(before).ok(), "the first item");
  terazi::ReadList(*box, path);

  std::vector<std::string> expected = ExpectedItems(file);
  expected.insert(expected.begin(), before);
  std::vector<std::string> got;
  for (int i = 0; i < box->Count(); ++i) got.push_back(box->ItemText(i));
  if (sorted) {
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
  }
  Check(got == expected, "the items follow the field rules");
  return 0;
}
