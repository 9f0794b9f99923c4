/*
 * Reads settings by section and key from a ProfileSource and hands them to the caller's targets
 * and to shared variables. OpenSettings supplies the source, and the readers can then run in any
 * order. Values arrive as text, and an empty one means the key is absent, which leaves the target
 * alone or selects a default. Numbers go through ParseProfileInt, which accepts any text.
 */
#include "host/settings.h"

#include <climits>
#include <cstdio>

#include "host/choice_item.h"
#include "host/effect_param.h"
#include "host/folders.h"

const char16 kSettingsSection[] = u"VelmoraParam";
const char16 kPresetOrderSection[] = u"PresetOrder2";

OpenSettingsFn OpenSettingsHook = nullptr;

namespace {

// Stands in when no settings can be opened: every key reads as absent, so callers need no null
// check.
class EmptySource : public ProfileSource {
public:
    WString Read(const char16*, const char16*) override { return WString(); }
};

bool IsBlank(char16 c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The number of a key that is present and non-empty.
bool ReadNumber(ProfileSource& source, const char16* key, int32_t& out) {
    // Only an empty text counts as absent. A text without digits, such as "abc", is present and
    // reads as 0.
    WString text = source.Read(kSettingsSection, key);
    if (text.IsEmpty()) return false;
    out = ParseProfileInt(text);
    return true;
}

void SetNumber(ProfileSource& source, const char16* key, int32_t* target) {
    int32_t v;
    if (target && ReadNumber(source, key, v)) *target = v;
}

// A value outside lo to hi is dropped, not clamped, so the target keeps what it had. A null target
// is skipped.
void SetIfInRange(ProfileSource& source, const char16* key, int32_t lo, int32_t hi, int32_t* target) {
    int32_t v;
    if (target && ReadNumber(source, key, v) && v >= lo && v <= hi) *target = v;
}

}  // namespace

// Parses the leading number and ignores the rest: "12px" gives 12, " -7" gives -7, and no digits
// give 0.
int32_t ParseProfileInt(const WString& text) {
    const std::u16string& s = text.str();
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i] - u'0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1;  // saturate
    }
    if (negative) v = -v;
    // The cap above is one more than INT32_MAX so that INT32_MIN can be reached; a positive value
    // at the cap comes down here.
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

void ReadStartupSettings(ProfileSource& source, const StartupTargets& t) {
    WString v = source.Read(kSettingsSection, u"font");
    if (!v.IsEmpty() && t.Param) t.Param->FontName = v;
    v = source.Read(kSettingsSection, u"text");
    if (!v.IsEmpty() && t.Param) t.Param->Text = v;
    v = source.Read(kSettingsSection, u"type");
    if (!v.IsEmpty()) {
        // An unknown label sets -1, whereas a missing key leaves SelectedKindId unchanged.
        const int row = FindChoiceLabel(LogoKindChoices, LogoKindCount(), v);
        SelectedKindId = row >= 0 ? LogoKindChoices[row].Value : -1;
    }
    int32_t size;
    if (ReadNumber(source, u"size", size)) {
        if (t.IniTextSize) *t.IniTextSize = size;
        if (t.Param) t.Param->Size = size;
    }
    v = source.Read(kSettingsSection, u"start");
    if (!v.IsEmpty()) CurrentPresetName() = v;
    // Must follow the "start" override. It runs without that key too, so the start name then
    // repeats the current one.
    StartPresetName() = CurrentPresetName();
    SetIfInRange(source, u"maxWidth", kMinLogoSide, kMaxLogoSide, t.MaxWidth);
    SetIfInRange(source, u"maxHeight", kMinLogoSide, kMaxLogoSide, t.MaxHeight);
    SetNumber(source, u"maxTextNum", &maxTextNum);
    SetNumber(source, u"edgeMul", &edgeMul);
}

std::vector<WString> ReadPresetOrder(ProfileSource& source) {
    std::vector<WString> names;
    // The list ends at the first gap: with order001, order002 and order004 present, two names are
    // returned.
    for (int n = 1;; ++n) {
        char key[16];
        // Three digits are a minimum, so 1000 gives "order1000". Ten digits plus the terminator
        // just fill the 16 bytes.
        std::snprintf(key, sizeof key, "order%03d", n);
        WString value = source.Read(kPresetOrderSection, WString::FromUtf8(key).c_str());
        if (value.IsEmpty()) break;
        names.push_back(value);
    }
    return names;
}

int32_t ReadIniTextSize(ProfileSource& source) {
    int32_t v;
    return ReadNumber(source, u"size", v) ? v : kDefaultIniTextSize;
}

int32_t ReadMaxLogoWidth(ProfileSource& source) {
    int32_t v;
    // Out of range gives the default here, while ReadStartupSettings keeps the target's old value.
    return ReadNumber(source, u"maxWidth", v) && v >= kMinLogoSide && v <= kMaxLogoSide ? v : kDefaultLogoSide;
}

std::unique_ptr<ProfileSource> OpenSettings() {
    std::unique_ptr<ProfileSource> source;
    if (OpenSettingsHook) source = OpenSettingsHook();
    // Covers both a missing hook and a hook that returns null, so the result is never null.
    if (!source) source = std::make_unique<EmptySource>();
    return source;
}
