// A glyph source without fonts: every character is an axis-aligned box on whole pixels, so the
// text mask's coverage is exactly 0 or 65535 and renders can be checked pixel by pixel.
//
// At size S (S a multiple of 10): characters below U+0100 advance S / 2 and are the box
// x 0.1S..0.4S; wider characters advance S and are the box x 0.1S..0.9S; both span
// y 0.1S..0.9S of the character cell (y down from the cell top; the ascent is 0.8S).
// Space, U+3000, CR and LF have no outline. Individual characters can be overridden.
#pragma once
#include <map>
#include <vector>

#include "effects/glyph_source.h"
#include "tests/support/native_outline.h"

class BoxGlyphSource : public GlyphSource {
public:
    struct Glyph {
        std::vector<uint8_t> Outline;  // native form, font units, y up
        int Ascent = 0;
        int Advance = 0;
    };
    std::map<char16, Glyph> Overrides;
    int OutlineCalls = 0;
    int AdvanceCalls = 0;
    FontRequest LastOutlineFont;
    FontRequest LastAdvanceFont;
    bool FailFont = false;

    static bool Blank(char16 ch) { return ch == u' ' || ch == 0x3000 || ch == 13 || ch == 10; }
    static int AdvanceOf(char16 ch, int size) { return ch < 0x100 ? size / 2 : size; }

    OutlineResult GetNativeOutline(const FontRequest& font, char16 ch, std::vector<uint8_t>* buffer,
                                   int* ascent) override {
        ++OutlineCalls;
        LastOutlineFont = font;
        buffer->clear();
        *ascent = 0;
        if (FailFont) return NoFont;
        auto it = Overrides.find(ch);
        if (it != Overrides.end()) {
            *buffer = it->second.Outline;
            *ascent = it->second.Ascent;
            return Read;
        }
        const double s = font.Size;
        *ascent = static_cast<int>(0.8 * s);
        if (Blank(ch)) return Read;
        const double right = ch < 0x100 ? 0.4 * s : 0.9 * s;
        // Cell y 0.1S..0.9S is font y (ascent - y): 0.7S down to -0.1S.
        *buffer = NativeOutlineBuilder::Rect(0.1 * s, *ascent - 0.1 * s, right, *ascent - 0.9 * s);
        return Read;
    }

    bool GetAdvance(const FontRequest& font, char16 ch, int* cx, int* cy) override {
        ++AdvanceCalls;
        LastAdvanceFont = font;
        if (FailFont) return false;
        auto it = Overrides.find(ch);
        *cx = it != Overrides.end() ? it->second.Advance : AdvanceOf(ch, font.Size);
        *cy = font.Size;
        return true;
    }
};

// Installs a source for the lifetime of the object and removes it afterwards.
class ScopedGlyphSource {
public:
    explicit ScopedGlyphSource(GlyphSource* s) : previous_(CurrentGlyphSource()) { SetGlyphSource(s); }
    ~ScopedGlyphSource() { SetGlyphSource(previous_); }

private:
    GlyphSource* previous_;
};
