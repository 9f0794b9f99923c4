#include <windows.h>

#include <cwchar>

#include "host/preset_library.h"

namespace {

const char16* U(const wchar_t* s) { return reinterpret_cast<const char16*>(s); }
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The pattern also matches longer extensions ("x.KPWX") through their short names.
bool HasPresetExtension(const wchar_t* name) {
    size_t n = wcslen(name);
    return n > 4 && _wcsicmp(name + n - 4, L".KPW") == 0;
}

}  // namespace

std::vector<WString> FindPresetFiles(const WString& folder) {
    std::vector<WString> files;
    if (folder.IsEmpty()) return files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(W(folder + WString(u"\\*.KPW")), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (IsDotEntry(found.cFileName) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !HasPresetExtension(found.cFileName))
            continue;
        files.push_back(folder + WString(u"\\") + WString(U(found.cFileName)));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}
