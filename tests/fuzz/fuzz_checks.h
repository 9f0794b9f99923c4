// What each fuzz target checks of one input, shared with the native regression tests that replay
// the inputs fuzzing found. Each returns null when the input was handled soundly, else what went
// wrong; memory faults are left to the sanitizers.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/outline_parser.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/gradation.h"
#include "host/preset_library.h"
#include "host/registry_rules.h"
#include "host/settings.h"

namespace fuzz_checks {

// Copies the input into memory of exactly its size, so that any read past it is caught.
inline std::unique_ptr<uint8_t[]> Exact(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> p(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(p.get(), data, size);
    return p;
}

inline bool ResaveLogo(const std::vector<uint8_t>& block, std::vector<uint8_t>& out) {
    ExecEffect2 e;
    if (e.LoadFromLogoData(block.data(), block.size(), 0) != 1) return false;
    out = e.BuildLogoData();
    return true;
}

// A host's LogoData block, tagged or old raw form.
inline const char* LogoData(const uint8_t* data, size_t size) {
    auto block = Exact(data, size);
    ExecEffect2 e;
    e.LoadFromLogoData(size ? block.get() : nullptr, size, 0x00123456);
    // Whatever a decode leaves behind, failed or not, must stay a sound record: it copies,
    // compares, saves, and what it saves reads back and saves again to the same bytes.
    EffectParam copy(e.Param);
    copy.Equals(e.Param);
    std::vector<uint8_t> once, twice;
    if (!ResaveLogo(e.BuildLogoData(), once)) return "a saved block does not decode";
    if (!ResaveLogo(once, twice)) return "a re-saved block does not decode";
    if (once != twice) return "a decoded and re-saved block changed";
    return nullptr;
}

inline std::vector<uint8_t> StoreParam(const EffectParam& p) {
    MemoryFile out;
    Archive ar(out, Archive::Store);
    p.Store(ar);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
}

// A preset file read from disk, as the preset library reads it.
inline const char* PresetFile(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/velmora_fuzz_" + std::to_string(getpid()) + ".KPW";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write the temporary preset file";
    bool written = !size || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return "cannot write the temporary preset file";
    EffectParam target;
    LoadLogoFile(WString::FromUtf8(path), target);
    std::remove(path.c_str());
    EffectParam copy(target);
    copy.Equals(target);
    StoreParam(target);
    return nullptr;
}

inline std::vector<uint8_t> StoreGroup(const GradationGroup& g) {
    MemoryFile out;
    Archive ar(out, Archive::Store);
    g.Store(ar);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
}

// A gradient file's bytes read as a gradient list.
inline const char* GradientFile(const uint8_t* data, size_t size) {
    auto bytes = Exact(data, size);
    GradationGroup g;
    MemoryFile in(bytes.get(), size);
    Archive ar(in, Archive::Load);
    try {
        g.Load(ar);
    } catch (const ArchiveError&) {
    }
    // What was read, whole or partial, copies and saves; the saved list reads back whole and
    // saves to the same bytes.
    GradationGroup copy;
    copy.CopyFrom(g);
    for (auto& item : copy.Items) item->SortPoints();
    std::vector<uint8_t> saved = StoreGroup(g);
    GradationGroup back;
    MemoryFile again(saved.data(), saved.size());
    Archive ar2(again, Archive::Load);
    try {
        if (!back.Load(ar2)) return "a saved gradient list does not read back";
    } catch (const ArchiveError&) {
        return "a saved gradient list raises on reading";
    }
    if (back.Count() != g.Count()) return "a saved gradient list reads back another count";
    if (StoreGroup(back) != saved) return "a re-saved gradient list changed";
    return nullptr;
}

// A native glyph outline buffer; the first two bytes choose the ascent.
inline const char* Outline(const uint8_t* data, size_t size) {
    if (size < 2) return nullptr;
    int ascent = static_cast<int16_t>(data[0] | (data[1] << 8));
    size -= 2;
    auto buffer = Exact(data + 2, size);
    DynArray<Contour> contours;
    int added = ParseNativeOutline(size ? buffer.get() : nullptr, size, ascent, &contours);
    if (added < 0 || added != contours.Count) return "the contour count differs from what was added";
    // Every contour is a start point followed by whole cubic segments.
    for (int i = 0; i < contours.Count; ++i) {
        int n = contours.Data[i].Points.Count;
        if (n < 1 || (n - 1) % 3 != 0) return "a contour is not a start point and cubic triples";
    }
    return nullptr;
}

// Registry string bytes (unaligned, unterminated, of any length) and the values parsed from them.
inline const char* StoredText(const uint8_t* data, size_t size) {
    std::unique_ptr<char16[]> units(new char16[size / 2 + 1]);
    if (size) std::memcpy(units.get(), data, size);
    WString text = RegistryText(units.get(), size);
    if (text.Length() > size / 2) return "registry text longer than its bytes";

    ParseProfileInt(text);
    int32_t list[12] = {};
    int n = ScanIntList(text, list, 12);
    if (n < 0 || n > 12) return "number list count out of range";
    int32_t again[12] = {};
    if (ScanIntList(FormatIntList(list, n), again, n) != n || std::memcmp(list, again, sizeof(int32_t) * n) != 0)
        return "a formatted number list reads back differently";

    StoredPlacement p = ParsePlacement(text);
    if (!(ParsePlacement(FormatPlacement(p)) == p)) return "a formatted placement reads back differently";
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (ParseWindowPosition(text, x, y, w, h)) {
        int32_t x2, y2, w2, h2;
        if (!ParseWindowPosition(FormatWindowPosition(x, y, w, h), x2, y2, w2, h2) || x2 != x || y2 != y ||
            w2 != w || h2 != h)
            return "a formatted window position reads back differently";
        ResolveWindowPosition(x, y, w, h, 1920, 1080, 1280, 1024);
    }
    int32_t sw = 0, sh = 0;
    ParseScreenSize(text, sw, sh);
    return nullptr;
}

// A settings file's text (UTF-16 units, as the file holds them) read the way the profile
// functions read it: "[section]" lines, "key=value" lines with the blanks around both trimmed,
// the first of a repeated key winning, values cut to the 999 units their buffer holds.
class IniText final : public ProfileSource {
public:
    explicit IniText(const WString& text) {
        const std::u16string& t = text.str();
        std::u16string section;
        size_t at = 0;
        while (at <= t.size()) {
            size_t end = t.find_first_of(u"\r\n", at);
            if (end == std::u16string::npos) end = t.size();
            std::u16string line = Trim(t.substr(at, end - at));
            at = end + 1;
            if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
                section = Trim(line.substr(1, line.size() - 2));
                continue;
            }
            const size_t eq = line.find(u'=');
            if (eq == std::u16string::npos || line[0] == u';') continue;
            std::u16string value = Trim(line.substr(eq + 1));
            if (value.size() > 999) value.resize(999);
            values_.emplace(section + u'\n' + Trim(line.substr(0, eq)), value);
        }
    }
    WString Read(const char16* section, const char16* key) override {
        auto it = values_.find(std::u16string(section) + u'\n' + key);
        return it == values_.end() ? WString() : WString(it->second);
    }

private:
    static std::u16string Trim(const std::u16string& s) {
        size_t a = 0, b = s.size();
        while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
        while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
        return s.substr(a, b - a);
    }
    std::map<std::u16string, std::u16string> values_;
};

// What a settings file's values drive at start-up: the start-up values and the logo size limits,
// the preset order and the rows it makes of a preset list, and the preset the dialog starts on
// applied over a logo.
inline const char* Settings(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    if (size >= 2) std::memcpy(&units[0], data, units.size() * 2);
    if (!units.empty() && units[0] == 0xFEFF) units.erase(0, 1);
    IniText ini{WString(units)};

    EffectParam param;
    int32_t iniTextSize = -77, maxW = -77, maxH = -77;
    StartupTargets targets;
    targets.Param = &param;
    targets.IniTextSize = &iniTextSize;
    targets.MaxWidth = &maxW;
    targets.MaxHeight = &maxH;
    SelectedKindId = -1;
    ReadStartupSettings(ini, targets);
    for (int32_t side : {maxW, maxH})
        if (side != -77 && (side < kMinLogoSide || side > kMaxLogoSide)) return "a maximum logo size beyond its range";
    const int32_t fitWidth = ReadMaxLogoWidth(ini);
    if (fitWidth < kMinLogoSide || fitWidth > kMaxLogoSide) return "the fit's maximum logo size beyond its range";
    if (int64_t{fitWidth + kLayerMargin} * (fitWidth + kLayerMargin) > kMaxLayerPixels)
        return "a layer larger than the largest allowed";
    ReadIniTextSize(ini);

    // A preset list as the preset folder might give it, of the kind the settings chose.
    const std::vector<WString> order = ReadPresetOrder(ini);
    for (const WString& name : order)
        if (name.IsEmpty()) return "an empty name in the preset order";
    PresetEntryList entries;
    const struct {
        const char16* name;
        int32_t kind, fill;
    } presets[] = {{u"ベーシック", 2, 0}, {u"ベーシック2", 2, 1}, {u"レリーフ", 0, 2},
                   {u"A", 4, 0},         {u"AB", 4, 1},         {u"", 2, 0}};
    for (const auto& p : presets) {
        if (SelectedKindId != -1 && SelectedKindId != p.kind) continue;
        auto e = std::make_unique<EffectParam>();
        e->PresetName = p.name;
        e->Kind = p.kind;
        e->FillKind = p.fill;
        e->TexturePath = u"C:\\preset.png";
        entries.push_back(std::move(e));
    }
    const std::vector<WString> rows = ArrangePresetEntries(entries, order);
    if (rows.size() != entries.size()) return "rows and entries differ in number";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (entries[i]->ListIndex != static_cast<int32_t>(i)) return "an entry is not at its row";
        if (!(rows[i] == entries[i]->PresetName)) return "a row names another entry";
    }

    // The start preset's row, or none, applied over the logo read from the settings.
    int start = -1;
    for (size_t i = 0; i < rows.size() && start < 0; ++i)
        if (rows[i] == StartPresetName()) start = static_cast<int>(i);
    for (int index : {start, -1, static_cast<int>(rows.size()), static_cast<int>(rows.size()) - 1}) {
        EffectParam applied(param);
        int reloads = 0;
        const int done = ApplyPreset(applied, entries, index, [&reloads] { ++reloads; });
        if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
            if (done != 0 || reloads != 0 || !applied.Equals(param)) return "a preset outside the list changed the logo";
            continue;
        }
        const EffectParam& preset = *entries[static_cast<size_t>(index)];
        if (done != 1 || reloads != 1) return "a listed preset was not applied";
        if (!(applied.Text == param.Text) || !(applied.FontName == param.FontName) || applied.Size != param.Size)
            return "a preset changed the text or its typography";
        if (applied.Kind != preset.Kind || applied.FillKind != preset.FillKind) return "a preset's look was not taken";
        if (!(applied.TexturePath == (preset.FillKind == 1 ? preset.TexturePath : param.TexturePath)))
            return "a preset's texture path taken without its texture fill";
    }
    return nullptr;
}

}  // namespace fuzz_checks
