// The complete description of one logo, and its tagged archive form.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/archive.h"
#include "framework/wstring.h"
#include "host/gradation.h"

using COLORREF32 = uint32_t;  // red in the low byte, then green, then blue

// The colour as a layer pixel's blue, green and red, alpha 0.
inline uint32_t ColorRefToPixel(COLORREF32 c) { return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16); }

// Colours and values of the many-steps kind.
class ColorList {
public:
    int32_t Count = 3;
    COLORREF32* Colors = nullptr;  // Count colours, owned
    int32_t Value1 = 4;            // direction 0-7
    int32_t Value2 = 2;
    int32_t Value3 = 2;            // distance in pixels between steps

    ColorList();
    ~ColorList() { FreeColors(); }
    ColorList(const ColorList& o) { Assign(o); }
    ColorList& operator=(const ColorList& o) { Assign(o); return *this; }

    void FreeColors();
    void Assign(const ColorList& src);
    bool Equals(const ColorList& o) const;
    void Store(Archive& ar) const;
    void Load(Archive& ar);

    // Unit step of direction Value1 (0 up left, then clockwise to 7 left; y grows downward);
    // (0, 0) for any other value.
    void GetDirectionStep(int& dx, int& dy) const {
        static const int kSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
        const bool known = Value1 >= 0 && Value1 < 8;
        dx = known ? kSteps[Value1][0] : 0;
        dy = known ? kSteps[Value1][1] : 0;
    }
};

class EffectParam {
public:
    int32_t Kind = 2;
    int32_t Reserved8 = -1;
    WString Text;
    WString FontName;
    int32_t CharSet = 1;
    int32_t Size = 200;
    int32_t Italic = 0;
    int32_t Bold = 0;
    int32_t LetterSpacing = 0;
    int32_t LineSpacing = 0;
    int32_t Reserved56 = 0;
    int32_t Alignment = 1;
    int32_t UseColor = 1;
    COLORREF32 TextColor = 0xFFFFFF;
    COLORREF32 Color2 = 0;
    int32_t TextAlpha = 255;
    int32_t ShadowType = 0;
    COLORREF32 ShadowColor = 0;
    int32_t ShadowAlpha = 128;
    float ShadowAngle = 135.0f;
    int32_t ShadowDistance = 50;
    int32_t ShadowBlur = 5;
    COLORREF32 EdgeColor = 0x808080;
    float EdgeWidth = 3.0f;
    int32_t EdgeRaised = 0;
    int32_t DoubleLine = 1;
    int32_t Edge2Reserved1 = 3;
    int32_t Edge2Reserved2 = 255;
    COLORREF32 Edge2Color2 = 0xFFFFFF;
    int32_t Edge2Ratio = 5;
    int32_t Edge2UseTextColor = 1;
    int32_t FormatVersion = 1;
    int32_t EdgeJoin = 1;
    COLORREF32 PlateColor = 0;
    int32_t PlateAlpha = 255;
    int32_t UseExtra = 0;
    int32_t UseTexture = 0;
    WString TexturePath;
    WString TexturePath2;
    int32_t Reserved184 = 0;
    int32_t TextureScale = 100;
    int32_t UseGradation = 0;
    int32_t GradationIndex = -1;
    GradationItem* Gradation = nullptr;  // owned
    int32_t FillKind = 0;                // 0 colour, 1 texture, 2 gradient
    int32_t MetalKind = 0;
    WString RockTextureFile;
    int32_t ReliefLight = 5;
    int32_t ReliefStrength = 50;
    int32_t ReliefDirection = 0;
    int32_t EmbossStrength = 5;
    int32_t GlassParams[4] = {5, 50, 0, 100};
    ColorList StepColors;
    int32_t Extra[10] = {};
    int32_t Reserved328 = -1;
    WString Reserved336;
    int32_t GradationPicked = 0;
    int32_t ListIndex = 0;  // left as it is by the constructor's callers; only preset copies use it
    WString PresetName;

    EffectParam();
    ~EffectParam();
    EffectParam(const EffectParam& o) : EffectParam() { Assign(o); }
    EffectParam& operator=(const EffectParam& o) { Assign(o); return *this; }

    void ReleaseGradation();
    void Assign(const EffectParam& src);
    bool Equals(const EffectParam& o) const;
    int Differs(const EffectParam& o) const { return Equals(o) ? 0 : 1; }

    int Store(Archive& ar) const;
    // 1 at the end tag, 0 at a tag it does not know; ArchiveError passes to the caller.
    int Load(Archive& ar);
};

// Name of the preset chosen last; travels in every archive as group 121.
WString& CurrentPresetName();

// Kinds of effect.
enum EffectKind : int32_t {
    KindRelief = 0,
    KindSolid = 1,
    KindSimple = 2,
    KindCutOut = 3,
    KindEdge = 4,
    KindRock = 5,
    KindOldGold = 6,
    KindOldSilver = 7,
    KindEmboss = 8,
    KindDoubleEdge = 9,
    KindMetal = 10,
    KindStainedGlass = 13,
    KindNeon = 17,
    KindManySteps = 21,
};
