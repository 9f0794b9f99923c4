// The edge and double-edge kinds. The figures (the platform's path text, the glyphs' own cubic
// outlines) are flattened and stroked here and filled by our exact-area filler, straight into
// the part of the layer they cover.
#include "effects/text_edge.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"
#include "geometry/filler.h"
#include "host/folders.h"
#include "host/velmora2.h"

PathTextFn EdgePathTextHook = nullptr;

namespace {

// Source-over of an opaque colour by the filler's coverage, clipped to the image; grows the box
// of the pixels it inks.
struct Painter {
    Image32& Image;
    uint32_t Color;  // BGRA, alpha 0
    IntRect& Inked;

    void Run(int x0, int x1, int y, int coverage) {
        const uint32_t a = static_cast<uint32_t>(coverage) >> 8;
        if (a == 0 || y < 0 || y >= Image.Height) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, Image.Width);
        if (x1 <= x0) return;
        uint32_t* row = Image.Row(y);
        const uint32_t src = Color | (a << 24);
        if (a == 255)
            std::fill(row + x0, row + x1, src);
        else
            for (int x = x0; x < x1; ++x) row[x] = OverPixel(row[x], src);
        Inked.left = std::min(Inked.left, x0);
        Inked.right = std::max(Inked.right, x1);
        Inked.top = std::min(Inked.top, y);
        Inked.bottom = std::max(Inked.bottom, y + 1);
    }
    // Most reports of a stroke are single pixels of its edges: the same as Run over one column.
    static void OnPixel(void* user, int x, int y, int coverage) {
        Painter& p = *static_cast<Painter*>(user);
        const uint32_t a = static_cast<uint32_t>(coverage) >> 8;
        if (a == 0 || y < 0 || y >= p.Image.Height || x < 0 || x >= p.Image.Width) return;
        uint32_t& px = p.Image.Row(y)[x];
        px = OverPixel(px, p.Color | (a << 24));
        p.Inked.left = std::min(p.Inked.left, x);
        p.Inked.right = std::max(p.Inked.right, x + 1);
        p.Inked.top = std::min(p.Inked.top, y);
        p.Inked.bottom = std::max(p.Inked.bottom, y + 1);
    }
    static void OnRun(void* user, int x0, int x1, int y, int coverage) {
        static_cast<Painter*>(user)->Run(x0, x1, y, coverage);
    }
};

uint32_t Bgr(uint32_t colorRef) {
    return PackBGRA(static_cast<uint8_t>((colorRef >> 16) & 0xFF), static_cast<uint8_t>((colorRef >> 8) & 0xFF),
                    static_cast<uint8_t>(colorRef & 0xFF), 0);
}

// Fills the figures in an opaque colour over the image and records the ink in its extent.
void Paint(Image32& image, const DynArray<Contour>& figures, bool nonzero, uint32_t colorRef, IntRect& inked) {
    if (figures.Count == 0 || image.Empty()) return;
    IntRect box = IntRect::Empty();
    Painter painter{image, Bgr(colorRef), box};
    FillPolygon(figures, &Painter::OnPixel, &Painter::OnRun, &painter, 65535, nonzero);
    if (!box.HasInk()) return;
    AddLayerInk(image, box.left, box.top, box.right, box.bottom);
    inked.Merge(box);
}

// Figures whose boxes, grown by reach, overlap directly or through others: the groups that
// must be filled together (a glyph's holes with its outline, strokes that meet), while apart
// they are filled one by one, which keeps each fill's sweep narrow.
std::vector<std::vector<int>> Clusters(const std::vector<PathFigure>& figures, float reach) {
    const int n = static_cast<int>(figures.size());
    std::vector<float> x0(n), y0(n), x1(n), y1(n);
    for (int i = 0; i < n; ++i) {
        x0[i] = y0[i] = 1e30f;
        x1[i] = y1[i] = -1e30f;
        const DynArray<Vec2>& pts = figures[i].Points;
        for (int k = 0; k < pts.Count; ++k) {
            x0[i] = std::min(x0[i], pts[k].X);
            x1[i] = std::max(x1[i], pts[k].X);
            y0[i] = std::min(y0[i], pts[k].Y);
            y1[i] = std::max(y1[i], pts[k].Y);
        }
    }
    std::vector<int> root(n);
    for (int i = 0; i < n; ++i) root[i] = i;
    auto find = [&](int i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (x0[i] - reach <= x1[j] + reach && x0[j] - reach <= x1[i] + reach && y0[i] - reach <= y1[j] + reach &&
                y0[j] - reach <= y1[i] + reach)
                root[find(i)] = find(j);
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOf(n, -1);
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
        for (const std::vector<int>& group : groups) {
            stroke.RemoveAll();
            for (int i : group)
                StrokePolyline(figures[i].Points.Data, figures[i].Points.Count, figures[i].Closed, pen, kFlatness,
                               &stroke);
            Paint(*image, stroke, true, Param.EdgeColor, Inked);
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
    std::vector<PathFigure> chains;
    float glyphLeft = 1e30f, glyphTop = 1e30f;
    size_t k = 0;
    for (size_t line = 0; line < Lines.size(); ++line) {
        for (size_t i = 0; i < Lines[line].Length() && k < Chars.size(); ++i, ++k) {
            const dataOfChar2& c = Chars[k];
            SetCharOrigin(c, line);
            GetCharOutline(c.Text);
            for (int ci = 0; ci < Curves.Count; ++ci) {
                const DynArray<Vec2>& pts = Curves[ci].Points;
                if (pts.Count < 4) continue;
                std::vector<Vec2> chain;
                chain.reserve(pts.Count + 3);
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
                for (int p = 0; p < poly.Points.Count; ++p) {
                    glyphLeft = std::min(glyphLeft, poly.Points[p].X);
                    glyphTop = std::min(glyphTop, poly.Points[p].Y);
                }
            }
        }
    }
    float lineLeft = glyphLeft, lineTop = glyphTop;
    auto pass = [&](float width, std::vector<DynArray<Contour>>& strokes) {
        const StrokePen pen = LinePen(width);
        strokes.reserve(chains.size());  // a DynArray is copied, never moved, when a vector grows
        for (const PathFigure& p : chains) {
            strokes.emplace_back(0, 4);
            DynArray<Contour>& stroke = strokes.back();
            StrokePolyline(p.Points.Data, p.Points.Count, true, pen, kFlatness, &stroke);
            for (int ci = 0; ci < stroke.Count; ++ci)
                for (int q = 0; q < stroke[ci].Points.Count; ++q) {
                    lineLeft = std::min(lineLeft, stroke[ci].Points[q].X);
                    lineTop = std::min(lineTop, stroke[ci].Points[q].Y);
                }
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
    LayoutChars();
    LineStrokes lines;
    StrokeLines(&lines);
    // The lines' reach is the same wherever the text sits; a text that moves for its shadow is
    // stroked again where it is drawn.
    const float x = MarginX, y = MarginY;
    MakeRoomForShadow(lines.ReachLeft, lines.ReachTop);
    if (MarginX != x || MarginY != y) StrokeLines(&lines);
    // Each chain is drawn on its own, over what is there.
    const uint32_t outer = Param.Edge2UseTextColor ? Param.TextColor : Param.EdgeColor;
    for (const DynArray<Contour>& stroke : lines.Outer) Paint(*image, stroke, true, outer, Inked);
    for (const DynArray<Contour>& stroke : lines.Inner) Paint(*image, stroke, true, Param.Edge2Color2, Inked);
}

void TextEdge2::Compose() {
    if (!TextLayer || !ShadowLayer || !OutputLayer) return;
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
