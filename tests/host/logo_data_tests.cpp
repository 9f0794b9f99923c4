/*
 * Checks the tagged form of a logo block: a byte count, a version, then groups that each start
 * with an integer tag, closed by -1. Whole records make the trip through BuildLogoData and
 * LoadFromLogoData, while Block wraps groups written by hand to reach missing, repeated, old,
 * unknown and malformed ones. Fields whose group is absent must keep their defaults. The name
 * behind CurrentPresetName() is stored with a record but lives outside it and lasts from one test
 * to the next, so the tests that check it set it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "host/exec_effect.h"

namespace {

int32_t IntAt(const std::vector<uint8_t>& b, size_t off) {
    int32_t v;
    // Copied byte by byte because an offset need not be aligned. The caller makes sure that four
    // bytes are there.
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// A LogoData block whose tagged form is written by `body` (which ends it with its own -1 or not).
std::vector<uint8_t> Block(const std::function<void(Archive&)>& body, int32_t version = 3) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    ar.WriteInt(version);
    body(ar);
    std::vector<uint8_t> out(4 + f.Length());
    // The count covers the version and the groups but not its own four bytes.
    int32_t n = static_cast<int32_t>(f.Length());
    std::memcpy(out.data(), &n, 4);
    std::memcpy(out.data() + 4, f.Data(), f.Length());
    return out;
}

void WriteMainGroup(Archive& ar, int32_t kind, const char16* text, uint32_t color2) {
    ar.WriteInt(100);
    ar.WriteInt(kind);
    // This is the field Reserved8, not the end of the archive; -1 ends the groups only where a tag
    // is expected.
    ar.WriteInt(-1);
    ar.WriteString(text);
    ar.WriteString(u"Face");
    // The group carries no marks between its fields, so order and number must match the reader
    // exactly. Here CharSet is 1, Size 120, and Alignment and UseColor are 1.
    for (int32_t v : {1, 120, 0, 0, 0, 0, 0, 1, 1}) ar.WriteInt(v);  // CharSet .. UseColor
    ar.WriteUInt(0xFFFFFF);
    ar.WriteUInt(color2);
    ar.WriteInt(255);
}

int Decode(ExecEffect2& e, const std::vector<uint8_t>& block) {
    return e.LoadFromLogoData(block.data(), block.size(), 0);
}

// Moves the fields off their defaults, including several that Equals does not compare, so a field
// lost in storing shows up in the round trip.
EffectParam AllChanged() {
    EffectParam p;
    p.Kind = 9; p.Reserved8 = 7; p.Text = u"一行目\r\n2"; p.FontName = u"IPAMincho"; p.CharSet = 128;
    p.Size = 150; p.Italic = 1; p.Bold = 1; p.LetterSpacing = -10; p.LineSpacing = 25; p.Reserved56 = 3;
    p.Alignment = 2; p.UseColor = 0; p.TextColor = 0x123456; p.Color2 = 0x654321; p.TextAlpha = 99;
    p.ShadowType = 2; p.ShadowColor = 0x0000FF; p.ShadowAlpha = 77; p.ShadowAngle = 222.5f;
    p.ShadowDistance = 12; p.ShadowBlur = 8; p.EdgeColor = 0x00FF00; p.EdgeWidth = 6.5f; p.EdgeRaised = 1;
    p.DoubleLine = 0; p.Edge2Reserved1 = 4; p.Edge2Reserved2 = 200; p.Edge2Color2 = 0x111111; p.Edge2Ratio = 3;
    p.Edge2UseTextColor = 0; p.EdgeJoin = 2; p.PlateColor = 0x222222; p.PlateAlpha = 100; p.UseExtra = 1;
    p.UseTexture = 1; p.TexturePath = u"C:\\t\\wood.png"; p.TexturePath2 = u"C:\\t\\wood2.png";
    p.Reserved184 = 5; p.TextureScale = 250; p.UseGradation = 1; p.GradationIndex = 4; p.FillKind = 2;
    p.Gradation = new GradationItem();
    p.Gradation->Name = u"虹";
    p.Gradation->Angle = -45;
    p.Gradation->Value0 = 1;
    GradationPoint a, b;
    a.Color = ColorRGB(1, 2, 3);
    b.Color = ColorRGB(250, 251, 252);
    b.Position = 1000;
    b.Reserved = 9;
    p.Gradation->Points = {a, b};
    p.MetalKind = 5; p.RockTextureFile = u"granite.jpg"; p.ReliefLight = 9; p.ReliefStrength = 70;
    p.ReliefDirection = 3; p.EmbossStrength = 7;
    p.GlassParams[0] = 8; p.GlassParams[1] = 30; p.GlassParams[2] = 1; p.GlassParams[3] = 42;
    // A new record already holds three step colours; they are released before the array is
    // replaced.
    p.StepColors.FreeColors();
    // Must equal the length of the array assigned next, since the count is all that tells how many
    // colours there are.
    p.StepColors.Count = 5;
    p.StepColors.Colors = new COLORREF32[5]{1, 2, 3, 4, 5};
    p.StepColors.Value1 = 6; p.StepColors.Value2 = 1; p.StepColors.Value3 = 9;
    // Runs from -4 to 23 and gives Extra[1] the value -1, the same as the end tag, which must be
    // read here as plain data.
    for (int i = 0; i < 10; ++i) p.Extra[i] = i * 3 - 4;
    p.Reserved328 = 11; p.Reserved336 = u"r";
    return p;
}

}  // namespace

TEST(LogoData, DefaultBlockByteForByte) {
    ExecEffect2 e;
    // The name is stored in the block, so one left by an earlier test would change the bytes.
    CurrentPresetName() = WString();
    std::vector<uint8_t> block = e.BuildLogoData();
    ASSERT_GE(block.size(), 24u);
    EXPECT_EQ(static_cast<size_t>(IntAt(block, 0)), block.size() - 4);
    EXPECT_EQ(IntAt(block, 4), 3);
    EXPECT_EQ(IntAt(block, 8), 100);
    EXPECT_EQ(IntAt(block, 12), 2);   // Kind
    EXPECT_EQ(IntAt(block, 16), -1);  // Reserved8
    EXPECT_EQ(IntAt(block, block.size() - 8), -1);
    EXPECT_EQ(IntAt(block, block.size() - 4), -1);
    // "ABC" follows as a UTF-16 string.
    const uint8_t abc[] = {0xFF, 0xFE, 0xFF, 3, 'A', 0, 'B', 0, 'C', 0};
    // Offset 20 is past the count, version, tag, Kind and Reserved8, four bytes each. The string
    // opens with FF FE FF and a one-byte length, then has two bytes per character, low byte first.
    EXPECT_EQ(0, std::memcmp(block.data() + 20, abc, sizeof abc));

    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    EffectParam defaults;
    EXPECT_TRUE(d.Param.Equals(defaults));
    // Blocks are saved as version 2, which keeps the edge migration from running on them when they
    // are read back.
    EXPECT_EQ(d.Param.FormatVersion, 2);
}

TEST(LogoData, EveryFieldAwayFromItsDefaultRoundTrips) {
    ExecEffect2 e;
    e.Param.Assign(AllChanged());
    CurrentPresetName() = u"最後のプリセット";
    std::vector<uint8_t> block = e.BuildLogoData();
    // Replaces the name after saving, so the decode has to bring the stored one back.
    CurrentPresetName() = u"other";

    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    const EffectParam& p = d.Param;
    EXPECT_TRUE(p.Equals(e.Param));
    EXPECT_EQ(CurrentPresetName(), WString(u"最後のプリセット"));
    // Fields that Equals leaves out are stored too.
    EXPECT_EQ(p.Reserved8, 7);
    EXPECT_EQ(p.CharSet, 128);
    EXPECT_EQ(p.UseColor, 0);
    EXPECT_EQ(p.TextAlpha, 99);
    EXPECT_EQ(p.EdgeJoin, 2);
    EXPECT_EQ(p.UseExtra, 1);
    EXPECT_EQ(p.UseTexture, 1);
    EXPECT_EQ(p.TexturePath2, WString(u"C:\\t\\wood2.png"));
    EXPECT_EQ(p.UseGradation, 1);
    EXPECT_EQ(p.GradationIndex, 4);
    EXPECT_EQ(p.Extra[9], 23);
    EXPECT_EQ(p.Reserved328, 11);
    EXPECT_EQ(p.Reserved336, WString(u"r"));
    ASSERT_NE(p.Gradation, nullptr);
    EXPECT_EQ(p.Gradation->Points[1].Reserved, 9);
    EXPECT_EQ(p.StepColors.Count, 5);
    EXPECT_EQ(p.StepColors.Colors[4], 5u);
}

TEST(LogoData, GroupsInAnyOrderAndMissingGroupsKeepDefaults) {
    auto block = Block([](Archive& ar) {
        // Group 113 comes ahead of group 100 here, so the reader cannot rely on the main group
        // being first.
        ar.WriteInt(113);
        ar.WriteInt(3);
        WriteMainGroup(ar, 10, u"Z", 0);
        ar.WriteInt(116);
        ar.WriteInt(9);
        ar.WriteInt(-1);
    });
    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    EXPECT_EQ(d.Param.Kind, 10);
    EXPECT_EQ(d.Param.MetalKind, 3);
    EXPECT_EQ(d.Param.ShadowBlur, 9);
    EXPECT_EQ(d.Param.Text, WString(u"Z"));
    EXPECT_EQ(d.Param.Size, 120);
    // No group for edge or relief was written; these are the defaults of a new record.
    EXPECT_EQ(d.Param.EdgeWidth, 3.0f);
    EXPECT_EQ(d.Param.ReliefStrength, 50);
}

TEST(LogoData, UnknownTagStopsReadingButTheBlockStillDecodes) {
    auto block = Block([](Archive& ar) {
        WriteMainGroup(ar, 2, u"kept", 0);
        // Groups do not say how long they are, so a reader cannot step over one it does not know
        // and has to stop.
        ar.WriteInt(999);
        ar.WriteInt(113);  // never read
        ar.WriteInt(4);
        ar.WriteInt(-1);
    });
    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    EXPECT_EQ(d.Param.Text, WString(u"kept"));
    EXPECT_EQ(d.Param.MetalKind, 0);

    // Skips the count and the version to run the record's own Load on the same groups. It returns
    // 0 for the unknown tag, while the block decode above still returns 1.
    MemoryFile f(block.data() + 8, block.size() - 8);
    Archive ar(f, Archive::Load);
    EffectParam p;
    EXPECT_EQ(p.Load(ar), 0);
}

TEST(LogoData, MigrationsOfOldEdgeAndMetalKinds) {
    struct Case { int32_t kind; bool version2; float width; int32_t wantKind; float wantWidth; uint32_t wantEdge; int32_t wantMetal; };
    // The migrated widths fit (width - 4) / 2 + 0.5 cut to a whole number: 7 gives 1.5 + 0.5 = 2,
    // 4 gives 0.5 and so 0, 1 gives -1.5 + 0.5 = -1. The edge colour then comes from Color2, 255.
    // Kinds 6 and 7 both become 10, with MetalKind 0 and 1.
    const Case cases[] = {
        {4, false, 7.0f, 4, 2.0f, 255, 0},
        {4, false, 9.0f, 4, 3.0f, 255, 0},
        {4, false, 4.0f, 4, 0.0f, 255, 0},
        {4, false, 1.0f, 4, -1.0f, 255, 0},
        {4, true, 7.0f, 4, 7.0f, 0x808080, 0},  // version 2 is left alone
        {6, true, 3.0f, 10, 3.0f, 0x808080, 0},
        {7, false, 3.0f, 10, 3.0f, 0x808080, 1},
    };
    for (const Case& c : cases) {
        auto block = Block([&](Archive& ar) {
            WriteMainGroup(ar, c.kind, u"E", 255);
            ar.WriteInt(102);
            ar.WriteUInt(0x808080);
            ar.WriteFloat(c.width);
            if (c.version2) {
                // Without group 111 the reader treats the block as older and migrates its edge.
                ar.WriteInt(111);
                ar.WriteInt(2);
            }
            ar.WriteInt(-1);
        });
        ExecEffect2 d;
        ASSERT_EQ(Decode(d, block), 1);
        EXPECT_EQ(d.Param.Kind, c.wantKind) << c.kind << " " << c.width;
        EXPECT_EQ(d.Param.EdgeWidth, c.wantWidth) << c.kind << " " << c.width;
        EXPECT_EQ(d.Param.EdgeColor, c.wantEdge) << c.kind << " " << c.width;
        EXPECT_EQ(d.Param.MetalKind, c.wantMetal) << c.kind;
    }
}

TEST(LogoData, GradientGroupWithFlagZeroDropsAnEarlierGradient) {
    auto block = Block([](Archive& ar) {
        ar.WriteInt(115);
        ar.WriteInt(2);
        // The flag after the fill kind says whether a gradient follows.
        ar.WriteInt(1);
        GradationItem g;
        g.Name = u"first";
        g.Store(ar);
        ar.WriteInt(115);
        // The later group wins: fill kind 0, and flag 0 removes the gradient read before.
        ar.WriteInt(0);
        ar.WriteInt(0);
        ar.WriteInt(-1);
    });
    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    EXPECT_EQ(d.Param.Gradation, nullptr);
    EXPECT_EQ(d.Param.FillKind, 0);
}

TEST(LogoData, OldUntaggedGradientGroupIsRead) {
    auto block = Block([](Archive& ar) {
        ar.WriteInt(107);
        ar.WriteInt(2);
        ar.WriteInt(1);
        ar.WriteString(u"old");
        // The third of these is the one that comes back as Angle, 30.
        for (int32_t v : {1, 2, 30, 0}) ar.WriteInt(v);
        // The number of points that follow.
        ar.WriteInt(1);
        GradationPoint p;
        p.Color = ColorRGB(9, 8, 7);
        p.Position = 500;
        p.Store(ar);
        ar.WriteInt(-1);
    });
    ExecEffect2 d;
    ASSERT_EQ(Decode(d, block), 1);
    ASSERT_NE(d.Param.Gradation, nullptr);
    EXPECT_EQ(d.Param.Gradation->Name, WString(u"old"));
    EXPECT_EQ(d.Param.Gradation->Angle, 30);
    ASSERT_EQ(d.Param.Gradation->Points.size(), 1u);
    EXPECT_EQ(d.Param.Gradation->Points[0].Position, 500);
}

TEST(LogoData, RejectedBlocks) {
    ExecEffect2 e;
    e.Param.Assign(AllChanged());
    std::vector<uint8_t> good = e.BuildLogoData();

    std::vector<uint8_t> version4 = good;
    // Low byte of the version, which turns 3 into 4 and leaves the rest of the block valid.
    version4[4] = 4;
    std::vector<uint8_t> zeroCount = good;
    std::memset(zeroCount.data(), 0, 4);
    std::vector<uint8_t> negative = good;
    // Four FF bytes read as a count of -1.
    std::memset(negative.data(), 0xFF, 4);
    for (const auto* b : {&version4, &zeroCount, &negative}) {
        ExecEffect2 d;
        EXPECT_EQ(Decode(d, *b), 0);
    }
    ExecEffect2 d;
    EXPECT_EQ(d.LoadFromLogoData(nullptr, 0, 0), 0);
}

TEST(LogoData, TruncationAnywhereFailsCleanly) {
    ExecEffect2 e;
    e.Param.Assign(AllChanged());
    std::vector<uint8_t> good = e.BuildLogoData();
    // Cut the memory the host hands in (count left as it was) and, separately, the count itself.
    for (size_t cut = 8; cut + 8 < good.size(); ++cut) {
        ExecEffect2 a;
        EXPECT_EQ(a.LoadFromLogoData(good.data(), cut, 0), 0) << cut;
        std::vector<uint8_t> shorter(good.begin(), good.begin() + cut);
        // Here the count agrees with the memory, so the failure has to come from the groups
        // running out and not from comparing the two.
        int32_t n = static_cast<int32_t>(cut - 4);
        std::memcpy(shorter.data(), &n, 4);
        ExecEffect2 b;
        EXPECT_EQ(Decode(b, shorter), 0) << cut;
    }
}

TEST(LogoData, HugeCountsFailWithoutHugeAllocations) {
    auto steps = Block([](Archive& ar) {
        ar.WriteInt(120);
        // Claims over two billion colours with just two ints behind it, so the count has to be
        // checked against the data before memory is reserved.
        ar.WriteInt(0x7FFFFFFF);
        ar.WriteInt(1);
        ar.WriteInt(-1);
    });
    auto negativeSteps = Block([](Archive& ar) {
        ar.WriteInt(120);
        ar.WriteInt(-3);
        ar.WriteInt(-1);
    });
    auto stops = Block([](Archive& ar) {
        ar.WriteInt(115);
        ar.WriteInt(2);
        ar.WriteInt(1);
        ar.WriteInt(101);
        // At four bytes for each point this count would already wrap to 0 in 32 bits.
        ar.WriteInt(0x40000000);
        ar.WriteInt(-1);
    });
    for (const auto* b : {&steps, &negativeSteps, &stops}) {
        ExecEffect2 d;
        EXPECT_EQ(Decode(d, *b), 0);
        // A failed decode never leaves a count without its colours.
        ASSERT_EQ(d.Param.StepColors.Count, 3);
        EXPECT_NE(d.Param.StepColors.Colors, nullptr);
    }
}

TEST(LogoData, PresetNameChangesOnlyWhenTheArchiveCarriesIt) {
    CurrentPresetName() = u"before";
    auto without = Block([](Archive& ar) {
        WriteMainGroup(ar, 2, u"x", 0);
        ar.WriteInt(-1);
    });
    ExecEffect2 d;
    ASSERT_EQ(Decode(d, without), 1);
    EXPECT_EQ(CurrentPresetName(), WString(u"before"));
    auto with = Block([](Archive& ar) {
        ar.WriteInt(121);
        ar.WriteString(u"after");
        ar.WriteInt(-1);
    });
    // Decodes into the same object as before; the name changes now because group 121 is there.
    ASSERT_EQ(Decode(d, with), 1);
    EXPECT_EQ(CurrentPresetName(), WString(u"after"));
}
