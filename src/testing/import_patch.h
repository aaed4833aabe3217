// For tests: a system function's outcome given at the system-call boundary.
// The program (a test program that links the library) calls each function of
// a system DLL through its own import table; an ImportPatch points one entry
// of that table at a stand-in, so that every call of the library and of the
// test reaches the stand-in, and the code under test is the code that ships,
// unchanged. Calls made inside the system DLLs are not affected.
#ifndef TERAZI_TESTING_IMPORT_PATCH_H_
#define TERAZI_TESTING_IMPORT_PATCH_H_

#include <windows.h>

#include <cstring>

namespace terazi {

class ImportPatch {
 public:
  // Points this program's import of `function` from `dll` (letter case of
  // the DLL's name aside) at `stand_in`. ok() is false when the program
  // imports no such function.
  ImportPatch(const char* dll, const char* function, void* stand_in) {
    BYTE* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
             base + imports.VirtualAddress);
         d->Name != 0; ++d) {
      if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) {
        continue;
      }
      // The names stay in the lookup table; the loader wrote the addresses
      // over the other one.
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base +
          (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
            base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name),
                        function) != 0) {
          continue;
        }
        slot_ = reinterpret_cast<void**>(&slots->u1.Function);
        original_ = Swap(stand_in);
        return;
      }
    }
  }

  ~ImportPatch() {
    if (slot_ != nullptr) Swap(original_);
  }

  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool ok() const { return slot_ != nullptr; }
  // The system's own function, for the stand-in to call.
  void* original() const { return original_; }

 private:
  void* Swap(void* address) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
    void* const was = *slot_;
    *slot_ = address;
    VirtualProtect(slot_, sizeof(void*), protection, &protection);
    return was;
  }

  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace terazi

#endif  // TERAZI_TESTING_IMPORT_PATCH_H_
