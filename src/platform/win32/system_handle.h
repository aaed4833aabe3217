// A Windows HANDLE owned by one object and closed with it. The handle is
// kept as the void* a HANDLE is, so that headers which name it need not
// include windows.h.
#ifndef TERAZI_PLATFORM_WIN32_SYSTEM_HANDLE_H_
#define TERAZI_PLATFORM_WIN32_SYSTEM_HANDLE_H_

#include <utility>

namespace terazi {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes `handle`; INVALID_HANDLE_VALUE and null both mean none, as the
  // calls that open files and those that make other objects report it.
  explicit UniqueHandle(void* handle) : handle_(Normal(handle)) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  bool valid() const { return handle_ != nullptr; }
  void* get() const { return handle_; }

  // Closes the handle, if any; a failure of the close is not looked at.
  void Reset();
  // Closes the handle and returns CloseHandle's result, for a caller to
  // whom its failure matters; GetLastError() tells why it failed.
  bool Close();

 private:
  static void* Normal(void* handle) {
    return handle == reinterpret_cast<void*>(-1) ? nullptr : handle;
  }

  void* handle_ = nullptr;
};

// The handle type of this system.
using SystemHandle = UniqueHandle;

}  // namespace terazi

#endif  // TERAZI_PLATFORM_WIN32_SYSTEM_HANDLE_H_
