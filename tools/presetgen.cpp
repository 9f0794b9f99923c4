// Writes the shipped presets from their readable list.
//
//   presetgen ini <Velmora.ini> <presets.txt> <installed Velmora.ini>
//       the settings file (UTF-8 source) with the presets in its "PresetOrder2" section, as
//       UTF-16LE with a byte-order mark
//   presetgen presets <presets.txt> <preset folder> [<Velmora2.dll>]
//       "<name>.KPW" for every preset and, given the library (Windows only), "<name>.png": its
//       thumbnail, rendered by the library itself from a short sample text
//
// The list is described at its head (vidudud/preset/presets.txt).
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/file.h"
#include "host/exec_effect.h"
#include "tools/preset_list.h"

#ifdef _WIN32
#include "framework/image32.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"
#endif

namespace {

// What the preset list box fits each thumbnail into is S(50) - 2 S(2) = 46 pixels high and about
// 2.6 times as wide at 96 dpi; thumbnails twice that size stay sharp up to 200 % scaling.
constexpr int kThumbWidth = 240;
constexpr int kThumbHeight = 92;
const char16 kSampleText[] = u"ABC";

bool ReadText(const char* path, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(WString::FromUtf8(path), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool Write(const WString& path, const std::vector<uint8_t>& bytes) {
    if (WriteFileAtomic(path, bytes.data(), bytes.size())) return true;
    std::fprintf(stderr, "presetgen: cannot write %s\n", path.ToUtf8().c_str());
    return false;
}

// A path as the platform's file functions take it: under Wine a Unix path lies on drive Z:.
WString PlatformPath(const char* utf8) {
    WString path = WString::FromUtf8(utf8);
#ifdef _WIN32
    for (char16& c : path.str())
        if (c == u'/') c = u'\\';
    if (path.At(0) == u'\\' && path.At(1) != u'\\') path = WString(u"Z:") + path;
#endif
    return path;
}

WString Join(const WString& folder, const std::string& name) {
#ifdef _WIN32
    return folder + WString(u"\\") + WString::FromUtf8(name);
#else
    return folder + WString(u"/") + WString::FromUtf8(name);
#endif
}

#ifdef _WIN32
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class Library {
public:
    explicit Library(const WString& path) : module_(LoadLibraryW(W(path))) {
        if (module_)
            getImage_ = reinterpret_cast<PFN_Qx3DString_GetImage>(
                reinterpret_cast<void*>(GetProcAddress(module_, "Qx3DString_GetImage")));
    }
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    bool Ready() const { return getImage_ != nullptr; }
    WString DataFolder() const {
        wchar_t name[MAX_PATH];
        DWORD n = GetModuleFileNameW(module_, name, MAX_PATH);
        WString path(reinterpret_cast<const char16*>(name), n);
        size_t cut = path.str().find_last_of(u"\\/");
        return path.Mid(0, cut == std::u16string::npos ? 0 : cut + 1) + WString(u"vidudud");
    }

    // The preset's look on the sample text, fitted into the thumbnail box.
    std::unique_ptr<Image32> Render(const PresetDefinition& preset) const {
        ExecEffect2 exec;
        exec.Param.Assign(*preset.Param);
        exec.Param.Text = kSampleText;
        void* block = exec.SaveToLogoData();
        if (!block) return nullptr;
        LogoRecord record{};
        record.Data = block;
        record.BoxWidth = kThumbWidth;
        record.BoxHeight = kThumbHeight;
        int w = 0, h = 0;
        void* pixels = getImage_(&record, &w, &h);
        GlobalFree(block);
        if (!pixels || w <= 0 || h <= 0) {
            if (pixels) GlobalFree(pixels);
            return nullptr;
        }
        auto image = std::make_unique<Image32>(w, h);
        std::memcpy(image->Pixels.data(), pixels, static_cast<size_t>(w) * h * 4);
        GlobalFree(pixels);
        return image;
    }

private:
    HMODULE module_;
    PFN_Qx3DString_GetImage getImage_ = nullptr;
};

bool HasInk(const Image32& image) {
    for (uint32_t p : image.Pixels)
        if (PixelA(p) != 0) return true;
    return false;
}
#endif

int WriteIni(const char* iniPath, const char* listPath, const char* outPath) {
    std::string ini, list;
    if (!ReadText(iniPath, ini) || !ReadText(listPath, list)) {
        std::fprintf(stderr, "presetgen: cannot read %s or %s\n", iniPath, listPath);
        return 1;
    }
    std::vector<PresetDefinition> presets = ParsePresetList(listPath, list);
    return Write(PlatformPath(outPath), ToUtf16ProfileText(WithPresetOrder(ini, presets))) ? 0 : 1;
}

int WritePresets(const char* listPath, const char* folderPath, const char* libraryPath) {
    std::string list;
    if (!ReadText(listPath, list)) {
        std::fprintf(stderr, "presetgen: cannot read %s\n", listPath);
        return 1;
    }
    std::vector<PresetDefinition> presets = ParsePresetList(listPath, list);
    const WString folder = PlatformPath(folderPath);
    for (const PresetDefinition& p : presets)
        if (!Write(Join(folder, p.Name + ".KPW"), PresetFileBytes(p))) return 1;
    if (!libraryPath) return 0;
#ifdef _WIN32
    Library library(PlatformPath(libraryPath));
    if (!library.Ready()) {
        std::fprintf(stderr, "presetgen: cannot load %s\n", libraryPath);
        return 1;
    }
    const WString rockFolder = library.DataFolder() + WString(u"\\rock");
    for (const PresetDefinition& p : presets) {
        const WString& rock = p.Param->RockTextureFile;
        if (!rock.IsEmpty() && !FileExists(rockFolder + WString(u"\\") + rock)) {
            std::fprintf(stderr, "%s:%d: no rock texture %s in %s\n", listPath, p.Line, rock.ToUtf8().c_str(),
                         rockFolder.ToUtf8().c_str());
            return 1;
        }
        std::unique_ptr<Image32> thumb = library.Render(p);
        if (!thumb || !HasInk(*thumb)) {
            std::fprintf(stderr, "%s:%d: %s renders nothing\n", listPath, p.Line, p.Name.c_str());
            return 1;
        }
        const WString file = Join(folder, p.Name + ".png");
        if (!SavePng(*thumb, file)) {
            std::fprintf(stderr, "presetgen: cannot write %s\n", file.ToUtf8().c_str());
            return 1;
        }
    }
    return 0;
#else
    std::fprintf(stderr, "presetgen: thumbnails are rendered by the Windows build\n");
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "ini") == 0) return WriteIni(argv[2], argv[3], argv[4]);
        if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "presets") == 0)
            return WritePresets(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    } catch (const PresetListError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: presetgen ini <Velmora.ini> <presets.txt> <installed Velmora.ini>\n"
                 "       presetgen presets <presets.txt> <preset folder> [<Velmora2.dll>]\n");
    return 2;
}
