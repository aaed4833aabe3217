// Scratch files for tests on either platform: a fresh folder per fixture,
// removed with it. Paths are UTF-8, as the program's routines take them.
#ifndef TERAZI_TESTING_TEST_FILES_H_
#define TERAZI_TESTING_TEST_FILES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace terazi {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      dir_ = base / ("terazi-test-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(dir_, ec)) break;
      if (ec) {
        ADD_FAILURE() << "cannot make " << dir_.u8string() << ": "
                      << ec.message();
        break;
      }
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder itself, and `name` in it, as UTF-8.
  std::string path() const { return dir_.u8string(); }
  std::string Path(const std::string& name) const {
    return (dir_ / std::filesystem::u8path(name)).u8string();
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / std::filesystem::u8path(name), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << name;
  }
  // The file's bytes; "<missing>" when there is no such file.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / std::filesystem::u8path(name), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in),
                       std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(dir_ / std::filesystem::u8path(name));
  }
  // How many entries the folder holds (left-over temporary files show here).
  int EntryCount() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      (void)e;
      ++n;
    }
    return n;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace terazi

#endif  // TERAZI_TESTING_TEST_FILES_H_
