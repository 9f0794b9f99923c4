#include "controls/font_sample_win.h"

#include <algorithm>
#include <vector>

#include "framework/win/gdi.h"
#include "framework/win/wtext.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct FontPreviewEntry {
    WString FaceName;
    std::shared_ptr<const Image32> Image;
};

std::vector<FontPreviewEntry>& FontSampleCache() {
    static std::vector<FontPreviewEntry> cache;
    return cache;
}

// COLORREF keeps red in the low byte where ARGB keeps blue, so the channels change places and
// alpha is dropped: 0xFF102030 becomes 0x00302010.
COLORREF ColorRefOf(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// The bitmap's pixels as 24-bit top-down rows; empty when they cannot be read.
std::vector<uint8_t> ReadRows24(HDC screen, HBITMAP bitmap, int width, int height, int& stride) {
    // DIB rows are padded to a multiple of 4 bytes: 250 pixels take 750 bytes and get a stride of
    // 752.
    stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> rows(size_t(stride) * height);
    BITMAPINFO bi = TopDownDib(width, height, 24);
    // Fewer scan lines than asked for counts as failure, so a caller gets either the whole picture
    // or an empty vector.
    if (GetDIBits(screen, bitmap, 0, height, rows.data(), &bi, DIB_RGB_COLORS) != height) rows.clear();
    return rows;
}

void FillBitmap(HDC dc, int width, int height, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

}  // namespace

std::shared_ptr<const Image32> FindFontSample(const WString& face) {
    for (const FontPreviewEntry& e : FontSampleCache())
        if (e.FaceName == face) return e.Image;
    return nullptr;
}

void AddFontSample(std::shared_ptr<const Image32> image, const FontSampleStyle& style) {
    // Duplicates are not checked for: a second entry for a face is stored, but the search stops at
    // the first.
    if (image) FontSampleCache().push_back({style.FaceName, std::move(image)});
}

void ClearFontSampleCache() { FontSampleCache().clear(); }

size_t FontSampleCacheSize() { return FontSampleCache().size(); }

std::shared_ptr<const Image32> MakeFontSample(const FontSampleStyle& style, int mode) {
    if (mode == kSampleCached)
        if (auto cached = FindFontSample(style.FaceName)) return cached;

    // A symbol face draws pictures: its name is written in the fallback face instead.
    const bool symbol = style.Charset == SYMBOL_CHARSET;
    WString text = style.FaceName;
    if (symbol) text += WString(u" (SYMBOL)");
    GdiPtr<HFONT> font(CreateFontW(-50, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   symbol ? DEFAULT_CHARSET : static_cast<BYTE>(style.Charset), OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                   symbol ? L"ＭＳ Ｐゴシック" : W(style.FaceName)));
    if (!font) return nullptr;

    const COLORREF back = ColorRefOf(style.BackColor);
    const int sampleW = style.Width, sampleH = style.Height > 0 ? style.Height : FontRowHeight;
    if (sampleW <= 0) return nullptr;
    HDC screen = GetDC(nullptr);
    std::shared_ptr<Image32> result;
    {
        MemoryDC large(screen, kSampleSurfaceWidth, kSampleSurfaceHeight);
        MemoryDC sample(screen, sampleW, sampleH);
        if (large.ok() && sample.ok()) {
            FillBitmap(large.dc(), kSampleSurfaceWidth, kSampleSurfaceHeight, back);
            HGDIOBJ oldFont = SelectObject(large.dc(), font.get());
            SetBkMode(large.dc(), TRANSPARENT);
            SetBkColor(large.dc(), back);
            SetTextColor(large.dc(), ColorRefOf(style.TextColor));
            TextOutW(large.dc(), 0, 0, W(text), static_cast<int>(text.Length()));
            SelectObject(large.dc(), oldFont);
            GdiFlush();

            int stride = 0;
            const std::vector<uint8_t> rows =
                ReadRows24(screen, large.bitmap(), kSampleSurfaceWidth, kSampleSurfaceHeight, stride);
            const InkBox ink = rows.empty() ? InkBox()
                                            : FindInk(rows.data(), kSampleSurfaceWidth, kSampleSurfaceHeight, stride,
                                                      mode == kSampleLight ? InkRule::Light : InkRule::Dark);

            FillBitmap(sample.dc(), sampleW, sampleH, back);
            // No ink, or ink without a size to stretch, leaves the sample plain.
            const SamplePlacement place = PlaceFontSample(ink, sampleH);
            if (place.drawable) {
                SetStretchBltMode(sample.dc(), HALFTONE);
                SetBrushOrgEx(sample.dc(), 0, 0, nullptr);
                StretchBlt(sample.dc(), place.x, place.y, place.width, place.height, large.dc(), ink.left, ink.top,
                           ink.right - ink.left + 1, ink.bottom - ink.top + 1, SRCCOPY);
            }
            GdiFlush();
            int sampleStride = 0;
            const std::vector<uint8_t> out = ReadRows24(screen, sample.bitmap(), sampleW, sampleH, sampleStride);
            if (!out.empty()) {
                result = std::make_shared<Image32>(sampleW, sampleH);
                CopySampleOpaque(out.data(), sampleW, sampleH, sampleStride, result->Pixels.data(), sampleW, sampleH);
            }
        }
    }
    ReleaseDC(nullptr, screen);
    if (result && mode == kSampleCached) AddFontSample(result, style);
    return result;
}

// ---- Text requests ----

namespace {

// Frees the family on each return path of DrawTextRequest. Being declared before the font, it goes
// after the font has been deleted.
struct FontFamilyOwner {
    GpFontFamily* family = nullptr;
    ~FontFamilyOwner() {
        if (family) GdipDeleteFontFamily(family);
    }
};

}  // namespace

namespace {

// The family GDI+ makes of name, only when it is that family and not a stand-in GDI+ put in its
// place. Ours to delete.
GpFontFamily* ExactFamily(const wchar_t* name) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(name, nullptr, &family) != Ok || !family) return nullptr;
    wchar_t got[LF_FACESIZE] = {};
    if (GdipGetFamilyName(family, got, LANG_NEUTRAL) == Ok && lstrcmpiW(got, name) == 0) return family;
    GdipDeleteFontFamily(family);
    return nullptr;
}

// The installed family GDI draws a face with: a logical face ("MS Shell Dlg") is whatever the
// system maps it to, a face with the user's script, where GDI+ knows no such family or puts one
// of its own choosing in its place. None when GDI maps it to nothing GDI+ can make. Ours to delete.
GpFontFamily* FamilyGdiMapsTo(const WString& face) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = DEFAULT_CHARSET;
    const size_t n = std::min<size_t>(face.Length(), LF_FACESIZE - 1);
    std::copy(W(face), W(face) + n, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = font ? CreateCompatibleDC(nullptr) : nullptr;
    GpFontFamily* family = nullptr;
    if (dc) {
        HGDIOBJ old = SelectObject(dc, font);
        const UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
        std::vector<char> buffer(size);
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (size >= sizeof *otm && GetOutlineTextMetricsW(dc, size, otm)) {
            // The family first; a mapped face may report the requested name there and its own
            // only as the full name.
            for (PSTR offset : {otm->otmpFamilyName, otm->otmpFaceName}) {
                const size_t at = reinterpret_cast<size_t>(offset);
                if (family || at < sizeof *otm || at >= size) continue;
                family = ExactFamily(reinterpret_cast<const wchar_t*>(buffer.data() + at));
            }
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (font) DeleteObject(font);
    return family;
}

}  // namespace

void DrawTextRequest(GpGraphics* g, QxMyFontData& request) {
    const TextBox layout = request.LayoutRect;
    if (layout.Width < 0) return;
    request.ResultRect = layout;
    if (!g) return;

    int style = FontStyleRegular;
    if (request.Bold && request.Italic)
        style = FontStyleBoldItalic;
    else if (request.Bold)
        style = FontStyleBold;
    else if (request.Italic)
        style = FontStyleItalic;

    // Logical faces (the dialog font above all) are GDI's, not installed families: GDI+ cannot
    // make them, and the text would not appear at all, or puts a family of its own in their place
    // that may lack the user's script.
    FontFamilyOwner family;
    family.family = ExactFamily(W(request.FaceName));
    if (!family.family) family.family = FamilyGdiMapsTo(request.FaceName);
    if (!family.family) {
        GpFontFamily* generic = nullptr;
        if (GdipGetGenericFontFamilySansSerif(&generic) != Ok || !generic) return;
        // The generic family is GDI+'s own: a clone is ours to delete.
        if (GdipCloneFontFamily(generic, &family.family) != Ok) family.family = nullptr;
        if (!family.family) return;
    }
    GpFont* font = nullptr;
    if (GdipCreateFont(family.family, static_cast<REAL>(request.Size), style, UnitPixel, &font) != Ok || !font) return;
    GpStringFormat* format = nullptr;
    if (GdipCreateStringFormat(request.Vertical ? StringFormatFlagsDirectionVertical : 0, LANG_NEUTRAL, &format) != Ok)
        format = nullptr;
    if (format) GdipSetStringFormatTrimming(format, StringTrimmingCharacter);
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(request.Color, &brush) != Ok) brush = nullptr;

    const wchar_t* text = W(request.Text);
    const INT length = static_cast<INT>(request.Text.Length());
    RectF origin(0, 0, 0, 0), bounds;
    TextBox r = layout;
    if (GdipMeasureString(g, text, length, font, &origin, format, &bounds, nullptr, nullptr) == Ok)
        r = PlaceMeasuredText(layout, bounds.Width, bounds.Height, request.CenterFlags);
    if (brush) {
        RectF target(r.X, r.Y, r.Width, r.Height);
        GdipDrawString(g, text, length, font, &target, format, brush);
    }
    request.ResultRect = r;

    if (brush) GdipDeleteBrush(brush);
    if (format) GdipDeleteStringFormat(format);
    GdipDeleteFont(font);
}
