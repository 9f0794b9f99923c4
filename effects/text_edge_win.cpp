// The edge and double-edge kinds, drawn with GDI+ into our own layers.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <objidl.h>
#include <gdiplus.h>

#include "effects/effect_kinds.h"
#include "effects/render_stats.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"
#include "effects/text_edge.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"

namespace {

using namespace Gdiplus;

// A GDI+ bitmap over a layer's own memory: what GDI+ draws lands in the layer.
std::unique_ptr<Bitmap> BitmapOver(Image32& image) {
    if (image.Empty()) return nullptr;
    auto bitmap = std::make_unique<Bitmap>(image.Width, image.Height, image.Width * 4, PixelFormat32bppARGB,
                                           reinterpret_cast<BYTE*>(image.Pixels.data()));
    if (bitmap->GetLastStatus() != Ok) return nullptr;
    return bitmap;
}

Color Opaque(uint32_t colorRef) {
    return Color(255, GetRValue(colorRef), GetGValue(colorRef), GetBValue(colorRef));
}

const WCHAR* Wide(const WString& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

// GDI+ may not know a face by the name GDI answers to (a substituted face, for one); the family
// name of the font GDI actually picks is the one both agree on.
std::unique_ptr<FontFamily> FindFamily(const WString& face) {
    auto family = std::make_unique<FontFamily>(Wide(face));
    if (family->GetLastStatus() == Ok && family->IsAvailable()) return family;
    LOGFONTW lf{};
    lf.lfHeight = -100;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, Wide(face), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::unique_ptr<FontFamily> result;
    UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size > 0) {
        std::vector<BYTE> buf(size);
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buf.data());
        if (GetOutlineTextMetricsW(dc, size, otm) && otm->otmpFamilyName) {
            const WCHAR* name = reinterpret_cast<const WCHAR*>(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
            auto real = std::make_unique<FontFamily>(name);
            if (real->GetLastStatus() == Ok && real->IsAvailable()) result = std::move(real);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return result;
}

// The first style of regular, bold, italic, bold italic that the family offers.
INT FirstStyle(const FontFamily& family) {
    for (INT style : {FontStyleRegular, FontStyleBold, FontStyleItalic, FontStyleBoldItalic})
        if (family.IsStyleAvailable(style)) return style;
    return FontStyleBoldItalic;
}

// The inked box of an image, exclusive on the right and bottom like the mask's box.
IntRect InkBox(const Image32& image) {
    IntRect box = IntRect::Empty();
    CountLayerPass();
    for (int y = 0; y < image.Height; ++y) {
        const uint32_t* row = image.Row(y);
        int x0 = 0;
        while (x0 < image.Width && !(row[x0] >> 24)) ++x0;
        if (x0 == image.Width) continue;
        int x1 = image.Width - 1;
        while (!(row[x1] >> 24)) --x1;
        box.left = std::min(box.left, x0);
        box.right = std::max(box.right, x1 + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
    }
    return box;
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
    if (Quick && Quick->FitMode > 0.0f) FontEmSize = static_cast<float>(Quick->DefaultWidth) * Quick->FitMode;
    PenWidth = PenWidth * (static_cast<float>(edgeMul) / 100.0f);
    if (UseWidthRatio != 0) {
        PenWidth = FontEmSize * WidthRatio / 100.0f;
        if (PenWidth < 2.0f * MinHalfWidth) PenWidth = 2.0f * MinHalfWidth;
    }
    return PenWidth;
}

void TextEdge::DrawOutlinedText(Image32* image) {
    if (!image || !GdiplusReady()) return;
    std::unique_ptr<Bitmap> bitmap = BitmapOver(*image);
    if (!bitmap) return;
    Graphics g(bitmap.get());
    g.SetInterpolationMode(InterpolationModeHighQuality);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(PixelOffsetModeHighQuality);
    g.Clear(Color(0, 0, 0, 0));
    CountLayerPass();

    WorkOutPenWidth();
    std::unique_ptr<FontFamily> family = FindFamily(Param.FontName);
    if (!family) return;  // an unknown face draws nothing

    StringFormat format(StringFormatFlagsNoWrap);  // lines break only where the text breaks
    switch (Param.Alignment) {
    case 1: format.SetAlignment(StringAlignmentCenter); break;
    case 2: format.SetAlignment(StringAlignmentFar); break;
    default: format.SetAlignment(StringAlignmentNear); break;
    }

    // The outer half of the pen and the shadow must stay inside the layer, also for text that
    // starts at the left or ends at the right edge.
    float dx = 0.0f, dy = 0.0f;
    if (Param.ShadowType != 0) ShadowOffset(dx, dy);
    float inset = PenWidth / 2.0f + std::max(std::fabs(dx), std::fabs(dy)) + 2.0f;
    if (Param.ShadowType == 2) inset += 2.0f * ShadowBlurRadius(Param.ShadowBlur, Param.Size);
    inset = std::min(inset, image->Width / 4.0f);

    // One string per line, each a line spacing below the last: the same layout as the path
    // text's own line breaking, without depending on how a platform treats CR LF in a path.
    const INT style = FirstStyle(*family);
    const REAL em = static_cast<REAL>(family->GetEmHeight(style));
    const REAL lineHeight = em > 0 ? FontEmSize * family->GetLineSpacing(style) / em : FontEmSize;
    if (Lines.empty()) SplitLines();
    GraphicsPath path(FillModeAlternate);
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (Lines[i].IsEmpty()) continue;
        RectF layout(inset, FontEmSize + lineHeight * static_cast<REAL>(i), image->Width - 2.0f * inset,
                     std::max(lineHeight * 2.0f, 1.0f));
        path.AddString(Wide(Lines[i]), static_cast<INT>(Lines[i].Length()), family.get(), style, FontEmSize, layout,
                       &format);
    }

    if (UseWidthRatio != -1 && PenWidth > 0.0f) {
        Pen pen(Opaque(Param.EdgeColor), PenWidth);
        pen.SetStartCap(LineCapRound);
        pen.SetEndCap(LineCapRound);
        pen.SetDashCap(DashCapFlat);
        pen.SetLineJoin(LineJoinRound);
        g.DrawPath(&pen, &path);
    }
    SolidBrush brush(Opaque(Param.TextColor));
    g.FillPath(&brush, &path);
}

void TextEdge::Compose() {
    if (!OutputLayer) return;
    OutputLayer->Clear(0);
    CountLayerPass();
    DrawOutlinedText(OutputLayer);
    if (IsInterrupted() || Param.ShadowType == 0) return;
    std::unique_ptr<Image32> kept = CloneBitmap(*OutputLayer);
    CountLayerPass();
    if (!kept) return;
    // No mask ran, so the blurred shadow takes its box from what was drawn.
    TextBounds = InkBox(*OutputLayer);
    DrawShadow(OutputLayer, 1, 1);
    if (ShadowLayer) DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
    DrawImageOver(*OutputLayer, *kept, 0.0f, 0.0f);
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

TextEdge2::TextEdge2() {
    if (OutputLayer) Work = new Image32(OutputLayer->Width, OutputLayer->Height);
    if (Work) CountLayerPass();
}

TextEdge2::~TextEdge2() { delete Work; }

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

void TextEdge2::DrawDoubleOutline(Image32* image) {
    if (IsInterrupted() || !image || !GdiplusReady()) return;
    std::unique_ptr<Bitmap> bitmap = BitmapOver(*image);
    if (!bitmap) return;
    Graphics g(bitmap.get());
    g.SetInterpolationMode(InterpolationModeHighQuality);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(PixelOffsetModeHalf);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    CountLayerPass();

    OuterWidth = OuterPenWidth();
    Pen outer(Opaque(Param.Edge2UseTextColor ? Param.TextColor : Param.EdgeColor), OuterWidth);
    Pen inner(Opaque(Param.Edge2Color2), InnerPenWidth());
    for (Pen* pen : {&outer, &inner}) {
        switch (Param.EdgeJoin) {
        case 0: pen->SetLineJoin(LineJoinMiter); break;
        case 1: pen->SetLineJoin(LineJoinRound); break;
        case 2:
            pen->SetLineJoin(LineJoinMiterClipped);
            pen->SetMiterLimit(2.0f);
            break;
        default: break;
        }
    }

    LayoutChars();
    std::vector<PointF> chain;
    auto walk = [&](Pen& pen) {
        size_t k = 0;
        for (size_t line = 0; line < Lines.size(); ++line) {
            for (size_t i = 0; i < Lines[line].Length() && k < Chars.size(); ++i, ++k) {
                const dataOfChar2& c = Chars[k];
                const float ox = c.X + kMargin + LineOffset(line);
                const float oy = c.Y + kMargin;
                GetCharOutline(c.Text);
                for (int ci = 0; ci < Curves.Count; ++ci) {
                    const DynArray<Vec2>& pts = Curves[ci].Points;
                    if (pts.Count < 4) continue;
                    chain.clear();
                    for (int p = 0; p < pts.Count; ++p) chain.emplace_back(pts[p].X + ox, pts[p].Y + oy);
                    // Close with a straight segment and draw the first one again, so the join
                    // at the start point is drawn like every other.
                    const Vec2& last = pts[pts.Count - 1];
                    const Vec2& first = pts[0];
                    chain.emplace_back(last.X + ox, last.Y + oy);
                    chain.emplace_back(first.X + ox, first.Y + oy);
                    chain.emplace_back(first.X + ox, first.Y + oy);
                    for (int p = 1; p <= 3; ++p) chain.emplace_back(pts[p].X + ox, pts[p].Y + oy);
                    const size_t usable = (chain.size() - 1) / 3 * 3 + 1;
                    g.DrawBeziers(&pen, chain.data(), static_cast<INT>(usable));
                }
            }
        }
    };
    walk(outer);
    if (Param.DoubleLine) walk(inner);
}

void TextEdge2::Compose() {
    if (!TextLayer || !ShadowLayer || !OutputLayer || !Work) return;
    DrawDoubleOutline(TextLayer);
    RenderTextMask(ShadowLayer, 0, 1);
    Work->Clear(0);
    CountLayerPass();
    DrawImageOver(*Work, *TextLayer, 0.0f, 0.0f);
    DrawImageOver(*Work, *ShadowLayer, 0.0f, 0.0f);
    if (Param.ShadowType != 0) {
        const IntRect kept = TextBounds;
        const int grow = ShadowGrowth();
        TextBounds = IntRect(TextBounds.left - grow, TextBounds.top - grow, TextBounds.right + grow,
                             TextBounds.bottom + grow);
        DrawShadow(Work, 1, 1);
        TextBounds = kept;
    }
    if (IsInterrupted()) return;
    OutputLayer->Clear(0);
    CountLayerPass();
    if (Param.ShadowType != 0) DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
    DrawImageOver(*OutputLayer, *Work, 0.0f, 0.0f);
}

void RunTextEdge2(ExecEffect2& exec) { RunEffectObject<TextEdge2>(exec); }

void RegisterEdgeKinds() {
    RegisterEffectRunner(KindEdge, &RunTextEdge);
    RegisterEffectRunner(KindDoubleEdge, &RunTextEdge2);
}
