// The read-only settings file "Velmora.ini" in the data folder: start-up defaults and limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/wstring.h"

class EffectParam;

// Values of a profile file by section and key. The Win32 build reads the file with the
// platform's profile functions; tests hand in a table.
class ProfileSource {
public:
    virtual ~ProfileSource() = default;
    // The value, or "" when the key is absent or empty.
    virtual WString Read(const char16* section, const char16* key) = 0;
};

extern const char16 kSettingsSection[];     // "VelmoraParam"
extern const char16 kPresetOrderSection[];  // "PresetOrder2"

// A decimal integer as the settings take it: leading blanks, an optional sign, then digits up to
// the first other character; no digits give 0. Values beyond the 32-bit range saturate.
int32_t ParseProfileInt(const WString& text);

// The range of the maximum logo size the settings may set. Each layer is (side + kLayerMargin)^2
// pixels and a render holds three: above kMaxLogoSide they come to gigabytes, which a host
// cannot be expected to have (and under an overcommitting system the clearing of them, not the
// allocation, is what fails). A side below 1 crops every result to nothing, and 0 is the mark
// of a size not settled yet.
constexpr int32_t kMinLogoSide = 1;
constexpr int32_t kMaxLogoSide = 8192;
constexpr int32_t kDefaultLogoSide = 1500;
constexpr int32_t kLayerMargin = 500;
// No layer or canvas of a render has more pixels than a layer at the largest maximum logo size
// (about 300 MB); a larger one is refused instead of allocated.
constexpr int64_t kMaxLayerPixels = int64_t{kMaxLogoSide + kLayerMargin} * (kMaxLogoSide + kLayerMargin);
constexpr int32_t kDefaultIniTextSize = 300;

// What the start-up reading writes besides the process-wide values (maxTextNum, edgeMul,
// SelectedKindId, CurrentPresetName, StartPresetName).
struct StartupTargets {
    EffectParam* Param = nullptr;      // "font", "text", "size"
    int32_t* IniTextSize = nullptr;    // "size"
    int32_t* MaxWidth = nullptr;       // "maxWidth"
    int32_t* MaxHeight = nullptr;      // "maxHeight"
};

// Section "VelmoraParam", keys in the order font, text, type, size, start, maxWidth, maxHeight,
// maxTextNum, edgeMul. An absent or empty key leaves its value unchanged. "type" is a label of
// LogoKindChoices (exact); any other text selects all kinds (-1). Any other value is taken as its
// number ("abc" is 0), except a maximum logo size outside [kMinLogoSide, kMaxLogoSide], which is
// ignored.
void ReadStartupSettings(ProfileSource& source, const StartupTargets& targets);

// Section "PresetOrder2": the values of order001, order002 ... up to the first absent or empty key.
std::vector<WString> ReadPresetOrder(ProfileSource& source);

// The lazy reads of the text fit: "size" (absent or empty: 300) and "maxWidth" (absent, empty or
// outside [kMinLogoSide, kMaxLogoSide]: 1500).
int32_t ReadIniTextSize(ProfileSource& source);
int32_t ReadMaxLogoWidth(ProfileSource& source);

// The settings file of the data folder. The Win32 side installs a reader of SettingsFile();
// without one every key reads as absent.
using OpenSettingsFn = std::unique_ptr<ProfileSource> (*)();
extern OpenSettingsFn OpenSettingsHook;
std::unique_ptr<ProfileSource> OpenSettings();

#ifdef _WIN32
// The settings file read through GetPrivateProfileStringW (1000-character buffer). An empty
// path reads nothing: the profile functions would otherwise look in the Windows folder.
std::unique_ptr<ProfileSource> OpenProfileFile(const WString& path);
// OpenProfileFile(SettingsFile()).
std::unique_ptr<ProfileSource> OpenDataFolderSettings();
#endif
