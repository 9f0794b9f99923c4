// Every glyph of the edge kinds filled and outlined, through real GDI glyphs and GDI+ path text
// under Wine. The probe points come from each glyph's own outline: points a set distance either
// side of its edges, kept where no other edge is nearer. The fill side must hold the text colour,
// the other side the edge colour, for every figure of every glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "effects/effects_win.h"
#include "effects/shared_state.h"
#include "effects/text_edge.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/quick_render.h"
#include "host/velmora2.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

const WString kPGothic(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // ＭＳ Ｐゴシック
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;  // COLORREF

using Figure = std::vector<Vec2>;

struct TextCase {
    const char* Name;
    std::u16string Text;
    WString Face;
};
// "Quick" in DejaVu Sans is the path whose fill GDI+ under Wine lost after the "u".
const TextCase kTexts[] = {
    {"quick-render", u"Quick render", WString(u"DejaVu Sans")},
    {"japanese", u"\u30ED\u30B4\u6587\u5B57\u30C6\u30B9\u30C8", kPGothic},  // ロゴ文字テスト
    {"two-lines", u"Two\r\nLines", kPGothic},
};

bool InsideEvenOdd(const std::vector<Figure>& figs, double x, double y) {
    bool in = false;
    for (const Figure& f : figs)
        for (size_t i = 0, j = f.size() - 1; i < f.size(); j = i++)
            if ((f[i].Y > y) != (f[j].Y > y) &&
                x < (f[j].X - f[i].X) * (y - f[i].Y) / (double(f[j].Y) - f[i].Y) + f[i].X)
                in = !in;
    return in;
}

double Distance(const std::vector<Figure>& figs, double x, double y) {
    double best = 1e30;
    for (const Figure& f : figs)
        for (size_t i = 0, j = f.size() - 1; i < f.size(); j = i++) {
            const double ax = f[j].X, ay = f[j].Y, dx = f[i].X - ax, dy = f[i].Y - ay;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
            t = std::max(0.0, std::min(1.0, t));
            best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
        }
    return best;
}

// What the probes d pixels from one figure's edges found: on the fill side, and off it.
struct FigureProbes {
    int Inside = 0, InsideWrong = 0, Outside = 0, OutsideWrong = 0;
};

// Checks the pixels d pixels from every edge of every figure (sampled every 4 pixels): the
// fill side must be fillRgb, the other side edgeRgb, both opaque.
std::vector<FigureProbes> Probe(const Image32& img, const std::vector<Figure>& figs, double dIn, uint32_t fillRgb,
                                double dOut, uint32_t edgeRgb) {
    std::vector<FigureProbes> result(figs.size());
    auto is = [&](double x, double y, uint32_t rgb) {
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (px < 0 || py < 0 || px >= img.Width || py >= img.Height) return false;
        const uint32_t p = img.At(px, py);
        return PixelA(p) == 255 && (p & 0xFFFFFF) == rgb;
    };
    for (size_t fi = 0; fi < figs.size(); ++fi) {
        const Figure& f = figs[fi];
        double next = 0.0, walked = 0.0;  // a sample every 4 pixels along the figure
        for (size_t i = 0, j = f.size() - 1; i < f.size(); j = i++) {
            const double ax = f[j].X, ay = f[j].Y, dx = f[i].X - ax, dy = f[i].Y - ay;
            const double len = std::hypot(dx, dy);
            if (len < 1e-3) continue;
            const double nx = -dy / len, ny = dx / len;
            for (; next < walked + len; next += 4.0) {
                const double s = next - walked;
                const double mx = ax + dx * s / len, my = ay + dy * s / len;
                for (double d : {dIn, dOut})
                    for (int side : {-1, 1}) {
                        const double x = mx + side * d * nx, y = my + side * d * ny;
                        if (std::fabs(Distance(figs, x, y) - d) > 0.05) continue;  // nearer to another edge
                        const bool inside = InsideEvenOdd(figs, x, y);
                        FigureProbes& r = result[fi];
                        if (inside && d == dIn) {
                            ++r.Inside;
                            r.InsideWrong += !is(x, y, fillRgb);
                        } else if (!inside && d == dOut) {
                            ++r.Outside;
                            r.OutsideWrong += !is(x, y, edgeRgb);
                        }
                    }
            }
            walked += len;
        }
    }
    return result;
}

// Every figure has probes on its fill side and, unless it is too small to, on the other side,
// all in their colours.
void ExpectEveryFigure(const Image32& img, const std::vector<Figure>& figs, double dIn, uint32_t fillColorRef,
                       double dOut, uint32_t edgeColorRef, const std::string& what) {
    auto rgb = [](uint32_t c) { return PackBGRA((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 0); };
    ASSERT_FALSE(figs.empty()) << what;
    const std::vector<FigureProbes> probes = Probe(img, figs, dIn, rgb(fillColorRef), dOut, rgb(edgeColorRef));
    int checked = 0;
    for (size_t i = 0; i < figs.size(); ++i) {
        const FigureProbes& p = probes[i];
        EXPECT_GT(p.Inside, 0) << what << " figure " << i;
        // A counter narrower than twice the distance has no point that far from its edges.
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const Vec2& v : figs[i]) {
            x0 = std::min(x0, v.X);
            x1 = std::max(x1, v.X);
            y0 = std::min(y0, v.Y);
            y1 = std::max(y1, v.Y);
        }
        if (std::min(x1 - x0, y1 - y0) > 2 * dOut + 1) {
            EXPECT_GT(p.Outside, 0) << what << " figure " << i;
        }
        EXPECT_EQ(p.InsideWrong, 0) << what << " figure " << i << ": " << p.InsideWrong << " of " << p.Inside
                                    << " fill probes off the text colour";
        EXPECT_EQ(p.OutsideWrong, 0) << what << " figure " << i << ": " << p.OutsideWrong << " of " << p.Outside
                                     << " edge probes off the edge colour";
        checked += p.Inside + p.Outside;
    }
    EXPECT_GT(checked, 20 * static_cast<int>(figs.size())) << what;
}

std::vector<Figure> FiguresOf(const std::vector<PathFigure>& path) {
    std::vector<Figure> figs;
    for (const PathFigure& p : path)
        if (p.Points.Count >= 3) figs.emplace_back(p.Points.Data, p.Points.Data + p.Points.Count);
    return figs;
}

class EdgeGlyphs : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        InstallEffectsWin32Hooks();
        MakeLayers(1800, 600);
        edgeMul = 300;
    }
    EffectParam Params(int kind, const TextCase& t) {
        EffectParam p;
        p.Kind = kind;
        p.Text = WString(t.Text);
        p.FontName = t.Face;
        p.Size = 110;
        p.TextColor = kRed;
        p.EdgeColor = kBlue;
        p.Edge2Color2 = kGreen;
        p.Edge2UseTextColor = 0;
        p.ShadowType = 0;
        return p;
    }
};

}  // namespace

TEST_F(EdgeGlyphs, EdgeKindFillsAndOutlinesEveryGlyph) {
    for (const TextCase& t : kTexts) {
        TextEdge e;
        EffectParam p = Params(KindEdge, t);
        p.EdgeWidth = 3.0f;  // pen 18: the edge band reaches 9 pixels out
        e.LoadParamEx(p, nullptr);
        e.Render();
        WritePng(std::string("edge-glyphs-") + t.Name + ".png", *OutputLayer);
        std::vector<PathFigure> path;
        ASSERT_TRUE(e.PathFigures(*OutputLayer, &path)) << t.Name;
        ExpectEveryFigure(*OutputLayer, FiguresOf(path), 2.5, kRed, 5.0, kBlue, std::string("edge ") + t.Name);
    }
}

TEST_F(EdgeGlyphs, DoubleEdgeFillsAndOutlinesEveryGlyph) {
    for (const TextCase& t : kTexts) {
        TextEdge2 e;
        EffectParam p = Params(KindDoubleEdge, t);
        p.EdgeWidth = 5.0f;  // outer line 26, inner 13: outer colour from 6.5 to 13 pixels out
        p.DoubleLine = 1;
        p.Edge2Ratio = 5;
        e.LoadParam(p);
        e.Render();
        WritePng(std::string("double-edge-glyphs-") + t.Name + ".png", *OutputLayer);
        // The glyphs' own outlines where the mask and the lines were drawn.
        std::vector<Figure> figs;
        size_t k = 0;
        for (size_t line = 0; line < e.Lines.size(); ++line)
            for (size_t i = 0; i < e.Lines[line].Length() && k < e.Chars.size(); ++i, ++k) {
                const dataOfChar2& c = e.Chars[k];
                e.GetCharOutline(c.Text);
                const float ox = c.X + e.MarginX + e.LineOffset(line), oy = c.Y + e.MarginY;
                for (int ci = 0; ci < e.Outline.Count; ++ci) {
                    Figure f;
                    for (int pi = 0; pi < e.Outline[ci].Points.Count; ++pi)
                        f.emplace_back(e.Outline[ci].Points[pi].X + ox, e.Outline[ci].Points[pi].Y + oy);
                    if (f.size() >= 3) figs.push_back(f);
                }
            }
        ExpectEveryFigure(*OutputLayer, figs, 2.5, kRed, 9.5, kBlue, std::string("double edge outer ") + t.Name);
        ExpectEveryFigure(*OutputLayer, figs, 2.5, kRed, 3.5, kGreen, std::string("double edge inner ") + t.Name);
    }
}

TEST_F(EdgeGlyphs, QuickRenderFillsAndOutlinesEveryGlyph) {
    for (const TextCase& t : kTexts) {
        // The host's text with LF line ends, as a host hands it over.
        std::wstring text;
        for (char16 c : t.Text)
            if (c != u'\r') text += static_cast<wchar_t>(c);
        std::wstring face(reinterpret_cast<const wchar_t*>(t.Face.c_str()));
        LogoRecord record{};
        record.BoxWidth = 400;
        record.BoxHeight = 120;
        QuickParam q{};
        q.Init.UseText = 1;
        q.Init.Text = text.c_str();
        q.Init.FontName = face.c_str();
        q.Init.Color = kRed;
        q.UseEdgeColor = 1;
        q.EdgeColor = kBlue;
        q.UseEdgeWidth = 1;
        q.EdgeWidth = 2.0f;  // pen 12: the edge band reaches 6 pixels out
        ExecEffect2 exec;
        exec.PrepareQuickRender(&q, &record);
        exec.RunEffect();
        ASSERT_NE(OutputLayer, nullptr);
        WritePng(std::string("quick-glyphs-") + t.Name + ".png", *OutputLayer);
        // The canvas before the crop, with the figures the edge kind laid out in it.
        TextEdge e;
        e.LoadParamEx(exec.Param, &q);
        std::vector<PathFigure> path;
        ASSERT_TRUE(e.PathFigures(*OutputLayer, &path)) << t.Name;
        ExpectEveryFigure(*OutputLayer, FiguresOf(path), 2.0, kRed, 3.5, kBlue, std::string("quick ") + t.Name);
        FreeQuickPixels();
    }
}

TEST_F(EdgeGlyphs, EveryLineBreakOfTheEdgeKindStartsALine) {
    // CR LF, a lone LF and a lone CR each start a line: two bands of ink, the first line kept.
    const char* names[] = {"CR LF", "LF", "CR"};
    int n = 0;
    for (const char16_t* text : {u"ab\r\ncd", u"ab\ncd", u"ab\rcd"}) {
        const char* name = names[n++];
        TextEdge e;
        EffectParam p = Params(KindEdge, kTexts[2]);
        p.Text = WString(text);
        p.EdgeWidth = 2.0f;
        e.LoadParamEx(p, nullptr);
        e.Render();
        std::vector<int> rows;  // inked rows
        for (int y = 0; y < OutputLayer->Height; ++y) {
            bool ink = false;
            for (int x = 0; x < OutputLayer->Width && !ink; ++x) ink = PixelA(OutputLayer->At(x, y)) != 0;
            if (ink) rows.push_back(y);
        }
        int bands = rows.empty() ? 0 : 1;
        for (size_t i = 1; i < rows.size(); ++i) bands += rows[i] != rows[i - 1] + 1;
        EXPECT_EQ(bands, 2) << name;
        ASSERT_EQ(e.PathLines().size(), 2u);
        EXPECT_EQ(e.PathLines()[0], WString(u"ab"));
        EXPECT_EQ(e.PathLines()[1], WString(u"cd"));
    }
}
