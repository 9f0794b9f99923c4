// The readable list of shipped presets (vidudud/preset/presets.txt) and what is made from it: the
// preset files and the "PresetOrder2" section of the settings file. Pure code; presetgen adds the
// thumbnails, which the library itself renders.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/effect_param.h"

// A mistake in the list, as "<file>:<line>: <what>".
class PresetListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PresetDefinition {
    std::string Name;  // UTF-8; the file title and the name the settings file lists
    int Line = 0;      // where the preset starts in the list
    std::unique_ptr<EffectParam> Param;
};

// The kinds a preset may have: every kind the renderer draws.
extern const int32_t kPresetKinds[];
extern const size_t kPresetKindCount;

// Parses the list (UTF-8, an optional byte-order mark). Checks that every name is unique, usable
// as a file name and begins no other name (a listed name gives a row to every preset whose name
// begins with it), that fields and values are known and in range, and that no preset sets what
// applying a preset keeps (text and typography) or a texture fill (a texture path belongs to one
// machine).
std::vector<PresetDefinition> ParsePresetList(const std::string& fileName, const std::string& text);

// The preset file of a preset: its tagged form alone, with its own name in group 121.
std::vector<uint8_t> PresetFileBytes(const PresetDefinition& preset);

// The settings file with its "PresetOrder2" section listing the presets in list order: any order
// keys already there are replaced, the other lines are kept as they stand. Input and output are
// UTF-8 with '\n' line ends.
std::string WithPresetOrder(const std::string& settingsUtf8, const std::vector<PresetDefinition>& presets);

// UTF-8 text with '\n' line ends as UTF-16LE with a byte-order mark and CR LF line ends, the form
// in which the profile functions read Japanese values the same on any code page.
std::vector<uint8_t> ToUtf16ProfileText(const std::string& utf8);
