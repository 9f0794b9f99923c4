// The preset library: complete logo styles stored as "KPW" files in the preset folder, listed in
// the order of the settings file's section "PresetOrder2" and applied over the parameters being
// edited. The main dialog keeps the entries and shows the rows; everything here is pure code over
// the file paths, and only the folder walk (FindPresetFiles) is Win32.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "framework/wstring.h"
#include "host/effect_param.h"

class ProfileSource;

// One owned copy per listed preset, with its PresetName (the file title) and ListIndex (its row).
using PresetEntryList = std::vector<std::unique_ptr<EffectParam>>;

// Rows in the order of `order`: every entry gets a row for each name its PresetName begins with
// (case-sensitive), in the order of `order` and, per name, of the entries; entries without a row
// are deleted and the rest sorted by ListIndex. An entry that begins with several listed names
// gets several rows, and each further row a copy of its own, so that entry i always belongs to
// row i (a single copy would leave rows that apply nothing or another preset). Returns the rows'
// texts.
std::vector<WString> ArrangePresetEntries(PresetEntryList& entries, const std::vector<WString>& order);

// Reads every file into `working` (reset to the defaults first; a file that fails to load keeps
// what was read before the damage), appends a copy of those of `kind` (-1: every kind) to
// `entries` under their file titles, then ArrangePresetEntries. `working` is left holding the
// last file read; CurrentPresetName() is left as it was, since reading a file is not choosing it.
std::vector<WString> LoadPresetList(const std::vector<WString>& files, int kind, EffectParam& working,
                                    const std::vector<WString>& order, PresetEntryList& entries);

// The whole reload: `order` = the "PresetOrder2" names of `settings`, then LoadPresetList with
// `params` as the working record. `params` and CurrentPresetName() are put back on every way
// out. The entries are not emptied first: callers that rebuild the list do that.
std::vector<WString> ReloadPresetList(const std::vector<WString>& files, int kind, EffectParam& params,
                                      ProfileSource& settings, std::vector<WString>& order,
                                      PresetEntryList& entries);

// The look of entry `index` over `params`: the preset's kind, colours, fill, shadow, edge and
// per-kind values, keeping the text and typography (Text, FontName, CharSet, Size, Italic, Bold,
// LetterSpacing, LineSpacing, Alignment). TexturePath comes from the preset only when its fill is
// a texture. `reloadFill` (may be empty) runs once the new fill is in place, to rebuild the fill
// texture. Returns 0 and changes nothing for an index outside `entries`.
int ApplyPreset(EffectParam& params, const PresetEntryList& entries, int index,
                const std::function<void()>& reloadFill = {});

// The start-up's reader of "preset.dat" in the preset folder. It reads nothing (no preset
// comes from that file) and nothing depends on it.
void LoadPresetDat();

#ifdef _WIN32
// The preset files of a folder ("<folder>\*.KPW", no directories), as full paths in the order
// the file system returns them. An empty folder (the paths were never built) lists nothing,
// rather than the root of the current drive.
std::vector<WString> FindPresetFiles(const WString& folder);
#endif
