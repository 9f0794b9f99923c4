/*
 * Obtains the two inputs of SetFolderPaths from Windows: the loader names the module holding this
 * code, and the shell names the application-data folder. BuildFolderPaths joins them, and has to
 * run before EnsureUserFolder, which reads the resulting user path and returns 0 while it is
 * empty.
 */
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "host/folders.h"

namespace {

const char16* U(const wchar_t* s) { return reinterpret_cast<const char16*>(s); }
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

bool IsDirectory(const WString& path) {
    DWORD attributes = GetFileAttributesW(W(path));
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would accept a missing
    // path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

WString LibraryModulePath() {
    HMODULE module = nullptr;
    // The reference count is left unchanged, so there is no handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LibraryModulePath), &module))
        return WString();
    // Grow the buffer until the name fits: a cut name would put the data folder somewhere else.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return WString();
        // A cut name returns the full buffer size, so only a smaller n is complete. The size
        // doubles from 260 and the loop gives up once 33280 is also too small.
        if (n < name.size()) break;
        if (name.size() >= 32768) return WString();
        name.resize(name.size() * 2);
    }
    // With no buffer the call returns the size needed including the terminator; the second call
    // returns the length without it.
    DWORD need = GetFullPathNameW(name.data(), 0, nullptr, nullptr);
    if (need == 0) return WString(U(name.data()));
    std::vector<wchar_t> full(need + 1);
    DWORD n = GetFullPathNameW(name.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return WString(U(name.data()));
    return WString(U(full.data()), n);
}

namespace {

// The shell's answer does not change while the process runs, and asking costs milliseconds per
// image under Wine; a failed lookup is not kept, so it is asked again next time.
SRWLOCK appDataLock = SRWLOCK_INIT;
// Guarded by appDataLock; null until a lookup succeeds.
WString* appDataCache = nullptr;

bool LookUpAppDataFolder(WString& out) {
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &items)) || !items) return false;
    wchar_t path[MAX_PATH] = {};
    BOOL found = SHGetPathFromIDListW(items, path);
    // Freed before the result is tested, so both outcomes release it.
    CoTaskMemFree(items);
    if (!found || !path[0]) return false;
    WString folder(U(path));
    while (folder.Length() > 0 && (folder.str().back() == u'\\' || folder.str().back() == u'/'))
        folder.str().pop_back();
    out = folder;
    return true;
}

}  // namespace

bool GetAppDataFolder(WString& out) {
    AcquireSRWLockShared(&appDataLock);
    const bool cached = appDataCache != nullptr;
    if (cached) out = *appDataCache;
    ReleaseSRWLockShared(&appDataLock);
    if (cached) return true;
    WString folder;
    // The lookup runs outside the lock, so two threads may both get here; the second null test
    // keeps the first one's string.
    if (!LookUpAppDataFolder(folder)) return false;
    AcquireSRWLockExclusive(&appDataLock);
    if (!appDataCache) appDataCache = new WString(folder);  // kept for the life of the process
    out = *appDataCache;
    ReleaseSRWLockExclusive(&appDataLock);
    return true;
}

void BuildFolderPaths() {
    WString appData;
    // On failure appData stays empty, which leaves the per-user paths empty.
    GetAppDataFolder(appData);
    SetFolderPaths(LibraryModulePath(), appData);
}

int EnsureUserFolder(void* ownerWindow) {
    const WString& folder = UserFolder();
    if (folder.IsEmpty()) return 0;
    if (IsDirectory(folder)) return 1;
    SHCreateDirectoryExW(static_cast<HWND>(ownerWindow), W(folder), nullptr);
    // The directory itself decides, so one created meanwhile by another process also counts.
    return IsDirectory(folder) ? 1 : 0;
}
