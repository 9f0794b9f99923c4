/*
 * Checks how old raw logo blocks are imported: the value each code converts to, the fields it
 * leaves alone, the headers and cut blocks it refuses, and the tagged form written by the next
 * save. Most tests fill a LegacyBlockValues and pass it to Import, which serializes it, loads it
 * over a record full of sentinels and returns the result with a copy of that record. The sentinels
 * tell a field that was skipped from one that was written. Folder paths and the ANSI codec live
 * outside the test objects, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "host/exec_effect.h"
#include "host/folders.h"
#include "tests/host/legacy_block.h"

namespace {

// Handed in as the background argument and expected back in PlateColor. FillSentinels leaves
// PlateColor alone, so a match can only come from the load.
constexpr uint32_t kBackground = 0x00A1B2C3;

// Values no conversion writes, so that a field the conversion must leave alone shows it did.
void FillSentinels(EffectParam& p) {
    p.Kind = 17;
    p.ReliefLight = 91;
    p.ReliefStrength = 92;
    p.ReliefDirection = 93;
    p.ShadowType = 94;
    p.ShadowDistance = 95;
    p.ShadowAngle = 96.5f;
    p.ShadowAlpha = 97;
    // Code 4 is expected to turn this into 1, so 0 is the value that marks it as untouched.
    p.EdgeRaised = 0;
    p.EdgeWidth = 98.5f;
    p.EdgeColor = 0x0D0E0F;
    p.MetalKind = 99;
    p.RockTextureFile = u"untouched.jpg";
    p.TextColor = 0x010203;
    p.Color2 = 0x040506;
    p.TexturePath = u"untouched.png";
    // The fill record yields 0 for colours or 1 for a texture, which leaves 2 free as the
    // sentinel.
    p.FillKind = 2;
}

struct Imported {
    int result = 0;
    EffectParam param;
};

Imported Import(const LegacyBlockValues& values) {
    std::vector<uint8_t> block = LegacyBlock(values);
    ExecEffect2 e;
    // Has to come before the load; afterwards it would overwrite the very fields under test.
    FillSentinels(e.Param);
    Imported out;
    out.result = e.LoadFromLogoData(block.data(), block.size(), kBackground);
    // The effect object ends with this function, so the record is copied out for the caller.
    out.param.Assign(e.Param);
    return out;
}

class LegacyImport : public ::testing::Test {
protected:
    // The folder of the first path, C:\Apps, turns up again in the rock texture path expected for
    // code 5.
    void SetUp() override { SetFolderPaths(u"C:\\Apps\\Velmora2.dll", u"C:\\Users\\u\\AppData\\Roaming"); }
    void TearDown() override {
        ClearFolderPaths();
        // One test installs a double-byte codec. Left in place, it would change how later tests
        // decode their text.
        SetAnsiCodec(nullptr, nullptr);
    }
};

}  // namespace

TEST_F(LegacyImport, SimpleKindInTheOldestAndTheLaterForms) {
    LegacyBlockValues s;
    s.Code = 2;
    s.Size = 221;
    // For code 2, E[1] 3 gives distance 60 and E[2] 6 picks 45 degrees from the angle table. E[0]
    // stays 0, which gives shadow type 2.
    s.E[1] = 3;
    s.E[2] = 6;
    // Header 1,0 scales the size first: 221 x 89 / 100 = 196, and 196 / 1.10588 = 177.2, kept as
    // 177. The other headers only divide: 221 / 1.10588 = 199.8, kept as 199.
    struct Case { int32_t h0, h1, size; } cases[] = {{1, 0, 177}, {5, 2, 199}, {5, 1, 199}, {2, 1, 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.h0 << "," << c.h1);
        s.H0 = c.h0;
        s.H1 = c.h1;
        Imported r = Import(s);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.param.Kind, KindSimple);
        EXPECT_EQ(r.param.ShadowType, 2);
        EXPECT_EQ(r.param.ShadowDistance, 60);
        EXPECT_EQ(r.param.ShadowAngle, 45.0f);
        EXPECT_EQ(r.param.Size, c.size);
    }
}

TEST_F(LegacyImport, EveryOldCodeConverts) {
    struct Case {
        int32_t code;
        std::vector<int32_t> e;
        // A plain function pointer, so the lambdas in the table must stay free of captures.
        void (*check)(const EffectParam&);
    };
    const Case cases[] = {
        {0, {2, 3, 4}, [](const EffectParam& p) {
             // E[0] 2 looks up light 5 and E[1] 3 looks up strength 70, while E[2] passes through
             // as 4. The shadow type keeps its sentinel.
             EXPECT_EQ(p.Kind, KindRelief);
             EXPECT_EQ(p.ReliefLight, 5);
             EXPECT_EQ(p.ReliefStrength, 70);
             EXPECT_EQ(p.ReliefDirection, 4);
             EXPECT_EQ(p.ShadowType, 94);
         }},
        {0, {5, -1, 7}, [](const EffectParam& p) {  // outside the tables: the fields stay
             EXPECT_EQ(p.ReliefLight, 91);
             EXPECT_EQ(p.ReliefStrength, 92);
             // The direction has no table, so it is still copied when both lookups beside it fail.
             EXPECT_EQ(p.ReliefDirection, 7);
         }},
        {1, {3, 4, 5}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindSolid);
             // Extra[0] is 10 - E[0], here 10 - 3 = 7, and Extra[1] is 2 x E[1] = 8; the third
             // slot is copied as it is.
             EXPECT_EQ(p.Extra[0], 7);
             EXPECT_EQ(p.Extra[1], 8);
             EXPECT_EQ(p.Extra[2], 5);
         }},
        {2, {1, 0, 8}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindSimple);
             EXPECT_EQ(p.ShadowType, 1);
             EXPECT_EQ(p.ShadowDistance, 0);
             // E[2] is 8, one past the last of the eight angles, so the sentinel stays.
             EXPECT_EQ(p.ShadowAngle, 96.5f);
         }},
        {3, {0, 3}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindCutOut);
             EXPECT_EQ(p.ShadowType, 2);
             EXPECT_EQ(p.ShadowDistance, 77);  // 3 x 90 / 4 + 10
             EXPECT_EQ(p.ShadowAlpha, 200);
         }},
        {3, {1, 1}, [](const EffectParam& p) {
             EXPECT_EQ(p.ShadowType, 1);
             // 1 x 90 / 4 is cut to 22 before the 10 is added.
             EXPECT_EQ(p.ShadowDistance, 32);
         }},
        {4, {3, 0, 1}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindEdge);
             // E[0] 3 looks up width 5, E[2] 1 selects shadow type 1, and the edge takes the
             // second colour of the fill record.
             EXPECT_EQ(p.EdgeWidth, 5.0f);
             EXPECT_EQ(p.EdgeRaised, 1);
             EXPECT_EQ(p.ShadowType, 1);
             EXPECT_EQ(p.EdgeColor, 0x00CC8844u);
         }},
        {4, {6, 0, 0}, [](const EffectParam& p) {
             // Index 6 has no width, so the sentinel stays; E[2] is still converted, 0 giving
             // shadow type 2.
             EXPECT_EQ(p.EdgeWidth, 98.5f);
             EXPECT_EQ(p.ShadowType, 2);
         }},
        {5, {1}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindRock);
             EXPECT_EQ(p.ShadowType, 1);
             EXPECT_EQ(p.RockTextureFile, WString(u"C:\\Apps\\vidudud\\rock\\素材01.jpg"));
         }},
        {6, {0}, [](const EffectParam& p) {
             // Codes 6 and 7 share one kind and differ in MetalKind, 0 and 1. E[0] again selects
             // the shadow, 0 for type 2 and 1 for type 1.
             EXPECT_EQ(p.Kind, KindMetal);
             EXPECT_EQ(p.MetalKind, 0);
             EXPECT_EQ(p.ShadowType, 2);
         }},
        {7, {1}, [](const EffectParam& p) {
             EXPECT_EQ(p.Kind, KindMetal);
             EXPECT_EQ(p.MetalKind, 1);
             EXPECT_EQ(p.ShadowType, 1);
         }},
        {8, {1, 2, 3}, [](const EffectParam& p) {  // unknown code: only the common fields
             EXPECT_EQ(p.Kind, 17);
             EXPECT_EQ(p.ShadowType, 94);
             EXPECT_EQ(p.MetalKind, 99);
             EXPECT_EQ(p.Extra[0], 1);
         }},
        {-1, {}, [](const EffectParam& p) { EXPECT_EQ(p.Kind, 17); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        LegacyBlockValues s;
        s.Code = c.code;
        // Slots past the listed ones keep their zero, so a short list still gives a complete
        // block.
        for (size_t i = 0; i < c.e.size(); ++i) s.E[i] = c.e[i];
        Imported r = Import(s);
        ASSERT_EQ(r.result, 1);
        c.check(r.param);
    }
}

TEST_F(LegacyImport, ShadowAngleTable) {
    // The angles climb by 45 degrees from 135 and wrap at 360, so index 5 is 135 + 225 = 360,
    // written as 0.
    const float angles[] = {135.0f, 180.0f, 225.0f, 270.0f, 315.0f, 0.0f, 45.0f, 90.0f};
    for (int32_t i = 0; i < 8; ++i) {
        LegacyBlockValues s;
        s.Code = 2;
        s.E[2] = i;
        EXPECT_EQ(Import(s).param.ShadowAngle, angles[i]) << i;
    }
}

TEST_F(LegacyImport, CommonFieldsOfEveryCode) {
    // Code 8 is not a known kind; running up to it shows that the common fields do not depend on
    // the code being recognised.
    for (int32_t code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        LegacyBlockValues s;
        s.Code = code;
        s.Text = "Ab\xE9";
        s.FontName = "Serif";
        s.Italic = 1;
        s.Size = 110;
        // A different value in each slot makes a read that is off by one slot visible.
        for (int i = 0; i < 10; ++i) s.E[i] = 20 + i;
        Imported r = Import(s);
        ASSERT_EQ(r.result, 1);
        const EffectParam& p = r.param;
        EXPECT_EQ(p.Text, WString(u"Ab\u00E9"));
        EXPECT_EQ(p.FontName, WString(u"Serif"));
        EXPECT_EQ(p.Italic, 1);
        EXPECT_EQ(p.Size, 99);  // trunc(110 / 1.10588)
        EXPECT_EQ(p.FillKind, 0);
        EXPECT_EQ(p.TextColor, 0x00336699u);
        EXPECT_EQ(p.Color2, 0x00CC8844u);
        // With Value0 at 0 the record supplies the two colours and the path is left alone.
        EXPECT_EQ(p.TexturePath, WString(u"untouched.png"));
        EXPECT_EQ(p.PlateColor, kBackground);
        // Starts at 2 because code 1 rewrites the first two slots.
        for (int i = 2; i < 10; ++i) {
            EXPECT_EQ(p.Extra[i], 20 + i);
        }
        if (code != 1) {
            EXPECT_EQ(p.Extra[0], 20);
        }
    }
}

TEST_F(LegacyImport, TextureRecordSelectsTheTextureFill) {
    LegacyBlockValues s;
    s.Value0 = 1;
    s.TexturePath = "D:\\tex\\wood.bmp";
    s.E[9] = 1234;
    Imported r = Import(s);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.param.FillKind, 1);
    EXPECT_EQ(r.param.TexturePath, WString(u"D:\\tex\\wood.bmp"));
    EXPECT_EQ(r.param.TextColor, 0x010203u);
    EXPECT_EQ(r.param.Color2, 0x040506u);
    // E follows the path in the block, so this value arrives intact only if the path was stepped
    // over by its exact length.
    EXPECT_EQ(r.param.Extra[9], 1234);
}

TEST_F(LegacyImport, LongTexturePathsAreKeptWholeAndSteppedOver) {
    // Lengths on both sides of 260, and one beyond 65535 that a 16-bit count could not hold.
    for (size_t len : {259u, 260u, 261u, 1000u, 70000u}) {
        SCOPED_TRACE(len);
        LegacyBlockValues s;
        s.Value0 = 1;
        s.TexturePath = "C:\\" + std::string(len - 3, 'x');
        for (int i = 0; i < 10; ++i) s.E[i] = 100 + i;
        Imported r = Import(s);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.param.TexturePath.Length(), len);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(r.param.Extra[i], 100 + i);
    }
}

// A double-byte code page whose round trip is not byte-identical: the record is stepped over by
// the bytes it took, not by the length of its text converted back.
TEST_F(LegacyImport, DoubleByteTextIsSteppedOverByItsBytes) {
    SetAnsiCodec(
        [](const char* b, size_t n) {
            std::u16string out;
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = static_cast<unsigned char>(b[i]);
                // A byte from 0x81 up takes the next one with it and the pair becomes a single
                // character. With no byte after it, it is widened alone like the rest.
                if (c >= 0x81 && i + 1 < n) {
                    out += u'\u3042';
                    ++i;
                } else {
                    out += static_cast<char16>(c);
                }
            }
            return WString(out);
        },
        [](const WString& t) { return std::string(t.Length(), '?'); });
    LegacyBlockValues s;
    s.Text = "\x82\xA0\x82\xA0";
    s.Value0 = 1;
    // 13 bytes that decode to 10 characters. Stepping by the text converted back would stop 3
    // bytes early and shift all of E.
    s.TexturePath = "C:\\\x82\xA0\x82\xA0\x82\xA0.png";
    for (int i = 0; i < 10; ++i) s.E[i] = 40 + i;
    Imported r = Import(s);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.param.Text, WString(u"\u3042\u3042"));
    EXPECT_EQ(r.param.TexturePath, WString(u"C:\\\u3042\u3042\u3042.png"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.param.Extra[i], 40 + i);
}

TEST_F(LegacyImport, RejectedHeadersLeaveEverythingAsItWas) {
    // In each pair either a 1 stands with something other than 0, or a larger first value stands
    // with 0 or less.
    struct Case { int32_t h0, h1; } cases[] = {{1, 1}, {3, 0}, {1, 2}, {2, 0}, {7, -1}, {1, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.h0 << "," << c.h1);
        LegacyBlockValues s;
        s.H0 = c.h0;
        s.H1 = c.h1;
        Imported r = Import(s);
        EXPECT_EQ(r.result, 0);
        EffectParam sentinels;
        FillSentinels(sentinels);
        EXPECT_TRUE(r.param.Equals(sentinels));
    }
    // The reader alone refuses the headers the dispatcher would send elsewhere.
    for (const Case& c : {Case{0, 1}, Case{-3, 2}, Case{4, 3}}) {
        LegacyBlockValues s;
        s.H0 = c.h0;
        s.H1 = c.h1;
        std::vector<uint8_t> block = LegacyBlock(s);
        ExecEffect2 e;
        EXPECT_EQ(e.LoadLegacyLogoData(block.data(), block.size()), 0) << c.h0 << "," << c.h1;
    }
}

// Each truncated copy sits in memory of exactly its length, so an over-read is caught.
TEST_F(LegacyImport, TruncatedBlocksFailCleanlyAtEveryLength) {
    LegacyBlockValues s;
    s.Value0 = 1;
    s.TexturePath = "C:\\t.png";
    for (int32_t h0 : {1, 6}) {
        s.H0 = h0;
        // Pairs each first value with a second that the loader accepts, so a failure below is due
        // to the cut alone.
        s.H1 = h0 == 1 ? 0 : 2;
        std::vector<uint8_t> full = LegacyBlock(s);
        for (size_t len = 0; len < full.size(); ++len) {
            SCOPED_TRACE(len);
            std::vector<uint8_t> cut(full.begin(), full.begin() + len);
            ExecEffect2 e;
            FillSentinels(e.Param);
            // Sets a mark in the intermediate record too: a failed load must leave it as untouched
            // as Param.
            e.Legacy.Text = u"before";
            EXPECT_EQ(e.LoadFromLogoData(cut.empty() ? nullptr : cut.data(), len, 0), 0);
            EffectParam sentinels;
            FillSentinels(sentinels);
            EXPECT_TRUE(e.Param.Equals(sentinels));
            EXPECT_EQ(e.Legacy.Text, WString(u"before"));
            EXPECT_EQ(e.LegacyText.Color1, ColorRGB(0, 147, 99));
        }
        // The loop ends one byte short of the full block. This load shows that the last byte is
        // what makes it succeed.
        ExecEffect2 e;
        EXPECT_EQ(e.LoadFromLogoData(full.data(), full.size(), 0), 1);
    }
}

TEST_F(LegacyImport, UnpackReportsTheBytesItTook) {
    LegacyBlockWriter w;
    for (int32_t v : {1, 2, 3, 0x00112233, 0x00445566}) w.Int(v);
    w.String("ab");
    w.Int(77);  // whatever follows is not part of the record
    LegacyTextRecord r;
    // Five ints take 20 bytes and "ab" with its zero takes 3, so 23; the trailing 77 is not
    // counted.
    ASSERT_EQ(r.Unpack(w.Bytes.data(), w.Bytes.size()), 23);
    EXPECT_EQ(r.Value0, 1);
    EXPECT_EQ(r.Value1, 2);
    EXPECT_EQ(r.Value2, 3);
    // Red is the lowest byte: 0x00112233 splits into 0x33, 0x22, 0x11.
    EXPECT_EQ(r.Color1, ColorRGB(0x33, 0x22, 0x11));
    EXPECT_EQ(r.Color2, ColorRGB(0x66, 0x55, 0x44));
    EXPECT_EQ(r.Text, WString(u"ab"));
    for (size_t len = 0; len < 23; ++len) {
        std::vector<uint8_t> cut(w.Bytes.begin(), w.Bytes.begin() + len);
        LegacyTextRecord t;
        EXPECT_EQ(t.Unpack(cut.data(), len), -1) << len;
        // Color1 is complete from length 16 on, yet it keeps its default until the string's end is
        // in reach as well.
        EXPECT_EQ(t.Color1, ColorRGB(0, 147, 99));
    }
}

// Old values far outside their ranges: the arithmetic wraps like the old 32-bit code instead of
// overflowing.
TEST_F(LegacyImport, ExtremeValuesStayDefined) {
    LegacyBlockValues s;
    s.H0 = 1;
    s.H1 = 0;
    s.Size = INT_MAX;
    s.Code = 1;
    s.E[0] = INT_MIN;
    s.E[1] = INT_MAX;
    Imported r = Import(s);
    ASSERT_EQ(r.result, 1);
    // Needs 64 bits for the product, since INT_MAX x 89 does not fit in 32; dividing by 100 and
    // 1.10588 brings it back into range.
    EXPECT_EQ(r.param.Size, static_cast<int32_t>(static_cast<int64_t>(INT_MAX) * 89 / 100 / 1.10588));
    // 10 - INT_MIN wraps to INT_MIN + 10, and 2 x INT_MAX wraps to -2.
    EXPECT_EQ(r.param.Extra[0], INT_MIN + 10);
    EXPECT_EQ(r.param.Extra[1], -2);

    s.H0 = 3;
    s.H1 = 1;
    s.Size = INT_MIN;
    for (int32_t code : {2, 3}) {
        s.Code = code;
        // Code 3 multiplies this by 90, far past 32 bits. The distance itself is not compared,
        // only the result and the size.
        s.E[1] = INT_MAX;
        Imported q = Import(s);
        ASSERT_EQ(q.result, 1);
        EXPECT_EQ(q.param.Size, static_cast<int32_t>(INT_MIN / 1.10588));
    }
}

TEST_F(LegacyImport, NextSaveWritesTheTaggedForm) {
    LegacyBlockValues s;
    s.Code = 4;
    s.E[0] = 2;
    std::vector<uint8_t> old = LegacyBlock(s);
    ExecEffect2 e;
    ASSERT_EQ(e.LoadFromLogoData(old.data(), old.size(), kBackground), 1);
    std::vector<uint8_t> block = e.BuildLogoData();
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(block[4], 3);  // block version of the tagged form
    ExecEffect2 d;
    // Loads with background 0, so the PlateColor checked below must have come out of the saved
    // block.
    ASSERT_EQ(d.LoadFromLogoData(block.data(), block.size(), 0), 1);
    EXPECT_TRUE(d.Param.Equals(e.Param));
    EXPECT_EQ(d.Param.Kind, KindEdge);
    EXPECT_EQ(d.Param.EdgeWidth, 3.0f);
    EXPECT_EQ(d.Param.PlateColor, kBackground);
}
