// Builds old raw logo blocks byte by byte, as the old writers laid them out; the library itself
// never writes this form.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Members stand in the order LegacyBlock writes them, but the writer names each one, so a new
// member reaches the block only when a line is added there too.
struct LegacyBlockValues {
    int32_t H0 = 5, H1 = 2;
    std::string Text = "Logo";      // ANSI bytes
    std::string FontName = "Face";  // ANSI bytes
    int32_t Int5 = 11, Int6 = 12;
    int32_t Code = 2;
    float F8 = 1.5f, F9 = 2.5f, F10 = 3.5f;
    int32_t Int11 = 13;
    int32_t Size = 221;
    int32_t Int13 = 14;
    int32_t Italic = 0;
    // The fill record.
    int32_t Value0 = 0, Value1 = 21, Value2 = 22;
    uint32_t Color1 = 0x00336699, Color2 = 0x00CC8844;
    std::string TexturePath;  // ANSI bytes
    int32_t E[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class LegacyBlockWriter {
public:
    std::vector<uint8_t> Bytes;

    void Int(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        // Lowest byte first whatever the host's byte order: 0x00112233 goes out as 33 22 11 00.
        for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Float(float f) {
        uint32_t u;
        // Copies the bit pattern, so 1.5f is written as 0x3FC00000 and not as the number 1.
        std::memcpy(&u, &f, 4);
        Int(static_cast<int32_t>(u));
    }
    void String(const std::string& s) {
        Bytes.insert(Bytes.end(), s.begin(), s.end());
        // No length goes in front, so this zero is the string's end mark, and an empty string
        // still takes one byte.
        Bytes.push_back(0);
    }
};

inline std::vector<uint8_t> LegacyBlock(const LegacyBlockValues& s) {
    LegacyBlockWriter w;
    w.Int(s.H0);
    w.Int(s.H1);
    w.String(s.Text);
    w.String(s.FontName);
    w.Int(s.Int5);
    w.Int(s.Int6);
    w.Int(s.Code);
    w.Float(s.F8);
    w.Float(s.F9);
    w.Float(s.F10);
    w.Int(s.Int11);
    w.Int(s.Size);
    w.Int(s.Int13);
    w.Int(s.Italic);
    w.Int(s.Value0);
    w.Int(s.Value1);
    w.Int(s.Value2);
    w.Int(static_cast<int32_t>(s.Color1));
    w.Int(static_cast<int32_t>(s.Color2));
    w.String(s.TexturePath);
    for (int32_t e : s.E) w.Int(e);
    return w.Bytes;
}
