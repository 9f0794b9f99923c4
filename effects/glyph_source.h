// Where glyph outlines and advances come from. The Win32 build installs the GDI source at load;
// native tests install their own. Without a source every character has no outline and no
// advance, so nothing is drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/wstring.h"

// One font as the effects ask for it: the character height in pixels is Size.
struct FontRequest {
    WString Face;
    int Size = 0;
    int CharSet = 1;
    int Italic = 0;
    int Bold = 0;
};

class GlyphSource {
public:
    enum OutlineResult {
        NoFont = -1,    // the font could not be made: no outline at all
        ReadFailed = 0, // the font exists but the outline could not be read
        Read = 1,       // buffer holds the outline (empty for a character without one)
    };

    virtual ~GlyphSource() = default;

    // The native outline of one UTF-16 unit in the platform's polygon/curve record form
    // (see outline_parser.h), and the font's ascent (0 when unknown).
    virtual OutlineResult GetNativeOutline(const FontRequest& font, char16 ch,
                                           std::vector<uint8_t>* buffer, int* ascent) = 0;

    // The advance (cx) and height (cy) of one UTF-16 unit; false when the font cannot be made.
    virtual bool GetAdvance(const FontRequest& font, char16 ch, int* cx, int* cy) = 0;
};

// The installed source, or null. The caller keeps ownership of what it installs.
GlyphSource* CurrentGlyphSource();
void SetGlyphSource(GlyphSource* source);
