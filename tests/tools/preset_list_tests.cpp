/*
 * Tests the preset list at two levels. The ShippedPresets tests parse the list that
 * VELMORA_PRESET_LIST points to and check its content: coverage, names, untouched user settings,
 * and a round trip of each preset through a file. The PresetList tests feed small literal lists to
 * the same parser, pinning field conversion and error texts, and then check how the preset order
 * is written into a settings text. The round trip works on the process-wide current preset name,
 * so it sets that name before the loop, resets it after each preset and empties it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/archive.h"
#include "framework/file.h"
#include "host/exec_effect.h"
#include "tools/preset_list.h"

namespace {

// The function returns a value, so a failed read can only be reported with EXPECT; an ASSERT needs
// a void function. The caller then parses whatever was read.
std::string ReadShippedList() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(WString::FromUtf8(VELMORA_PRESET_LIST), bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Serialises a parameter set into memory so that two sets can be compared byte for byte, including
// fields that Equals passes over.
std::vector<uint8_t> Stored(const EffectParam& p) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    p.Store(ar);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

// Gives the parser's message, or an empty string when the list is accepted. An exception of
// another type is not caught here and fails the calling test.
std::string ErrorOf(const std::string& list) {
    try {
        ParsePresetList("list.txt", list);
    } catch (const PresetListError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ShippedPresets, CoverEveryKindAndMetal) {
    std::vector<PresetDefinition> presets = ParsePresetList(VELMORA_PRESET_LIST, ReadShippedList());
    std::set<int> kinds, metals;
    for (const PresetDefinition& p : presets) {
        kinds.insert(p.Param->Kind);
        // MetalKind is collected from metal presets only; the parser refuses the field for other
        // kinds, so there it would just add the default value to the set.
        if (p.Param->Kind == KindMetal) metals.insert(p.Param->MetalKind);
    }
    // A set counts 0 or 1, so this asks for at least one preset of each kind, not exactly one.
    for (size_t i = 0; i < kPresetKindCount; ++i) EXPECT_EQ(kinds.count(kPresetKinds[i]), 1u) << kPresetKinds[i];
    // Set equality works both ways: a missing metal fails, and so does a value outside 0 to 6.
    EXPECT_EQ(metals, std::set<int>({0, 1, 2, 3, 4, 5, 6}));
    // Colour and gradient fills and shadows of both types are all among them.
    std::set<int> fills, shadows;
    for (const PresetDefinition& p : presets) {
        fills.insert(p.Param->FillKind);
        shadows.insert(p.Param->ShadowType);
    }
    EXPECT_EQ(fills, std::set<int>({0, 2}));
    EXPECT_EQ(shadows, std::set<int>({0, 1, 2}));
}

TEST(ShippedPresets, NamesAreUniqueAndNoneBeginsWithAnother) {
    std::vector<PresetDefinition> presets = ParsePresetList(VELMORA_PRESET_LIST, ReadShippedList());
    // Every ordered pair is tried, because the prefix test is one-sided. Entries are told apart by
    // address, so two presets with equal names are still compared and caught.
    for (const PresetDefinition& a : presets)
        for (const PresetDefinition& b : presets)
            if (&a != &b) {
                // Zero means b starts with a: for a = Red and b = Red2 the first three characters
                // match and the check fails, while the swapped pair compares Red with Red2 and
                // passes.
                EXPECT_NE(b.Name.compare(0, a.Name.size(), a.Name), 0) << b.Name << " / " << a.Name;
            }
}

TEST(ShippedPresets, BringOnlyTheirLookAndStartPlain) {
    const EffectParam defaults;
    // Kinds met so far. insert().second is true only for the first preset of a kind in list order,
    // so moving a shadowed preset ahead of its kind's plain one breaks the test.
    std::set<int> seen;
    for (const PresetDefinition& p : ParsePresetList(VELMORA_PRESET_LIST, ReadShippedList())) {
        const EffectParam& e = *p.Param;
        // What applying a preset keeps from the user stays at the defaults, so the thumbnail shows
        // what the preset brings; a start-up applies the first preset's size and style too.
        EXPECT_EQ(e.Text, defaults.Text) << p.Name;
        EXPECT_EQ(e.FontName, defaults.FontName) << p.Name;
        EXPECT_EQ(e.Size, defaults.Size) << p.Name;
        EXPECT_EQ(e.Italic + e.Bold + e.LetterSpacing + e.LineSpacing, 0) << p.Name;
        EXPECT_EQ(e.Alignment, defaults.Alignment) << p.Name;
        EXPECT_NE(e.FillKind, 1) << p.Name;
        EXPECT_TRUE(e.TexturePath.IsEmpty() && e.TexturePath2.IsEmpty() && e.UseTexture == 0) << p.Name;
        if (e.FillKind == 2) {
            EXPECT_TRUE(e.Gradation && e.UseGradation == 1) << p.Name;
        }
        // The first preset of a kind is the kind's plain look.
        if (seen.insert(e.Kind).second) {
            EXPECT_EQ(e.ShadowType, 0) << p.Name;
        }
    }
}

TEST(ShippedPresets, EveryFileReadsBackAsItsEntry) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-preset-list-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A marker value: building the file's bytes must leave it alone, while loading the file must
    // replace it.
    CurrentPresetName() = u"kept";
    for (const PresetDefinition& p : ParsePresetList(VELMORA_PRESET_LIST, ReadShippedList())) {
        // The preset name becomes the file name as it stands, which is why the parser refuses a
        // name such as A/B.
        const WString path = WString::FromUtf8((dir / (p.Name + ".KPW")).string());
        const std::vector<uint8_t> bytes = PresetFileBytes(p);
        EXPECT_EQ(CurrentPresetName(), WString(u"kept"));  // writing chooses nothing
        ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
        EffectParam loaded;
        EXPECT_EQ(LoadLogoFile(path, loaded), 1) << p.Name;
        // Group 121 holds the preset's own name.
        EXPECT_EQ(CurrentPresetName().ToUtf8(), p.Name);
        EXPECT_TRUE(loaded.Equals(*p.Param)) << p.Name;
        // Every stored field, not only those that compare.
        EXPECT_EQ(Stored(loaded), Stored(*p.Param)) << p.Name;
        // Loading has just put this preset's name here; without the reset, the marker check for
        // the next preset would fail.
        CurrentPresetName() = u"kept";
    }
    std::filesystem::remove_all(dir);
    // The name outlives this test, so it is emptied for whatever runs later in the process.
    CurrentPresetName().Empty();
}

TEST(PresetList, ParsesFieldsAndGradients) {
    // The list starts with a UTF-8 byte order mark directly before the comment sign, so the mark
    // must be skipped for the first line to count as a comment.
    std::vector<PresetDefinition> presets = ParsePresetList("list.txt",
                                                      "\xEF\xBB\xBF# comment\n"
                                                      "preset 金\n"
                                                      "kind 10\n"
                                                      "MetalKind 3\n"
                                                      "ShadowType 2\n"
                                                      "ShadowAngle 90.5\n"
                                                      "\n"
                                                      "preset Steps\n"
                                                      "kind 21\n"
                                                      "TextColor 102030\n"
                                                      "StepColors FF0000 00FF00\n"
                                                      "StepDirection 7\n"
                                                      "Gradation -45\n"
                                                      "stop 0 FF8000\n"
                                                      "stop 1000 0000FF\n");
    ASSERT_EQ(presets.size(), 2u);
    const EffectParam& metal = *presets[0].Param;
    EXPECT_EQ(presets[0].Name, "金");
    EXPECT_EQ(metal.Kind, 10);
    EXPECT_EQ(metal.MetalKind, 3);
    EXPECT_EQ(metal.ShadowType, 2);
    EXPECT_FLOAT_EQ(metal.ShadowAngle, 90.5f);
    // Without a Gradation line the pointer stays null, so code reading a preset must check it
    // first.
    EXPECT_EQ(metal.Gradation, nullptr);
    const EffectParam& steps = *presets[1].Param;
    EXPECT_EQ(presets[1].Line, 8);
    EXPECT_EQ(steps.TextColor, 0x302010u);  // RRGGBB becomes a COLORREF
    ASSERT_EQ(steps.StepColors.Count, 2);
    EXPECT_EQ(steps.StepColors.Colors[0], 0x0000FFu);
    // StepDirection has no field of its own name here; it lands in Value1 beside the step colours.
    EXPECT_EQ(steps.StepColors.Value1, 7);
    // The list sets neither FillKind nor UseGradation; the Gradation line alone switches both on.
    EXPECT_EQ(steps.FillKind, 2);
    EXPECT_EQ(steps.UseGradation, 1);
    ASSERT_NE(steps.Gradation, nullptr);
    EXPECT_EQ(steps.Gradation->Angle, -45);
    ASSERT_EQ(steps.Gradation->Points.size(), 2u);
    EXPECT_EQ(steps.Gradation->Points[0].Color, ColorRGB(0xFF, 0x80, 0x00));
}

// The line in a message depends on when the fault can be known. A bad line is named itself; a
// fault that shows only once the preset is complete, such as too few stops or a missing rock
// texture, names the preset line, hence list.txt:1. A list without presets has no line to name.
TEST(PresetList, RefusesWhatWouldShipABrokenPreset) {
    struct Case {
        const char* list;
        const char* error;
    } cases[] = {
        {"preset A\nkind 2\npreset A\nkind 2\n", "list.txt:3: duplicate name A"},
        {"preset Red\nkind 2\npreset Red2\nkind 2\n", "list.txt:3: Red2 begins with the name Red"},
        {"preset A\nkind 6\n", "list.txt:2: kind 6 is not a kind"},
        {"preset A\nTextColor 000000\n", "list.txt:2: the kind line comes first"},
        {"preset A\nkind 2\nSize 120\n", "list.txt:3: Size is the user's"},
        {"preset A\nkind 2\nFillKind 1\n", "list.txt:3: FillKind is the user's"},
        {"preset A\nkind 2\nGlow 3\n", "list.txt:3: unknown field Glow"},
        {"preset A\nkind 2\nTextColor red\n", "list.txt:3: 'red' is not a colour"},
        {"preset A\nkind 2\nShadowType 3\n", "list.txt:3: '3' is not a whole number from 0 to 2"},
        {"preset A\nkind 2\nstop 0 000000\n", "list.txt:3: a stop without a Gradation line"},
        {"preset A\nkind 2\nGradation 0\nstop 0 000000\n", "list.txt:1: a gradient needs at least two stops"},
        {"preset A\nkind 2\nGradation 0\nstop 500 000000\nstop 100 FFFFFF\n",
         "list.txt:5: stop positions must not decrease"},
        {"preset A\nkind 5\n", "list.txt:1: a rock preset names its RockTextureFile"},
        {"preset A\nkind 5\nRockTextureFile C:\\rock\\a.jpg\n", "list.txt:3: a rock texture is the name"},
        {"preset A\nkind 2\nMetalKind 1\n", "list.txt:1: MetalKind belongs to the metal kind"},
        {"preset A/B\nkind 2\n", "list.txt:1: 'A/B' cannot be a file name"},
        {"kind 2\n", "list.txt:1: 'kind' before the first preset line"},
        {"# nothing\n", "list.txt: no presets"},
    };
    for (const Case& c : cases) {
        std::string error = ErrorOf(c.list);
        // Only the beginning is compared, so a message may go on after the expected text. A list
        // that is wrongly accepted gives an empty string, which matches no case.
        EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << c.list << " gave: " << error;
    }
}

TEST(PresetList, SettingsFileGetsTheOrderInItsSection) {
    std::vector<PresetDefinition> presets =
        ParsePresetList("list.txt", "preset 青\nkind 2\npreset Red\nkind 2\npreset 金\nkind 10\n");
    const std::string withSection =
        "[VelmoraParam]\nstart=\n\n[PresetOrder2]\n; kept comment\norder001=Old\norder009=Stale\n\n[Other]\nkey=1\n";
    // Old order lines go, including order009, which has no successor among three presets. The
    // comment and the blank line stay, and the new lines, numbered from 001 in list order, go in
    // right before the next section header.
    EXPECT_EQ(WithPresetOrder(withSection, presets),
              "[VelmoraParam]\nstart=\n\n[PresetOrder2]\n; kept comment\n\n"
              "order001=青\norder002=Red\norder003=金\n[Other]\nkey=1\n");
    // A text without the section gets it appended after a blank line, leaving the existing keys as
    // they were.
    EXPECT_EQ(WithPresetOrder("[VelmoraParam]\nsize=300\n", presets),
              "[VelmoraParam]\nsize=300\n\n[PresetOrder2]\norder001=青\norder002=Red\norder003=金\n");
    // Keys named "order..." elsewhere are not the section's.
    EXPECT_EQ(WithPresetOrder("[Other]\norder001=x\n[PresetOrder2]\n", presets),
              "[Other]\norder001=x\n[PresetOrder2]\norder001=青\norder002=Red\norder003=金\n");

    // The result starts with the byte order mark FF FE and stores low bytes first, so 青 (U+9752)
    // becomes 52 97. The existing CR LF is kept as it is and the lone LF gains a CR, so both lines
    // end alike.
    const std::vector<uint8_t> utf16 = ToUtf16ProfileText("a=青\r\n[b]\n");
    const std::vector<uint8_t> expected = {0xFF, 0xFE, 'a', 0, '=', 0, 0x52, 0x97, '\r', 0, '\n', 0,
                                           '[',  0,    'b', 0, ']', 0, '\r', 0,    '\n', 0};
    EXPECT_EQ(utf16, expected);
}
