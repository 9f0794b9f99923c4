/*
 * Pins the starting values of an effect parameter record, which of its fields count when two
 * records are compared, and how one record is copied into another. The field checks compare two
 * fresh records after changing one of them, so the result depends on that change alone. A record
 * takes a gradient as a raw pointer from new, which the tests never delete themselves, so a copy
 * has to bring its own gradient and step colours. The last test covers colour lists that hold no
 * array.
 */
#include <gtest/gtest.h>

#include "host/effect_param.h"

namespace {
// The first stop keeps the position a new point starts with, and only the second is placed, at
// 1000.
GradationItem* MakeGradient(const char16* name, int angle) {
    auto* g = new GradationItem();
    g->Name = name;
    g->Angle = angle;
    GradationPoint a, b;
    a.Color = ColorRGB(255, 0, 0);
    b.Color = ColorRGB(0, 0, 255);
    b.Position = 1000;
    g->Points = {a, b};
    return g;
}
}  // namespace

TEST(EffectParam, DefaultsOfAFreshRecord) {
    EffectParam p;
    EXPECT_EQ(p.Kind, 2);
    EXPECT_EQ(p.Text, WString(u"ABC"));
    EXPECT_EQ(p.FontName, WString(u"ＭＳ Ｐゴシック"));
    EXPECT_EQ(p.Size, 200);
    EXPECT_EQ(p.TextColor, 0xFFFFFFu);
    EXPECT_EQ(p.ShadowAngle, 135.0f);
    EXPECT_EQ(p.EdgeWidth, 3.0f);
    EXPECT_EQ(p.GradationIndex, -1);
    EXPECT_EQ(p.Gradation, nullptr);
    EXPECT_EQ(p.FormatVersion, 1);
    // The loop below reads three elements through a raw pointer, so a wrong count has to end the
    // test here.
    ASSERT_EQ(p.StepColors.Count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.StepColors.Colors[i], 0x808080u);
    EXPECT_EQ(p.GlassParams[3], 100);
}

TEST(EffectParam, EqualsIgnoresOnlyTheFieldsThatDoNotChangeARendering) {
    auto differs = [](void (*change)(EffectParam&)) {
        // Both records are new on every call, so changes never add up from one check to the next.
        EffectParam a, b;
        change(b);
        return a.Differs(b);
    };
    // Not compared.
    EXPECT_EQ(differs([](EffectParam& p) { p.CharSet = 128; }), 0);
    EXPECT_EQ(differs([](EffectParam& p) { p.TextAlpha = 3; }), 0);
    EXPECT_EQ(differs([](EffectParam& p) { p.EdgeJoin = 2; }), 0);
    EXPECT_EQ(differs([](EffectParam& p) { p.Extra[1] = 5; }), 0);
    // Three flags change at once; a result of 0 clears all of them together.
    EXPECT_EQ(differs([](EffectParam& p) { p.UseTexture = 1; p.UseGradation = 1; p.UseColor = 0; }), 0);
    EXPECT_EQ(differs([](EffectParam& p) { p.TexturePath2 = u"x"; }), 0);
    // Compared.
    EXPECT_EQ(differs([](EffectParam& p) { p.PlateAlpha = 10; }), 1);
    EXPECT_EQ(differs([](EffectParam& p) { p.Reserved56 = 1; }), 1);
    EXPECT_EQ(differs([](EffectParam& p) { p.ShadowAngle = 135.5f; }), 1);
    // Only the last of the three colours changes, so the comparison must reach the end of the
    // array.
    EXPECT_EQ(differs([](EffectParam& p) { p.StepColors.Colors[2] = 1; }), 1);
    EXPECT_EQ(differs([](EffectParam& p) { p.GlassParams[2] = 1; }), 1);
    EXPECT_EQ(differs([](EffectParam& p) { p.Text = u"ABD"; }), 1);
}

TEST(EffectParam, GradientIsComparedOnlyForGradientFills) {
    EffectParam a, b;
    a.Gradation = MakeGradient(u"a", 0);
    b.Gradation = MakeGradient(u"b", 90);
    // The gradients differ in name and angle, yet neither counts until the fill kind is 2.
    EXPECT_TRUE(a.Equals(b));  // colour fill
    a.FillKind = b.FillKind = 2;
    EXPECT_FALSE(a.Equals(b));
    b.ReleaseGradation();
    EXPECT_FALSE(a.Equals(b));  // one absent
    a.ReleaseGradation();
    EXPECT_TRUE(a.Equals(b));  // both absent
}

TEST(EffectParam, AssignDeepCopiesAndKeepsTheTargetsPresetName) {
    auto* src = new EffectParam();
    src->Gradation = MakeGradient(u"g", 45);
    src->StepColors.Colors[0] = 0x123456;
    src->PresetName = u"source";
    EffectParam copy;
    copy.PresetName = u"mine";
    copy.Assign(*src);
    ASSERT_NE(copy.Gradation, nullptr);
    EXPECT_NE(copy.Gradation, src->Gradation);
    EXPECT_TRUE(copy.Gradation->Equals(*src->Gradation));
    EXPECT_NE(copy.StepColors.Colors, src->StepColors.Colors);
    EXPECT_EQ(copy.PresetName, WString(u"mine"));
    // Freeing the source first means a pointer shared with the copy would dangle in the two checks
    // that follow.
    delete src;  // the copy stays intact
    EXPECT_EQ(copy.Gradation->Angle, 45);
    EXPECT_EQ(copy.StepColors.Colors[0], 0x123456u);

    EffectParam plain;
    // The copy still holds a gradient here, and assigning from a record without one must drop it.
    copy.Assign(plain);
    EXPECT_EQ(copy.Gradation, nullptr);
}

TEST(ColorList, EmptyListsCopyWithoutArrayAndCompareByValues) {
    ColorList a;
    a.FreeColors();
    a.Count = 0;
    ColorList b;
    b.Assign(a);
    EXPECT_EQ(b.Count, 0);
    EXPECT_EQ(b.Colors, nullptr);
    ColorList c;
    c.FreeColors();
    c.Count = 0;
    EXPECT_TRUE(b.Equals(c));
    // With no colours on either side, Value3 alone must still make the lists differ.
    c.Value3 = 9;
    EXPECT_FALSE(b.Equals(c));
}
