// Glyph outlines read with FreeType from the system fonts and flattened as the text renderer
// flattens them (quadratic pieces raised to cubics, 8 steps per curved cubic, straight pieces as
// their end points), y downward from the font's ascent. Native builds only.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "geometry/kit.h"

namespace glyphs {

const char* const LatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const JapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Flattener {
    std::vector<std::vector<Vec2>> Contours;
    Vec2 Cur;
    float Ascent = 0;

    Vec2 Map(const FT_Vector* v) const { return Vec2(v->x / 64.0f, Ascent - v->y / 64.0f); }
    void Add(const Vec2& p) { Contours.back().push_back(p); }
    void Cubic(const Vec2& c1, const Vec2& c2, const Vec2& c3) {
        const Vec2 c0 = Cur;
        if (c0 != c1 || c2 != c3) {
            for (int k = 1; k <= 7; ++k) {
                float t = k * 0.125f, u = 1.0f - t;
                float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
                Add(Vec2(a * c0.X + b * c1.X + c * c2.X + d * c3.X, a * c0.Y + b * c1.Y + c * c2.Y + d * c3.Y));
            }
        }
        Add(c3);
        Cur = c3;
    }

    static int MoveTo(const FT_Vector* to, void* u) {
        Flattener* f = static_cast<Flattener*>(u);
        f->Contours.emplace_back();
        f->Cur = f->Map(to);
        f->Add(f->Cur);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* u) {
        Flattener* f = static_cast<Flattener*>(u);
        f->Cur = f->Map(to);
        f->Add(f->Cur);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* u) {
        Flattener* f = static_cast<Flattener*>(u);
        Vec2 q = f->Map(control), e = f->Map(to), c = f->Cur;
        f->Cubic(Vec2((c.X + 2 * q.X) / 3, (c.Y + 2 * q.Y) / 3), Vec2((2 * q.X + e.X) / 3, (2 * q.Y + e.Y) / 3), e);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        Flattener* f = static_cast<Flattener*>(u);
        f->Cubic(f->Map(c1), f->Map(c2), f->Map(to));
        return 0;
    }

    // Flattens the face's loaded glyph.
    void Read(FT_Face face) {
        Ascent = face->size->metrics.ascender / 64.0f;
        FT_Outline_Funcs funcs;
        funcs.move_to = &Flattener::MoveTo;
        funcs.line_to = &Flattener::LineTo;
        funcs.conic_to = &Flattener::ConicTo;
        funcs.cubic_to = &Flattener::CubicTo;
        funcs.shift = 0;
        funcs.delta = 0;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, this);
    }
};

// The flattened outline of one character at a pixel size; empty when the font or the glyph is
// not there.
inline std::vector<std::vector<Vec2>> Load(FT_Library lib, const char* font, unsigned long code, int size) {
    Flattener f;
    FT_Face face;
    if (FT_New_Face(lib, font, 0, &face)) return f.Contours;
    FT_Set_Pixel_Sizes(face, 0, size);
    if (!FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        f.Read(face);
    FT_Done_Face(face);
    return f.Contours;
}

}  // namespace glyphs
