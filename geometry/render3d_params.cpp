/*
 * Converts the effect's option values into the renderer's light angle, depth, view offsets and
 * colour texture.
 */
#include "geometry/render3d_params.h"

double LightDirectionAngle(int choice) {
    static const int angles[8] = {315, 0, 45, 90, 135, 180, 225, 270};
    // The same direction as choice 0, since 315 - 360 = -45.
    if (choice < 0 || choice > 7) return -45.0;
    return angles[choice];
}

// Integer division truncates: slider 10 gives 150 / 9 = 16, plus 5 = 21.
int DepthFromSlider(int slider) {
    // Wide int so that damaged values cannot overflow.
    int64_t d = static_cast<int64_t>(slider) * 15 / 9 + 5;
    if (d > 1000000) d = 1000000;
    if (d < -1000000) d = -1000000;
    return static_cast<int>(d);
}

ViewOffsets ViewOffsetsFor(int size, int v) {
    ViewOffsets o;
    double s = size;
    o.Y = static_cast<float>(s * 1.5);
    o.Z = static_cast<float>(s * 3.5);
    if (v == 5) {
        o.X = 0;
    } else {
        // Size 48 and v = 7 give k = 3, step 288 / 5 = 57 and X = 71.25.
        int k = v > 5 ? v - 4 : v - 5;
        int64_t step = (2 * static_cast<int64_t>(size) * k) / 5;  // truncates toward zero
        o.X = static_cast<float>(step) * 1.25f;
    }
    return o;
}

void MakeColorTexture(uint32_t textColor, uint8_t out[16]) {
    for (int i = 0; i < 4; ++i) {
        // The highest of the three colour bytes comes first: 0x112233 is stored as 0x11, 0x22,
        // 0x33, then 255.
        out[i * 4 + 0] = static_cast<uint8_t>(textColor >> 16);
        out[i * 4 + 1] = static_cast<uint8_t>(textColor >> 8);
        out[i * 4 + 2] = static_cast<uint8_t>(textColor);
        out[i * 4 + 3] = 255;
    }
}
