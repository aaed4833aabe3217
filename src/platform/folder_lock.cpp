#include "platform/folder_lock.h"

#include <mutex>
#include <utility>
#include <vector>

namespace terazi {
namespace {

// One folder lock of this process and how many shares it has. A replacement
// whose writing fails gives its share up on whichever thread wrote, so the
// table has a mutex of its own.
struct HeldFolder {
  std::string folder;
  SystemHandle lock;
  int users;
};

std::vector<HeldFolder>& HeldFolders() {
  static std::vector<HeldFolder>* held = new std::vector<HeldFolder>();
  return *held;
}

std::mutex& HeldFoldersMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

}  // namespace

Status FolderLock::Acquire(const std::string& folder) {
  Release();
  std::lock_guard<std::mutex> table(HeldFoldersMutex());
  std::vector<HeldFolder>& held = HeldFolders();
  for (HeldFolder& h : held) {
    if (h.folder == folder) {
      ++h.users;
      folder_ = folder;
      return Status();
    }
  }
  SystemHandle lock;
  const Status s = LockSystem(folder, &lock);
  if (!s.ok()) return s;
  held.push_back(HeldFolder{folder, std::move(lock), 1});
  folder_ = folder;
  return Status();
}

void FolderLock::Release() {
  if (folder_.empty()) return;
  std::lock_guard<std::mutex> table(HeldFoldersMutex());
  std::vector<HeldFolder>& held = HeldFolders();
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i].folder != folder_) continue;
    if (--held[i].users == 0) {
      UnlockSystem(&held[i].lock);
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    }
    break;
  }
  folder_.clear();
}

}  // namespace terazi
