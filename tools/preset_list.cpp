/*
 * Turns the preset list into parameter objects, and those into preset file bytes and settings
 * text. ParsePresetList reads line by line: a "preset" line opens an entry, "kind" must follow
 * before any other setting, and the remaining keys are handled as gradient lines or looked up in
 * one table of fields. Each entry is checked as a whole when the next one starts or the list ends,
 * and names are compared with each other last. The first mistake throws PresetListError, so
 * callers get a complete list or none. The other public functions take the parsed presets or plain
 * text and touch no files themselves.
 */
#include "tools/preset_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "framework/archive.h"
#include "framework/file.h"

// The header declares this array extern and without a size. That declaration gives the const array
// external linkage, and the count below has to be computed here, where the size is known.
const int32_t kPresetKinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 17, 21};
const size_t kPresetKindCount = sizeof kPresetKinds / sizeof kPresetKinds[0];

namespace {

// Holds a reference to the file name, not a copy, so a Place must not outlive the string it was
// made from.
struct Place {
    const std::string& File;
    int Line;
};

[[noreturn]] void Fail(const Place& at, const std::string& what) {
    throw PresetListError(at.File + ":" + std::to_string(at.Line) + ": " + what);
}

// Also strips the '\r' that getline leaves on lines ending in CR LF. Spaces inside the text are
// kept, which preset names rely on.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

long ParseLong(const Place& at, const std::string& s, long lo, long hi) {
    // For an empty string end stays null, so the test below must ask s.empty() before it reads
    // *end. Overflow is clamped by strtol to the limits of long, which lie outside the ranges used
    // here.
    char* end = nullptr;
    long v = s.empty() ? 0 : std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi)
        Fail(at, "'" + s + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

float ParseFloat(const Place& at, const std::string& s, float lo, float hi) {
    char* end = nullptr;
    float v = s.empty() ? 0.0f : std::strtof(s.c_str(), &end);
    // The range test is written as a negated "inside" because strtof also reads "nan", and a NaN
    // compares false both ways: v < lo || v > hi would let it through.
    if (s.empty() || *end != '\0' || !(v >= lo && v <= hi))
        Fail(at, "'" + s + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// RRGGBB as a COLORREF (red in the low byte).
COLORREF32 ParseColor(const Place& at, const std::string& s) {
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail(at, "'" + s + "' is not a colour RRGGBB");
    // Red and blue change places and green stays: "FF8000" is 0xFF8000 and becomes 0x0080FF. The
    // size and digit test above keeps out signs and "0x", which strtoul would accept.
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    return static_cast<COLORREF32>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
}

// One settable field: how many values it takes (0: one or more) and how it stores them.
struct Field {
    // Matched exactly, upper and lower case included. The pointer is not owned; the table passes
    // string literals.
    const char* Name;
    size_t Values;
    // Reads its values by index without checking how many there are. ParsePresetList compares the
    // count with Values first, and any other caller would have to do the same.
    std::function<void(const Place&, const std::vector<std::string>&, EffectParam&)> Set;
};

// Builds a table entry for one integer member. The lambda captures the member pointer and limits
// by value because it lives on in the table after this call returns.
Field Int(const char* name, int32_t EffectParam::*member, long lo, long hi) {
    return {name, 1, [member, lo, hi](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
                p.*member = static_cast<int32_t>(ParseLong(at, v[0], lo, hi));
            }};
}

Field Color(const char* name, COLORREF32 EffectParam::*member) {
    return {name, 1, [member](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
                p.*member = ParseColor(at, v[0]);
            }};
}

Field Float(const char* name, float EffectParam::*member, float lo, float hi) {
    return {name, 1, [member, lo, hi](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
                p.*member = ParseFloat(at, v[0], lo, hi);
            }};
}

// Takes a bare file name only: "stone.JPG" passes, "rock\stone.jpg" fails for its separator and
// ".png" fails because nothing stands before the dot. The extension runs from the last dot and is
// compared in lower case.
bool IsImageFileName(const std::string& s) {
    if (s.find_first_of("\\/:") != std::string::npos) return false;
    size_t dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = s.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {".bmp", ".jpg", ".jpeg", ".png", ".gif", ".tiff", ".tif"})
        if (ext == e) return true;
    return false;
}

// The table is built on the first call and shared by later ones. A new field needs just an entry
// here, unless it must agree with the kind; such rules sit in CheckComplete.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        Color("TextColor", &EffectParam::TextColor),
        Int("TextAlpha", &EffectParam::TextAlpha, 0, 255),
        Int("ShadowType", &EffectParam::ShadowType, 0, 2),
        Color("ShadowColor", &EffectParam::ShadowColor),
        Int("ShadowAlpha", &EffectParam::ShadowAlpha, 0, 255),
        Float("ShadowAngle", &EffectParam::ShadowAngle, 0.0f, 359.0f),
        Int("ShadowDistance", &EffectParam::ShadowDistance, 0, 100),
        Int("ShadowBlur", &EffectParam::ShadowBlur, 0, 20),
        Color("EdgeColor", &EffectParam::EdgeColor),
        Float("EdgeWidth", &EffectParam::EdgeWidth, 0.0f, 20.0f),
        Int("DoubleLine", &EffectParam::DoubleLine, 0, 1),
        Color("Edge2Color2", &EffectParam::Edge2Color2),
        Int("Edge2Ratio", &EffectParam::Edge2Ratio, 0, 11),
        Int("Edge2UseTextColor", &EffectParam::Edge2UseTextColor, 0, 1),
        Int("EdgeJoin", &EffectParam::EdgeJoin, 0, 2),
        Color("PlateColor", &EffectParam::PlateColor),
        Int("MetalKind", &EffectParam::MetalKind, 0, 6),
        Int("ReliefLight", &EffectParam::ReliefLight, 0, 20),
        Int("ReliefStrength", &EffectParam::ReliefStrength, 0, 100),
        Int("ReliefDirection", &EffectParam::ReliefDirection, 0, 3),
        Int("EmbossStrength", &EffectParam::EmbossStrength, 0, 20),
        {"RockTextureFile", 1,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             // Values are split at blanks, so a file name containing a space arrives as two values
             // and is refused by the count before it gets here.
             if (!IsImageFileName(v[0])) Fail(at, "a rock texture is the name of an image file in the rock folder");
             p.RockTextureFile = WString::FromUtf8(v[0]);
         }},
        {"GlassParams", 4,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             p.GlassParams[0] = static_cast<int32_t>(ParseLong(at, v[0], 4, 300));
             p.GlassParams[1] = static_cast<int32_t>(ParseLong(at, v[1], 0, 100));
             p.GlassParams[2] = static_cast<int32_t>(ParseLong(at, v[2], 0, 100));
             p.GlassParams[3] = static_cast<int32_t>(ParseLong(at, v[3], 0, 1 << 30));
         }},
        {"StepColors", 0,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             // The dispatcher has already refused an empty list, so there are 1 to 16 colours
             // here.
             if (v.size() > 16) Fail(at, "at most 16 step colours");
             std::vector<COLORREF32> colors;
             for (const std::string& c : v) colors.push_back(ParseColor(at, c));
             // The colours were all parsed into the vector first, so a bad one throws before the
             // parameter's array is touched. Freeing comes before Colors is overwritten, so that a
             // repeated StepColors line replaces the earlier array.
             p.StepColors.FreeColors();
             p.StepColors.Count = static_cast<int32_t>(colors.size());
             p.StepColors.Colors = new COLORREF32[colors.size()];
             std::memcpy(p.StepColors.Colors, colors.data(), colors.size() * sizeof(COLORREF32));
         }},
        {"StepDirection", 1,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             // The step fields are spelled differently from the members they fill: StepDirection
             // goes to Value1 and StepDistance to Value3 of StepColors.
             p.StepColors.Value1 = static_cast<int32_t>(ParseLong(at, v[0], 0, 7));
         }},
        {"StepDistance", 1,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             p.StepColors.Value3 = static_cast<int32_t>(ParseLong(at, v[0], 1, 20));
         }},
        // The solid kind's view tilt, depth and light direction.
        {"Extra", 3,
         [](const Place& at, const std::vector<std::string>& v, EffectParam& p) {
             p.Extra[0] = static_cast<int32_t>(ParseLong(at, v[0], 0, 10));
             p.Extra[1] = static_cast<int32_t>(ParseLong(at, v[1], 0, 9));
             p.Extra[2] = static_cast<int32_t>(ParseLong(at, v[2], 0, 7));
         }},
    };
    return fields;
}

// Fields that applying a preset keeps from the user (or that name a file of one machine): a
// preset that set them would look different in its thumbnail than where it is applied.
const char* const kRefused[] = {
    "Text", "FontName", "CharSet", "Size", "Italic", "Bold", "LetterSpacing", "LineSpacing",
    "Alignment", "TexturePath", "TexturePath2", "UseTexture", "FillKind",
};

bool IsKnownKind(long kind) {
    for (size_t i = 0; i < kPresetKindCount; ++i)
        if (kPresetKinds[i] == kind) return true;
    return false;
}

void CheckName(const Place& at, const std::string& name) {
    if (name.empty()) Fail(at, "a preset needs a name");
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos) Fail(at, "'" + name + "' cannot be a file name");
    if (name.back() == '.' || name.back() == ' ' || name.front() == ' ')
        Fail(at, "'" + name + "' cannot be a file name");
}

// Holds the rules that need the finished entry, such as the number of stops. Mistakes are reported
// at the line where the preset starts, not where reading has got to. Null, before the first
// preset, passes.
void CheckComplete(const std::string& file, const PresetDefinition* p) {
    if (!p) return;
    const Place at{file, p->Line};
    const EffectParam& e = *p->Param;
    if (e.Kind < 0) Fail(at, "preset " + p->Name + " has no kind line");
    if (e.Kind == KindRock && e.RockTextureFile.IsEmpty()) Fail(at, "a rock preset names its RockTextureFile");
    if (e.Kind != KindRock && !e.RockTextureFile.IsEmpty()) Fail(at, "RockTextureFile belongs to the rock kind");
    // Only a value other than 0 is refused, so "MetalKind 0" passes for every kind.
    if (e.Kind != KindMetal && e.MetalKind != 0) Fail(at, "MetalKind belongs to the metal kind");
    if (e.FillKind == 2 && (!e.Gradation || e.Gradation->Points.size() < 2))
        Fail(at, "a gradient needs at least two stops");
}

}  // namespace

std::vector<PresetDefinition> ParsePresetList(const std::string& file, const std::string& text) {
    std::vector<PresetDefinition> presets;
    // A byte-order mark would otherwise stick to the first word, and a first line starting with
    // '#' would not be seen as a comment.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string raw;
    PresetDefinition* current = nullptr;
    for (int line = 1; std::getline(in, raw); ++line) {
        const Place at{file, line};
        std::string s = Trim(raw);
        if (s.empty() || s[0] == '#') continue;
        std::vector<std::string> words = Words(s);
        const std::string& key = words[0];
        std::vector<std::string> values(words.begin() + 1, words.end());
        if (key == "preset") {
            CheckComplete(file, current);
            PresetDefinition entry;
            // The name is cut from the line, not joined from the words, so it may contain spaces
            // and keeps double ones.
            entry.Name = Trim(s.substr(key.size()));
            entry.Line = line;
            CheckName(at, entry.Name);
            entry.Param = std::make_unique<EffectParam>();
            // -1 stands for "no kind line yet". Real kinds are 0 or more, so the later tests can
            // tell a missing or second kind line from a valid one.
            entry.Param->Kind = -1;
            presets.push_back(std::move(entry));
            // Points into the vector, and push_back may move its elements. It is therefore set
            // again after each push, and the previous entry is checked before it.
            current = &presets.back();
            continue;
        }
        if (!current) Fail(at, "'" + key + "' before the first preset line");
        EffectParam& p = *current->Param;
        if (key == "kind") {
            if (p.Kind != -1) Fail(at, "a second kind line");
            if (values.size() != 1) Fail(at, "kind takes one value");
            long kind = ParseLong(at, values[0], 0, 99);
            if (!IsKnownKind(kind)) Fail(at, "kind " + values[0] + " is not a kind the renderer draws");
            p.Kind = static_cast<int32_t>(kind);
            continue;
        }
        if (p.Kind == -1) Fail(at, "the kind line comes first");
        if (key == "Gradation") {
            if (values.size() != 1) Fail(at, "Gradation takes its angle");
            // Gradation is a raw pointer, so a second line would overwrite the first item and lose
            // it.
            if (p.Gradation) Fail(at, "a second gradient");
            p.Gradation = new GradationItem();
            p.Gradation->Angle = static_cast<int32_t>(ParseLong(at, values[0], -179, 179));
            p.Gradation->Name = WString::FromUtf8(current->Name);
            // These three switch the fill to the gradient together. FillKind cannot be written in
            // the list itself; a Gradation line is what sets it, and CheckComplete then asks for
            // two stops.
            p.FillKind = 2;
            p.UseGradation = 1;
            p.UseColor = 0;
            continue;
        }
        if (key == "stop") {
            if (!p.Gradation) Fail(at, "a stop without a Gradation line");
            if (values.size() != 2) Fail(at, "a stop is '<position> <RRGGBB>'");
            GradationPoint point;
            point.Position = static_cast<int32_t>(ParseLong(at, values[0], 0, 1000));
            point.Color = ColorRGB::FromColorRef(ParseColor(at, values[1]));
            if (!p.Gradation->Points.empty() && point.Position < p.Gradation->Points.back().Position)
                Fail(at, "stop positions must not decrease");
            p.Gradation->Points.push_back(point);
            continue;
        }
        // Tested before the table so that these keys get a message with the reason instead of
        // "unknown field".
        for (const char* refused : kRefused)
            if (key == refused) Fail(at, key + " is the user's, not the preset's: applying a preset keeps it");
        const Field* field = nullptr;
        for (const Field& f : Fields())
            if (key == f.Name) field = &f;
        if (!field) Fail(at, "unknown field " + key);
        // With Values 0 the field takes any count but none; otherwise the count must match
        // exactly.
        if (field->Values ? values.size() != field->Values : values.empty())
            Fail(at, key + " takes " + (field->Values ? std::to_string(field->Values) : "one or more") + " value(s)");
        field->Set(at, values, p);
    }
    CheckComplete(file, current);
    if (presets.empty()) throw PresetListError(file + ": no presets");

    std::set<std::string> names;
    for (const PresetDefinition& a : presets) {
        // Equal names are caught by the set, because the prefix test below asks for a strictly
        // longer name.
        if (!names.insert(a.Name).second) Fail(Place{file, a.Line}, "duplicate name " + a.Name);
        // Every pair is tried both ways round, so the order in the list does not matter: "Gold"
        // and "Gold Bar" clash wherever they stand, and the longer one's line is reported.
        for (const PresetDefinition& b : presets)
            if (&a != &b && b.Name.size() > a.Name.size() && b.Name.compare(0, a.Name.size(), a.Name) == 0)
                Fail(Place{file, b.Line}, b.Name + " begins with the name " + a.Name +
                                              ": listing " + a.Name + " would list both");
    }
    return presets;
}

std::vector<uint8_t> PresetFileBytes(const PresetDefinition& preset) {
    WString& chosen = CurrentPresetName();
    // A copy, not a reference: chosen is the shared name itself and is overwritten on the next
    // line. It holds the preset's name while Store runs and gets the old one back afterwards.
    const WString kept = chosen;
    chosen = WString::FromUtf8(preset.Name);
    MemoryFile f(4096);
    Archive ar(f, Archive::Store);
    preset.Param->Store(ar);
    chosen = kept;
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

// Copies the settings line by line, dropping old order keys and putting the new ones at the end of
// the section. With presets A and B, "[PresetOrder2]", "order001=Old", "[X]" becomes
// "[PresetOrder2]", "order001=A", "order002=B", "[X]".
std::string WithPresetOrder(const std::string& settings, const std::vector<PresetDefinition>& presets) {
    std::string keys;
    for (size_t i = 0; i < presets.size(); ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "order%03u=", static_cast<unsigned>(i + 1));
        keys += key + presets[i].Name + "\n";
    }
    std::istringstream in(settings);
    std::string out, raw;
    bool inOrder = false, written = false;
    while (std::getline(in, raw)) {
        std::string s = Trim(raw);
        if (!s.empty() && s[0] == '[') {
            // A new heading ends the section, so the keys go in just before it. The written flag
            // keeps them from being added again if the section occurs twice.
            if (inOrder && !written) {
                out += keys;
                written = true;
            }
            inOrder = s == "[PresetOrder2]";
        } else if (inOrder && s.compare(0, 5, "order") == 0 && s.find('=') != std::string::npos) {
            continue;  // replaced by the list's own order
        }
        out += raw + "\n";
    }
    // The section was the last in the text, so no heading followed to trigger the insertion.
    if (inOrder && !written) {
        out += keys;
        written = true;
    }
    // No such section was found; it is added at the end after a blank line.
    if (!written) out += "\n[PresetOrder2]\n" + keys;
    return out;
}

std::vector<uint8_t> ToUtf16ProfileText(const std::string& utf8) {
    std::string text;
    // Existing carriage returns go first, so text that already has CR LF does not end up with two
    // before each line feed.
    for (char c : utf8)
        if (c != '\r') text += c;
    std::vector<uint8_t> out = {0xFF, 0xFE};
    const WString wide = WString::FromUtf8(text);
    for (char16 c : wide.str()) {
        if (c == u'\n') {
            out.push_back('\r');
            out.push_back(0);
        }
        // Low byte first, as the mark FF FE announces: 'A' is written as 41 00. A character
        // outside the basic plane is two units and passes through as both, in order.
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}
