/*
 * Checks how stored text becomes settings: keys of a settings file, folder paths, file name parts
 * and the strings kept in the registry. The settings tests fill a TableSource, pass it to a reader
 * and look at the returned value, at a Targets object or at process-wide variables. Because those
 * variables outlive a test, tests that change them run on the ProcessValues fixture, which resets
 * them before and after. The registry tests work on text and numbers alone, without a window or a
 * registry key. Table rows print their input on failure, so a broken row can be found from the
 * message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "host/effect_param.h"
#include "host/folders.h"
#include "host/registry_rules.h"
#include "host/settings.h"

namespace {

// The Japanese labels below are plain narrow literals, so they have to be compiled to UTF-8 bytes
// for this conversion to give the right text.
WString U8(const char* s) { return WString::FromUtf8(s); }

// A settings file as a table of "section/key" -> value.
class TableSource : public ProfileSource {
public:
    // Section and key are joined with a slash, so Read(u"VelmoraParam", u"size") looks up
    // "VelmoraParam/size". The match is exact, letter case included.
    std::map<std::string, std::string> Values;
    WString Read(const char16* section, const char16* key) override {
        auto it = Values.find(WString(section).ToUtf8() + "/" + WString(key).ToUtf8());
        // An absent key and a key stored with an empty value both return an empty string, so a
        // reader cannot tell the two apart.
        return it == Values.end() ? WString() : U8(it->second.c_str());
    }
};

// Restores the process-wide values a test changes.
class ProcessValues : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Static and free of fixture state; the table test for numbers also calls it between rows so
    // that one row cannot leak into the next.
    static void Reset() {
        // The tests below expect 100 and 300 again wherever a key is absent, so a change here has
        // to be made there too.
        maxTextNum = 100;
        edgeMul = 300;
        SelectedKindId = -1;
        CurrentPresetName().Empty();
        StartPresetName().Empty();
        ClearFolderPaths();
    }
};

// Holds the variables that the startup reader writes through pointers. The object must stay alive
// and in place while the result of Get is in use, because the pointers lead into it.
struct Targets {
    EffectParam param;
    int32_t iniTextSize = 0, maxW = 0, maxH = 0;
    StartupTargets Get() {
        StartupTargets t;
        t.Param = &param;
        t.IniTextSize = &iniTextSize;
        t.MaxWidth = &maxW;
        t.MaxHeight = &maxH;
        return t;
    }
};

}  // namespace

// Leading blanks and one sign are accepted, then digits are read up to the first other character;
// without a digit the result is 0. In " - 5" the blank after the sign ends the number, hence 0.
// Values out of range stop at the nearest limit: 2147483648 is one too many and gives INT32_MAX.
TEST(ProfileInt, ParsesLikeTheSettingsReader) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"300", 300},        {"  42", 42},        {"\t-17", -17},     {"+8", 8},
        {"12px", 12},        {"abc", 0},          {"", 0},            {"-", 0},
        {"1 2", 1},          {" - 5", 0},         {"007", 7},         {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},                {"-2147483648", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},  {"99999999999999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(U8(c.text)), c.value) << c.text;
    // A value as long as the reader's whole buffer still ends in a bounded number.
    EXPECT_EQ(ParseProfileInt(WString(std::u16string(999, u'9'))), INT32_MAX);
}

TEST_F(ProcessValues, StartupSettingsSetEveryKey) {
    TableSource src;
    src.Values = {{"VelmoraParam/font", "IPAGothic"}, {"VelmoraParam/text", "Hello"},
                  {"VelmoraParam/type", "金属"},      {"VelmoraParam/size", "250"},
                  {"VelmoraParam/start", "Gold"},     {"VelmoraParam/maxWidth", "1200"},
                  {"VelmoraParam/maxHeight", "900"},  {"VelmoraParam/maxTextNum", "40"},
                  {"VelmoraParam/edgeMul", "150"}};
    Targets t;
    ReadStartupSettings(src, t.Get());
    EXPECT_EQ(t.param.FontName, U8("IPAGothic"));
    EXPECT_EQ(t.param.Text, U8("Hello"));
    // The label is translated to a kind id; the text "金属" itself is not kept here.
    EXPECT_EQ(SelectedKindId, 10);
    EXPECT_EQ(t.param.Size, 250);
    // The single key "size" feeds two targets, the parameter's size and the separate ini text
    // size.
    EXPECT_EQ(t.iniTextSize, 250);
    // Likewise "start" sets both the current and the start preset name.
    EXPECT_EQ(CurrentPresetName(), U8("Gold"));
    EXPECT_EQ(StartPresetName(), U8("Gold"));
    EXPECT_EQ(t.maxW, 1200);
    EXPECT_EQ(t.maxH, 900);
    EXPECT_EQ(maxTextNum, 40);
    EXPECT_EQ(edgeMul, 150);
}

TEST_F(ProcessValues, AbsentOrEmptyKeysLeaveValuesAlone) {
    TableSource src;
    src.Values = {{"VelmoraParam/size", ""}, {"VelmoraParam/font", ""}, {"VelmoraParam/type", ""}};
    // An empty "type" counts as absent, not as an unknown label. An unknown label would turn this
    // 4 into -1.
    SelectedKindId = 4;
    CurrentPresetName() = U8("Before");
    Targets t;
    t.iniTextSize = 77;
    t.maxW = 1000;
    ReadStartupSettings(src, t.Get());
    // Comparing with a fresh EffectParam instead of literals keeps the test valid when the
    // defaults change.
    EffectParam defaults;
    EXPECT_EQ(t.param.FontName, defaults.FontName);
    EXPECT_EQ(t.param.Text, defaults.Text);
    EXPECT_EQ(t.param.Size, defaults.Size);
    EXPECT_EQ(t.iniTextSize, 77);
    EXPECT_EQ(SelectedKindId, 4);
    EXPECT_EQ(t.maxW, 1000);
    // This is the 0 that Targets starts with; the startup reader fills in no default of its own.
    EXPECT_EQ(t.maxH, 0);
    EXPECT_EQ(maxTextNum, 100);
    EXPECT_EQ(edgeMul, 300);
    // Without "start" the start preset is the one current before.
    EXPECT_EQ(StartPresetName(), U8("Before"));
}

// Labels are compared whole, so a trailing blank ("縁取り ") or only the first character of "金属"
// finds nothing and gives -1.
TEST_F(ProcessValues, TypeMatchesALabelExactlyOrSelectsAllKinds) {
    struct Case {
        const char* value;
        int32_t kind;
    } cases[] = {{"シンプル", 2}, {"岩", 5}, {"二重縁取り", 9}, {"浮き彫り", 0}, {"縁取り ", -1}, {"Rock", -1}, {"金", -1}};
    for (const Case& c : cases) {
        // No row expects 7, so a result of -1 proves that the reader wrote it and did not merely
        // leave the old selection.
        SelectedKindId = 7;
        TableSource src;
        src.Values = {{"VelmoraParam/type", c.value}};
        Targets t;
        ReadStartupSettings(src, t.Get());
        EXPECT_EQ(SelectedKindId, c.kind) << c.value;
    }
}

// Only the two maximum sizes are checked for range: the rows put the accepted values at 1 to 8192,
// and anything else leaves the target as it was. The other keys take whatever the parser returns,
// so "abc" gives a size of 0 and 99999999999 gives an edgeMul of INT32_MAX.
TEST_F(ProcessValues, NumbersAreTakenAsTheyStandExceptAnUnusableLogoSize) {
    struct Case {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"size", "abc", true},          {"size", "0", true},           {"size", "-20", true},
        {"size", "12pt", true},         {"maxWidth", "0", false},      {"maxWidth", "-1500", false},
        {"maxWidth", "1", true},        {"maxWidth", "10", true},      {"maxWidth", "8192", true},
        {"maxWidth", "8193", false},    {"maxHeight", "99999999999", false}, {"maxHeight", "10", true},
        {"maxTextNum", "0", true},      {"maxTextNum", "-5", true},    {"maxTextNum", "5000", true},
        {"edgeMul", "-1", true},        {"edgeMul", "0", true},        {"edgeMul", "10001", true},
        {"edgeMul", "99999999999", true},
    };
    for (const Case& c : cases) {
        Reset();
        TableSource src;
        src.Values = {{std::string("VelmoraParam/") + c.key, c.value}};
        Targets t;
        t.iniTextSize = 111;
        t.param.Size = 111;
        // 1111 lies inside the accepted range but appears in no row, so an untouched target can be
        // told from a written one.
        t.maxW = t.maxH = 1111;
        ReadStartupSettings(src, t.Get());
        // The expectation comes from the parser, which has its own test above; "12pt" therefore
        // expects 12.
        int32_t expected = ParseProfileInt(U8(c.value));
        std::string k = c.key;
        int32_t got = k == "size"         ? t.iniTextSize
                      : k == "maxWidth"   ? t.maxW
                      : k == "maxHeight"  ? t.maxH
                      : k == "maxTextNum" ? maxTextNum
                                          : edgeMul;
        // What the target held before the read: the values set a few lines up, or those from Reset
        // for the two process-wide numbers.
        int32_t before = k == "size" ? 111 : k == "maxTextNum" ? 100 : k == "edgeMul" ? 300 : 1111;
        EXPECT_EQ(got, c.taken ? expected : before) << c.key << "=" << c.value;
        if (k == "size") {
            EXPECT_EQ(t.param.Size, got);
        }
    }
}

// Numbering starts at order001 and an empty value is a gap like a missing one. order003 is empty,
// so "Green" under order004 is never reached.
TEST(PresetOrder, StopsAtTheFirstGap) {
    TableSource src;
    src.Values = {{"PresetOrder2/order001", "Blue"}, {"PresetOrder2/order002", "Red"},
                  {"PresetOrder2/order003", ""},     {"PresetOrder2/order004", "Green"}};
    std::vector<WString> order = ReadPresetOrder(src);
    // A fatal check, since the lines below index the list.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], U8("Blue"));
    EXPECT_EQ(order[1], U8("Red"));
    src.Values.clear();
    EXPECT_TRUE(ReadPresetOrder(src).empty());
}

// Unlike the startup reader, these functions return a value and so need a fallback: 300 for the
// size, 1500 for the width. The size has no range check, so -5 and 100000 come back unchanged,
// while the same texts as a width give 1500. "abc" is present but parses to 0, which is a valid
// size and an unusable width.
TEST(LazySettings, DefaultsForMissingValuesAndAnUnusableLogoSize) {
    struct Case {
        const char* value;  // null: key absent
        int32_t size, width;
    } cases[] = {{nullptr, 300, 1500}, {"", 300, 1500},    {"abc", 0, 1500},       {"-5", -5, 1500},
                 {"0", 0, 1500},       {"2000", 2000, 2000}, {"10", 10, 10},         {"8192", 8192, 8192},
                 {"8193", 8193, 1500}, {"100000", 100000, 1500}};
    for (const Case& c : cases) {
        TableSource src;
        // One text goes under both keys, so each row tests both readers. The null check must come
        // first, because a std::string cannot be built from a null pointer.
        if (c.value) src.Values = {{"VelmoraParam/size", c.value}, {"VelmoraParam/maxWidth", c.value}};
        EXPECT_EQ(ReadIniTextSize(src), c.size) << (c.value ? c.value : "(absent)");
        EXPECT_EQ(ReadMaxLogoWidth(src), c.width) << (c.value ? c.value : "(absent)");
    }
}

TEST_F(ProcessValues, FolderPathsFollowTheLibraryFile) {
    // The first argument is the full path of the library file, not its folder. ModuleFolder keeps
    // the closing backslash, while the folders built from it have none.
    SetFolderPaths(U8("C:\\Program Files\\Host\\Velmora2.dll"), U8("C:\\Users\\a\\AppData\\Roaming"));
    EXPECT_EQ(ModuleFolder(), U8("C:\\Program Files\\Host\\"));
    EXPECT_EQ(DataFolder(), U8("C:\\Program Files\\Host\\vidudud"));
    EXPECT_EQ(PresetFolder(), U8("C:\\Program Files\\Host\\vidudud\\preset"));
    EXPECT_EQ(GradFolder(), U8("C:\\Program Files\\Host\\vidudud\\grad"));
    EXPECT_EQ(RockFolder(), U8("C:\\Program Files\\Host\\vidudud\\rock"));
    EXPECT_EQ(MetalFolder(), U8("C:\\Program Files\\Host\\vidudud\\metal"));
    EXPECT_EQ(SettingsFile(), U8("C:\\Program Files\\Host\\vidudud\\Velmora.ini"));
    EXPECT_EQ(UserFolder(), U8("C:\\Users\\a\\AppData\\Roaming\\Brelton\\ViduDud"));
    EXPECT_EQ(UserGradationFile(), U8("C:\\Users\\a\\AppData\\Roaming\\Brelton\\ViduDud\\userdata.dgd"));
    EXPECT_EQ(SystemGradationFile(), U8("C:\\Users\\a\\AppData\\Roaming\\Brelton\\ViduDud\\sysdata.dgd"));
}

TEST_F(ProcessValues, NoApplicationDataFolderLeavesThePerUserPathsEmpty) {
    // This first call fills the per-user paths, so the second one proves that an empty folder
    // clears them and does not leave the earlier values behind.
    SetFolderPaths(U8("D:\\x\\lib.dll"), U8("C:\\Roaming"));
    SetFolderPaths(U8("D:\\x\\lib.dll"), WString());
    EXPECT_EQ(DataFolder(), U8("D:\\x\\vidudud"));
    EXPECT_TRUE(UserFolder().IsEmpty());
    EXPECT_TRUE(UserGradationFile().IsEmpty());
    EXPECT_TRUE(SystemGradationFile().IsEmpty());
    ClearFolderPaths();
    EXPECT_TRUE(SettingsFile().IsEmpty());  // never a bare "\Velmora.ini"
}

// The extension starts at the last dot and includes it, so in each row title plus extension gives
// the name again. A dot in a folder name does not count ("a.b\noext" has no extension), and a
// backslash, a slash or a drive colon ends the folder part. For ".hidden" the whole name is the
// extension and the title is empty.
TEST(FileNameParts, SplitLikeTheSystemPathSplitter) {
    struct Case {
        const char* path;
        const char* ext;
        const char* title;
        const char* name;
    } cases[] = {
        {"C:\\data\\preset\\b.PNG", ".PNG", "b", "b.PNG"},
        {"C:\\data\\a.b\\noext", "", "noext", "noext"},
        {"folder/x.tar.gz", ".gz", "x.tar", "x.tar.gz"},
        {"C:name.kpw", ".kpw", "name", "name.kpw"},
        {"trail.", ".", "trail", "trail."},
        {".hidden", ".hidden", "", ".hidden"},
        {"C:\\dir\\", "", "", ""},
        {"", "", "", ""},
        {"\\\\server\\share\\金属.KPW", ".KPW", "金属", "金属.KPW"},
    };
    for (const Case& c : cases) {
        WString p = U8(c.path);
        EXPECT_EQ(PathExtension(p), U8(c.ext)) << c.path;
        EXPECT_EQ(PathFileTitle(p), U8(c.title)) << c.path;
        EXPECT_EQ(PresetFileTitle(p), U8(c.title)) << c.path;
        EXPECT_EQ(PathFileName(p), U8(c.name)) << c.path;
    }
}

// Blanks are skipped before a number but not before a comma, so "1 ,2,3,4" stops after one value.
// Text behind the last wanted number is ignored, as with "4x".
TEST(RegistryRules, IntListScansLikeAFormatString) {
    struct Case {
        const char* text;
        int read;
        int32_t v[4];
    } cases[] = {
        {"1,2,3,4", 4, {1, 2, 3, 4}},   {"-1, -2,+3,4x", 4, {-1, -2, 3, 4}},
        {"1,2", 2, {1, 2, 9, 9}},       {"1 ,2,3,4", 1, {1, 9, 9, 9}},
        {"a,2,3,4", 0, {9, 9, 9, 9}},   {"", 0, {9, 9, 9, 9}},
        {"5,,6,7", 1, {5, 9, 9, 9}},    {"99999999999,1,2,3", 4, {INT32_MAX, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The 9s show that fields which were not read stay untouched.
        int32_t v[4] = {9, 9, 9, 9};
        EXPECT_EQ(ScanIntList(U8(c.text), v, 4), c.read) << c.text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " field " << i;
    }
}

// The stored order is left, right, top, bottom. The four edges have different values here, so
// swapping two of them in the format or the parser would be noticed.
TEST(RegistryRules, PlacementKeepsRightBeforeTop) {
    StoredPlacement p;
    p.Length = 44;
    p.Flags = 0;
    p.ShowCmd = 1;
    p.MinX = -1;
    p.MinY = -1;
    p.MaxX = -8;
    p.MaxY = -30;
    p.Left = 100;
    p.Top = 200;
    p.Right = 900;
    p.Bottom = 360;
    WString text = FormatPlacement(p);
    EXPECT_EQ(text, U8("44,0,1,-1,-1,-8,-30,100,900,200,360"));
    EXPECT_TRUE(ParsePlacement(text) == p);
    // A damaged tail leaves the remaining fields at 0.
    StoredPlacement q = ParsePlacement(U8("44,0,1,-1,-1,-8,-30,100,oops"));
    EXPECT_EQ(q.Left, 100);
    EXPECT_EQ(q.Right, 0);
    EXPECT_EQ(q.Top, 0);
    EXPECT_EQ(q.Bottom, 0);
}

// A rectangle that fits is moved with its size kept; one larger than the area is cut to it. For
// 1800,2600,1000,1160 the size is 800 by 160, and the right and bottom edges are pulled back to
// 1920 and 1040, which gives left 1120 and top 880. The rows near the 32-bit limits have widths or
// shifted edges that overflow int32_t, so the arithmetic needs a wider type.
TEST(RegistryRules, StoredPlacementIsFittedToTheWorkArea) {
    // Work area (0, 0)-(1920, 1040) beside a second one at (1920, 0)-(3200, 1024).
    struct Case {
        const char* text;  // normal left, right, top, bottom as stored
        // Left, top, right, bottom, unlike the order in the text.
        int32_t area[4];
        int32_t left, right, top, bottom;
    } cases[] = {
        {"100,900,200,360", {0, 0, 1920, 1040}, 100, 900, 200, 360},               // inside: kept
        {"0,200000,0,200000", {0, 0, 1920, 1040}, 0, 1920, 0, 1040},               // huge: the whole area
        {"-5000,-4200,-900,-740", {0, 0, 1920, 1040}, 0, 800, 0, 160},             // off the top left
        {"1800,2600,1000,1160", {0, 0, 1920, 1040}, 1120, 1920, 880, 1040},        // over the bottom right
        {"-200000,200000,-7,153", {1920, 0, 3200, 1024}, 1920, 3200, 0, 160},      // second monitor
        {"-2147483648,2147483647,-2147483648,2147483647", {0, 0, 1920, 1040}, 0, 1920, 0, 1040},
        {"2147483000,2147483647,2147483500,2147483647", {0, 0, 1920, 1040}, 1273, 1920, 893, 1040},
        {"-2147483648,-2147483000,10,170", {0, 0, 1920, 1040}, 0, 648, 10, 170},
        {"500,100,0,160", {0, 0, 1920, 1040}, 500, 100, 0, 160},                   // inverted: never applied
        {"2147483647,-2147483648,0,0", {0, 0, 1920, 1040}, 2147483647, -2147483648, 0, 0},
    };
    for (const Case& c : cases) {
        StoredPlacement p = ParsePlacement(U8("44,0,1,-1,-1,-8,-30,") + U8(c.text));
        FitPlacementToWorkArea(p, c.area[0], c.area[1], c.area[2], c.area[3]);
        EXPECT_EQ(p.Left, c.left) << c.text;
        EXPECT_EQ(p.Right, c.right) << c.text;
        EXPECT_EQ(p.Top, c.top) << c.text;
        EXPECT_EQ(p.Bottom, c.bottom) << c.text;
        EXPECT_EQ(p.Length, 44) << c.text;  // the other fields stay
        EXPECT_EQ(p.MaxY, -30) << c.text;
    }
}

TEST(RegistryRules, PositionAndScreenTexts) {
    int32_t x = 7, y = 7, w = 7, h = 7;
    EXPECT_TRUE(ParseWindowPosition(FormatWindowPosition(-5, 10, 400, 300), x, y, w, h));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(h, 300);
    // "1,2,0,5" and "1,2,5,-5" hold four readable numbers but are refused for a width or height
    // that is not positive.
    for (const char* bad : {"1,2,3", "1,2,0,5", "1,2,5,-5", "", "x"}) {
        x = y = w = h = 7;
        EXPECT_FALSE(ParseWindowPosition(U8(bad), x, y, w, h)) << bad;
        // Four times 7: a refused text leaves the outputs alone.
        EXPECT_EQ(x + y + w + h, 28) << bad;
    }
    int32_t sw = 0, sh = 0;
    ParseScreenSize(FormatScreenSize(1920, 1080), sw, sh);
    EXPECT_EQ(sw, 1920);
    EXPECT_EQ(sh, 1080);
    // Each missing number gets its own default, 640 for the width and 480 for the height. The 1080
    // from the previous call does not survive.
    ParseScreenSize(U8("1280"), sw, sh);
    EXPECT_EQ(sw, 1280);
    EXPECT_EQ(sh, 480);
    ParseScreenSize(U8("junk"), sw, sh);
    EXPECT_EQ(sw, 640);
    EXPECT_EQ(sh, 480);
}

// At least 10 pixels must stay on the screen at each side: x = 1910 is kept on a width of 1920,
// and x = -390 with w = 400 leaves exactly 10. Otherwise, or when the stored screen differs from
// the current one, the window is centred: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390. In
// the last row x + w does not fit in 32 bits.
TEST(RegistryRules, StoredPositionIsCentredWhenItWouldBeLost) {
    struct Case {
        // sw and sh are the current screen, ssw and ssh the one stored with the position, ex and
        // ey the expected result.
        int32_t x, y, w, h, sw, sh, ssw, ssh, ex, ey;
    } cases[] = {
        {100, 100, 400, 300, 1920, 1080, 1920, 1080, 100, 100},   // same screen: kept
        {100, 100, 400, 300, 1920, 1080, 1280, 1024, 760, 390},   // other screen: centred
        {2000, 100, 400, 300, 1920, 1080, 1920, 1080, 760, 390},  // right of the screen
        {1910, 100, 400, 300, 1920, 1080, 1920, 1080, 1910, 100}, // just inside
        {100, 1071, 400, 300, 1920, 1080, 1920, 1080, 760, 390},
        {-395, 100, 400, 300, 1920, 1080, 1920, 1080, 760, 390},  // x + w < 10
        {-390, -290, 400, 300, 1920, 1080, 1920, 1080, -390, -290},
        {100, -295, 400, 300, 1920, 1080, 1920, 1080, 760, 390},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1920, 1080, 1920, 1080,
         static_cast<int32_t>((1920LL - INT32_MAX) / 2), static_cast<int32_t>((1080LL - INT32_MAX) / 2)},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        ResolveWindowPosition(x, y, c.w, c.h, c.sw, c.sh, c.ssw, c.ssh);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
    }
}

TEST(RegistryRules, DialogWindowPlanPrefersThePlacement) {
    DialogRegistryState s;
    EXPECT_EQ(PlanDialogWindow(s, 1920, 1080).What, DialogWindowPlan::Keep);
    s.HasPosition = true;
    s.X = 2000;
    s.Y = 100;
    s.W = 400;
    s.H = 300;
    // No stored screen: the current one counts as the stored one, only the bounds decide.
    DialogWindowPlan plan = PlanDialogWindow(s, 1920, 1080);
    EXPECT_EQ(plan.What, DialogWindowPlan::Move);
    EXPECT_EQ(plan.X, 760);
    EXPECT_EQ(plan.Y, 390);
    s.X = 100;
    plan = PlanDialogWindow(s, 1920, 1080);
    EXPECT_EQ(plan.X, 100);
    // X = 100 would fit, but the stored 640 by 480 screen differs from the current one, so the
    // window is centred again.
    s.HasScreen = true;
    s.ScreenW = 640;
    s.ScreenH = 480;
    EXPECT_EQ(PlanDialogWindow(s, 1920, 1080).X, 760);
    // The position is still set at this point, which shows that a stored placement wins over it.
    s.HasPlacement = true;
    s.Placement.Left = 5;
    plan = PlanDialogWindow(s, 1920, 1080);
    EXPECT_EQ(plan.What, DialogWindowPlan::ApplyPlacement);
    EXPECT_EQ(plan.Placement.Left, 5);
}

TEST(RegistryRules, TextEndsAtZeroOrAtTheData) {
    // The second argument of RegistryText counts bytes, two for each unit, so 10 covers this whole
    // array and the text still ends at the zero after "AB".
    const char16 data[] = {u'A', u'B', 0, u'C', u'D'};
    EXPECT_EQ(RegistryText(data, 10), U8("AB"));
    EXPECT_EQ(RegistryText(data + 3, 4), U8("CD"));  // no terminator stored
    EXPECT_EQ(RegistryText(data + 3, 3), U8("C"));   // odd byte dropped
    EXPECT_EQ(RegistryText(data, 0), WString());
    EXPECT_EQ(RegistryText(nullptr, 8), WString());
}
