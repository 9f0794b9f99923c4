/*
 * Lists the preset files that lie directly in one folder, without descending into subfolders. The
 * wildcard only proposes names; HasPresetExtension then admits those whose extension is KPW in
 * either letter case.
 */
#include <windows.h>

#include "framework/win/common_dialogs.h"
#include "host/folders.h"
#include "host/preset_library.h"

namespace {

// The pattern also matches longer extensions ("x.KPWX") through their short names.
bool HasPresetExtension(const WString& name) {
    const WString ext = PathExtension(name);
    if (ext.Length() != 4 || ext[0] != u'.') return false;
    for (size_t i = 1; i < 4; ++i) {
        char16 c = ext[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16>(c - u'a' + u'A');
        // The literal starts with the dot, so i indexes both strings alike.
        if (c != u".KPW"[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<WString> FindPresetFiles(const WString& folder) {
    std::vector<WString> files;
    if (folder.IsEmpty()) return files;
    CFileFind finder;
    BOOL more = finder.FindFile(folder + WString(u"\\*.KPW"));
    while (more) {
        // Advance before using the getters: they describe the entry just fetched, and a zero
        // result still leaves the last one to handle.
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory() || !HasPresetExtension(finder.GetFileName())) continue;
        files.push_back(finder.GetFilePath());
    }
    return files;
}
