// The edge and double-edge kinds. The figures (the platform's path text, the glyphs' own cubic
// outlines) are flattened and stroked here and filled by our exact-area filler, straight into
// the part of the layer they cover.
#include "effects/text_edge.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"
#include "geometry/filler.h"
#include "host/folders.h"
#include "host/velmora2.h"

PathTextFn EdgePathTextHook = nullptr;

namespace {

__attribute__((noinline)) uint32_t OverTranslucent(uint32_t dst, uint32_t src) { return OverPixel(dst, src); }

// OverPixel(dst, src) for a source of one colour at alpha a, 0 < a < 255, as the painter draws a
// line's edges. Over an opaque pixel (a line's edge over another line) each channel is
// (s a + d (255 - a) + 127) / 255, all three at once in 16-bit lanes, with the division by 255 as
// (v + (v >> 8) + 1) >> 8, exact for every v up to 255 x 255 + 127; over a clear one the source.
struct OverColor {
    uint32_t Src;
    __m128i SrcPart, DstWeight;  // s a + 127 per lane, 255 - a

    OverColor(uint32_t src, uint32_t a)
        : Src(src),
          SrcPart(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)),
                                                                  _mm_setzero_si128()),
                                                _mm_set1_epi16(static_cast<short>(a))),
                                _mm_set1_epi16(127))),
          DstWeight(_mm_set1_epi16(static_cast<short>(255 - a))) {}
    uint32_t operator()(uint32_t dst) const {
        const uint32_t da = dst >> 24;
        if (da == 0) return Src;
        if (da != 255) return OverTranslucent(dst, Src);
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), _mm_setzero_si128());
        __m128i t = _mm_add_epi16(SrcPart, _mm_mullo_epi16(d, DstWeight));
        t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(1)), 8);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(t, t))) | 0xFF000000u;
    }
};

// Source-over of an opaque colour by the filler's coverage, clipped to the image; grows the box
// of the pixels it inks.
struct Painter {
    Image32& Image;
    uint32_t Color;  // BGRA, alpha 0
    IntRect& Inked;

    // Pixels x0 .. x1 - 1 of row under src, whose alpha is a.
    static void Span(uint32_t* row, int x0, int x1, uint32_t src, uint32_t a) {
        if (a == 255) {
            std::fill(row + x0, row + x1, src);
        } else {
            const OverColor over(src, a);
            for (int x = x0; x < x1; ++x) row[x] = over(row[x]);
        }
    }
    void Run(int x0, int x1, int y, int coverage) {
        const uint32_t a = static_cast<uint32_t>(coverage) >> 8;
        if (a == 0 || y < 0 || y >= Image.Height) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, Image.Width);
        if (x1 <= x0) return;
        Span(Image.Row(y), x0, x1, Color | (a << 24), a);
        Inked.left = std::min(Inked.left, x0);
        Inked.right = std::max(Inked.right, x1);
        Inked.top = std::min(Inked.top, y);
        Inked.bottom = std::max(Inked.bottom, y + 1);
    }
    // A row handed over whole: the pixels of Run over its runs, with one call and one test of the
    // row where a line's edges would take a call per pixel.
    static void OnRow(void* user, int y, const CoverageRun* runs, int n) {
        Painter& p = *static_cast<Painter*>(user);
        if (static_cast<unsigned>(y) >= static_cast<unsigned>(p.Image.Height)) return;
        uint32_t* const row = p.Image.Row(y);
        const int width = p.Image.Width;
        const uint32_t color = p.Color;
        // Runs come left to right: the last one inked ends the row's ink.
        int left = width, right = 0;
        for (const CoverageRun *r = runs, *end = runs + n; r != end; ++r) {
            const uint32_t a = static_cast<uint32_t>(r->Coverage) >> 8;
            const int x0 = std::max(r->X0, 0), x1 = std::min(r->X1, width);
            if (a == 0 || x1 <= x0) continue;
            left = std::min(left, x0);
            right = x1;
            const uint32_t src = color | (a << 24);
            if (a != 255 && x1 - x0 == 1) {
                // Mostly: one pixel of a line's edge.
                uint32_t& px = row[x0];
                px = px == 0 ? src : OverColor(src, a)(px);
            } else {
                Span(row, x0, x1, src, a);
            }
        }
        if (right <= left) return;
        IntRect& inked = p.Inked;
        if (left < inked.left) inked.left = left;
        if (right > inked.right) inked.right = right;
        if (y < inked.top) inked.top = y;
        if (y >= inked.bottom) inked.bottom = y + 1;
    }
};

// Fills the figures in an opaque colour over the image and records the ink in its extent. A
// stroke's figures (stroke, with the nonzero rule) may be filled without the loops of their
// crossings, which covers the same area within the filler's rounding.
void Paint(Image32& image, const DynArray<Contour>& figures, bool nonzero, uint32_t colorRef, IntRect& inked,
           bool stroke = false) {
    if (figures.Count == 0 || image.Empty()) return;
    IntRect box = IntRect::Empty();
    Painter painter{image, ColorRefToPixel(colorRef), box};
    // Handed over a row at a time, whether the filler takes its cells or the sweep.
    if (stroke && nonzero)
        FillStrokeByRows(figures, &Painter::OnRow, &painter);
    else
        FillPolygonByRows(figures, &Painter::OnRow, &painter, nonzero);
    if (!box.HasInk()) return;
    AddLayerInk(image, box.left, box.top, box.right, box.bottom);
    inked.Merge(box);
}

// The box of the points: b[0], b[1] the least x and y, b[2], b[3] the greatest (1e30 and -1e30
// for no points).
void PointBox(const DynArray<Vec2>& pts, float* b) {
    b[0] = b[1] = 1e30f, b[2] = b[3] = -1e30f;
    for (int k = 0; k < pts.Count; ++k) {
        b[0] = std::min(b[0], pts[k].X), b[1] = std::min(b[1], pts[k].Y);
        b[2] = std::max(b[2], pts[k].X), b[3] = std::max(b[3], pts[k].Y);
    }
}

// The indices 0 .. n - 1 in groups linked by linked(i, j) (i < j) directly or through others,
// each group in increasing order, the groups in order of their first index.
template <class Linked>
std::vector<std::vector<int>> LinkedGroups(int n, Linked linked) {
    std::vector<int> root(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) root[i] = i;
    auto find = [&](int i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (find(i) != find(j) && linked(i, j)) root[find(i)] = find(j);
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOf(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const int r = find(i);
        if (groupOf[r] < 0) {
            groupOf[r] = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[groupOf[r]].push_back(i);
    }
    return groups;
}

// Figures whose boxes, grown by reach, overlap directly or through others: the groups that
// must be filled together (a glyph's holes with its outline, strokes that meet), while apart
// they are filled one by one, which keeps each fill's sweep narrow.
std::vector<std::vector<int>> Clusters(const std::vector<PathFigure>& figures, float reach) {
    const int n = static_cast<int>(figures.size());
    std::vector<float> box(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) PointBox(figures[i].Points, &box[4 * static_cast<size_t>(i)]);
    return LinkedGroups(n, [&](int i, int j) {
        const float *a = &box[4 * static_cast<size_t>(i)], *b = &box[4 * static_cast<size_t>(j)];
        return a[0] - reach <= b[2] + reach && b[0] - reach <= a[2] + reach && a[1] - reach <= b[3] + reach &&
               b[1] - reach <= a[3] + reach;
    });
}

// A figure's segments in runs of a few, each with its box, so that two figures far apart but
// for a corner compare only the segments near that corner.
struct SegmentRuns {
    enum { Run = 8 };
    struct Box {
        int First, Last;  // segments First .. Last - 1: points k and k + 1 (cyclically)
        float X0, Y0, X1, Y1;
    };
    const DynArray<Vec2>* Points = nullptr;
    std::vector<Box> Boxes;
    float X0 = 1e30f, Y0 = 1e30f, X1 = -1e30f, Y1 = -1e30f;

    void Make(const PathFigure& f) {
        Points = &f.Points;
        const int n = f.Points.Count;
        const int segments = n < 2 ? 0 : (f.Closed ? n : n - 1);
        for (int first = 0; first < segments; first += Run) {
            Box b{first, std::min(first + Run, segments), 1e30f, 1e30f, -1e30f, -1e30f};
            for (int k = b.First; k <= b.Last; ++k) {
                const Vec2& p = f.Points[k % n];
                b.X0 = std::min(b.X0, p.X), b.X1 = std::max(b.X1, p.X);
                b.Y0 = std::min(b.Y0, p.Y), b.Y1 = std::max(b.Y1, p.Y);
            }
            X0 = std::min(X0, b.X0), X1 = std::max(X1, b.X1), Y0 = std::min(Y0, b.Y0), Y1 = std::max(Y1, b.Y1);
            Boxes.push_back(b);
        }
    }
    // Whether some segment of each comes within reach of the other.
    bool Near(const SegmentRuns& o, float reach) const {
        auto apart = [reach](float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
            return ax0 - reach > bx1 || bx0 - reach > ax1 || ay0 - reach > by1 || by0 - reach > ay1;
        };
        if (Boxes.empty() || o.Boxes.empty() || apart(X0, Y0, X1, Y1, o.X0, o.Y0, o.X1, o.Y1)) return false;
        const double reach2 = double(reach) * reach;
        const DynArray<Vec2>& p = *Points;
        const DynArray<Vec2>& q = *o.Points;
        for (const Box& a : Boxes)
            for (const Box& b : o.Boxes) {
                if (apart(a.X0, a.Y0, a.X1, a.Y1, b.X0, b.Y0, b.X1, b.Y1)) continue;
                for (int i = a.First; i < a.Last; ++i)
                    for (int j = b.First; j < b.Last; ++j)
                        if (SegmentGap2(p[i], p[(i + 1) % p.Count], q[j], q[(j + 1) % q.Count]) <= reach2)
                            return true;
            }
        return false;
    }
};

// The group's figures whose round-pen strokes may meet, linked directly or through others. The
// stroke of a figure lies within half the pen of it, so figures further apart than the pen
// (with a margin for rounding) give disjoint strokes.
std::vector<std::vector<int>> StrokeParts(const std::vector<PathFigure>& figures, const std::vector<int>& group,
                                          float pen) {
    const int n = static_cast<int>(group.size());
    std::vector<SegmentRuns> runs(n);
    for (int i = 0; i < n; ++i) runs[i].Make(figures[group[i]]);
    const float reach = pen + 0.05f;
    std::vector<std::vector<int>> parts = LinkedGroups(n, [&](int i, int j) { return runs[i].Near(runs[j], reach); });
    for (std::vector<int>& part : parts)
        for (int& i : part) i = group[i];
    return parts;
}

// Coverage of fills that cover disjoint areas, summed per pixel of a box: the coverage of their
// union, as one fill of them all gives it (within the filler's rounding, once per fill).
struct CoverageSum {
    int X0 = 0, Y0 = 0, W = 0, H = 0;
    std::vector<uint32_t> Cov;

    void Reset(const IntRect& box) {
        X0 = box.left, Y0 = box.top, W = box.right - box.left, H = box.bottom - box.top;
        Cov.assign(static_cast<size_t>(W) * H, 0u);
    }
    void Add(int x0, int x1, int y, int coverage) {
        if (coverage <= 0 || y < Y0 || y >= Y0 + H) return;
        x0 = std::max(x0, X0);
        x1 = std::min(x1, X0 + W);
        uint32_t* row = Cov.data() + static_cast<size_t>(y - Y0) * W - X0;
        for (int x = x0; x < x1; ++x) row[x] += static_cast<uint32_t>(coverage);
    }
    static void OnRow(void* user, int y, const CoverageRun* runs, int n) {
        CoverageSum& s = *static_cast<CoverageSum*>(user);
        for (int i = 0; i < n; ++i) s.Add(runs[i].X0, runs[i].X1, y, runs[i].Coverage);
    }
    // The sums over the image, as runs of equal coverage.
    void PaintOver(Image32& image, uint32_t colorRef, IntRect& inked) const {
        IntRect box = IntRect::Empty();
        Painter painter{image, ColorRefToPixel(colorRef), box};
        for (int y = 0; y < H; ++y) {
            const uint32_t* row = Cov.data() + static_cast<size_t>(y) * W;
            int x = 0;
            while (x < W) {
                const uint32_t v = row[x];
                int e = x + 1;
                while (e < W && row[e] == v) ++e;
                if (v) painter.Run(X0 + x, X0 + e, Y0 + y, static_cast<int>(std::min(v, 65535u)));
                x = e;
            }
        }
        if (!box.HasInk()) return;
        AddLayerInk(image, box.left, box.top, box.right, box.bottom);
        inked.Merge(box);
    }
};

// The pixels a fill of the figures reports: the columns and rows their points fall in.
IntRect PixelBox(const DynArray<Contour>& figures) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int c = 0; c < figures.Count; ++c)
        for (int k = 0; k < figures[c].Points.Count; ++k) {
            const Vec2& p = figures[c].Points[k];
            x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
        }
    if (!(x0 <= x1 && y0 <= y1)) return IntRect::Empty();
    // Points are finite pixels of a layer's path text, well inside the int range.
    return IntRect(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                   static_cast<int>(std::floor(x1)) + 1, static_cast<int>(std::floor(y1)) + 1);
}

bool BoxesShare(const IntRect& a, const IntRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Which loop of a closed figure's stroke is enough: the text is filled after the strokes,
// opaque, from the same points, so where a closed figure stands alone (no other figure's box
// meets its own, and the even-odd fill covers all of its inside) the pixels that the region
// inside the stroke's outer loop adds to the stroke lie wholly inside the figure, at least the
// pen's half less a pixel's diagonal from it, and the fill covers them whole. Per figure: -1
// both loops, else the one to keep (0 the first, left, loop; 1 the second).
std::vector<int> OuterLoops(const std::vector<PathFigure>& figures, float pen) {
    const int n = static_cast<int>(figures.size());
    std::vector<int> keep(n, -1);
    if (pen / 2.0f < static_cast<float>(std::sqrt(2.0)) + 0.35f) return keep;
    std::vector<float> box(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) PointBox(figures[i].Points, &box[4 * static_cast<size_t>(i)]);
    for (int i = 0; i < n; ++i) {
        const DynArray<Vec2>& pts = figures[i].Points;
        if (!figures[i].Closed || pts.Count < 3) continue;
        const float* a = &box[4 * static_cast<size_t>(i)];
        bool alone = true;
        for (int j = 0; j < n && alone; ++j) {
            const float* b = &box[4 * static_cast<size_t>(j)];
            if (j != i && figures[j].Points.Count > 0 && a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3])
                alone = false;
        }
        if (!alone) continue;
        double area = 0.0;
        for (int k = 0; k < pts.Count; ++k) {
            const Vec2& u = pts[k];
            const Vec2& v = pts[(k + 1) % pts.Count];
            area += double(u.X) * v.Y - double(v.X) * u.Y;
        }
        // y grows downward: a positive area runs clockwise on the screen, its left side outside.
        if (area != 0.0) keep[i] = area > 0.0 ? 0 : 1;
    }
    return keep;
}

// Appends the stroke of a figure, only its outer loop where keep says so.
void StrokeFigure(const PathFigure& f, const StrokePen& pen, int keep, DynArray<Contour>* out) {
    const int before = out->Count;
    StrokePolyline(f.Points.Data, f.Points.Count, f.Closed, pen, kFlatness, out);
    if (keep >= 0 && out->Count == before + 2) out->RemoveAt(before + (keep == 0 ? 1 : 0), 1);
}

}  // namespace

// ---- Edge (kind 4) ----

void TextEdge::LoadParamEx(const EffectParam& param, const QuickParam* quick) {
    Quick = quick;
    TextEffectBase::LoadParam(param);
}

void TextEdge::Render() {
    SplitLines();
    Compose();
}

float TextEdge::WorkOutPenWidth() {
    PenWidth = Param.EdgeWidth * 2.0f;
    FontEmSize = static_cast<float>(Param.Size);
    if (Quick && Quick->FitMode > 0.0f) {
        // A host's factor can ask for a font many times the canvas: none of its glyphs could be
        // drawn, and the platform's path text fails hard at such sizes. The size stops at the
        // canvas's height (NaN and infinity too).
        const float cap = TextLayer ? static_cast<float>(std::max(TextLayer->Height, 1)) : FontEmSize;
        const float asked = static_cast<float>(Quick->DefaultWidth) * Quick->FitMode;
        FontEmSize = asked <= cap ? asked : cap;
    }
    PenWidth = PenWidth * (static_cast<float>(edgeMul) / 100.0f);
    if (UseWidthRatio != 0) {
        PenWidth = FontEmSize * WidthRatio / 100.0f;
        if (PenWidth < 2.0f * MinHalfWidth) PenWidth = 2.0f * MinHalfWidth;
    }
    return PenWidth;
}

std::vector<WString> TextEdge::PathLines() const {
    std::vector<WString> lines;
    const std::u16string& text = Param.Text.str();
    if (text.empty()) return lines;
    std::u16string line;
    bool afterCr = false;
    for (char16 ch : text) {
        if (ch == 0) break;
        if (ch == 10 && afterCr) {  // the LF of a CR LF
            afterCr = false;
            continue;
        }
        afterCr = ch == 13;
        if (ch == 13 || ch == 10) {
            lines.emplace_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) lines.emplace_back(line);
    return lines;
}

bool TextEdge::PathFigures(const Image32& image, std::vector<PathFigure>* out) {
    out->clear();
    WorkOutPenWidth();
    if (!EdgePathTextHook) return false;
    // The outer half of the pen and the shadow must stay inside the layer, also for text that
    // starts at the left or ends at the right edge.
    float dx = 0.0f, dy = 0.0f;
    if (Param.ShadowType != 0) ShadowOffset(dx, dy);
    const float blur = Param.ShadowType == 2 ? 2.0f * ShadowBlurRadius(Param.ShadowBlur, Param.Size) : 0.0f;
    float inset = PenWidth / 2.0f + std::max(std::fabs(dx), std::fabs(dy)) + 2.0f + blur;
    inset = std::min(inset, image.Width / 4.0f);
    // The first line starts one font size down, which a shadow thrown far up can overreach.
    float top = FontEmSize;
    if (dy < 0.0f) top = std::max(top, std::min(PenWidth / 2.0f - dy + 2.0f + blur, image.Height / 4.0f));

    PathTextRequest request;
    request.Face = Param.FontName;
    request.Lines = PathLines();
    request.EmSize = FontEmSize;
    request.Alignment = Param.Alignment;
    request.Left = inset;
    request.Top = top;
    request.Width = image.Width - 2.0f * inset;
    PathPoints path;
    if (request.Lines.empty() || !EdgePathTextHook(request, &path) || path.Types.size() != path.Points.size())
        return false;
    FlattenPath(path.Points.data(), path.Types.data(), static_cast<int>(path.Points.size()), kFlatness, out);
    return true;
}

void TextEdge::DrawOutlinedText(Image32* image) {
    if (!image) return;
    ClearLayerInk(*image);
    Inked = IntRect::Empty();
    std::vector<PathFigure> figures;
    if (!PathFigures(*image, &figures)) return;

    const bool stroked = UseWidthRatio != -1 && PenWidth > 0.0f;
    const std::vector<std::vector<int>> groups = Clusters(figures, stroked ? PenWidth / 2.0f + 1.0f : 1.0f);
    if (stroked) {
        StrokePen pen;
        pen.Width = PenWidth;
        pen.Join = PenJoin::Round;
        pen.StartCap = pen.EndCap = PenCap::Round;
        DynArray<Contour> stroke(0, 64);
        std::vector<DynArray<Contour>> strokes;
        std::vector<IntRect> boxes;
        CoverageSum sum;
        const std::vector<int> keep = OuterLoops(figures, PenWidth);
        for (const std::vector<int>& group : groups) {
            // Figures further apart than the pen give strokes that cover disjoint areas: they are
            // filled part by part, so that a part that crosses itself (a wide pen round a tight
            // curve) keeps the filler's sweep to its own width and the others take the cells.
            const std::vector<std::vector<int>> parts =
                group.size() > 1 ? StrokeParts(figures, group, PenWidth) : std::vector<std::vector<int>>{group};
            if (parts.size() == 1) {
                stroke.RemoveAll();
                for (int i : group) StrokeFigure(figures[i], pen, keep[i], &stroke);
                Paint(*image, stroke, true, Param.EdgeColor, Inked);
                continue;
            }
            strokes.clear();
            strokes.reserve(parts.size());  // a DynArray is copied, never moved, when a vector grows
            boxes.clear();
            for (const std::vector<int>& part : parts) {
                strokes.emplace_back(0, 16);
                for (int i : part) StrokeFigure(figures[i], pen, keep[i], &strokes.back());
                boxes.push_back(PixelBox(strokes.back()));
            }
            // Parts whose pixels no other part reaches are painted as they are; those sharing
            // pixels with others have their coverage summed over the box of them all first.
            const std::vector<std::vector<int>> sharing =
                LinkedGroups(static_cast<int>(parts.size()), [&](int i, int j) {
                    return boxes[i].HasInk() && boxes[j].HasInk() && BoxesShare(boxes[i], boxes[j]);
                });
            for (const std::vector<int>& together : sharing) {
                if (together.size() == 1) {
                    if (boxes[together[0]].HasInk()) Paint(*image, strokes[together[0]], true, Param.EdgeColor, Inked);
                    continue;
                }
                // Only the pixels inside the layer matter; the sum needs no more.
                IntRect box = IntRect::Empty();
                for (int i : together) box.Merge(boxes[i]);
                box.left = std::max(box.left, 0), box.top = std::max(box.top, 0);
                box.right = std::min(box.right, image->Width), box.bottom = std::min(box.bottom, image->Height);
                if (box.right <= box.left || box.bottom <= box.top) continue;
                sum.Reset(box);
                for (int i : together)
                    FillPolygonByRows(strokes[i], &CoverageSum::OnRow, &sum, true);
                sum.PaintOver(*image, Param.EdgeColor, Inked);
            }
        }
    }
    // The path's alternate fill mode is the even-odd rule; every figure is filled as closed.
    DynArray<Contour> fill(0, 16);
    for (const std::vector<int>& group : groups) {
        fill.RemoveAll();
        for (int i : group) {
            if (figures[i].Points.Count < 3) continue;
            Contour c(0, 0);
            c.Points = figures[i].Points;
            fill.Add(c);
        }
        Paint(*image, fill, false, Param.TextColor, Inked);
    }
}

void TextEdge::Compose() {
    if (!OutputLayer) return;
    ClearLayerInk(*OutputLayer);
    const bool shadow = Param.ShadowType != 0 && TextLayer && ShadowLayer;
    if (!shadow) {
        DrawOutlinedText(OutputLayer);
        return;
    }
    // The text goes to the text layer, which then serves as the copy of it that the shadow is
    // drawn under: the output is the text, the shadow over it, the text again over both.
    DrawOutlinedText(TextLayer);
    DrawImageOver(*OutputLayer, *TextLayer, 0.0f, 0.0f);
    if (IsInterrupted()) return;
    // No mask ran, so the blurred shadow takes its box from what was drawn.
    TextBounds = Inked;
    DrawShadow(TextLayer, 1, 1);
    DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
    DrawImageOver(*OutputLayer, *TextLayer, 0.0f, 0.0f);
}

void RunTextEdge(ExecEffect2& exec) {
    TextEdge effect;
    effect.LoadParamEx(exec.Param, exec.Quick);
    if (exec.Quick) {
        effect.UseWidthRatio = exec.Quick->UseWidthRatio;
        effect.WidthRatio = exec.Quick->WidthRatio;
        effect.MinHalfWidth = exec.Quick->MinHalfWidth;
    }
    effect.Render();
}

// ---- Double edge (kind 9) ----

void TextEdge2::Render() {
    SplitLines();
    Compose();
}

float TextEdge2::OuterPenWidth() const {
    float w = Param.EdgeWidth * 2.0f + 3.0f;
    return Param.DoubleLine ? w * 2.0f : w;
}

float TextEdge2::InnerPenWidth() const {
    return OuterPenWidth() * static_cast<float>(Param.Edge2Ratio + 1) / 12.0f;
}

int TextEdge2::ShadowGrowth() const {
    return static_cast<int>(Param.DoubleLine ? Param.EdgeWidth * 2.0f + 5.0f : Param.EdgeWidth + 5.0f);
}

StrokePen TextEdge2::LinePen(float width) const {
    StrokePen pen;  // flat caps; the default join is a miter with a limit of 10
    pen.Width = width;
    switch (Param.EdgeJoin) {
    case 0: pen.Join = PenJoin::Miter; break;
    case 1: pen.Join = PenJoin::Round; break;
    case 2:
        pen.Join = PenJoin::MiterClipped;
        pen.MiterLimit = 2.0f;
        break;
    default: break;
    }
    return pen;
}

void TextEdge2::StrokeLines(LineStrokes* out) {
    out->Outer.clear();
    out->Inner.clear();
    out->ReachLeft = out->ReachTop = 0;
    // Each contour is drawn as the chain of its curves, closed by a straight segment, with the
    // join at the start point drawn like every other. Stroked as a closed figure that is what
    // an open chain followed by its first curve again covers, but as two loops that, where the
    // pen fits the curves, neither cross nor overlap: the filler takes its cells instead of the
    // sweep. Both passes walk the same chains.
    //
    // Where the filled text drawn over the lines is opaque, whatever a line draws deep inside its
    // contour is hidden: with round joins a stroke covers everything within half the pen of the
    // contour, so every pixel where the region inside its outer loop differs from the stroke lies
    // wholly inside the filled glyph (given room for the fill's own flattening, its whole-pixel
    // placement and the pixel's size), and is covered by it. There the outer loop alone is
    // filled: a contour of fewer edges that, where the pen is wide for the glyph's strokes, does
    // not cross itself as the inner loop does. A contour whose box meets another's of its glyph
    // (a hole, a piece of the fill that the even-odd rule leaves out) keeps both loops.
    std::vector<PathFigure> chains;
    struct ChainFacts {
        bool Alone;       // no other contour of its glyph within its box
        bool LeftOuter;   // the stroke's first (left) loop runs outside the contour
        float Deviation;  // how far the fill's flattening may lie from the curves
    };
    std::vector<ChainFacts> facts;
    const bool opaqueFill = Param.TextAlpha >= 255 && Param.EdgeJoin == 1 && !EditPending;
    std::vector<float> boxes;
    std::vector<Vec2> chain;
    chains.reserve(4 * Chars.size());  // a PathFigure is copied, never moved, when the table grows
    float glyphLeft = 1e30f, glyphTop = 1e30f;
    size_t k = 0;
    for (size_t line = 0; line < Lines.size(); ++line) {
        for (size_t i = 0; i < Lines[line].Length() && k < Chars.size(); ++i, ++k) {
            const dataOfChar2& c = Chars[k];
            SetCharOrigin(c, line);
            // The curves alone: the text mask flattens the glyphs its own way when it draws them.
            Outline.RemoveAll();
            Curves.RemoveAll();
            GetGlyphOutline(c.Text, &Curves);
            // The control points' boxes hold the curves.
            boxes.assign(4 * static_cast<size_t>(Curves.Count), 0.0f);
            for (int ci = 0; ci < Curves.Count; ++ci) PointBox(Curves[ci].Points, &boxes[4 * static_cast<size_t>(ci)]);
            for (int ci = 0; ci < Curves.Count; ++ci) {
                const DynArray<Vec2>& pts = Curves[ci].Points;
                if (pts.Count < 4) continue;
                ChainFacts f{opaqueFill, false, 0.0f};
                const float* a = &boxes[4 * static_cast<size_t>(ci)];
                for (int cj = 0; cj < Curves.Count && f.Alone; ++cj) {
                    const float* b = &boxes[4 * static_cast<size_t>(cj)];
                    if (cj != ci && Curves[cj].Points.Count > 0 && a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] &&
                        b[1] <= a[3])
                        f.Alone = false;
                }
                // The fill flattens each curve in 8 even steps: within 3/4 of its largest second
                // difference over 64.
                for (int p = 0; f.Alone && p + 3 < pts.Count; p += 3) {
                    const Vec2 &c0 = pts[p], &c1 = pts[p + 1], &c2 = pts[p + 2], &c3 = pts[p + 3];
                    const double ax = double(c0.X) - 2.0 * c1.X + c2.X, ay = double(c0.Y) - 2.0 * c1.Y + c2.Y;
                    const double bx = double(c1.X) - 2.0 * c2.X + c3.X, by = double(c1.Y) - 2.0 * c2.Y + c3.Y;
                    const double m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
                    f.Deviation = std::max(f.Deviation, static_cast<float>(0.75 * m / 64.0));
                }
                chain.clear();
                for (int p = 0; p < pts.Count; ++p) chain.emplace_back(pts[p].X + OriginX, pts[p].Y + OriginY);
                const Vec2 last = chain.back(), first = chain.front();
                chain.push_back(last);
                chain.push_back(first);
                chain.push_back(first);
                chains.emplace_back();
                PathFigure& poly = chains.back();
                poly.Points.Add(chain[0]);
                for (size_t s = 0; s + 3 < chain.size(); s += 3)
                    FlattenCubic(chain[s], chain[s + 1], chain[s + 2], chain[s + 3], kFlatness, &poly.Points);
                double area = 0.0;
                for (int p = 0; p < poly.Points.Count; ++p) {
                    const Vec2& u = poly.Points[p];
                    const Vec2& v = poly.Points[(p + 1) % poly.Points.Count];
                    area += double(u.X) * v.Y - double(v.X) * u.Y;
                    glyphLeft = std::min(glyphLeft, u.X);
                    glyphTop = std::min(glyphTop, u.Y);
                }
                // y grows downward: a positive area runs clockwise on the screen, with its left
                // side outside.
                f.LeftOuter = area > 0.0;
                facts.push_back(f);
            }
        }
    }
    float lineLeft = glyphLeft, lineTop = glyphTop;
    auto pass = [&](float width, std::vector<DynArray<Contour>>& strokes) {
        const StrokePen pen = LinePen(width);
        strokes.reserve(chains.size());  // a DynArray is copied, never moved, when a vector grows
        // Room between the contour and the fully filled pixels: a pixel's diagonal, the fill's
        // whole-pixel placement, both flattenings and a margin.
        const float room = static_cast<float>(std::sqrt(2.0)) + 1.0f + kFlatness + 0.35f;
        for (size_t ci0 = 0; ci0 < chains.size(); ++ci0) {
            const PathFigure& p = chains[ci0];
            strokes.emplace_back(0, 4);
            DynArray<Contour>& stroke = strokes.back();
            StrokePolyline(p.Points.Data, p.Points.Count, true, pen, kFlatness, &stroke);
            for (int ci = 0; ci < stroke.Count; ++ci)
                for (int q = 0; q < stroke[ci].Points.Count; ++q) {
                    lineLeft = std::min(lineLeft, stroke[ci].Points[q].X);
                    lineTop = std::min(lineTop, stroke[ci].Points[q].Y);
                }
            const ChainFacts& f = facts[ci0];
            if (f.Alone && stroke.Count == 2 && width / 2.0f >= room + f.Deviation)
                stroke.RemoveAt(f.LeftOuter ? 1 : 0, 1);
        }
    };
    pass(OuterWidth, out->Outer);
    if (Param.DoubleLine) pass(InnerPenWidth(), out->Inner);
    // Damaged widths can give any float; what no layer could hold is as good as its limit.
    auto reach = [](float glyph, float line) {
        const double r = std::ceil(double(glyph) - double(line));
        return r > 0.0 ? static_cast<int>(std::min(r, 1e6)) : 0;
    };
    out->ReachLeft = reach(glyphLeft, lineLeft);
    out->ReachTop = reach(glyphTop, lineTop);
}

void TextEdge2::DrawDoubleOutline(Image32* image) {
    if (IsInterrupted() || !image) return;
    ClearLayerInk(*image);
    Inked = IntRect::Empty();
    OuterWidth = OuterPenWidth();
    if (!LaidOut) LayoutChars();
    LaidOut = false;
    LineStrokes lines;
    StrokeLines(&lines);
    // The lines' reach is the same wherever the text sits; a text that moves for its shadow is
    // stroked again where it is drawn.
    const float x = MarginX, y = MarginY;
    MakeRoomForShadow(lines.ReachLeft, lines.ReachTop);
    if (MarginX != x || MarginY != y) StrokeLines(&lines);
    // Each chain is drawn on its own, over what is there.
    const uint32_t outer = Param.Edge2UseTextColor ? Param.TextColor : Param.EdgeColor;
    for (const DynArray<Contour>& stroke : lines.Outer) Paint(*image, stroke, true, outer, Inked, true);
    for (const DynArray<Contour>& stroke : lines.Inner) Paint(*image, stroke, true, Param.Edge2Color2, Inked, true);
}

void TextEdge2::Compose() {
    if (!TextLayer || !ShadowLayer || !OutputLayer) return;
    if (Param.ShadowType == 0) {
        // Without a shadow the text layer would only be copied onto the cleared output: the
        // lines go there straight away and the filled text over them, the same pixels.
        // The text mask first: it lays the text out, which the lines then take as it is, unless
        // they move the text (a pen reaching beyond the margin), when the mask is drawn again.
        ClearLayerInk(*TextLayer);
        ClearLayerInk(*OutputLayer);
        RenderTextMask(ShadowLayer, 0, 1);
        if (IsInterrupted()) return;
        const float x = MarginX, y = MarginY;
        LaidOut = !EditPending;
        DrawDoubleOutline(OutputLayer);
        if (MarginX != x || MarginY != y) RenderTextMask(ShadowLayer, 0, 1);
        if (IsInterrupted()) {
            ClearLayerInk(*OutputLayer);
            return;
        }
        DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
        return;
    }
    DrawDoubleOutline(TextLayer);
    RenderTextMask(ShadowLayer, 0, 1);
    if (IsInterrupted()) return;
    // The filled text over the lines, in the text layer: the picture the shadow is made of.
    DrawImageOver(*TextLayer, *ShadowLayer, 0.0f, 0.0f);
    if (Param.ShadowType != 0) {
        // The blur works around the letters grown by the lines' width, and around whatever the
        // lines reach beyond that (long miters), so that none of them stays a sharp copy.
        const IntRect kept = TextBounds;
        const int grow = ShadowGrowth();
        TextBounds = IntRect(TextBounds.left - grow, TextBounds.top - grow, TextBounds.right + grow,
                             TextBounds.bottom + grow);
        if (Inked.HasInk()) TextBounds.Merge(Inked);
        DrawShadow(TextLayer, 1, 1);
        TextBounds = kept;
    }
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

void RunTextEdge2(ExecEffect2& exec) { RunEffectObject<TextEdge2>(exec); }
