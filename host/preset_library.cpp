/*
 * Turns preset files into a sorted list of entries and applies a chosen entry to the parameters
 * being edited. A reload reads the order from the settings, loads each file into the caller's own
 * record as scratch space, copies the matching ones into the list and then arranges them into
 * rows. Scope guards restore the borrowed record and the current preset name afterwards, also when
 * an exception passes through.
 */
#include "host/preset_library.h"

#include <algorithm>

#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/settings.h"

namespace {

// Puts a value back on every way out of a scope.
template <class T>
class Keep {
public:
    explicit Keep(T& ref) : ref_(ref), saved_(ref) {}
    ~Keep() { ref_ = saved_; }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    T& ref_;
    T saved_;
};

bool BeginsWith(const WString& text, const WString& prefix) {
    // An empty prefix matches every text, and a prefix longer than the text matches none.
    return text.str().compare(0, prefix.Length(), prefix.str()) == 0;
}

std::unique_ptr<EffectParam> CopyEntry(const EffectParam& entry) {
    auto copy = std::make_unique<EffectParam>(entry);
    copy->PresetName = entry.PresetName;  // Assign leaves the name out
    return copy;
}

}  // namespace

std::vector<WString> ArrangePresetEntries(PresetEntryList& entries, const std::vector<WString>& order) {
    // -1 means no row yet. Entries from an earlier call may still be in the list, so their old
    // rows are cleared too.
    for (auto& e : entries) e->ListIndex = -1;
    std::vector<WString> rows;
    PresetEntryList extra;
    for (const WString& name : order) {
        for (auto& e : entries) {
            if (!BeginsWith(e->PresetName, name)) continue;
            const int row = static_cast<int>(rows.size());
            rows.push_back(e->PresetName);
            // The first match uses the entry itself, later ones a copy. With entries Gold and Gold
            // 2 and the order Gold, Gold 2, the rows are Gold (0), Gold 2 (1) and Gold 2 again
            // (2), the last one a copy.
            if (e->ListIndex == -1) {
                e->ListIndex = row;
            } else {
                // Collected apart because growing entries here would invalidate the iterators of
                // the loop running over it.
                extra.push_back(CopyEntry(*e));
                extra.back()->ListIndex = row;
            }
        }
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const std::unique_ptr<EffectParam>& e) { return e->ListIndex == -1; }),
                  entries.end());
    for (auto& e : extra) entries.push_back(std::move(e));
    // Each row number now belongs to exactly one entry, so sorting by it puts entry i at row i.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::unique_ptr<EffectParam>& a, const std::unique_ptr<EffectParam>& b) {
                         return a->ListIndex < b->ListIndex;
                     });
    return rows;
}

std::vector<WString> LoadPresetList(const std::vector<WString>& files, int kind, EffectParam& working,
                                    const std::vector<WString>& order, PresetEntryList& entries) {
    Keep<WString> chosen(CurrentPresetName());
    const EffectParam defaults;
    for (const WString& file : files) {
        // Without this reset, a file that stops early would show values left over from the file
        // before it.
        working.Assign(defaults);
        LoadLogoFile(file, working);  // a damaged file still lists what was read
        if (kind != -1 && kind != working.Kind) continue;
        entries.push_back(std::make_unique<EffectParam>(working));
        entries.back()->PresetName = PresetFileTitle(file);
    }
    return ArrangePresetEntries(entries, order);
}

std::vector<WString> ReloadPresetList(const std::vector<WString>& files, int kind, EffectParam& params,
                                      ProfileSource& settings, std::vector<WString>& order,
                                      PresetEntryList& entries) {
    Keep<EffectParam> kept(params);
    order = ReadPresetOrder(settings);
    return LoadPresetList(files, kind, params, order, entries);
}

int ApplyPreset(EffectParam& params, const PresetEntryList& entries, int index,
                const std::function<void()>& reloadFill) {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return 0;
    const EffectParam& preset = *entries[static_cast<size_t>(index)];
    const WString text = params.Text, fontName = params.FontName, texturePath = params.TexturePath;
    const int32_t charSet = params.CharSet, size = params.Size, italic = params.Italic, bold = params.Bold;
    const int32_t letterSpacing = params.LetterSpacing, lineSpacing = params.LineSpacing;
    const int32_t alignment = params.Alignment;
    params.Assign(preset);
    // Assign has just brought in the preset's path; a fill that is not a texture gets the user's
    // own path back.
    if (preset.FillKind != 1) params.TexturePath = texturePath;
    // Runs after the path is settled, since the fill is rebuilt from it, but before the text and
    // typography are restored, so the callback must not rely on those fields.
    if (reloadFill) reloadFill();
    params.Text = text;
    params.FontName = fontName;
    params.CharSet = charSet;
    params.Size = size;
    params.Italic = italic;
    params.Bold = bold;
    params.LetterSpacing = letterSpacing;
    params.LineSpacing = lineSpacing;
    params.Alignment = alignment;
    return 1;
}

void LoadPresetDat() {}
