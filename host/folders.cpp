/*
 * Derives the data and per-user paths from two inputs, the library file's path and the
 * application-data folder, by string work alone; the disk is not touched. SetFolderPaths fills one
 * shared set of strings and the accessors return references into it, so they read as empty before
 * it runs and after ClearFolderPaths. The helpers at the end cut a path at the positions NameStart
 * and ExtensionStart find.
 */
#include "host/folders.h"

int32_t maxTextNum = 100;
int32_t edgeMul = 300;
int32_t SelectedKindId = -1;
int32_t TextureFilterIndex = 6;

namespace {

struct Paths {
    WString Module, Data, Preset, Grad, Rock, Metal, User, UserGrad, SystemGrad;
};

Paths& P() {
    static Paths paths;
    return paths;
}

bool IsSeparator(char16 c) { return c == u'\\' || c == u'/'; }

// Where the last part of the path (after drive and folder) begins.
size_t NameStart(const std::u16string& s) {
    size_t start = (s.size() >= 2 && s[1] == u':') ? 2 : 0;
    // The last separator wins: for "C:\lib\x.dll" start goes 2, 3, 7. A path ending in a separator
    // gives an empty name.
    for (size_t i = start; i < s.size(); ++i)
        if (IsSeparator(s[i])) start = i + 1;
    return start;
}

// Where the extension of the last part begins (its '.'), or the end when there is none.
size_t ExtensionStart(const std::u16string& s, size_t nameStart) {
    // Stopping at nameStart keeps a dot in a folder name from counting: "a.b\c" has no extension.
    for (size_t i = s.size(); i > nameStart; --i)
        if (s[i - 1] == u'.') return i - 1;
    return s.size();
}

}  // namespace

WString& ModuleFolder() { return P().Module; }
WString& DataFolder() { return P().Data; }
WString& PresetFolder() { return P().Preset; }
WString& GradFolder() { return P().Grad; }
WString& RockFolder() { return P().Rock; }
WString& MetalFolder() { return P().Metal; }
WString& UserFolder() { return P().User; }
WString& UserGradationFile() { return P().UserGrad; }
WString& SystemGradationFile() { return P().SystemGrad; }

WString& StartPresetName() {
    static WString name;
    return name;
}

WString SettingsFile() {
    // Without this check the result would be a file in the root of the current drive.
    if (P().Data.IsEmpty()) return WString();
    return P().Data + WString(u"\\Velmora.ini");
}

void SetFolderPaths(const WString& moduleFilePath, const WString& appDataFolder) {
    Paths& p = P();
    const std::u16string& s = moduleFilePath.str();
    // The trailing separator stays, so "vidudud" is appended without one.
    p.Module = WString(s.substr(0, NameStart(s)));
    p.Data = p.Module + WString(u"vidudud");
    p.Preset = p.Data + WString(u"\\preset");
    p.Grad = p.Data + WString(u"\\grad");
    p.Rock = p.Data + WString(u"\\rock");
    p.Metal = p.Data + WString(u"\\metal");
    if (appDataFolder.IsEmpty()) {
        // An earlier call may have filled these.
        p.User.Empty();
        p.UserGrad.Empty();
        p.SystemGrad.Empty();
    } else {
        p.User = appDataFolder + WString(u"\\Brelton\\ViduDud");
        p.UserGrad = p.User + WString(u"\\userdata.dgd");
        p.SystemGrad = p.User + WString(u"\\sysdata.dgd");
    }
}

void ClearFolderPaths() { P() = Paths(); }

WString PathExtension(const WString& path) {
    const std::u16string& s = path.str();
    size_t ext = ExtensionStart(s, NameStart(s));
    return WString(s.substr(ext));
}

WString PathFileTitle(const WString& path) {
    const std::u16string& s = path.str();
    size_t name = NameStart(s);
    size_t ext = ExtensionStart(s, name);
    return WString(s.substr(name, ext - name));
}

WString PresetFileTitle(const WString& path) { return PathFileTitle(path); }

WString PathFileName(const WString& path) {
    const std::u16string& s = path.str();
    return WString(s.substr(NameStart(s)));
}
