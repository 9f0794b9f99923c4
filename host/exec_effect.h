// The parameters being edited or rendered, with the state of one render; the base part of the
// dialogs and what the exports build alone for headless work.
#pragma once
#include <cstdint>
#include <vector>

#include "host/effect_param.h"
#include "host/gradation.h"

struct LogoRecord;
struct QuickParam;

// The fill of an old raw logo block.
struct LegacyTextRecord {
    int32_t Value0 = 0;  // non-zero: the fill is a texture
    WString Text;        // texture file path
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    ColorRGB Color1{0, 147, 99};
    ColorRGB Color2{0, 0, 0};

    // Fills the record from its packed form (at most `available` bytes); returns the packed size,
    // or -1 when the bytes end before the record does.
    int Unpack(const uint8_t* packed, size_t available);
};

// What the legacy reader takes from an old raw block before converting it.
struct LegacyFields {
    WString Text;
    WString FontName;
    int32_t Int5 = 0, Int6 = 0;
    int32_t Code = 0;
    float Float8 = 0, Float9 = 0, Float10 = 0;
    int32_t Int11 = 0;
    int32_t Size = 0;
    int32_t Int13 = 0;
    int32_t Italic = 0;
    int32_t OldForm = 0;  // 1 for header (1, 0)
    int32_t Values[10] = {};
};

class ExecEffect2 {
public:
    EffectParam Param;
    EffectParam* LastRendered = nullptr;  // owned by the dialog that sets it
    LegacyFields Legacy;
    LegacyTextRecord LegacyText;
    uint32_t BackgroundColor = 0;
    int32_t ClipFlag = 0;
    // The inked box of the last CropToInk before its cut to the maximum logo size (0 x 0 without
    // ink): what the fit loop judges smaller sizes by when the crop was cut.
    int32_t InkWidth = 0, InkHeight = 0;
    int32_t RenderEnabled = 0;
    QuickParam* Quick = nullptr;
    LogoRecord* Host = nullptr;

    ExecEffect2() = default;
    ExecEffect2(const ExecEffect2&) = delete;
    ExecEffect2& operator=(const ExecEffect2&) = delete;

    // The LogoData bytes of Param: 32-bit count n, version 3, the tagged form, -1 (n + 4 bytes).
    std::vector<uint8_t> BuildLogoData() const;
    // Decodes a block of which at most `available` bytes may be read; 1 on success.
    int LoadFromLogoData(const void* block, size_t available, uint32_t backgroundColor);
    int LoadArchiveLogoData(const void* block, size_t available);
    int ImportLegacyLogoData(const void* block, size_t available);
    int LoadLegacyLogoData(const void* block, size_t available);

#ifdef _WIN32
    // A new GlobalAlloc block (fixed, zeroed) owned by the caller, or null.
    void* SaveToLogoData() const;
#endif

    // Rendering (effects/): runs the effect of Param's kind when RenderEnabled is set.
    void RunEffect();
    void CropToInk();
    void RunExtendedKind(int kind);  // kinds of 100 and more; draws nothing
    // Quick render (host/quick_render.cpp).
    void PrepareQuickRender(QuickParam* quick, LogoRecord* record);
};

// Reads a preset file into target; the result of EffectParam::Load, 0 when the file cannot be
// opened or is damaged.
int LoadLogoFile(const WString& path, EffectParam& target);
