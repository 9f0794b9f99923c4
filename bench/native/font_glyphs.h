// A glyph source over a font file through FreeType, for the native benchmarks: the outlines in
// the native record form (quadratic pieces as quadratic records, as the platform hands TrueType
// glyphs over), unhinted, at the requested character height, so that the kinds run on real
// curves instead of boxes. Every request loads the glyph afresh, as the platform's source does.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "effects/glyph_source.h"
#include "tests/support/native_outline.h"

class FontGlyphSource final : public GlyphSource {
public:
    explicit FontGlyphSource(const char* path) {
        if (FT_Init_FreeType(&lib_)) return;
        if (FT_New_Face(lib_, path, 0, &face_)) face_ = nullptr;
    }
    ~FontGlyphSource() override {
        if (face_) FT_Done_Face(face_);
        if (lib_) FT_Done_FreeType(lib_);
    }
    FontGlyphSource(const FontGlyphSource&) = delete;
    FontGlyphSource& operator=(const FontGlyphSource&) = delete;
    bool Ok() const { return face_ != nullptr; }

    OutlineResult GetNativeOutline(const FontRequest& font, char16 ch, std::vector<uint8_t>* buffer,
                                   int* ascent) override {
        buffer->clear();
        *ascent = 0;
        if (!Load(font, ch)) return NoFont;
        *ascent = static_cast<int>(face_->size->metrics.ascender / 64);
        if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return Read;
        Writer w;
        FT_Outline_Funcs funcs = {&Writer::MoveTo, &Writer::LineTo, &Writer::ConicTo, &Writer::CubicTo, 0, 0};
        FT_Outline_Decompose(&face_->glyph->outline, &funcs, &w);
        if (w.Started) *buffer = w.Out.Bytes();
        return Read;
    }

    bool GetAdvance(const FontRequest& font, char16 ch, int* cx, int* cy) override {
        *cx = *cy = 0;
        if (!Load(font, ch)) return false;
        *cx = static_cast<int>(face_->glyph->advance.x / 64);
        *cy = static_cast<int>((face_->size->metrics.ascender - face_->size->metrics.descender) / 64);
        return true;
    }

private:
    bool Load(const FontRequest& font, char16 ch) {
        if (!face_ || font.Size <= 0 || FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(font.Size))) return false;
        return FT_Load_Char(face_, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    }

    struct Writer {
        NativeOutlineBuilder Out;
        bool Started = false;
        static NativeOutlineBuilder::Pt P(const FT_Vector* v) { return {v->x / 64.0, v->y / 64.0}; }
        static Writer* W(void* u) { return static_cast<Writer*>(u); }
        static int MoveTo(const FT_Vector* to, void* u) {
            W(u)->Out.Polygon(P(to));
            W(u)->Started = true;
            return 0;
        }
        static int LineTo(const FT_Vector* to, void* u) {
            W(u)->Out.Lines({P(to)});
            return 0;
        }
        static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
            W(u)->Out.QSpline({P(c), P(to)});
            return 0;
        }
        static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
            W(u)->Out.CSpline({P(c1), P(c2), P(to)});
            return 0;
        }
    };

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};
