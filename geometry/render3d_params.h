// Parameters of the 3D text renderer and the tables that turn the solid kind's option values
// into them.
#pragma once
#include <cstdint>

#include "framework/wstring.h"
#include "geometry/render3d_types.h"

// The renderer's parameter record.
class Tool3DStringData {
public:
    WString Text = WString(u"ABC");
    WString Font = WString(u"ＭＳ ゴシック");
    int Italic = 0;
    int SizePercent = 80;
    int RotX = 0;
    int RotY = 0;
    int Depth = 25;
    int Spare1 = 4;
    double LightAzimuth = -45.0;
    double LightElevation = 45.0;
    int LightIntensity = 50;
    Rgb48 LightColor{65535, 65535, 65535};
    int Spare2 = 0;
    int Spare3 = 0;
    int FlatColor = 1;
    WString Spare4;
    int Spare5 = 65535;
    int Spare6 = 0;
    int Spare7 = 0;
    const uint8_t* TexturePixels = nullptr;  // never owned
    int TextureWidth = 0;
    int TextureHeight = 0;
    int Perspective = 1;
    int Spare8 = 8;
    int Spare9 = 100;
    int Spare10 = 1;
    int Spare11 = 1;

    Tool3DStringData() = default;
    Tool3DStringData(const Tool3DStringData&) = default;
    Tool3DStringData& operator=(const Tool3DStringData&) = default;
    virtual ~Tool3DStringData() = default;
};

// One call's worth of input for CubicRenderer::ImportParams.
struct RenderRequest {
    int Type = 0;
    int FrameIndex = 0;
    int FrameCount = 0;
    int Width = 0;
    int Height = 0;
    uint8_t* ColorBuffer = nullptr;   // colour plane followed by the alpha plane
    uint8_t* SecondBuffer = nullptr;  // not read
    uint8_t* OutputBuffer = nullptr;  // optional 32-bit output
    Tool3DStringData Params;
    BgraPixel Background;

    RenderRequest() { Background.Set(0, 0, 0, 255); }
};

// Bytes of the colour plane's rows and of a whole colour buffer (colour plane, then alpha plane).
inline int ColorPlaneStride(int width) { return ((3 * width + 3) / 4) * 4; }
inline int64_t ColorBufferBytes(int width, int height) {
    return 3 * static_cast<int64_t>(width) * height +
           static_cast<int64_t>(ColorPlaneStride(width)) * height;
}

// Light direction choice (0..7) to its angle in degrees; -45 for any other value.
double LightDirectionAngle(int choice);
// Extrusion depth control from the depth slider (Extra element 1).
int DepthFromSlider(int slider);

// Eye offsets from the font size (pixels) and the view slider (Extra element 0, 0..10).
struct ViewOffsets {
    float X = 0, Y = 0, Z = 0;
};
ViewOffsets ViewOffsetsFor(int size, int viewSlider);

// The four texels (16 bytes, blue, green, red, alpha) of the 2 x 2 plain-colour texture.
void MakeColorTexture(uint32_t textColor, uint8_t out[16]);
