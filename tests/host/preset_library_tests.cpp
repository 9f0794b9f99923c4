/*
 * Checks how preset files become the rows of a list and how a chosen row is applied to the
 * dialog's record. The folder tests write files to a directory of their own, pass the paths with
 * an order of names to LoadPresetList or ReloadPresetList, and compare the rows returned with the
 * entries filled in. Row i and entry i must show the same preset, because ApplyPreset finds the
 * preset by that index. Stored files carry a name that belongs in CurrentPresetName(), so SetUp
 * puts a known value there and the tests check that listing leaves it alone. The ApplyPreset tests
 * need no files: ApplyFixture builds its entries in memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/file.h"
#include "host/effect_param.h"
#include "host/preset_library.h"
#include "host/settings.h"

namespace {

WString U8(const char* s) { return WString::FromUtf8(s); }

// UTF-8 copies that compare directly with the expected literals and are readable in a failure
// message.
std::vector<std::string> Texts(const std::vector<WString>& v) {
    std::vector<std::string> out;
    for (const WString& s : v) out.push_back(s.ToUtf8());
    return out;
}

std::vector<std::string> Names(const PresetEntryList& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e->PresetName.ToUtf8());
    return out;
}

// Settings held in memory under "section/key". A key that is not in the table reads as an empty
// string, which is how the order of presets finds its end.
class TableSource : public ProfileSource {
public:
    std::map<std::string, std::string> Values;
    WString Read(const char16* section, const char16* key) override {
        auto it = Values.find(WString(section).ToUtf8() + "/" + WString(key).ToUtf8());
        return it == Values.end() ? WString() : U8(it->second.c_str());
    }
};

std::vector<uint8_t> Stored(const EffectParam& p, const char* nameInFile) {
    // Store takes the preset name from CurrentPresetName(), so the name is swapped in for the
    // write and the old one put back; otherwise writing a file would look like choosing it.
    WString kept = CurrentPresetName();
    CurrentPresetName() = U8(nameInFile);
    MemoryFile f;
    Archive ar(f, Archive::Store);
    p.Store(ar);
    CurrentPresetName() = kept;
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

// Group 100 alone, as the archive writes it first.
std::vector<uint8_t> MainGroup(const EffectParam& p) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    // No end tag is written here. The caller adds -1 for a complete archive, or part of another
    // group for a damaged one.
    ar.WriteInt(100);
    ar.WriteInt(p.Kind);
    ar.WriteInt(p.Reserved8);
    ar.WriteString(p.Text);
    ar.WriteString(p.FontName);
    // Same order as the reader expects, for the group has no marks between its fields.
    for (int32_t v : {p.CharSet, p.Size, p.Italic, p.Bold, p.LetterSpacing, p.LineSpacing, p.Reserved56,
                      p.Alignment, p.UseColor})
        ar.WriteInt(v);
    ar.WriteUInt(p.TextColor);
    ar.WriteUInt(p.Color2);
    ar.WriteInt(p.TextAlpha);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

void AppendInt(std::vector<uint8_t>& bytes, int32_t v) {
    // Low byte first, the way the archive's own ints lie, so the bytes can be appended to what
    // Store or MainGroup produced.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// The colour has red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. All other fields
// keep their defaults.
EffectParam Colored(int32_t kind, uint32_t color) {
    EffectParam p;
    p.Kind = kind;
    p.TextColor = color;
    return p;
}

// A preset folder of its own for each test; the listing takes its files in any order given.
class PresetFolderTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps tests apart and the process id keeps simultaneous runs apart.
        dir = std::filesystem::temp_directory_path() /
              (std::string("velmora-presets-") + info->name() + "-" + std::to_string(::getpid()));
        // Clears what a broken-off run may have left under the same name, since stray files would
        // mix with the test's own.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // A value that none of the files carries, so a change to the chosen name is noticed.
        CurrentPresetName() = U8("before");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        CurrentPresetName().Empty();
    }

    // The title becomes the file's name, and the path returned is what goes into the listing.
    // These bytes may lack a name of their own.
    WString Write(const char* title, const std::vector<uint8_t>& bytes) {
        WString path = WString::FromUtf8((dir / (std::string(title) + ".KPW")).string());
        EXPECT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    // Puts the title inside the file as well, so the stored name and the file name agree.
    WString Write(const char* title, const EffectParam& p) { return Write(title, Stored(p, title)); }

    // Red, Green and Blue of the simple kind.
    std::vector<WString> RedGreenBlue() {
        // The order here is the order in which the files are read: Blue comes last.
        return {Write("Red", Colored(2, 0x0000FF)), Write("Green", Colored(2, 0x00FF00)),
                Write("Blue", Colored(2, 0xFF0000))};
    }
};

}  // namespace

TEST_F(PresetFolderTest, ListsInTheOrderOfTheSettingsAndDropsUnnamedPresets) {
    std::vector<WString> files = RedGreenBlue();
    struct Case {
        std::vector<WString> order;
        std::vector<std::string> rows;
    } cases[] = {
        {{U8("Blue"), U8("Red")}, {"Blue", "Red"}},
        {{}, {}},                                   // no "PresetOrder2": nothing is listed
        {{U8("Green")}, {"Green"}},
        {{U8("red"), U8("Purple")}, {}},            // names match case-sensitively, and only files
        {{U8("Red"), U8("Green"), U8("Blue")}, {"Red", "Green", "Blue"}},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {  // the folder's own order does not matter
            std::vector<WString> walk = files;
            if (reversed) std::reverse(walk.begin(), walk.end());
            EffectParam working;
            PresetEntryList entries;
            std::vector<WString> rows = LoadPresetList(walk, 2, working, c.order, entries);
            EXPECT_EQ(Texts(rows), c.rows);
            ASSERT_EQ(Names(entries), c.rows);
            // ListIndex counts rows, so it follows the settings and not the position of the file
            // in the walk.
            for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]->ListIndex, static_cast<int>(i));
        }
    }
    // Each entry is the record its file holds.
    EffectParam working;
    PresetEntryList entries;
    LoadPresetList(files, 2, working, {U8("Blue"), U8("Red")}, entries);
    ASSERT_EQ(entries.size(), 2u);
    // The colours tell the files apart, which shows that the entries hold the right contents and
    // not merely the right names.
    EXPECT_EQ(entries[0]->TextColor, 0xFF0000u);
    EXPECT_EQ(entries[1]->TextColor, 0x0000FFu);
}

TEST_F(PresetFolderTest, ListsAnotherKindOnlyForEveryKind) {
    std::vector<WString> files = RedGreenBlue();
    EffectParam rock = Colored(5, 0x808080);
    rock.RockTextureFile = u"granite.jpg";
    // Stone is second in the walk but first in the order below, so its row shows which of the two
    // counts.
    files.insert(files.begin() + 1, Write("Stone", rock));
    const std::vector<WString> order = {U8("Stone"), U8("Red"), U8("Blue")};
    struct Case {
        int kind;
        std::vector<std::string> rows;
    } cases[] = {{2, {"Red", "Blue"}}, {5, {"Stone"}}, {-1, {"Stone", "Red", "Blue"}}, {10, {}}};
    for (const Case& c : cases) {
        EffectParam working;
        PresetEntryList entries;
        EXPECT_EQ(Texts(LoadPresetList(files, c.kind, working, order, entries)), c.rows) << c.kind;
        EXPECT_EQ(Names(entries), c.rows) << c.kind;
    }
}

TEST_F(PresetFolderTest, ADamagedFileIsListedWithWhatWasRead) {
    EffectParam p = Colored(2, 0x00C0FF);
    p.ShadowType = 2;
    std::vector<uint8_t> broken = MainGroup(p);
    AppendInt(broken, 101);  // the shadow group breaks off after its first field
    AppendInt(broken, 2);
    // The broken file has no name group, yet it is listed as "Broken", so the title comes from the
    // file name. "Other" is of kind 4 and drops out although the order names it.
    std::vector<WString> files = {Write("Broken", broken), Write("Other", Colored(4, 0))};
    EffectParam working;
    PresetEntryList entries;
    std::vector<WString> rows = LoadPresetList(files, 2, working, {U8("Broken"), U8("Other")}, entries);
    ASSERT_EQ(Texts(rows), std::vector<std::string>({"Broken"}));
    EXPECT_EQ(entries[0]->TextColor, 0x00C0FFu);
    // The one field of the shadow group that was present is kept.
    EXPECT_EQ(entries[0]->ShadowType, 2);
    EXPECT_EQ(entries[0]->ShadowColor, EffectParam().ShadowColor);  // never reached: the default
}

TEST_F(PresetFolderTest, EachFileStartsFromTheDefaults) {
    // A file holding only group 100 must not inherit the fields of the file read before it.
    EffectParam shadowed = Colored(2, 0x0000FF);
    shadowed.ShadowType = 1;
    shadowed.ShadowColor = 0x00FF00;
    std::vector<uint8_t> plain = MainGroup(Colored(2, 0xFF0000));
    // Closes the archive properly, so this file is short but not damaged.
    AppendInt(plain, -1);
    // Shadowed is read just before Plain; its shadow would still be in the working record if that
    // were not reset for each file.
    std::vector<WString> files = {Write("Shadowed", shadowed), Write("Plain", plain)};
    EffectParam working;
    PresetEntryList entries;
    LoadPresetList(files, 2, working, {U8("Plain")}, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->TextColor, 0xFF0000u);
    EXPECT_EQ(entries[0]->ShadowType, 0);
    EXPECT_EQ(entries[0]->ShadowColor, 0u);
}

TEST_F(PresetFolderTest, APresetMatchingSeveralNamesGetsAnEntryForEveryRow) {
    // "Red" is the whole title of one file and the beginning of another, so one name can match
    // both.
    std::vector<WString> files = {Write("Red", Colored(2, 0x0000FF)), Write("Red2", Colored(2, 0x000080)),
                                  Write("Blue", Colored(2, 0xFF0000))};
    struct Case {
        std::vector<WString> order;
        std::vector<std::string> rows;
    } cases[] = {
        {{U8("Red")}, {"Red", "Red2"}},                      // a name lists every title it begins
        {{U8("Red"), U8("Red2")}, {"Red", "Red2", "Red2"}},  // Red2 begins with both names
        {{U8("Blue"), U8("Blue")}, {"Blue", "Blue"}},        // a name listed twice
        {{U8("Re"), U8("Blue")}, {"Red", "Red2", "Blue"}},
    };
    for (const Case& c : cases) {
        EffectParam working;
        PresetEntryList entries;
        std::vector<WString> rows = LoadPresetList(files, 2, working, c.order, entries);
        EXPECT_EQ(Texts(rows), c.rows);
        // Row i applies the preset it shows.
        ASSERT_EQ(Names(entries), c.rows);
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]->ListIndex, static_cast<int>(i));
    }
    EffectParam working;
    PresetEntryList entries;
    LoadPresetList(files, 2, working, {U8("Red"), U8("Red2")}, entries);
    ASSERT_EQ(entries.size(), 3u);
    // Two rows of the same preset need separate objects, because each entry holds a single
    // ListIndex.
    EXPECT_NE(entries[1].get(), entries[2].get());
    EXPECT_EQ(entries[2]->TextColor, 0x000080u);
}

TEST_F(PresetFolderTest, ReadingFilesIsNotChoosingOne) {
    // Every file carries its own name in group 121; listing must not make it the chosen preset.
    std::vector<WString> files = RedGreenBlue();
    EffectParam working;
    PresetEntryList entries;
    // Only Red is asked for, but all three files are read, and each would set the chosen name if
    // the list did not guard it.
    LoadPresetList(files, -1, working, {U8("Red")}, entries);
    EXPECT_EQ(CurrentPresetName().ToUtf8(), "before");
    // This is Blue, which is not in the order: a file is read into the working record before it is
    // decided whether it is listed.
    EXPECT_EQ(working.TextColor, 0xFF0000u);  // the working record holds the last file read
}

TEST_F(PresetFolderTest, ReloadReadsTheOrderAndPutsTheParametersBack) {
    std::vector<WString> files = RedGreenBlue();
    TableSource settings;
    // Keys are numbered from 001 with three digits. 003 is missing, so Green under 004 is not
    // reached.
    settings.Values = {{"PresetOrder2/order001", "Blue"}, {"PresetOrder2/order002", "Red"},
                       {"PresetOrder2/order004", "Green"}};  // the gap ends the order
    EffectParam params = Colored(4, 0x336699);
    params.Text = u"My logo";
    params.ShadowType = 2;
    // The copy is taken before the reload so that the same fields can be compared afterwards.
    const EffectParam before = params;
    std::vector<WString> order;
    PresetEntryList entries;
    std::vector<WString> rows = ReloadPresetList(files, 2, params, settings, order, entries);
    EXPECT_EQ(Texts(order), std::vector<std::string>({"Blue", "Red"}));
    EXPECT_EQ(Texts(rows), std::vector<std::string>({"Blue", "Red"}));
    EXPECT_EQ(Names(entries), std::vector<std::string>({"Blue", "Red"}));
    // Reading the files goes through a working record, and the caller's own parameters have to
    // come out of it unchanged.
    EXPECT_TRUE(params.Equals(before));
    EXPECT_EQ(CurrentPresetName().ToUtf8(), "before");

    // Without files, or without an order, nothing is listed and nothing changes.
    TableSource noOrder;
    PresetEntryList none;
    EXPECT_TRUE(ReloadPresetList({}, -1, params, settings, order, none).empty());
    EXPECT_TRUE(ReloadPresetList(files, -1, params, noOrder, order, none).empty());
    // It held Blue and Red after the first call, so a reload must clear the old order and not add
    // to it.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(params.Equals(before));
}

namespace {

// A dialog record with the user's own typography and three presets that differ in their fill:
// index 0 is a plain colour, 1 a gradient, 2 a texture. Text and size of the dialog are left at
// the defaults "ABC" and 200.
struct ApplyFixture {
    EffectParam dialog;
    PresetEntryList entries;

    ApplyFixture() {
        dialog.TextColor = 0x00FF00;
        dialog.FontName = u"IPAMincho";
        dialog.CharSet = 128;
        dialog.Italic = 1;
        dialog.Bold = 1;
        dialog.LetterSpacing = 10;
        dialog.LineSpacing = 20;
        dialog.Alignment = 2;
        dialog.TexturePath = u"C:\\mine\\paper.jpg";

        auto edge = std::make_unique<EffectParam>(Colored(4, 0x0000FF));  // colour fill
        edge->EdgeColor = 0x202020;
        edge->ShadowType = 2;
        // Text, size, face and alignment here differ from the dialog's, so any of them leaking
        // across would be seen.
        edge->Text = u"Preset text";
        edge->Size = 120;
        edge->FontName = u"Other face";
        edge->Alignment = 0;
        // A path in a preset that fills with colour. It must not replace the dialog's path.
        edge->TexturePath = u"C:\\theirs\\stale.jpg";
        entries.push_back(std::move(edge));

        auto gradient = std::make_unique<EffectParam>(Colored(9, 0));
        gradient->FillKind = 2;
        gradient->UseGradation = 1;
        gradient->Gradation = new GradationItem();
        gradient->Gradation->Angle = 90;
        gradient->Gradation->Points = {GradationPoint{ColorRGB(255, 0, 0), 0, 0},
                                       GradationPoint{ColorRGB(0, 0, 255), 0, 1000}};
        entries.push_back(std::move(gradient));

        auto texture = std::make_unique<EffectParam>(Colored(2, 0));
        texture->FillKind = 1;
        texture->UseTexture = 1;
        // This preset does use a texture, so its path is the one that has to reach the dialog.
        texture->TexturePath = u"C:\\theirs\\wood.jpg";
        entries.push_back(std::move(texture));
    }
};

}  // namespace

TEST(ApplyPreset, BringsTheLookAndKeepsTheTextAndTypography) {
    for (int index = 0; index < 3; ++index) {
        ApplyFixture f;
        const EffectParam& preset = *f.entries[static_cast<size_t>(index)];
        int fills = 0;
        // -1 is no fill kind, so it shows if the callback did not run.
        int32_t fillSeen = -1;
        WString pathSeen;
        // The callback records what the dialog holds at the moment of the call. The new fill kind
        // and path must already be in place by then, as the fill is rebuilt from them.
        ASSERT_EQ(ApplyPreset(f.dialog, f.entries, index, [&] {
                      ++fills;
                      fillSeen = f.dialog.FillKind;
                      pathSeen = f.dialog.TexturePath;
                  }),
                  1);
        const EffectParam& d = f.dialog;
        EXPECT_EQ(d.Kind, preset.Kind);
        EXPECT_EQ(d.TextColor, preset.TextColor);
        EXPECT_EQ(d.EdgeColor, preset.EdgeColor);
        EXPECT_EQ(d.ShadowType, preset.ShadowType);
        EXPECT_EQ(d.FillKind, preset.FillKind);
        EXPECT_EQ(d.Gradation != nullptr, preset.Gradation != nullptr);
        if (preset.Gradation) {
            // A shared pointer value would tie the dialog to the entry, and changing or freeing
            // one gradient would affect the other.
            EXPECT_NE(d.Gradation, preset.Gradation);  // a copy of its own
        }
        // The user's text and typography stay.
        EXPECT_EQ(d.Text.ToUtf8(), "ABC");
        EXPECT_EQ(d.Size, 200);
        EXPECT_EQ(d.FontName.ToUtf8(), "IPAMincho");
        EXPECT_EQ(d.CharSet, 128);
        EXPECT_EQ(d.Italic, 1);
        EXPECT_EQ(d.Bold, 1);
        EXPECT_EQ(d.LetterSpacing, 10);
        EXPECT_EQ(d.LineSpacing, 20);
        EXPECT_EQ(d.Alignment, 2);
        // Only a texture preset brings its texture path; the fill is rebuilt once, for the new fill.
        const char* path = preset.FillKind == 1 ? "C:\\theirs\\wood.jpg" : "C:\\mine\\paper.jpg";
        EXPECT_EQ(d.TexturePath.ToUtf8(), path) << index;
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(fillSeen, preset.FillKind);
        EXPECT_EQ(pathSeen.ToUtf8(), path);
    }
}

TEST(ApplyPreset, AnIndexOutsideTheEntriesChangesNothing) {
    // Below the range, the first index past the three entries, and one far beyond.
    for (int index : {-1, 3, 1000}) {
        ApplyFixture f;
        const EffectParam before = f.dialog;
        bool reloaded = false;
        // A refused index must not run the callback either, since there is no new fill to build.
        EXPECT_EQ(ApplyPreset(f.dialog, f.entries, index, [&] { reloaded = true; }), 0);
        EXPECT_TRUE(f.dialog.Equals(before)) << index;
        EXPECT_EQ(f.dialog.Kind, 2);
        EXPECT_FALSE(reloaded);
    }
    EffectParam params;
    // The callback can be left out. With an empty list even index 0 is out of range.
    EXPECT_EQ(ApplyPreset(params, PresetEntryList(), 0), 0);
}
