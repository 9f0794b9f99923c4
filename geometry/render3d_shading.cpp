// The 3D renderer's pixel stage: the filler's pixels and runs lit and blended into the colour
// and alpha planes behind the depth test, one pixel at a time or a run at a time, with the run's
// vector loop beside its scalar twin.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "geometry/filler.h"
#include "geometry/render3d.h"
#include "geometry/render3d_detail.h"

using render3d::FloorI;
using render3d::Grow;
using render3d::LoadColors4;
using render3d::TruncI;

namespace {

// Weights of the four texels around a point with fractions dx, dy: (x, y), (x + 1, y),
// (x, y + 1), (x + 1, y + 1), in the order the sampler's sums need them.
inline void BilinearWeights(float dx, float dy, float& w00, float& w10, float& w01, float& w11) {
    // One product gives all four weights, the rest by subtraction. With dx 0.25 and dy 0.5 they
    // are 0.375, 0.125, 0.375 and 0.125, which add up to 1. The vector loop repeats these steps in
    // this order, so a change here must be made there too.
    w00 = (1 - dx) * (1 - dy);
    w10 = (1 - dy) - w00;
    w01 = (1 - dx) - w00;
    w11 = dy - (1 - dx) + w00;
}

// The sampler over four equal texels gives the texel back to within a few units of the last bit
// of a float; a channel's v = c * KL + K/10 + EK then moves by less than a tenth of
// kStepSlackPerLight * (1 + |KL|) / 255 (measured over random points, texels and lights). Where
// every value that far either side of v * 255 gives the same byte, the texel itself gives the
// sampled pixel's byte.
constexpr float kStepSlackPerLight = 1.0f / 1024;

// The byte of x = v * 255 as the colour stage makes it: v clamped to 0..1, then truncated.
inline int ByteOf(float x) { return static_cast<int>(std::min(255.0f, std::max(0.0f, x))); }

inline bool ClearOfSteps(float v, float slack) {
    const float x = v * 255;
    return x == x && ByteOf(x - slack) == ByteOf(x + slack);
}

// The alpha of a pixel of full colour (alpha 255) at a filler's coverage of 0..65535.
inline int CoverageAlpha(int coverage) {
    const int w = coverage + coverage / 32768;
    return (255 * w) >> 16;
}

// Whether a and b hold the same bytes, word by word, without a call (every fill asks it).
template <class T>
inline bool SameWords(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0, "compared in whole words");
    uint32_t wa[sizeof(T) / 4], wb[sizeof(T) / 4];
    std::memcpy(wa, &a, sizeof wa);
    std::memcpy(wb, &b, sizeof wb);
    uint32_t diff = 0;
    for (size_t i = 0; i < sizeof(T) / 4; ++i) diff |= wa[i] ^ wb[i];
    return diff == 0;
}

// The vector loops' terms in ShadeTerms::Lanes.
enum ShadeLane {
    kLCenterX, kLOffsetX, kLNX, kLNZdZ, kLNegD, kLVd, kLZMin, kLZMax,
    kLSnx, kLCnx, kLSny, kLCny, kLSnz, kLCnz,
    kLCornerAX, kLCornerAY, kLWallLength, kLNBX, kLNBY, kLNBZ, kLNSX, kLNSY, kLNSZ, kLLX, kLLY, kLLZ,
    kLT0, kLT1, kLT2, kLTW, kLHl,
    // Three each, red, green, blue.
    kLK, kLM = kLK + 3, kLK10 = kLM + 3, kLObj = kLK10 + 3, kLFixedKL = kLObj + 3, kLFixedEK = kLFixedKL + 3,
    kLSlack = kLFixedEK + 3,
    kLaneCount = kLSlack + 3
};
static_assert(kLaneCount <= 52, "ShadeTerms::Lanes holds the lanes");

// The single lanes made from a fill's steady inputs (ShadeTerms::SteadyInputs) and those of the
// fill itself; between them they set every single lane once.
constexpr int kSteadyLanes[] = {kLCenterX, kLOffsetX, kLVd, kLSnx, kLCnx, kLSny, kLCny, kLSnz, kLCnz,
                                kLLX,      kLLY,      kLLZ, kLT0,  kLT1,  kLT2,  kLTW,  kLHl};
constexpr int kFillLanes[] = {kLNX,  kLNZdZ, kLNegD, kLZMin, kLZMax, kLCornerAX, kLCornerAY,
                              kLWallLength, kLNBX, kLNBY, kLNBZ, kLNSX, kLNSY, kLNSZ};
constexpr bool SingleLanesSetOnce() {
    int seen[kLK] = {};
    for (int lane : kSteadyLanes) ++seen[lane];
    for (int lane : kFillLanes) ++seen[lane];
    for (int n : seen)
        if (n != 1) return false;
    return true;
}
static_assert(SingleLanesSetOnce(), "every single lane is set by one of the two parts");

// Each lane of lanes four times over its value of values, and a three-lane term (red, green,
// blue) from lane on.
template <size_t N>
void SetLanes(CubicRenderer::ShadeTerms* t, const int (&lanes)[N], const float (&values)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (float& x : t->Lanes[lanes[i]]) x = values[i];
}
void SetLanes3(CubicRenderer::ShadeTerms* t, int lane, const float* values) {
    for (int k = 0; k < 3; ++k)
        for (float& x : t->Lanes[lane + k]) x = values[k];
}

// Points beyond it in either coordinate are sampled the general way (the floor saturates).
constexpr float kSampleRange = 536870912.0f;

// ShadeBox grown by the box of points with x in qMinX..qMaxX and y in qMinY..qMaxY, one pixel
// beyond it, and by 0 on an axis where a point's coordinate was a NaN (as TruncI makes it).
void GrowShadeBox(CharBox& box, float qMinX, float qMaxX, float qMinY, float qMaxY, bool xNaN, bool yNaN) {
    auto growX = [&box](int l, int r) {
        if (l < box.Left) box.Left = l;
        if (r > box.Right) box.Right = r;
    };
    auto growY = [&box](int t, int b) {
        if (t < box.Top) box.Top = t;
        if (b > box.Bottom) box.Bottom = b;
    };
    if (qMinX <= qMaxX) growX(TruncI(qMinX - 1), TruncI(qMaxX + 1));
    if (qMinY <= qMaxY) growY(TruncI(qMinY - 1), TruncI(qMaxY + 1));
    if (xNaN) growX(0, 0);
    if (yNaN) growY(0, 0);
}

// Whether every pixel centre of a width x height canvas projects back (as the pixel loops do it)
// to a point whose character-frame coordinates lie well within kSampleRange. The plane's
// denominator s = NX dX + NY dY + NZ Vd is linear over the canvas, so where it keeps one sign at
// the four corners its least size is at one of them; with generous room for the rounding of
// each step, |p| <= |(dX, dY, Vd)| |NegD| / |s|, and the frame's rotation keeps lengths.
bool CanvasProjectsInRange(const CubicRenderer::ShadeTerms& t, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const double nx = t.NX, ny = t.NY, nzvd = static_cast<double>(t.NZ) * t.Vd;
    double least = INFINITY, reach = 0;
    int sign = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const double col = (corner & 1) ? width - 1 : 0, row = (corner & 2) ? height - 1 : 0;
        const double dx = col - t.CenterX - t.OffsetX, dy = row - t.CenterY + t.OffsetY;
        const double sv = nx * dx + ny * dy + nzvd;
        const int sgn = sv > 0 ? 1 : sv < 0 ? -1 : 0;
        if (sgn == 0 || (sign != 0 && sgn != sign)) return false;
        sign = sgn;
        least = std::min(least, std::fabs(sv));
        reach = std::max(reach, std::fabs(dx) + std::fabs(dy));
    }
    // The float sums carry an error of a few units of the last bit of their largest term.
    const double terms = std::fabs(nx) * reach + std::fabs(ny) * reach + std::fabs(nzvd);
    if (!(least > 1e-3 * terms) || !std::isfinite(terms) || !std::isfinite(t.NegD)) return false;
    const double p = (reach + std::fabs(static_cast<double>(t.Vd))) * std::fabs(static_cast<double>(t.NegD)) / least;
    return p * 1.01 + 2 * std::fabs(static_cast<double>(t.Vd)) < kSampleRange / 4;
}

}  // namespace

void CubicRenderer::OnPixel(void* user, int x, int y, int coverage) {
    // Leaving before PlotPixel also keeps an uncovered pixel out of SpanBox.
    if (coverage == 0) return;
    static_cast<CubicRenderer*>(user)->PlotPixel(x, y, coverage);
}

void CubicRenderer::OnRun(void* user, int x0, int x1, int y, int coverage) {
    CubicRenderer* r = static_cast<CubicRenderer*>(user);
    // PlotRun has no mode test of its own, so the mode in which walls are not plotted has to be
    // stopped here; PlotPixel repeats the test for itself.
    if (coverage == 0 || (r->Mode == 1 && !r->FaceMode)) return;
    r->PlotRun(x0, x1, y, coverage);
}

// Pixels start .. end - 1 of a canvas row within a fill.
inline __attribute__((always_inline)) void CubicRenderer::PlotInFill(int start, int end, int row, int coverage) {
    if (end - start == 1 && PendingEnd != PendingStart && row == PendingRow && start == PendingEnd &&
        PendingEnd - PendingStart < kPendingPixels) {
        // Next to the last one waiting (Pend's commonest case).
        PendingAlpha[PendingEnd - PendingStart] = static_cast<uint8_t>(CoverageAlpha(coverage));
        ++PendingEnd;
    } else if (end - start <= kPendingPixels / 2) {
        // A short run waits with the pixels beside it; a long one takes four at a time anyway.
        Pend(start, end, row, coverage);
    } else {
        ShadePending();
        ShadeRun(start, end, row, coverage);
    }
}

void CubicRenderer::PlotPixel(int x, int y, int coverage) {
    if (Mode == 1 && !FaceMode) return;
    int col = x - OriginX, row = y - OriginY;
    if (col >= 0 && col < CanvasWidth && row >= 0 && row < CanvasHeight) {
        // Within a fill the terms are ready and the pixel joins the row's waiting ones.
        if (TermsReady) {
            PlotInFill(col, col + 1, row, coverage);
        } else {
            ColorCursor = ColorPlane + static_cast<size_t>(row) * Stride + static_cast<size_t>(col) * 3;
            AlphaCursor = AlphaPlane + static_cast<size_t>(row) * CanvasWidth + col;
            ShadePixel(col, row, coverage);
        }
    }
    Grow(SpanBox, col, row);
}

void CubicRenderer::PlotRun(int x0, int x1, int y, int coverage) {
    int start = x0 - OriginX, end = x1 - OriginX, row = y - OriginY;
    if (start < CanvasWidth && end >= 0 && row >= 0 && row < CanvasHeight) {
        start = std::max(start, 0);
        end = std::min(end, CanvasWidth);
        if (TermsReady) {
            PlotInFill(start, end, row, coverage);
        } else {
            ShadePending();
            ShadeRun(start, end, row, coverage);
        }
        ColorCursor = ColorPlane + static_cast<size_t>(row) * Stride + static_cast<size_t>(end) * 3;
        AlphaCursor = AlphaPlane + static_cast<size_t>(row) * CanvasWidth + end;
    }
    Grow(SpanBox, start, row);
    Grow(SpanBox, end - 1, row);
}

void CubicRenderer::OnCoverageRow(void* user, int y, const CoverageRun* runs, int n) {
    static_cast<CubicRenderer*>(user)->PlotCoverageRow(y, runs, n);
}

void CubicRenderer::PlotCoverageRow(int y, const CoverageRun* runs, int n) {
    const int row = y - OriginY, first = runs[0].X0 - OriginX, last = runs[n - 1].X1 - OriginX;
    if (!TermsReady || (Mode == 1 && !FaceMode) || row < 0 || row >= CanvasHeight || first < 0 || last > CanvasWidth) {
        for (int i = 0; i < n; ++i) {
            const CoverageRun& r = runs[i];
            if (r.X1 - r.X0 == 1)
                OnPixel(this, r.X0, y, r.Coverage);
            else
                OnRun(this, r.X0, r.X1, y, r.Coverage);
        }
        return;
    }
    // The whole row on the canvas, within a fill: each stretch of touching runs is shaded as one
    // span, every pixel at its own alpha, as PlotInFill's waiting pixels would be; the box is
    // grown once.
    ShadePending();
    if (RowAlpha.size() < static_cast<size_t>(CanvasWidth)) RowAlpha.resize(static_cast<size_t>(CanvasWidth));
    uint8_t* const alphas = RowAlpha.data();
    int spanStart = first, at = first;
    for (int i = 0; i < n; ++i) {
        const int x0 = runs[i].X0 - OriginX, x1 = runs[i].X1 - OriginX;
        if (x1 <= x0) continue;
        if (x0 != at) {
            if (at > spanStart) ShadeSpan(spanStart, at, row, 0, alphas + spanStart);
            spanStart = x0;
        }
        const uint8_t a = static_cast<uint8_t>(CoverageAlpha(runs[i].Coverage));
        if (x1 - x0 == 1)
            alphas[x0] = a;
        else
            std::memset(alphas + x0, a, static_cast<size_t>(x1 - x0));
        at = x1;
    }
    if (at > spanStart) ShadeSpan(spanStart, at, row, 0, alphas + spanStart);
    Grow(SpanBox, first, row);
    Grow(SpanBox, last - 1, row);
}

// One covered pixel, step by step: what the run loops are held to. A fill's own pixels go through
// ShadeRun; the steps of this file are inlined here.
__attribute__((flatten)) void CubicRenderer::ShadePixel(int col, int row, int c) {
    // The alpha from before this pixel decides both the depth test and the blend, so it is read
    // once, ahead of any write.
    int a0 = *AlphaCursor;
    Vec3 p = Unproject(col, row);
    int r;
    if (a0 == 0) {
        // Nothing has been drawn here yet, so the stored depth has no say and is replaced without
        // a comparison. Face mode also stores the real Z in this case, not the -900000 that ZTest
        // would write.
        ZWrite(col, row, p.Z);
        r = 1;
    } else {
        r = ZTest(col, row, p.Z);
    }
    if (r == 0) return;
    GrowPixelBox(col, row);
    // The order matters: ApplyHighlight needs the point as projected onto the plane, while Light
    // may replace its X and Y with character-frame coordinates, which FetchColor then samples at.
    ApplyHighlight(p);
    Light(p);
    // Without drawing, the pass still updates depth, boxes and light, but alpha stays as it was,
    // so a pixel with alpha 0 goes on counting as empty.
    if (!DrawPixels) return;

    BgraPixel k = FetchColor(p);
    // Stretches full coverage 65535 to 65536, so that the shift below gives 255 * 65536 >> 16 =
    // 255. Without the extra 1 an opaque pixel would end at 254.
    int w = c + c / 32768;
    int a = (k.Alpha() * w) >> 16;
    uint8_t* v = ColorCursor;
    if (a0 != 0) {
        // A surface behind may add just what is missing: with 200 present and 100 arriving, a
        // becomes 55. A nearer surface keeps its 100, and only the sum is capped, so its colour
        // weighs more in the blend.
        if (r == 2 && a0 + a > 255) a = 255 - a0;
        int na = std::min(a0 + a, 255);
        *AlphaCursor = static_cast<uint8_t>(na);
        // The new colour's share of the resulting alpha. With a0 100 and a 100, na is 200 and t is
        // 0.5, so a channel going from 40 towards 200 becomes 120. na cannot be 0 because a0 is
        // not.
        float t = static_cast<float>(a) / static_cast<float>(na);
        v[0] = static_cast<uint8_t>(TruncI(t * (k.Blue() - v[0]) + v[0]));
        v[1] = static_cast<uint8_t>(TruncI(t * (k.Green() - v[1]) + v[1]));
        v[2] = static_cast<uint8_t>(TruncI(t * (k.Red() - v[2]) + v[2]));
    } else {
        *AlphaCursor = static_cast<uint8_t>(a);
        // The first colour on a pixel is stored whole, not scaled by coverage; the alpha plane
        // alone carries the coverage.
        v[0] = k.Blue();
        v[1] = k.Green();
        v[2] = k.Red();
    }
}

// The terms that stay the same from fill to fill, made from their inputs.
void CubicRenderer::MakeSteadyTerms(const ShadeTerms::SteadyInputs& in, ShadeTerms* t) {
    t->CenterX = in.CenterX;
    t->CenterY = in.CenterY;
    t->OffsetX = in.OffsetX;
    t->OffsetY = in.OffsetY;
    t->Snx = in.Sn[0];
    t->Cnx = in.Cn[0];
    t->Sny = in.Sn[1];
    t->Cny = in.Cn[1];
    t->Snz = in.Sn[2];
    t->Cnz = in.Cn[2];
    t->Vd = in.Vd;
    t->LightDir = in.LightDir;
    t->CharFrame = in.FlatColorMode == 0;
    t->FlatColor = in.FlatColorMode == 1;

    // Highlight: the band of arrangements 6 and 7 depends on the point, the others do not.
    t->Band = in.Arrangement == 6 || in.Arrangement == 7;
    t->Highlight = 0;
    if (in.Arrangement == 8) {
        float h = static_cast<float>(in.FrameCount - 1);
        t->Highlight = h != 0 ? 0.8f * (1 - in.FrameIndex / h) : 0.8f;
    }

    // The colour's terms.
    for (int k = 0; k < 3; ++k) {
        t->K[k] = in.K[k];
        t->M[k] = in.M[k];
        t->K10[k] = t->K[k] / 10;
        t->ObjectC[k] = in.Obj[k];
    }
    t->FlatC[0] = in.Color[0] / 65535.0f;
    t->FlatC[1] = in.Color[1] / 65535.0f;
    t->FlatC[2] = in.Color[2] / 65535.0f;
    t->Uniform = in.Uniform != 0;
    t->Texel = in.Texel;
    t->DrawPixels = in.DrawPixels != 0;
    // A grey fill lit by a grey light: the three channels are the same sums of the same values,
    // so one is worked out (the same bits, so that not even a signed zero differs).
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto equal3 = [&](const float* v) { return same(v[0], v[1]) && same(v[1], v[2]); };
    const float texel3[3] = {t->Texel.X, t->Texel.Y, t->Texel.Z};
    t->Grey = t->Uniform && !t->FlatColor && equal3(texel3) && equal3(t->K) && equal3(t->M) && equal3(t->ObjectC);
    t->Box = in.Box != 0;

    // In the order of kSteadyLanes.
    const float values[] = {t->CenterX, t->OffsetX,    t->Vd,         t->Snx,        t->Cnx,   t->Sny,
                            t->Cny,     t->Snz,        t->Cnz,        t->LightDir.X, t->LightDir.Y,
                            t->LightDir.Z, t->Texel.X, t->Texel.Y,    t->Texel.Z,    t->Texel.W, t->Highlight};
    SetLanes(t, kSteadyLanes, values);
    SetLanes3(t, kLK, t->K);
    SetLanes3(t, kLM, t->M);
    SetLanes3(t, kLK10, t->K10);
    SetLanes3(t, kLObj, t->ObjectC);
}

void CubicRenderer::MakeShadeTerms(ShadeTerms* t, bool keepSteady) const {
    // What the steady terms are made from; it has no padding, so that its bytes compare.
    static_assert(sizeof(ShadeTerms::SteadyInputs) == 37 * 4, "SteadyInputs is its fields and nothing else");
    ShadeTerms::SteadyInputs in{};
    in.CenterX = CenterX;
    in.CenterY = CenterY;
    in.OffsetX = ViewOffsetX;
    in.OffsetY = ViewOffsetY;
    in.Vd = ViewerDistance;
    for (int k = 0; k < 3; ++k) {
        in.Sn[k] = RotSinNeg[k];
        in.Cn[k] = RotCosNeg[k];
        in.K[k] = LightRec.Color[k];
        in.M[k] = LightRec.Ambient[k];
        in.Obj[k] = ObjectColorF[k];
    }
    in.LightDir = LightRec.Direction;
    in.Texel = UniformTexel;
    in.FlatColorMode = CurrentChar.FlatColor;
    in.Color[0] = CurrentChar.Color.R;
    in.Color[1] = CurrentChar.Color.G;
    in.Color[2] = CurrentChar.Color.B;
    in.Arrangement = ArrangementType;
    in.FrameIndex = FrameIndex;
    in.FrameCount = FrameCount;
    in.Uniform = FillUniform;
    in.DrawPixels = DrawPixels != 0;
    in.Box = TrackShadeBox;
    if (!keepSteady || !SameWords(in, t->Steady)) {
        MakeSteadyTerms(in, t);
        t->Steady = in;
    }

    // The fill's own terms: its plane, its depths, its wall and its light.
    t->NX = PlaneNormal.X;
    t->NY = PlaneNormal.Y;
    t->NZ = PlaneNormal.Z;
    t->NegD = -PlaneD;
    t->Face = FaceMode != 0;
    t->ZMin = DepthMin;
    t->ZMax = DepthMax;

    // Lighting of a wall across its width.
    t->SideLit = Lighting == 1 && DrawingSides == 1 && SideMode != 2;
    t->CornerAX = CornerA.X;
    t->CornerAY = CornerA.Y;
    const float lx = CornerB.X - CornerA.X, ly = CornerB.Y - CornerA.Y;
    t->WallLength = std::sqrt(lx * lx + ly * ly);
    t->NormalB = NormalB;
    t->NormalSpan = NormalA - NormalB;

    t->HalfLight = Facing == 2;
    // With the light the same for every pixel (LightDot does not change while a face or an
    // unlit wall is filled), its terms are too.
    t->FixedLight = !t->SideLit && !t->Band;
    LightTerms(*t, LightDot, t->Highlight, t->FixedKL, t->FixedEK);
    const float texel3[3] = {t->Texel.X, t->Texel.Y, t->Texel.Z};
    t->FixedColorClear = t->Uniform && t->FixedLight;
    for (int k = 0; k < 3; ++k) {
        // A wall lit across its width has L = 1.25 n.l (or half that) at most, with n and l of
        // length 1 at most.
        const float kl = t->FixedLight ? std::fabs(t->FixedKL[k]) : 1.26f * std::fabs(t->K[k]) + std::fabs(t->M[k]);
        t->StepSlack[k] = kStepSlackPerLight * (1 + kl);
        const float v = texel3[k] * t->FixedKL[k] + t->K10[k] + t->FixedEK[k];
        if (!ClearOfSteps(v, t->StepSlack[k])) t->FixedColorClear = false;
        t->FixedColor[k] = TruncI(std::min(1.0f, std::max(0.0f, v)) * 255);
    }
    // Only the front face's loop of one colour without a box asks it.
    t->CanvasInRange = t->Face && !t->SideLit && t->FixedColorClear && !t->Box &&
                       CanvasProjectsInRange(*t, CanvasWidth, CanvasHeight);
    // In the order of kFillLanes.
    const float values[] = {t->NX,           t->NZ * t->Vd,   t->NegD,         t->ZMin,        t->ZMax,
                            t->CornerAX,     t->CornerAY,     t->WallLength,   t->NormalB.X,   t->NormalB.Y,
                            t->NormalB.Z,    t->NormalSpan.X, t->NormalSpan.Y, t->NormalSpan.Z};
    SetLanes(t, kFillLanes, values);
    SetLanes3(t, kLFixedKL, t->FixedKL);
    SetLanes3(t, kLFixedEK, t->FixedEK);
    SetLanes3(t, kLSlack, t->StepSlack);
    for (int k = 0; k < 3; ++k)
        for (int& x : t->FixedLanes[k]) x = t->FixedColor[k];
}

// Splits the light so that a pixel is colour * KL + K10 + EK. A dot product of 1 becomes 1.25, so
// KL is 1.25 * K + M and the excess 0.25 * K goes into EK, which brightens towards the light's
// colour regardless of the surface. With HalfLight the same dot product gives 0.625 and no excess.
// FetchColor follows the same steps.
void CubicRenderer::LightTerms(const ShadeTerms& t, float L, float hl, float* KL, float* EK) {
    if (t.HalfLight) L /= 2;
    L *= 1.25f;
    // A surface turned away from the light falls back to the ambient part and the constant tenth,
    // and is not darkened further.
    if (L < 0) L = 0;
    float E = L > 1 ? L - 1 : 0;
    // Added after the halving and clamping, so the highlight shows in full on surfaces that get no
    // direct light.
    if (hl != 0) E += hl;
    for (int k = 0; k < 3; ++k) {
        KL[k] = t.K[k] * L + t.M[k];
        EK[k] = E * t.K[k];
    }
}

void CubicRenderer::BeginShading() {
    ShadePending();
    MakeShadeTerms(&Terms, TermsMade);
    TermsMade = TermsReady = true;
}

void CubicRenderer::EndShading() {
    ShadePending();
    MergeFillFrame();
    TermsReady = false;
}

void CubicRenderer::Pend(int start, int end, int row, int coverage) {
    if (end <= start) return;
    if (PendingEnd != PendingStart &&
        (row != PendingRow || start != PendingEnd || PendingEnd - PendingStart + (end - start) > kPendingPixels))
        ShadePending();
    if (PendingEnd == PendingStart) {
        PendingRow = row;
        PendingStart = PendingEnd = start;
    }
    uint8_t* const at = PendingAlpha + (PendingEnd - PendingStart);
    const int alpha = CoverageAlpha(coverage);
    if (end - start == 1)
        *at = static_cast<uint8_t>(alpha);
    else
        std::memset(at, alpha, static_cast<size_t>(end - start));
    PendingEnd = end;
}

void CubicRenderer::ShadePending() {
    if (PendingEnd == PendingStart) return;
    const int start = PendingStart, end = PendingEnd;
    PendingEnd = PendingStart;
    ShadeSpan(start, end, PendingRow, 0, PendingAlpha);
}

namespace {

// ShadeRun's two loops are inlined into it: it runs for single pixels too, where a call of each
// would cost more than the pixel.

// One row of a run, and what its shaded pixels add up to, handed from one of ShadeRun's loops to
// the next.
struct RunState {
    float DY = 0;  // the row's offset from the centre, as the projection back to the plane wants it
    float* Depth = nullptr;
    uint8_t* Alpha = nullptr;
    uint8_t* Color = nullptr;
    int FullAlpha = 0;  // alpha of a fetched colour at the run's coverage
    const uint8_t* Alphas = nullptr;  // or each pixel's, from column AlphaStart on
    int AlphaStart = 0;
    int Width = 0;  // of the canvas's rows
    // MinCol and MaxCol mean nothing until this is true; the first pixel that passes the depth
    // test sets them.
    bool Shaded = false;
    int MinCol = 0, MaxCol = 0;
    // The box of the scalar loop's points in the character's frame, NaN coordinates kept apart
    // (the vector loops keep theirs in FillFrame).
    bool Framed = false, XNaN = false, YNaN = false;
    // The limits start inside out, so the first real coordinate replaces both ends. If none
    // arrives, the minimum stays above the maximum, and ShadeRun takes that as an empty axis.
    float QMinX = INFINITY, QMaxX = -INFINITY, QMinY = INFINITY, QMaxY = -INFINITY;
    // Ends as the value of the last shaded pixel, since ShadeRun stores it back in the member as a
    // pixel-by-pixel pass would leave it.
    float LightDot = 0;
};

// The x and y of four points in the character's frame (ToCharFrame lane by lane).
__attribute__((always_inline)) inline void ToCharFrame4(const CubicRenderer::ShadeTerms& T, __m128 pX, __m128 pY,
                                                        __m128 pZ, __m128* qX, __m128* qY) {
    auto Ln = [&T](int lane) { return _mm_load_ps(T.Lanes[lane]); };
    const __m128 aZ = _mm_sub_ps(pZ, Ln(kLVd));
    const __m128 f = _mm_add_ps(_mm_mul_ps(pY, Ln(kLSnz)), _mm_mul_ps(pX, Ln(kLCnz)));
    const __m128 e = _mm_sub_ps(_mm_mul_ps(pY, Ln(kLCnz)), _mm_mul_ps(pX, Ln(kLSnz)));
    const __m128 l = _mm_sub_ps(_mm_mul_ps(aZ, Ln(kLCnx)), _mm_mul_ps(e, Ln(kLSnx)));
    const __m128 y = _mm_add_ps(_mm_mul_ps(aZ, Ln(kLSnx)), _mm_mul_ps(e, Ln(kLCnx)));
    const __m128 x = _mm_sub_ps(_mm_mul_ps(f, Ln(kLCny)), _mm_mul_ps(l, Ln(kLSny)));
    *qX = _mm_add_ps(x, _mm_setzero_ps());
    *qY = _mm_add_ps(y, _mm_setzero_ps());
}

// The next group of four columns of a span that goes on from col to end, on a row width columns
// wide: its first column and the lanes of the span in it (lanes lo..hi - 1). Within the span the
// group is the next four columns. A span that does not end on a fourth takes the columns after its
// end as the unused lanes where the row has them, so that the group reads nothing the one before
// stored (a read over a part of a just-stored group waits for that store); at the row's end it
// takes its last four columns once more, those shaded already masked off.
struct Group {
    int Base = 0, Lo = 0, Hi = 4;
    __m128 Valid;
};
__attribute__((always_inline)) inline bool NextGroup(int col, int end, int width, Group* g) {
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    if (col + 4 <= end) {
        g->Base = col;
        g->Lo = 0;
        g->Hi = 4;
        g->Valid = _mm_castsi128_ps(_mm_set1_epi32(-1));
    } else if (col >= end) {
        return false;
    } else if (col + 4 <= width) {
        g->Base = col;
        g->Lo = 0;
        g->Hi = end - col;
        g->Valid = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(end - col), lane));
    } else if (end >= 4) {
        g->Base = end - 4;
        g->Lo = col - g->Base;
        g->Hi = 4;
        g->Valid = _mm_castsi128_ps(_mm_cmpgt_epi32(lane, _mm_set1_epi32(col - g->Base - 1)));
    } else {
        return false;
    }
    return true;
}

// The alphas of a group's lanes of the span, a byte each (0 in the others): alphas[offset + i],
// or fullAlpha without alphas.
__attribute__((always_inline)) inline uint32_t GroupAlphas(const uint8_t* alphas, int offset, int fullAlpha,
                                                          const Group& g) {
    if (!alphas) return static_cast<uint32_t>(fullAlpha) * 0x01010101u;
    uint32_t word = 0;
    if (g.Lo == 0 && g.Hi == 4) {
        std::memcpy(&word, alphas + offset, 4);
    } else {
        for (int i = g.Lo; i < g.Hi; ++i) word |= static_cast<uint32_t>(alphas[offset + i]) << (8 * i);
    }
    return word;
}

// Four bytes, one a lane, widened to the lanes' ints.
__attribute__((always_inline)) inline __m128i WidenBytes(uint32_t word) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero), zero);
}

// Four pixels back into the colour plane: LoadColors4's lanes as twelve bytes.
__attribute__((always_inline)) inline void StoreColors(uint8_t* at, __m128i px) {
    // Each pair of pixels into six bytes of its half, then the halves side by side.
    const __m128i low = _mm_set_epi32(0, -1, 0, -1);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(px, low), _mm_srli_epi64(_mm_andnot_si128(low, px), 8));
    const __m128i low64 = _mm_set_epi32(0, 0, -1, -1);
    const __m128i bytes =
        _mm_or_si128(_mm_and_si128(pairs, low64), _mm_srli_si128(_mm_andnot_si128(low64, pairs), 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
    std::memcpy(at + 8, &last, 4);
}

// Four pixels from alphaAt and colorAt on, those of pass: colours px (blue, green, red in the low
// three bytes of each lane) over what the planes hold (alpha bytes a0Word, a0 the same widened),
// each at its alpha (the bytes of alphaWord). A lane of write is nearer than what it covers; the
// others only fill a partly covered pixel up. The lanes outside pass are stored as they were.
__attribute__((always_inline)) inline void StoreFour(uint8_t* alphaAt, uint8_t* colorAt, uint32_t a0Word, __m128i a0,
                                                     int passBits, __m128i pass, __m128i write, __m128i px,
                                                     uint32_t alphaWord) {
    if (passBits == 15 && a0Word == 0) {
        // Four clear pixels take their colours and alphas as they are.
        std::memcpy(alphaAt, &alphaWord, 4);
        StoreColors(colorAt, px);
        return;
    }
    auto sel = [](__m128i m, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); };
    const __m128i zero = _mm_setzero_si128(), v255 = _mm_set1_epi32(255);
    const __m128i a = WidenBytes(alphaWord);
    const __m128i old = LoadColors4(colorAt);
    const __m128i clear = _mm_cmpeq_epi32(a0, zero);
    // Behind, a pixel is only filled up to full; its new alpha at most 255. Over a clear pixel the
    // colour is taken as it is (the sum there is a and never over 255).
    const __m128i over = _mm_andnot_si128(write, _mm_cmpgt_epi32(_mm_add_epi32(a0, a), v255));
    const __m128i own = sel(over, _mm_sub_epi32(v255, a0), a);
    __m128i na = _mm_add_epi32(a0, own);
    na = sel(_mm_cmpgt_epi32(na, v255), v255, na);
    __m128i mixed = px;
    if (_mm_movemask_epi8(_mm_andnot_si128(clear, pass))) {
        // t (k - v) + v a channel, t = own / na within 0..1, so the sum lies between v and k.
        const __m128 t = _mm_div_ps(_mm_cvtepi32_ps(own), _mm_cvtepi32_ps(na));
        const __m128i byte = _mm_set1_epi32(255);
        mixed = zero;
        for (int shift = 0; shift < 24; shift += 8) {
            const __m128i v = _mm_and_si128(_mm_srli_epi32(old, shift), byte);
            const __m128i k = _mm_and_si128(_mm_srli_epi32(px, shift), byte);
            const __m128 m = _mm_add_ps(_mm_mul_ps(t, _mm_cvtepi32_ps(_mm_sub_epi32(k, v))), _mm_cvtepi32_ps(v));
            mixed = _mm_or_si128(mixed, _mm_slli_epi32(_mm_cvttps_epi32(m), shift));
        }
        mixed = sel(clear, px, mixed);
    }
    StoreColors(colorAt, sel(pass, mixed, old));
    const __m128i alpha16 = _mm_packs_epi32(sel(pass, na, a0), zero);
    const int alphaOut = _mm_cvtsi128_si32(_mm_packus_epi16(alpha16, zero));
    std::memcpy(alphaAt, &alphaOut, 4);
}

// The general loop below for a front face whose colour is FixedColor, as long as the pixels are
// ordinary ones (a plane that the row crosses, points the sampler takes): a face takes every
// pixel, so there is no depth to compare, no light to work out and no colour to sample. Returns
// the first column it left to the general loop.
// Without framed, the points are not worked out: the pixels grow no ShadeBox and every point of
// the canvas is known to sample normally.
template <bool framed>
__attribute__((always_inline)) inline int ShadeFaceRun(const CubicRenderer::ShadeTerms& T, RunState& run,
                                                      float (*frame)[4], int col, int end) {
    // Loaded where they are used: kept in locals, they would be copied for every span.
    auto Ln = [&T](int lane) { return _mm_load_ps(T.Lanes[lane]); };
    const float dY = run.DY;
    float* const depth = run.Depth;
    uint8_t* const alphaRow = run.Alpha;
    uint8_t* const colorRow = run.Color;
    const uint8_t* const alphas = run.Alphas;
    const int alphaStart = run.AlphaStart;
    const int fullAlpha = run.FullAlpha;
    bool shaded = run.Shaded;
    int minCol = run.MinCol, maxCol = run.MaxCol;

    auto sel = [](__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); };
    const __m128 vNYdY = _mm_set1_ps(T.NY * dY);
    const __m128 vDY = _mm_set1_ps(dY);
    const __m128 vFaceDepth = _mm_set1_ps(-900000.0f);
    const __m128 vAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 vSampleRange = _mm_set1_ps(kSampleRange);
    const __m128i vLane = _mm_set_epi32(3, 2, 1, 0);
    const __m128 vQInf = _mm_set1_ps(INFINITY), vQNegInf = _mm_set1_ps(-INFINITY);
    __m128 vQMinX = _mm_load_ps(frame[0]), vQMaxX = _mm_load_ps(frame[1]);
    __m128 vQMinY = _mm_load_ps(frame[2]), vQMaxY = _mm_load_ps(frame[3]);
    const uint32_t colour = static_cast<uint32_t>(T.FixedColor[2] & 255) |
                            static_cast<uint32_t>(T.FixedColor[1] & 255) << 8 |
                            static_cast<uint32_t>(T.FixedColor[0] & 255) << 16;
    const __m128i px = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i all = _mm_set1_epi32(-1);
    Group g;
    while (NextGroup(col, end, run.Width, &g)) {
        const int base = g.Base;
        const __m128 valid = g.Valid;
        // Projection back to the plane. A ray along the plane gives infinite or NaN coordinates,
        // out of the sampler's range below, so that it goes the general way too.
        const __m128 colF = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(base), vLane));
        const __m128 dX = _mm_sub_ps(_mm_sub_ps(colF, Ln(kLCenterX)), Ln(kLOffsetX));
        const __m128 sv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Ln(kLNX), dX), vNYdY), Ln(kLNZdZ));
        const __m128 kv = _mm_div_ps(Ln(kLNegD), sv);
        const __m128 pX = _mm_mul_ps(dX, kv), pY = _mm_mul_ps(vDY, kv), pZ = _mm_mul_ps(Ln(kLVd), kv);
        // The character frame.
        __m128 qX = pX, qY = pY;
        if (framed) {
            ToCharFrame4(T, pX, pY, pZ, &qX, &qY);
            const __m128 inRange = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(qX, vAbsMask), vSampleRange),
                                              _mm_cmplt_ps(_mm_and_ps(qY, vAbsMask), vSampleRange));
            if (_mm_movemask_ps(_mm_andnot_ps(inRange, valid))) break;  // before anything is stored
        }

        uint8_t* const alphaAt = alphaRow + base;
        uint32_t a0Word;
        std::memcpy(&a0Word, alphaAt, 4);
        const __m128i a0 = WidenBytes(a0Word);
        const __m128 clear = _mm_castsi128_ps(_mm_cmpeq_epi32(a0, _mm_setzero_si128()));
        // A face takes every pixel: the depths it covers are read only for the lanes outside the
        // span (a depth row not touched since the last image would otherwise hold each group up).
        const __m128 faceDepth = sel(clear, pZ, vFaceDepth);
        if (g.Lo == 0 && g.Hi == 4)
            _mm_storeu_ps(depth + base, faceDepth);
        else
            _mm_storeu_ps(depth + base, sel(valid, faceDepth, _mm_loadu_ps(depth + base)));
        const int passBits = _mm_movemask_ps(valid);
        if (!shaded) {
            minCol = base + __builtin_ctz(static_cast<unsigned>(passBits));
            shaded = true;
        }
        maxCol = base + g.Hi - 1;
        if (framed) {
            vQMinX = _mm_min_ps(sel(valid, qX, vQInf), vQMinX);
            vQMaxX = _mm_max_ps(sel(valid, qX, vQNegInf), vQMaxX);
            vQMinY = _mm_min_ps(sel(valid, qY, vQInf), vQMinY);
            vQMaxY = _mm_max_ps(sel(valid, qY, vQNegInf), vQMaxY);
        }
        StoreFour(alphaAt, colorRow + static_cast<size_t>(base) * 3, a0Word, a0, passBits, _mm_castps_si128(valid),
                  all, px, GroupAlphas(alphas, base - alphaStart, fullAlpha, g));
        col = base + g.Hi;
    }
    // In range, so no NaN.
    if (framed) {
        _mm_store_ps(frame[0], vQMinX);
        _mm_store_ps(frame[1], vQMaxX);
        _mm_store_ps(frame[2], vQMinY);
        _mm_store_ps(frame[3], vQMaxY);
    }
    run.Shaded = shaded;
    run.MinCol = minCol;
    run.MaxCol = maxCol;
    return col;
}

// Four pixels at a time for a fill that is the same everywhere, sampled in the character's frame:
// the same operations on the same values, lane by lane (SSE arithmetic is the scalar one; no
// operation is merged or reordered), or the texel itself where that gives the same bytes. One
// instance per kind of plane (face or wall) and light, so that each loop keeps only its own terms
// in registers.
template <bool face, bool sideLit, bool box>
__attribute__((always_inline)) inline int ShadeRunVector(const CubicRenderer::ShadeTerms& T, RunState& run,
                                                        float (*frame)[4], int col, int end) {
    // Loaded where they are used: kept in locals, they would be copied for every span.
    auto Ln = [&T](int lane) { return _mm_load_ps(T.Lanes[lane]); };
    auto LnI = [&T](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(T.FixedLanes[k])); };
    const float dY = run.DY;
    float* const depth = run.Depth;
    uint8_t* const alphaRow = run.Alpha;
    uint8_t* const colorRow = run.Color;
    const float wallLength = T.WallLength;
    const float highlight = T.Highlight;
    const bool halfLight = T.HalfLight;
    const bool grey = T.Grey;
    const int channels = grey ? 1 : 3;
    const int fullAlpha = run.FullAlpha;
    const uint8_t* const alphas = run.Alphas;
    const int alphaStart = run.AlphaStart;
    // The run's totals live in locals: the byte stores of the planes could alias run's fields.
    bool shaded = run.Shaded;
    int minCol = run.MinCol, maxCol = run.MaxCol;
    float lightDot = run.LightDot;

    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    auto sel = [](__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); };
    auto truncI = [](__m128 v) {
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
        v = _mm_max_ps(v, _mm_set1_ps(-1073741824.0f));
        v = _mm_min_ps(v, _mm_set1_ps(1073741824.0f));
        return _mm_cvttps_epi32(v);
    };
    auto floorF = [&](__m128 v) {
        __m128i t = truncI(v);
        const __m128 below = _mm_cmplt_ps(v, _mm_cvtepi32_ps(t));
        t = _mm_add_epi32(t, _mm_castps_si128(below));
        return _mm_cvtepi32_ps(t);
    };
    const __m128 vNYdY = _mm_set1_ps(T.NY * dY);
    const __m128 vDY = _mm_set1_ps(dY);
    const __m128 vFar = _mm_set1_ps(100000.0f);
    const __m128 vFaceDepth = _mm_set1_ps(-900000.0f);
    const __m128 v255 = _mm_set1_ps(255.0f);
    const __m128 vSampleRange = _mm_set1_ps(kSampleRange);
    const bool fixedClear = T.FixedColorClear;
    // Lanes whose v is clear of the rounding steps (ClearOfSteps).
    const __m128 vAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // In a lane that is clear, the byte of v itself lies between the two equal ones (ByteOf never
    // decreases), so *byte is the pixel's byte: what clamping v to 0..1 and truncating v * 255 give.
    auto clearOfSteps = [&](__m128 v, __m128 slack, __m128i* byte) {
        const __m128 x = _mm_mul_ps(v, v255);
        auto byteOf = [&](__m128 y) { return _mm_cvttps_epi32(_mm_min_ps(v255, _mm_max_ps(y, zero))); };
        *byte = byteOf(_mm_sub_ps(x, slack));
        return _mm_and_ps(_mm_cmpord_ps(x, x),
                          _mm_castsi128_ps(_mm_cmpeq_epi32(*byte, byteOf(_mm_add_ps(x, slack)))));
    };
    const __m128 v125 = _mm_set1_ps(1.25f), vTwo = _mm_set1_ps(2.0f);
    const __m128i vLane = _mm_set_epi32(3, 2, 1, 0);
    const __m128 vQInf = _mm_set1_ps(INFINITY), vQNegInf = _mm_set1_ps(-INFINITY);
    __m128 vQMinX = _mm_load_ps(frame[0]), vQMaxX = _mm_load_ps(frame[1]);
    __m128 vQMinY = _mm_load_ps(frame[2]), vQMaxY = _mm_load_ps(frame[3]);
    __m128 vXNaN = _mm_load_ps(frame[4]), vYNaN = _mm_load_ps(frame[5]);
    // The light of the last shaded lane is the span's: the dots of its group and its lane are kept.
    __m128 lastDots = zero;
    int lastDotLane = -1;
    // Up to kStaged groups go through three stages, each over all of them before the next: the
    // depth test and the points in the character's frame, the light across a wall, then the colours
    // and stores. Each stage's work on one group is short, so that the processor takes several
    // groups of a stage at once rather than one long chain of divisions after another.
    constexpr int kStaged = 8;
    struct Staged {
        __m128 Pass, Write, QX, QY, L, E;
        uint32_t A0Word, AlphaWord;
        int Base, PassBits;
    };
    Staged staged[kStaged];
    int stagedCount = 0;
    Group g;
    for (;;) {
        const bool more = NextGroup(col, end, run.Width, &g);
        // A group over columns shaded before it reads what the groups before it store.
        if (!more || g.Lo > 0 || stagedCount == kStaged) {
            for (int i = 0; sideLit && i < stagedCount; ++i) {
                Staged& st = staged[i];
                const __m128 qX = st.QX, qY = st.QY;
                const __m128 ddx = _mm_sub_ps(qX, Ln(kLCornerAX)), ddy = _mm_sub_ps(qY, Ln(kLCornerAY));
                const __m128 D = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ddx, ddx), _mm_mul_ps(ddy, ddy)));
                __m128 t = wallLength > 0 ? _mm_sub_ps(one, _mm_div_ps(D, Ln(kLWallLength))) : one;
                t = _mm_max_ps(zero, t);
                t = _mm_min_ps(one, t);
                const __m128 nXv = _mm_add_ps(Ln(kLNBX), _mm_mul_ps(Ln(kLNSX), t));
                const __m128 nYv = _mm_add_ps(Ln(kLNBY), _mm_mul_ps(Ln(kLNSY), t));
                const __m128 nZv = _mm_add_ps(Ln(kLNBZ), _mm_mul_ps(Ln(kLNSZ), t));
                const __m128 dots =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(nXv, Ln(kLLX)), _mm_mul_ps(nYv, Ln(kLLY))), _mm_mul_ps(nZv, Ln(kLLZ)));
                if (i == stagedCount - 1) {
                    lastDots = dots;
                    lastDotLane = 31 - __builtin_clz(static_cast<unsigned>(st.PassBits));
                }
                __m128 L = dots;
                if (halfLight) L = _mm_div_ps(L, vTwo);
                L = _mm_mul_ps(L, v125);
                L = _mm_max_ps(zero, L);
                __m128 E = sel(_mm_cmpgt_ps(L, one), _mm_sub_ps(L, one), zero);
                if (highlight != 0) E = _mm_add_ps(E, Ln(kLHl));
                st.L = L;
                st.E = E;
            }
            for (int i = 0; i < stagedCount; ++i) {
                const Staged& st = staged[i];
                const int base = st.Base;
                const __m128 pass = st.Pass, qX = st.QX, qY = st.QY;
                const int passBits = st.PassBits;

                const __m128 wallL = st.L, wallE = st.E;
                // A channel's light factor and sheen: worked out where they are used, so that
                // they are not held for every channel across the loop.
                auto KL = [&](int k) {
                    return sideLit ? _mm_add_ps(_mm_mul_ps(Ln(kLK + k), wallL), Ln(kLM + k)) : Ln(kLFixedKL + k);
                };
                auto EK = [&](int k) { return sideLit ? _mm_mul_ps(wallE, Ln(kLK + k)) : Ln(kLFixedEK + k); };

                __m128i out[3];  // bytes 0..255 of red, green, blue
                // Where every shaded lane samples normally (a point within the range the sampler's floor
                // takes) and its colour is clear of the rounding steps, the texel gives the colour: the
                // sampler and the blend with the object colour are skipped.
                const __m128 inRange = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(qX, vAbsMask), vSampleRange),
                                                  _mm_cmplt_ps(_mm_and_ps(qY, vAbsMask), vSampleRange));
                bool direct = (_mm_movemask_ps(_mm_andnot_ps(inRange, pass)) == 0);
                if (direct && !sideLit && fixedClear) {
                    for (int k = 0; k < 3; ++k) out[k] = LnI(k);
                } else if (direct && sideLit) {
                    __m128 clearLanes = _mm_castsi128_ps(_mm_set1_epi32(-1));
                    for (int k = 0; k < channels; ++k) {
                        const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Ln(kLT0 + k), KL(k)), Ln(kLK10 + k)), EK(k));
                        clearLanes = _mm_and_ps(clearLanes, clearOfSteps(v, Ln(kLSlack + k), &out[k]));
                    }
                    direct = _mm_movemask_ps(_mm_andnot_ps(clearLanes, pass)) == 0;
                } else {
                    direct = false;
                }
                if (!direct) {
                    // SampleBilinear over four equal texels at (qX, qY).
                    const __m128 ddx = _mm_sub_ps(qX, floorF(qX)), ddy = _mm_sub_ps(qY, floorF(qY));
                    const __m128 ux = _mm_sub_ps(one, ddx), uy = _mm_sub_ps(one, ddy);
                    __m128 w00 = _mm_mul_ps(ux, uy);
                    __m128 w10 = _mm_sub_ps(uy, w00);
                    __m128 w01 = _mm_sub_ps(ux, w00);
                    __m128 w11 = _mm_add_ps(_mm_sub_ps(ddy, ux), w00);
                    w00 = _mm_mul_ps(w00, Ln(kLTW));
                    w10 = _mm_mul_ps(w10, Ln(kLTW));
                    w01 = _mm_mul_ps(w01, Ln(kLTW));
                    w11 = _mm_mul_ps(w11, Ln(kLTW));
                    const __m128 u = _mm_add_ps(_mm_add_ps(_mm_add_ps(w00, w10), w01), w11);
                    const __m128 uZero = _mm_cmpeq_ps(u, zero);
                    auto mix = [&](__m128 tv) {
                        const __m128 sum = _mm_add_ps(
                            _mm_add_ps(_mm_add_ps(_mm_mul_ps(tv, w00), _mm_mul_ps(tv, w10)), _mm_mul_ps(tv, w01)),
                            _mm_mul_ps(tv, w11));
                        return sel(uZero, zero, _mm_div_ps(sum, u));
                    };
                    const __m128 alpha = sel(uZero, zero, u);
                    const __m128 partial = _mm_cmpneq_ps(alpha, one);
                    const __m128 rest = _mm_sub_ps(one, alpha);
                    for (int k = 0; k < channels; ++k) {
                        __m128 cc = mix(Ln(kLT0 + k));
                        cc = sel(partial, _mm_add_ps(_mm_mul_ps(cc, alpha), _mm_mul_ps(Ln(kLObj + k), rest)), cc);
                        __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cc, KL(k)), Ln(kLK10 + k)), EK(k));
                        v = _mm_min_ps(one, v);
                        v = _mm_max_ps(zero, v);
                        out[k] = truncI(_mm_mul_ps(v, v255));
                    }
                }
                if (grey)
                    out[1] = out[2] = out[0];

                // Blue, green, red in each lane's low three bytes.
                const __m128i px = _mm_or_si128(_mm_or_si128(out[2], _mm_slli_epi32(out[1], 8)), _mm_slli_epi32(out[0], 16));
                StoreFour(alphaRow + base, colorRow + static_cast<size_t>(base) * 3, st.A0Word, WidenBytes(st.A0Word), passBits, _mm_castps_si128(pass),
                          _mm_castps_si128(st.Write), px, st.AlphaWord);
            }
            stagedCount = 0;
        }
        if (!more) break;
        const int base = g.Base;
        col = base + g.Hi;
        const __m128 valid = g.Valid;
        uint8_t* const alphaAt = alphaRow + base;
        uint32_t a0Word;
        std::memcpy(&a0Word, alphaAt, 4);
        const __m128i a0 = WidenBytes(a0Word);
        // Projection back to the plane.
        const __m128 colF = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(base), vLane));
        const __m128 dX = _mm_sub_ps(_mm_sub_ps(colF, Ln(kLCenterX)), Ln(kLOffsetX));
        const __m128 sv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Ln(kLNX), dX), vNYdY), Ln(kLNZdZ));
        const __m128 sNonZero = _mm_cmpneq_ps(sv, zero);
        const __m128 kv = _mm_div_ps(Ln(kLNegD), sv);
        const __m128 pX = sel(sNonZero, _mm_mul_ps(dX, kv), zero);
        const __m128 pY = sel(sNonZero, _mm_mul_ps(vDY, kv), zero);
        __m128 pZ = sel(sNonZero, _mm_mul_ps(Ln(kLVd), kv), vFar);
        if (!face) {
            pZ = _mm_max_ps(Ln(kLZMin), pZ);
            pZ = _mm_min_ps(Ln(kLZMax), pZ);
        }
        // Depth test. Whether each lane was a nearer pixel (write) or a fill-up behind. Where the
        // group lies within the span and every pixel was clear (a face, or a wall over nothing),
        // the depths it covers are not read: a depth row not touched since the last image would
        // otherwise hold each group up.
        const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
        const __m128 clear = _mm_castsi128_ps(_mm_cmpeq_epi32(a0, _mm_setzero_si128()));
        const bool whole = g.Lo == 0 && g.Hi == 4;
        __m128 pass = all, write = all;
        if (face) {
            const __m128 faceDepth = sel(clear, pZ, vFaceDepth);
            if (whole)
                _mm_storeu_ps(depth + base, faceDepth);
            else
                _mm_storeu_ps(depth + base, sel(valid, faceDepth, _mm_loadu_ps(depth + base)));
        } else if (whole && a0Word == 0) {
            _mm_storeu_ps(depth + base, pZ);
        } else {
            const __m128 old = _mm_loadu_ps(depth + base);
            write = _mm_or_ps(clear, _mm_cmpge_ps(old, pZ));
            // Behind: only a partly covered pixel may be filled up.
            const __m128i partly = _mm_and_si128(_mm_cmpgt_epi32(a0, _mm_setzero_si128()),
                                                 _mm_cmplt_epi32(a0, _mm_set1_epi32(255)));
            pass = _mm_or_ps(write, _mm_castsi128_ps(partly));
            _mm_storeu_ps(depth + base, sel(valid, sel(write, pZ, old), old));
        }
        pass = _mm_and_ps(pass, valid);
        const int passBits = _mm_movemask_ps(pass);
        if (passBits == 0) continue;
        const int firstLane = __builtin_ctz(static_cast<unsigned>(passBits));
        const int lastLane = 31 - __builtin_clz(static_cast<unsigned>(passBits));
        if (!shaded) {
            minCol = base + firstLane;
            shaded = true;
        }
        maxCol = base + lastLane;

        // The character frame.
        __m128 qX, qY;
        ToCharFrame4(T, pX, pY, pZ, &qX, &qY);

        // The fill's box over the shaded lanes.
        if (box) {
            vQMinX = _mm_min_ps(sel(pass, qX, vQInf), vQMinX);
            vQMaxX = _mm_max_ps(sel(pass, qX, vQNegInf), vQMaxX);
            vQMinY = _mm_min_ps(sel(pass, qY, vQInf), vQMinY);
            vQMaxY = _mm_max_ps(sel(pass, qY, vQNegInf), vQMaxY);
            vXNaN = _mm_or_ps(vXNaN, _mm_and_ps(pass, _mm_cmpunord_ps(qX, qX)));
            vYNaN = _mm_or_ps(vYNaN, _mm_and_ps(pass, _mm_cmpunord_ps(qY, qY)));
        }

        staged[stagedCount++] = Staged{pass, write, qX, qY, zero, zero, a0Word,
                                       GroupAlphas(alphas, base - alphaStart, fullAlpha, g), base, passBits};
    }
    if (lastDotLane >= 0) {
        float laneDots[4];
        _mm_storeu_ps(laneDots, lastDots);
        lightDot = laneDots[lastDotLane];
    }
    if (box) {
        _mm_store_ps(frame[0], vQMinX);
        _mm_store_ps(frame[1], vQMaxX);
        _mm_store_ps(frame[2], vQMinY);
        _mm_store_ps(frame[3], vQMaxY);
        _mm_store_ps(frame[4], vXNaN);
        _mm_store_ps(frame[5], vYNaN);
    }
    run.Shaded = shaded;
    run.MinCol = minCol;
    run.MaxCol = maxCol;
    run.LightDot = lightDot;
    return col;
}

// ShadeRunVector's instance for the fill's plane and light.
template <bool box>
__attribute__((always_inline)) inline int ShadeVector(const CubicRenderer::ShadeTerms& T, RunState& run,
                                                     float (*frame)[4], int col, int end) {
    return T.Face ? (T.SideLit ? ShadeRunVector<true, true, box>(T, run, frame, col, end)
                               : ShadeRunVector<true, false, box>(T, run, frame, col, end))
                  : (T.SideLit ? ShadeRunVector<false, true, box>(T, run, frame, col, end)
                               : ShadeRunVector<false, false, box>(T, run, frame, col, end));
}

// One pixel at a time: every kind of fill, light and highlight.
__attribute__((always_inline)) inline void ShadeRunScalar(CubicRenderer& renderer, const CubicRenderer::ShadeTerms& T,
                                                          RunState& run, int col, int end) {
    // Projection back to the plane.
    const float dY = run.DY;
    const float dZ = T.Vd;
    const float nX = T.NX, nYdY = T.NY * dY, nZdZ = T.NZ * dZ;
    const float negD = T.NegD;
    const float centerX = T.CenterX, offsetX = T.OffsetX;
    const bool face = T.Face;
    const float zMin = T.ZMin, zMax = T.ZMax;
    float* const depth = run.Depth;
    uint8_t* const alphaRow = run.Alpha;
    uint8_t* const colorRow = run.Color;

    // The character frame (InverseRotate about the eye's axis point).
    const float snx = T.Snx, cnx = T.Cnx, sny = T.Sny, cny = T.Cny, snz = T.Snz, cnz = T.Cnz;
    const float vd = T.Vd;
    auto toCharFrame = [&](const Vec3& p) {
        const Vec3 a = p - Vec3(0, 0, vd);
        const float f = a.Y * snz + a.X * cnz;
        const float e = a.Y * cnz - a.X * snz;
        const float l = a.Z * cnx - e * snx;
        const float y = a.Z * snx + e * cnx;
        const float x = f * cny - l * sny;
        const float z = f * sny + l * cny;
        return Vec3(x + 0.0f, y + 0.0f, z + vd);
    };

    const bool sideLit = T.SideLit;
    const float cornerAX = T.CornerAX, cornerAY = T.CornerAY;
    const float wallLength = T.WallLength;
    const Vec3 normalB = T.NormalB, normalSpan = T.NormalSpan;
    const Vec3 lightDir = T.LightDir;
    const bool charFrame = T.CharFrame;
    const bool flatColor = T.FlatColor;
    const bool band = T.Band;
    const float highlight = T.Highlight;
    const float* const K10 = T.K10;
    const float* const flatC = T.FlatC;
    const float* const objectC = T.ObjectC;
    const bool uniform = T.Uniform;
    const Vec4 texel = T.Texel;
    auto lightTerms = [&T](float L, float* KL, float* EK, float hl) {
        CubicRenderer::LightTerms(T, L, hl, KL, EK);
    };
    const float* const fixedKL = T.FixedKL;
    const float* const fixedEK = T.FixedEK;
    const bool fixedLight = T.FixedLight;
    const bool drawPixels = T.DrawPixels;
    const bool grey = T.Grey;
    const int channels = grey ? 1 : 3;
    const int fullAlpha = run.FullAlpha;
    const uint8_t* const alphas = run.Alphas;
    const int alphaStart = run.AlphaStart;
    // The run's totals live in locals: the byte stores of the planes could alias run's fields.
    bool shaded = run.Shaded;
    int minCol = run.MinCol, maxCol = run.MaxCol;
    bool framed = run.Framed, xNaN = run.XNaN, yNaN = run.YNaN;
    float qMinX = run.QMinX, qMaxX = run.QMaxX, qMinY = run.QMinY, qMaxY = run.QMaxY;
    float lightDot = run.LightDot;

    for (; col < end; ++col) {
        uint8_t* const alphaAt = alphaRow + col;
        const int a0 = *alphaAt;
        const float dX = col - centerX - offsetX;
        const float s = nX * dX + nYdY + nZdZ;
        Vec3 p;
        if (s != 0) {
            const float k = negD / s;
            p = Vec3(dX * k, dY * k, dZ * k);
        } else {
            p = Vec3(0, 0, 100000);
        }
        if (!face) {
            if (p.Z < zMin) p.Z = zMin;
            if (p.Z > zMax) p.Z = zMax;
        }
        int r;
        if (a0 == 0) {
            depth[col] = p.Z;
            r = 1;
        } else if (face) {
            depth[col] = -900000.0f;
            r = 1;
        } else if (depth[col] >= p.Z) {
            depth[col] = p.Z;
            r = 1;
        } else {
            r = (a0 > 0 && a0 < 255) ? 2 : 0;
        }
        if (r == 0) continue;
        if (!shaded) {
            minCol = col;
            shaded = true;
        }
        maxCol = col;
        float hl = highlight;
        if (band) {
            renderer.ApplyHighlight(p);
            hl = renderer.Highlight;
        }

        Vec3 q;
        bool haveQ = false;
        if (sideLit) {
            q = toCharFrame(p);
            haveQ = true;
            float dx = q.X - cornerAX, dy = q.Y - cornerAY;
            float D = std::sqrt(dx * dx + dy * dy);
            float t = wallLength > 0 ? 1 - D / wallLength : 1.0f;
            if (t < 0) t = 0;
            if (t > 1) t = 1;
            Vec3 n = normalB + normalSpan * t;
            lightDot = n.Dot(lightDir);
        }
        if (charFrame) {
            if (!haveQ) q = toCharFrame(p);
            // Rounding and TruncI never reverse an order, so the box of TruncI(x -+ 1) over the
            // run is that of the run's extremes; a NaN (TruncI 0) is kept apart.
            if (q.X < qMinX) qMinX = q.X;
            if (q.X > qMaxX) qMaxX = q.X;
            if (q.Y < qMinY) qMinY = q.Y;
            if (q.Y > qMaxY) qMaxY = q.Y;
            if (!(q.X == q.X)) xNaN = true;
            if (!(q.Y == q.Y)) yNaN = true;
            framed = true;
            p.X = q.X;
            p.Y = q.Y;
        }
        if (!drawPixels) continue;

        float col3[3];
        if (flatColor) {
            col3[0] = flatC[0];
            col3[1] = flatC[1];
            col3[2] = flatC[2];
        } else {
            Vec4 sm;
            if (uniform) {
                // SampleBilinear over four equal texels.
                int fx = FloorI(p.X), fy = FloorI(p.Y);
                float w00, w10, w01, w11;
                BilinearWeights(p.X - fx, p.Y - fy, w00, w10, w01, w11);
                w00 *= texel.W;
                w10 *= texel.W;
                w01 *= texel.W;
                w11 *= texel.W;
                float u = w00 + w10 + w01 + w11;
                if (u == 0) {
                    sm = Vec4(0, 0, 0, 0);
                } else {
                    const float x = (texel.X * w00 + texel.X * w10 + texel.X * w01 + texel.X * w11) / u;
                    if (grey)
                        sm = Vec4(x, x, x, u);
                    else
                        sm = Vec4(x, (texel.Y * w00 + texel.Y * w10 + texel.Y * w01 + texel.Y * w11) / u,
                                  (texel.Z * w00 + texel.Z * w10 + texel.Z * w01 + texel.Z * w11) / u, u);
                }
            } else {
                sm = renderer.SampleBilinear(p);
            }
            col3[0] = sm.X;
            col3[1] = sm.Y;
            col3[2] = sm.Z;
            const float alpha = sm.W;
            if (alpha != 1)
                for (int k = 0; k < channels; ++k) col3[k] = col3[k] * alpha + objectC[k] * (1 - alpha);
        }
        float KL[3], EK[3];
        const float* kl = fixedKL;
        const float* ek = fixedEK;
        if (!fixedLight) {
            lightTerms(lightDot, KL, EK, hl);
            kl = KL;
            ek = EK;
        }
        int out[3];
        for (int k = 0; k < channels; ++k) {
            float v = col3[k] * kl[k] + K10[k] + ek[k];
            if (v > 1) v = 1;
            if (v < 0) v = 0;
            out[k] = TruncI(v * 255);
        }
        if (grey) out[1] = out[2] = out[0];
        // out[] holds red, green, blue; the plane holds blue, green, red.
        uint8_t* const v = colorRow + static_cast<size_t>(col) * 3;
        int a = alphas ? alphas[col - alphaStart] : fullAlpha;
        if (a0 != 0) {
            if (r == 2 && a0 + a > 255) a = 255 - a0;
            int na = std::min(a0 + a, 255);
            *alphaAt = static_cast<uint8_t>(na);
            float t = static_cast<float>(a) / static_cast<float>(na);
            const int kb = static_cast<uint8_t>(out[2]), kg = static_cast<uint8_t>(out[1]),
                      kr = static_cast<uint8_t>(out[0]);
            v[0] = static_cast<uint8_t>(TruncI(t * (kb - v[0]) + v[0]));
            v[1] = static_cast<uint8_t>(TruncI(t * (kg - v[1]) + v[1]));
            v[2] = static_cast<uint8_t>(TruncI(t * (kr - v[2]) + v[2]));
        } else {
            *alphaAt = static_cast<uint8_t>(a);
            v[0] = static_cast<uint8_t>(out[2]);
            v[1] = static_cast<uint8_t>(out[1]);
            v[2] = static_cast<uint8_t>(out[0]);
        }
    }
    run.Shaded = shaded;
    run.MinCol = minCol;
    run.MaxCol = maxCol;
    run.Framed = framed;
    run.XNaN = xNaN;
    run.YNaN = yNaN;
    run.QMinX = qMinX;
    run.QMaxX = qMaxX;
    run.QMinY = qMinY;
    run.QMaxY = qMaxY;
    run.LightDot = lightDot;
}

}  // namespace

void CubicRenderer::ShadeRun(int start, int end, int row, int c) {
    ShadeSpan(start, end, row, CoverageAlpha(c), nullptr);  // the fetched colour's alpha is always 255
}

// ShadePixel for the pixels start..end - 1 of one row. The terms that are the same along the row,
// the face or the wall are worked out once and the state is kept in locals (the byte stores of
// the planes could otherwise alias every member); each pixel's own expressions keep ShadePixel's
// order of operations, so every result is the same.
void CubicRenderer::ShadeSpan(int start, int end, int row, int alpha, const uint8_t* alphas) {
    ShadeTerms own;
    if (!TermsReady) MakeShadeTerms(&own);
    const ShadeTerms& T = TermsReady ? Terms : own;
    RunState run;
    run.DY = row - T.CenterY + T.OffsetY;
    run.Depth = DepthBuffer.get() + static_cast<size_t>(row) * CanvasWidth;
    run.Alpha = AlphaPlane + static_cast<size_t>(row) * CanvasWidth;
    run.Color = ColorPlane + static_cast<size_t>(row) * Stride;
    run.FullAlpha = alpha;
    run.Alphas = alphas;
    run.AlphaStart = start;
    run.Width = CanvasWidth;
    run.LightDot = LightDot;
    int col = start;
    // Four at a time wherever the row has four columns (NextGroup).
    if (T.Uniform && T.CharFrame && !T.FlatColor && !T.Band && T.DrawPixels && CanvasWidth >= 4) {
        if (T.Face && !T.SideLit && T.FixedColorClear)
            col = T.CanvasInRange ? ShadeFaceRun<false>(T, run, FillFrame, col, end)
                                  : ShadeFaceRun<true>(T, run, FillFrame, col, end);
        if (col < end)
            col = T.Box ? ShadeVector<true>(T, run, FillFrame, col, end) : ShadeVector<false>(T, run, FillFrame, col, end);
    }
    if (col < end) ShadeRunScalar(*this, T, run, col, end);

    // Outside a fill the vector loops' box is merged at once.
    if (!TermsReady) MergeFillFrame();
    if (!run.Shaded) return;
    Grow(PixelBox, run.MinCol, row);
    Grow(PixelBox, run.MaxCol, row);
    if (run.Framed) GrowShadeBox(ShadeBox, run.QMinX, run.QMaxX, run.QMinY, run.QMaxY, run.XNaN, run.YNaN);
    LightDot = run.LightDot;
    if (!T.Band) Highlight = T.Highlight;
}

void CubicRenderer::MergeFillFrame() {
    // TruncI never reverses an order, so the box of the lanes' extremes is that of each span's.
    float q[4];
    for (int i = 0; i < 4; ++i) {
        const float* lanes = FillFrame[i];
        q[i] = lanes[0];
        for (int k = 1; k < 4; ++k) q[i] = i % 2 == 0 ? std::min(q[i], lanes[k]) : std::max(q[i], lanes[k]);
    }
    auto any = [](const float* lanes) {
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t b;
            std::memcpy(&b, &lanes[k], sizeof b);
            bits |= b;
        }
        return bits != 0;
    };
    GrowShadeBox(ShadeBox, q[0], q[1], q[2], q[3], any(FillFrame[4]), any(FillFrame[5]));
    for (int k = 0; k < 4; ++k) {
        FillFrame[0][k] = FillFrame[2][k] = kInf;
        FillFrame[1][k] = FillFrame[3][k] = -kInf;
        FillFrame[4][k] = FillFrame[5][k] = 0;
    }
}

void CubicRenderer::GrowPixelBox(int col, int row) { Grow(PixelBox, col, row); }

void CubicRenderer::ApplyHighlight(const Vec3& p) {
    Highlight = 0;
    if (ArrangementType == 8) {
        float h = static_cast<float>(FrameCount - 1);
        Highlight = h != 0 ? 0.8f * (1 - FrameIndex / h) : 0.8f;
    } else if (ArrangementType == 6 || ArrangementType == 7) {
        float x = p.X;
        // Slants the band: a point 30 further along Y behaves like one 20 further along X.
        if (ArrangementType == 7) x += p.Y / 1.5f;
        // The band is full from b0 to b1, rises from b2 to b0 and falls from b1 to b3. With b2
        // 100, b0 140, b1 160 and b3 200, x = 110 gives 0.8 * 10 / 40 = 0.2 and x = 180 gives 0.4.
        // The strict comparisons between limits rule out a division by zero for a ramp without
        // width.
        const float b0 = static_cast<float>(HighlightBand[0]), b1 = static_cast<float>(HighlightBand[1]);
        const float b2 = static_cast<float>(HighlightBand[2]), b3 = static_cast<float>(HighlightBand[3]);
        if (x >= b0 && x <= b1)
            Highlight = 0.8f;
        else if (x >= b2 && x < b0 && b0 > b2)
            Highlight = 0.8f * (x - b2) / (b0 - b2);
        else if (x > b1 && x <= b3 && b3 > b1)
            Highlight = 0.8f * (b3 - x) / (b3 - b1);
    }
}

// Changes p as well as LightDot: for a character with FlatColor 0 its X and Y come back in the
// character's frame, ready for FetchColor. Faces and unlit walls keep the LightDot they were
// given.
void CubicRenderer::Light(Vec3& p) {
    // Both steps want the point in the character's frame; it is worked out once.
    Vec3 q;
    bool haveQ = false;
    if (Lighting == 1 && DrawingSides == 1 && SideMode != 2) {
        q = ToCharFrame(p);
        haveQ = true;
        float lx = CornerB.X - CornerA.X, ly = CornerB.Y - CornerA.Y;
        float dx = q.X - CornerA.X, dy = q.Y - CornerA.Y;
        float L = std::sqrt(lx * lx + ly * ly), D = std::sqrt(dx * dx + dy * dy);
        float t = L > 0 ? 1 - D / L : 1.0f;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        Vec3 n = NormalB + (NormalA - NormalB) * t;
        LightDot = n.Dot(LightRec.Direction);
    }
    if (CurrentChar.FlatColor == 0) {
        if (!haveQ) q = ToCharFrame(p);
        // A margin of one on each side of the point.
        int l = TruncI(q.X - 1), r = TruncI(q.X + 1), t = TruncI(q.Y - 1), b = TruncI(q.Y + 1);
        if (l < ShadeBox.Left) ShadeBox.Left = l;
        if (r > ShadeBox.Right) ShadeBox.Right = r;
        if (t < ShadeBox.Top) ShadeBox.Top = t;
        if (b > ShadeBox.Bottom) ShadeBox.Bottom = b;
        p.X = q.X;
        p.Y = q.Y;
    }
}

Vec4 CubicRenderer::FetchTexel(int x, int y) {
    int r = 0, g = 0, b = 0;
    if (Source) {
        Source->FillColorAt(x, y, &r, &g, &b);
    } else {
        // Without a source the fill is the object's colour, cut from 16 bits to 8: 65535 >> 8 is
        // 255, which becomes 1.0.
        r = ObjectColor.R >> 8;
        g = ObjectColor.G >> 8;
        b = ObjectColor.B >> 8;
    }
    return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

Vec4 CubicRenderer::SampleBilinear(const Vec3& p) {
    // Floor rather than truncation keeps the fractions within 0..1 for negative coordinates too:
    // -1.25 lies between texels -2 and -1 with fraction 0.75.
    int fx = FloorI(p.X), fy = FloorI(p.Y);
    Vec4 t00, t10, t01, t11;
    if (FillUniform) {
        // The same sums over four equal texels, without asking the source four times a pixel.
        t00 = t10 = t01 = t11 = UniformTexel;
    } else {
        t00 = FetchTexel(fx, fy);
        t10 = FetchTexel(fx + 1, fy);
        t01 = FetchTexel(fx, fy + 1);
        t11 = FetchTexel(fx + 1, fy + 1);
    }
    float w00, w10, w01, w11;
    BilinearWeights(p.X - fx, p.Y - fy, w00, w10, w01, w11);
    // Weighting by alpha keeps a transparent texel's colour out of the mix. Dividing by u
    // afterwards restores the colour's strength, and u itself is returned as the alpha.
    w00 *= t00.W;
    w10 *= t10.W;
    w01 *= t01.W;
    w11 *= t11.W;
    float u = w00 + w10 + w01 + w11;
    if (u == 0) return Vec4(0, 0, 0, 0);
    return Vec4((t00.X * w00 + t10.X * w10 + t01.X * w01 + t11.X * w11) / u,
                (t00.Y * w00 + t10.Y * w10 + t01.Y * w01 + t11.Y * w11) / u,
                (t00.Z * w00 + t10.Z * w10 + t01.Z * w01 + t11.Z * w11) / u, u);
}

BgraPixel CubicRenderer::FetchColor(const Vec3& p) {
    float c[3], alpha;
    if (CurrentChar.FlatColor == 1) {
        c[0] = CurrentChar.Color.R / 65535.0f;
        c[1] = CurrentChar.Color.G / 65535.0f;
        c[2] = CurrentChar.Color.B / 65535.0f;
        alpha = 1;
    } else {
        Vec4 s = SampleBilinear(p);
        c[0] = s.X;
        c[1] = s.Y;
        c[2] = s.Z;
        alpha = s.W;
        if (alpha != 1) {
            for (int k = 0; k < 3; ++k) c[k] = c[k] * alpha + ObjectColorF[k] * (1 - alpha);
            // The object's colour has filled the transparent part, so the result is opaque.
            // ShadeRun relies on this when it works out one alpha for the whole run.
            alpha = 1;
        }
    }
    // The same steps as LightTerms, and the two must stay alike, or single pixels and runs would
    // differ in shade.
    float L = LightDot;
    if (Facing == 2) L /= 2;
    L *= 1.25f;
    if (L < 0) L = 0;
    float E = L > 1 ? L - 1 : 0;
    if (Highlight != 0) E += Highlight;
    int out[3];
    for (int k = 0; k < 3; ++k) {
        float K = LightRec.Color[k], M = LightRec.Ambient[k];
        // With c 0.5, K 0.8, M 0.2 and LightDot 1, L is 1.25 and E 0.25: 0.5 * 1.2 + 0.08 + 0.2 =
        // 0.88, stored as 224.
        float v = c[k] * (K * L + M) + K / 10 + E * K;
        if (v > 1) v = 1;
        if (v < 0) v = 0;
        out[k] = TruncI(v * 255);
    }
    BgraPixel px;
    px.Set(static_cast<uint8_t>(out[0]), static_cast<uint8_t>(out[1]), static_cast<uint8_t>(out[2]),
           static_cast<uint8_t>(TruncI(alpha * 255)));
    return px;
}
