// Glyph outlines and advances from GDI: a font made afresh for every request in a memory DC.
#include <windows.h>

#include <cstring>

#include "effects/effects_win.h"
#include "effects/glyph_source.h"

namespace {

// A font as the effects ask for it: height -Size, weight 400, draft quality, then re-made from
// its own LOGFONT with italic and bold applied.
class ScopedFont {
public:
    explicit ScopedFont(const FontRequest& req) {
        std::wstring face(req.Face.str().begin(), req.Face.str().end());
        // A negative height asks GDI for the character height, not the cell height, which would
        // include internal leading.
        base_ = CreateFontW(-req.Size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            static_cast<DWORD>(req.CharSet), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DRAFT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        if (!base_) return;
        LOGFONTW lf;
        std::memset(&lf, 0, sizeof lf);
        // On failure font_ stays null, which callers see through Get(), and the destructor still
        // frees base_.
        if (!GetObjectW(base_, sizeof lf, &lf)) return;
        if (req.Italic) lf.lfItalic = TRUE;
        if (req.Bold) lf.lfWeight = FW_BOLD;
        font_ = CreateFontIndirectW(&lf);
    }
    ~ScopedFont() {
        if (font_) DeleteObject(font_);
        if (base_) DeleteObject(base_);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    HFONT Get() const { return font_; }

private:
    HFONT base_ = nullptr;
    HFONT font_ = nullptr;
};

// A memory DC compatible with the screen with a font selected for its lifetime.
class ScopedDC {
public:
    explicit ScopedDC(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ && font) old_ = SelectObject(dc_, font);
    }
    ~ScopedDC() {
        if (!dc_) return;
        // The font must be out of the DC before ScopedFont deletes it, so the earlier object goes
        // back first.
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Keeps no state between calls: each request builds its own font and DC and releases both on every
// return path.
class GdiSource final : public GlyphSource {
public:
    OutlineResult GetNativeOutline(const FontRequest& req, char16 ch, std::vector<uint8_t>* buffer,
                                   int* ascent) override {
        buffer->clear();
        *ascent = 0;
        ScopedFont font(req);
        if (!font.Get()) return NoFont;
        // Declared after font, so it is destroyed first and the font is deselected before being
        // deleted.
        ScopedDC dc(font.Get());
        if (!dc.Get()) return NoFont;
        TEXTMETRICW tm;
        // The parser computes ascent - y to turn GDI's upward y downward: with ascent 30, a point
        // at y 10 lands at 20. If the metrics fail, ascent stays 0.
        if (GetTextMetricsW(dc.Get(), &tm)) *ascent = tm.tmAscent;
        MAT2 identity;
        std::memset(&identity, 0, sizeof identity);
        // value is the whole part of a FIXED and fract stays 0 from the memset, so both diagonal
        // entries are exactly 1.0.
        identity.eM11.value = 1;
        identity.eM22.value = 1;
        GLYPHMETRICS gm;
        // A null buffer of size 0 only asks for the byte count; the second call below fetches the
        // data.
        const DWORD size = GetGlyphOutlineW(dc.Get(), ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR || size == 0) return Read;  // nothing to draw (a space)
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!block) return ReadFailed;
        void* data = GlobalLock(block);
        if (!data) {
            GlobalFree(block);
            return ReadFailed;
        }
        const DWORD got = GetGlyphOutlineW(dc.Get(), ch, GGO_NATIVE, &gm, size, data, &identity);
        if (got != GDI_ERROR) {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            // Copied out because the global block is unlocked and freed before returning.
            buffer->assign(bytes, bytes + size);
        }
        GlobalUnlock(block);
        GlobalFree(block);
        return Read;
    }

    // Both outputs are zeroed first, so a false return leaves 0 in each.
    bool GetAdvance(const FontRequest& req, char16 ch, int* cx, int* cy) override {
        *cx = *cy = 0;
        ScopedFont font(req);
        if (!font.Get()) return false;
        ScopedDC dc(font.Get());
        if (!dc.Get()) return false;
        SIZE extent = {0, 0};
        const wchar_t unit = static_cast<wchar_t>(ch);
        if (!GetTextExtentPoint32W(dc.Get(), &unit, 1, &extent)) return false;
        *cx = extent.cx;
        *cy = extent.cy;
        return true;
    }
};

}  // namespace

GlyphSource* GdiGlyphSource() {
    // Built on the first call and kept until program exit, so the pointer stays valid and callers
    // must not delete it.
    static GdiSource source;
    return &source;
}
