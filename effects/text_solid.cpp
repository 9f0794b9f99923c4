#include "effects/text_solid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include <emmintrin.h>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/render_stats.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"
#include "geometry/render3d_effect.h"

namespace {

using render3d::LoadColors4;

// Float to int toward zero, saturated (damaged sizes can put characters anywhere).
int Trunc(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483520.0f) return -2147483647;
    return static_cast<int>(v);
}

bool IsEmptyRect(const IntRect& r) { return r.left == 10000; }

int Saturate(int64_t v) {
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, -2147483647), 2147483647));
}

// The character renders' working memory, kept for the next render: a fresh 4 MB colour buffer
// and 4 MB depth buffer cost a page fault per 4 KB when first touched (a large part of a render
// under Wine), while clearing what the last character inked costs next to nothing. Freed at
// unload with the other statics.
struct KeptCanvas {
    std::vector<uint8_t> Buffer;  // colour plane, then alpha plane: all zero outside Inked
    CharBox Inked;
    // Depths are read only where the alpha plane is non-zero, so they need no clearing.
    std::unique_ptr<float[]> Depth;
    int64_t DepthCells = 0;
    // The character bitmap, whose memory the next render's characters reuse.
    std::unique_ptr<Image32> Bitmap;
};

std::unique_ptr<KeptCanvas>& KeptCanvasSlot() {
    static std::unique_ptr<KeptCanvas> kept;
    return kept;
}

// A canvas edge from a projected position, saturated far inside int (damaged sizes can put a
// solid anywhere).
int64_t EdgeFloor(float v) {
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::floor(std::min(std::max(v, -1.0e8f), 1.0e8f)));
}

// While a character is rendered on a canvas of its own the renderer works on that canvas's depth
// buffer, colour buffer and centre; the kept canvas's are put back on every way out.
class OwnCanvasScope {
public:
    OwnCanvasScope(CubicRenderer& core, CubicCharMemory& memory) : core_(core), memory_(memory), saved_(memory) {
        keptDepth_ = std::move(core.DepthBuffer);
        keptCells_ = core.DepthCells;
        core.DepthCells = 0;
    }
    ~OwnCanvasScope() {
        core_.DepthBuffer = std::move(keptDepth_);
        core_.DepthCells = core_.DepthBuffer ? keptCells_ : 0;
        core_.CentreShiftX = core_.CentreShiftY = 0;
        memory_ = saved_;
    }
    OwnCanvasScope(const OwnCanvasScope&) = delete;
    OwnCanvasScope& operator=(const OwnCanvasScope&) = delete;

private:
    CubicRenderer& core_;
    CubicCharMemory& memory_;
    CubicCharMemory saved_;
    std::unique_ptr<float[]> keptDepth_;
    int64_t keptCells_ = 0;
};

// Four alpha bytes moved to the alpha bits of four words.
inline __m128i AlphaWords4(const uint8_t* a) {
    uint32_t four;
    std::memcpy(&four, a, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(static_cast<int>(four))));
}

// Whether sixteen layer pixels from d on are all transparent black.
inline bool LayerClear16(const uint32_t* d) {
    const __m128i d01 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4)));
    const __m128i d23 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 8)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 12)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(d01, d23), _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

TextSolid::TextSolid() = default;
TextSolid::~TextSolid() = default;

TextSolid::WholeCanvas TextSolid::WholeCanvasFor(float x0, float y0, float x1, float y1, float fx, float fy) {
    // A margin keeps the pixels a point's coverage reaches off the edges.
    const int64_t left = EdgeFloor(x0) - 2, top = EdgeFloor(y0) - 2;
    const int64_t right = EdgeFloor(x1) + 3, bottom = EdgeFloor(y1) + 3;
    int64_t w = std::max<int64_t>(right - left, 1), h = std::max<int64_t>(bottom - top, 1);
    int64_t l = left, t = top;
    const int64_t maxCells = kMaxDepthBufferBytes / 4;
    if (w * h > maxCells) {
        // The largest canvas of the same shape the depth buffer allows, over the front face.
        const double f = std::sqrt(static_cast<double>(maxCells) / (static_cast<double>(w) * static_cast<double>(h)));
        const int64_t nw = std::min(w, std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(w) * f)));
        const int64_t nh = std::min(h, maxCells / nw);
        l = std::min(std::max(EdgeFloor(fx) - nw / 2, left), right - nw);
        t = std::min(std::max(EdgeFloor(fy) - nh / 2, top), bottom - nh);
        w = nw;
        h = nh;
    }
    WholeCanvas c;
    c.Left = static_cast<int>(l);
    c.Top = static_cast<int>(t);
    c.Width = static_cast<int>(w);
    c.Height = static_cast<int>(h);
    return c;
}

void TextSolid::RenderWhole(execEffect3DString& renderer, const EffectParam& param, uint8_t* buffer, bool blit,
                            float x, float y) {
    StringCubic& cubic = renderer.Cubic;
    CubicRenderer& core = cubic.Core;
    core.SkipBeyondCanvas = true;
    renderer.RenderChar(&param, buffer, kCanvas, kCanvas);
    core.SkipBeyondCanvas = false;
    if (core.SkippedBeyond) {
        float x0 = core.SolidMinX, y0 = core.SolidMinY, x1 = core.SolidMaxX, y1 = core.SolidMaxY;
        if (blit && TextLayer) {
            // Only the part that lands on TextLayer is worth a canvas.
            x0 = std::max(x0, -x - 2);
            y0 = std::max(y0, -y - 2);
            x1 = std::min(x1, -x + static_cast<float>(TextLayer->Width) + 2);
            y1 = std::min(y1, -y + static_cast<float>(TextLayer->Height) + 2);
            if (!(x0 <= x1 && y0 <= y1)) return;
        }
        const WholeCanvas c = WholeCanvasFor(x0, y0, x1, y1, core.FrontMidX, core.FrontMidY);
        // The canvas lives for this character only; without the memory for it the character is
        // drawn on the kept canvas as far as it reaches.
        std::vector<uint8_t> own;
        std::unique_ptr<float[]> depth;
        try {
            own.assign(static_cast<size_t>(ColorBufferBytes(c.Width, c.Height)), 0);
            depth.reset(new (std::nothrow) float[static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height)]);
        } catch (const std::bad_alloc&) {
            own = std::vector<uint8_t>();
        }
        if (!own.empty() && depth) {
            OwnCanvasScope scope(core, cubic.CharMemory);
            core.DepthBuffer = std::move(depth);
            core.DepthCells = static_cast<int64_t>(c.Width) * c.Height;
            // Its centre is the kept canvas's, moved by the whole pixels of the corner.
            core.CentreShiftX = kCanvas / 2 - c.Left - c.Width / 2;
            core.CentreShiftY = kCanvas / 2 - c.Top - c.Height / 2;
            // A new buffer is all zero: nothing to clear.
            cubic.CharMemory.KeptBuffer = own.data();
            cubic.CharMemory.KeptWidth = c.Width;
            cubic.CharMemory.KeptHeight = c.Height;
            cubic.CharMemory.InkedBox = CharBox();
            renderer.RenderChar(&param, own.data(), c.Width, c.Height);
            if (blit) BlitChar(own.data(), c.Width, c.Height, x + static_cast<float>(c.Left), y + static_cast<float>(c.Top));
            return;
        }
        renderer.RenderChar(&param, buffer, kCanvas, kCanvas);
    }
    if (blit) BlitChar(buffer, kCanvas, kCanvas, x, y);
}

TextSolid::SolidLayout TextSolid::LayoutLines(const std::vector<WString>& lines,
                                              const std::vector<dataOfChar2>& chars,
                                              const std::vector<IntRect>& rects) {
    SolidLayout out;
    size_t n = 0;
    int lastHeight = 0;
    float lastY = 0.0f;
    for (const WString& line : lines) {
        // Until the line's first character with ink its rectangle is (0, 0, 0, 0) for the width
        // and height, and leaves the text box alone.
        IntRect lineRect(0, 0, 0, 0);
        bool inked = false;
        int m = 0;
        const dataOfChar2* last = nullptr;
        for (size_t i = 0; i < line.Length() && n < chars.size(); ++i, ++n) {
            last = &chars[n];
            const IntRect r = n < rects.size() ? rects[n] : IntRect::Empty();
            if (!IsEmptyRect(r)) {
                lineRect = r;
                inked = true;
            }
            m = std::max(m, lineRect.Height());
            if (inked) {
                out.TextBox.left = std::min(out.TextBox.left, lineRect.left);
                out.TextBox.top = std::min(out.TextBox.top, lineRect.top);
            }
        }
        // An empty line has no last character: width 0.
        const int width = last ? Trunc(last->X + static_cast<float>(lineRect.Width())) : 0;
        out.W = std::max(out.W, width);
        out.Widths.push_back(width);
        lastHeight = m;
        if (last) lastY = last->Y;
    }
    if (lines.size() == 1)
        out.H = lastHeight;
    else if (!lines.empty())
        out.H = Trunc(lastY + static_cast<float>(lastHeight));
    out.TextBox.right = out.TextBox.left + out.W;
    out.TextBox.bottom = out.TextBox.top + out.H;
    return out;
}

std::vector<TextSolid::LineInk> TextSolid::InkOfLines(const std::vector<WString>& lines,
                                                      const std::vector<IntRect>& rects,
                                                      const std::vector<int>& shifts) {
    std::vector<LineInk> out;
    out.reserve(lines.size());
    size_t n = 0;
    for (const WString& line : lines) {
        LineInk ink;
        for (size_t i = 0; i < line.Length(); ++i, ++n) {
            if (n >= rects.size() || IsEmptyRect(rects[n])) continue;
            const int64_t shift = n < shifts.size() ? shifts[n] : 0;
            const int left = Saturate(rects[n].left + shift), right = Saturate(rects[n].right + shift);
            if (!ink.Inked) {
                ink.Left = left;
                ink.Right = right;
                ink.Inked = true;
            }
            ink.Left = std::min(ink.Left, left);
            ink.Right = std::max(ink.Right, right);
        }
        out.push_back(ink);
    }
    return out;
}

std::vector<int> TextSolid::AlignLines(const std::vector<LineInk>& lines, int alignment) {
    // Centred lines share the middle of their ink, right-aligned ones its right end, so the
    // glyphs' side bearings do not shift a line; alignments other than left and right centre, as
    // in the other kinds. A line without ink stays where it is.
    auto extent = [alignment](const LineInk& l) {
        return alignment == 2 ? int64_t(l.Right) : int64_t(l.Left) + l.Right;
    };
    int64_t widest = 0;
    bool any = false;
    for (const LineInk& l : lines) {
        if (!l.Inked) continue;
        widest = any ? std::max(widest, extent(l)) : extent(l);
        any = true;
    }
    std::vector<int> offsets;
    offsets.reserve(lines.size());
    for (const LineInk& l : lines) {
        if (!l.Inked || alignment == 0)
            offsets.push_back(0);
        else
            offsets.push_back(Saturate(alignment == 2 ? widest - extent(l) : (widest - extent(l)) / 2));
    }
    return offsets;
}

void TextSolid::Render() {
    SplitLines();
    if (IsInterrupted()) return;
    // The characters reach TextLayer through the blit, which records what it inks.
    if (OutputLayer) ClearLayerInk(*OutputLayer);
    if (TextLayer) ClearLayerInk(*TextLayer);

    // The colour buffer (colour plane, then alpha plane), the depth buffer and the renderer live
    // on the heap. The buffers are taken from the last render (or made all zero); while they are
    // taken nothing else holds them, so an exception on the way drops them rather than keeping
    // a buffer whose inked part is unknown.
    const size_t bytes = static_cast<size_t>(ColorBufferBytes(kCanvas, kCanvas));
    std::unique_ptr<KeptCanvas> canvas = std::move(KeptCanvasSlot());
    if (!canvas || canvas->Buffer.size() != bytes) {
        canvas.reset(new KeptCanvas());
        canvas->Buffer.assign(bytes, 0);
    }
    uint8_t* const buffer = canvas->Buffer.data();
    if (!CharBitmap) CharBitmap = canvas->Bitmap ? std::move(canvas->Bitmap) : std::unique_ptr<Image32>(new Image32());
    EffectParam scratch;
    scratch.Assign(Param);
    std::unique_ptr<execEffect3DString> renderer(new execEffect3DString());
    // The characters' 2D boxes are measured on a layer that holds the whole text: on the canvas
    // the characters beyond its edge would come out clipped or empty and misalign the lines.
    // Measuring writes no pixels, so the layer's size costs nothing. A colour fill reads the
    // boxes only to align lines by their ink, which moves nothing in a single line or a text
    // aligned left: there each glyph's 2D fill is saved.
    const bool inkBoxes = Param.FillKind != 0 || (Param.Alignment != 0 && Lines.size() > 1);
    renderer->Setup(Param, kMeasureLayer, kMeasureLayer, inkBoxes);
    StringCubic& cubic = renderer->Cubic;
    // Each character clears only what the one before (or the last render's last) inked.
    cubic.CharMemory.KeptBuffer = buffer;
    cubic.CharMemory.KeptWidth = kCanvas;
    cubic.CharMemory.KeptHeight = kCanvas;
    cubic.CharMemory.InkedBox = canvas->Inked;
    cubic.Core.DepthBuffer = std::move(canvas->Depth);
    cubic.Core.DepthCells = cubic.Core.DepthBuffer ? canvas->DepthCells : 0;

    // With a texture or gradient the layout uses the 3D boxes of the front faces, in the
    // character's own frame, which is where the fill is sampled.
    if (Param.FillKind != 0) {
        cubic.CharRects.clear();
        cubic.SetDrawSides(0);
        cubic.SetDrawPixels(0);
        for (const dataOfChar2& d : cubic.Chars) {
            scratch.Text = d.Text;
            RenderWhole(*renderer, scratch, buffer, false, 0, 0);
            const CharBox& s = cubic.ShadeBox();
            cubic.CharRects.emplace_back(s.Left, s.Top, s.Right, s.Bottom);
        }
        cubic.SetDrawSides(1);
        cubic.SetDrawPixels(1);
    }

    // Only the measuring above reads the boxes of the points.
    cubic.Core.TrackShadeBox = false;
    const SolidLayout layout = LayoutLines(cubic.Lines, cubic.Chars, cubic.CharRects);
    // The boxes moved into the text's own frame: the 2D ones carry the measuring margin and the 2D
    // line offsets, the 3D ones lie in their character's frame.
    std::vector<int> shifts;
    shifts.reserve(cubic.Chars.size());
    for (size_t l = 0, n = 0; l < cubic.Lines.size(); ++l)
        for (size_t i = 0; i < cubic.Lines[l].Length() && n < cubic.Chars.size(); ++i, ++n)
            shifts.push_back(Param.FillKind != 0 ? Trunc(cubic.Chars[n].X)
                                                 : -Trunc(kMargin + static_cast<float>(cubic.LineOffset(l))));
    LineOffsets = AlignLines(InkOfLines(cubic.Lines, cubic.CharRects, shifts), Param.Alignment);

    size_t n = 0;
    bool stopped = false;
    for (size_t l = 0; l < cubic.Lines.size() && !stopped; ++l) {
        const int o = LineOffset(l);
        for (size_t i = 0; i < cubic.Lines[l].Length() && n < cubic.Chars.size(); ++i, ++n) {
            PumpMessages();
            if (IsInterrupted()) {
                stopped = true;
                break;
            }
            const dataOfChar2& d = cubic.Chars[n];
            const IntRect r = n < cubic.CharRects.size() ? cubic.CharRects[n] : IntRect::Empty();
            scratch.Text = d.Text;
            const float sx = -(d.X + static_cast<float>(o)), sy = -d.Y;
            if (Param.FillKind == 1) {
                // The text box: the texture runs on across the characters.
                const int mx = Trunc(sx), my = Trunc(sy);
                const IntRect& t = layout.TextBox;
                cubic.LayoutBounds = IntRect(t.left + mx, t.top + my, t.right + mx, t.bottom + my);
            } else {
                cubic.LayoutBounds = IntRect(Trunc(static_cast<float>(r.left) + sx), Trunc(static_cast<float>(r.top) + sy),
                                             Trunc(static_cast<float>(r.right) + sx),
                                             Trunc(static_cast<float>(r.bottom) + sy));
            }
            cubic.TextWidth = layout.W;
            cubic.TextHeight = layout.H;
            RenderWhole(*renderer, scratch, buffer, true, d.X + static_cast<float>(o), d.Y);
        }
        if (IsInterrupted()) stopped = true;
    }

    canvas->Inked = cubic.CharMemory.InkedBox;
    canvas->Depth = std::move(cubic.Core.DepthBuffer);
    canvas->DepthCells = canvas->Depth ? cubic.Core.DepthCells : 0;
    // A large character's picture is not worth keeping.
    if (CharBitmap && CharBitmap->Pixels.capacity() > static_cast<size_t>(kCanvas) * kCanvas)
        CharBitmap->Pixels = std::vector<uint32_t>();
    canvas->Bitmap = std::move(CharBitmap);
    KeptCanvasSlot() = std::move(canvas);
    renderer.reset();
    if (!IsInterrupted() && OutputLayer && TextLayer) ComposeOntoClearOutput();
}

void TextSolid::ComposeOntoClearOutput() {
    // DrawImageOver(*OutputLayer, *TextLayer, 0, 0) onto a layer that Render cleared and nothing
    // has drawn on since: a pixel over transparent black is itself, and the blits leave every
    // transparent pixel of the cleared text layer transparent black, so the ink part is copied.
    Image32& dst = *OutputLayer;
    const Image32& src = *TextLayer;
    auto usable = [](const Image32& img) {
        return img.Width > 0 && img.Height > 0 && img.Pixels.size() == static_cast<size_t>(img.Width) * img.Height;
    };
    if (&dst == &src || !usable(dst) || !usable(src)) return;
    const InkExtent ink = LayerInk(src);
    if (ink.Empty()) return;
    if (ink.Covers(src) && src.Width == dst.Width && src.Height == dst.Height) CountLayerPass();
    const int x0 = std::max(0, ink.Left), x1 = std::min(dst.Width, ink.Right);
    const int y0 = std::max(0, ink.Top), y1 = std::min(dst.Height, ink.Bottom);
    if (x0 >= x1 || y0 >= y1) return;
    AddLayerInk(dst, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        std::memcpy(dst.Row(y) + x0, src.Row(y) + x0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

void TextSolid::BlitChar(const uint8_t* buffer, int w, int h, float x, float y) {
    if (!CharBitmap || !buffer || w <= 0 || h <= 0) return;
    // The renderer records where the filler put pixels, which can be beyond the canvas.
    const int left = std::max(LastCharBox.Left, 0), top = std::max(LastCharBox.Top, 0);
    const int right = std::min(LastCharBox.Right, w - 1), bottom = std::min(LastCharBox.Bottom, h - 1);
    if (left > right || top > bottom) return;
    const int bw = right - left + 1, bh = bottom - top + 1;
    const size_t stride = static_cast<size_t>(ColorPlaneStride(w));
    const uint8_t* alpha = buffer + stride * h;
    // The box drawn at its place on the canvas: the same pixels as the whole canvas picture,
    // transparent outside the box, drawn at (x, y).
    const float bx = x + static_cast<float>(left), by = y + static_cast<float>(top);
    if (BlitWhole(buffer, stride, alpha, w, left, top, bw, bh, bx, by)) return;
    Image32& bmp = *CharBitmap;
    bmp.Width = bw;
    bmp.Height = bh;
    // Every pixel is written below.
    bmp.Pixels.resize(static_cast<size_t>(bw) * bh);
    for (int row = top; row <= bottom; ++row) {
        const uint8_t* c = buffer + stride * row + static_cast<size_t>(left) * 3;
        const uint8_t* a = alpha + static_cast<size_t>(row) * w + left;
        uint32_t* out = bmp.Row(row - top);
        int col = 0;
        for (; col + 4 <= bw; col += 4, c += 12)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + col), _mm_or_si128(LoadColors4(c), AlphaWords4(a + col)));
        for (; col < bw; ++col, c += 3) out[col] = PackBGRA(c[0], c[1], c[2], a[col]);
    }
    if (TextLayer) DrawImageOver(*TextLayer, bmp, bx, by);
}

bool TextSolid::BlitWhole(const uint8_t* buffer, size_t stride, const uint8_t* alpha, int w, int left, int top,
                          int bw, int bh, float bx, float by) {
    // DrawImageOver(*TextLayer, box picture, bx, by) where it lands on whole pixels, drawn from
    // the canvas without making the picture first; false for what it does not cover.
    if (!TextLayer) return false;
    Image32& dst = *TextLayer;
    if (dst.Width <= 0 || dst.Height <= 0 || dst.Pixels.size() != static_cast<size_t>(dst.Width) * dst.Height ||
        !std::isfinite(bx) || !std::isfinite(by))
        return false;
    const double fxFloor = std::floor(double(bx)), fyFloor = std::floor(double(by));
    if (fxFloor <= -double(bw) - 1 || fxFloor >= double(dst.Width) + 1 || fyFloor <= -double(bh) - 1 ||
        fyFloor >= double(dst.Height) + 1)
        return false;
    int fx = int(std::lround((double(bx) - fxFloor) * 256.0));
    int fy = int(std::lround((double(by) - fyFloor) * 256.0));
    int ox = int(fxFloor), oy = int(fyFloor);
    if (fx == 256) {
        fx = 0;
        ++ox;
    }
    if (fy == 256) {
        fy = 0;
        ++oy;
    }
    if (fx != 0 || fy != 0) return false;
    if (bw == dst.Width && bh == dst.Height) CountLayerPass();
    const int x0 = std::max(0, ox), x1 = std::min(dst.Width, ox + bw);
    const int y0 = std::max(0, oy), y1 = std::min(dst.Height, oy + bh);
    // Outside what the layer had inked it is transparent black: there the box's edges land
    // without the layer being read, which after other renders is mostly out of the cache.
    const InkExtent had = LayerInk(dst);
    AddLayerInk(dst, x0, y0, x1, y1);
    for (int yy = y0; yy < y1; ++yy) {
        // The columns of this row that may hold ink.
        const bool rowInked = yy >= had.Top && yy < had.Bottom;
        const int inkLeft = rowInked ? had.Left : 0, inkRight = rowInked ? had.Right : 0;
        auto clearUnder = [&](int from, int to) { return to <= inkLeft || from >= inkRight; };
        const size_t row = static_cast<size_t>(top + yy - oy);
        const size_t col0 = static_cast<size_t>(left + x0 - ox);
        const uint8_t* c = buffer + stride * row + col0 * 3;
        const uint8_t* a = alpha + row * static_cast<size_t>(w) + col0;
        uint32_t* d = dst.Row(yy);
        int xx = x0;
        // Sixteen at a time, then four: around a glyph most of the box is transparent, which
        // leaves the layer as it is, and inside it most is opaque, which replaces it.
        const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; xx + 16 <= x1; xx += 16, c += 48, a += 16) {
            const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(av, zero));
            if (clear == 0xFFFF) continue;
            uint32_t* out = d + xx;
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(av, ones)) == 0xFFFF) {
                for (int k = 0; k < 4; ++k)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), _mm_or_si128(LoadColors4(c + 12 * k), opaque));
                continue;
            }
            if (clearUnder(xx, xx + 16) || LayerClear16(out)) {
                // Onto transparent black (where the layer has no ink yet: nearly always) each
                // pixel lands as it is, a transparent one as transparent black.
                const __m128i lo = _mm_unpacklo_epi8(zero, av), hi = _mm_unpackhi_epi8(zero, av);
                const __m128i alphas[4] = {_mm_unpacklo_epi16(zero, lo), _mm_unpackhi_epi16(zero, lo),
                                           _mm_unpacklo_epi16(zero, hi), _mm_unpackhi_epi16(zero, hi)};
                for (int k = 0; k < 4; ++k) {
                    const __m128i px = _mm_or_si128(LoadColors4(c + 12 * k), alphas[k]);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k),
                                     _mm_andnot_si128(_mm_cmpeq_epi32(alphas[k], zero), px));
                }
                continue;
            }
            for (int k = 0; k < 4; ++k)
                if (((clear >> (4 * k)) & 0xF) != 0xF)
                    OverFour(out + 4 * k, _mm_or_si128(LoadColors4(c + 12 * k), AlphaWords4(a + 4 * k)));
        }
        for (; xx + 4 <= x1; xx += 4, c += 12, a += 4) {
            uint32_t four;
            std::memcpy(&four, a, 4);
            if (four == 0) continue;
            if (four == 0xFFFFFFFFu) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + xx), _mm_or_si128(LoadColors4(c), opaque));
            } else if (clearUnder(xx, xx + 4)) {
                const __m128i alphas = AlphaWords4(a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + xx),
                                 _mm_andnot_si128(_mm_cmpeq_epi32(alphas, zero), _mm_or_si128(LoadColors4(c), alphas)));
            } else {
                OverFour(d + xx, _mm_or_si128(LoadColors4(c), AlphaWords4(a)));
            }
        }
        for (; xx < x1; ++xx, c += 3, ++a) {
            if (*a == 0) continue;  // a transparent pixel leaves the layer as it is
            d[xx] = OverPixel(d[xx], PackBGRA(c[0], c[1], c[2], *a));
        }
    }
    return true;
}

void RunTextSolid(ExecEffect2& exec) { RunEffectObject<TextSolid>(exec); }
