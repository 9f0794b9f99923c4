#include "geometry/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <emmintrin.h>

#include "geometry/filler.h"

CharBox LastCharBox;

namespace {

Render3DAlertFn g_alert = nullptr;

// Float to int, truncating toward zero; NaN and values beyond about a billion saturate so that
// a degenerate projection can never make the conversion undefined.
inline int TruncI(float v) {
    // One conversion settles the usual values: it gives INT_MIN for NaN and for values beyond
    // the int range, and at least 2^30 in size exactly for the values that saturate.
    const int t = _mm_cvttss_si32(_mm_set_ss(v));
    if (t > -1073741824 && t < 1073741824) return t;
    if (!(v == v)) return 0;
    return v > 0 ? 1073741824 : -1073741824;
}
inline int FloorI(float v) {
    int t = TruncI(v);
    return v < static_cast<float>(t) ? t - 1 : t;
}
inline bool Finite(const Vec2& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

inline void Grow(CharBox& b, int x, int y) {
    if (x < b.Left) b.Left = x;
    if (x > b.Right) b.Right = x;
    if (y < b.Top) b.Top = y;
    if (y > b.Bottom) b.Bottom = y;
}

// Twice the signed area of a closed polygon (positive for the winding whose edge normals
// (dy, -dx) point outward in y-down coordinates).
double SignedArea2(const DynArray<Vec2>& pts) {
    double a = 0;
    int n = pts.Count;
    for (int i = 0; i < n; ++i) {
        const Vec2& p = pts.Data[i];
        const Vec2& q = pts.Data[(i + 1) % n];
        a += static_cast<double>(p.X) * q.Y - static_cast<double>(q.X) * p.Y;
    }
    return a;
}

void ReversePoints(DynArray<Vec2>& pts) { std::reverse(pts.Data, pts.Data + pts.Count); }

// The pixel stage's terms for the length of one fill.
struct ShadingScope {
    explicit ShadingScope(CubicRenderer& r) : R(r) { R.BeginShading(); }
    ~ShadingScope() { R.EndShading(); }
    ShadingScope(const ShadingScope&) = delete;
    ShadingScope& operator=(const ShadingScope&) = delete;
    CubicRenderer& R;
};

// Weights of the four texels around a point with fractions dx, dy: (x, y), (x + 1, y),
// (x, y + 1), (x + 1, y + 1), in the order the sampler's sums need them.
inline void BilinearWeights(float dx, float dy, float& w00, float& w10, float& w01, float& w11) {
    w00 = (1 - dx) * (1 - dy);
    w10 = (1 - dy) - w00;
    w01 = (1 - dx) - w00;
    w11 = dy - (1 - dx) + w00;
}

}  // namespace

void SetRender3DMemoryAlert(Render3DAlertFn fn) { g_alert = fn; }
Render3DAlertFn GetRender3DMemoryAlert() { return g_alert; }

CubicRenderer::CubicRenderer() : Quad(4, 16), SideFaces(0, 16) {
    LightSource light;
    SetParams(WString(u"riro"), WString(u"ＭＳ Ｐゴシック"), 0, Vec2(400, 400), TextureInfo(), 0, 1, 1,
              Vec3(0, 0, 0), light, Rgb48(0, 0, 0), 100);
    SetSize(0, 0);
    for (int i = 0; i < 4; ++i) Quad.Add(Vec2(0, 0));
}

CubicRenderer::~CubicRenderer() = default;

void CubicRenderer::SetParams(const WString& text, const WString& font, int /*italic*/, Vec2 textBox,
                              TextureInfo texture, int /*a*/, int /*b*/, int depth, Vec3 rotation,
                              const LightSource& light, Rgb48 color, int /*perspective*/) {
    Text = text;
    FontName = font;
    Texture = texture;
    DepthControl = depth;
    Rotation = rotation;
    LightRec = light;
    ObjectColor = color;
    ObjectColorF[0] = color.R / 65535.0f;
    ObjectColorF[1] = color.G / 65535.0f;
    ObjectColorF[2] = color.B / 65535.0f;
    CenterX = textBox.X / 2;
    CenterY = textBox.Y / 2;
    LightRec.Direction = LightRec.Position;
    Normalize(LightRec.Direction);
    ViewOffsetX = 0;
    ViewOffsetY = 0;
    ViewOffsetZ = 100.0f;
}

void CubicRenderer::SetSize(int w, int h) {
    CanvasWidth = w;
    CanvasHeight = h;
    CenterX = static_cast<float>(w / 2);
    CenterY = static_cast<float>(h / 2);
}

void CubicRenderer::SetBuffers(uint8_t* colorBuffer, uint8_t* secondBuffer, uint8_t* outputBuffer) {
    ColorBuffer = colorBuffer;
    SecondBuffer = secondBuffer;
    OutputBuffer = outputBuffer;
}

void CubicRenderer::ImportParams(const RenderRequest& request) {
    const Tool3DStringData p = request.Params;
    FrameIndex = request.FrameIndex;
    FrameCount = request.FrameCount;
    ArrangementType = (request.Type >= 1 && request.Type <= 14) ? request.Type : 0;

    // Progress of an animated arrangement; a frame count that leaves nothing to divide by
    // counts as the first frame.
    float i = static_cast<float>(FrameIndex);
    float n = static_cast<float>(FrameCount);
    auto over = [&](float num, float den) { return den != 0 ? num / den : 0.0f; };
    Vec3 rot(0, 0, 0);
    switch (ArrangementType) {
    case 1:
    case 11: rot.Y = over(360 * i, n); break;
    case 2: rot.X = 90 - over(90 * i, n - 1); break;
    case 3: rot.X = 360 - over(360 * i, n); break;
    case 4:
    case 5: rot.Z = over(360 * i, n); break;
    default:
        rot.X = static_cast<float>(p.RotX);
        rot.Y = static_cast<float>(p.RotY);
        break;
    }

    LightSource light;
    light.Ambient[0] = light.Ambient[1] = light.Ambient[2] = 0.15f;
    const double pi = 3.1415927;
    double e = p.LightElevation * pi / 180;
    double az = p.LightAzimuth * pi / 180;
    light.Position.Z = static_cast<float>(-std::cos(e) * 1000);
    double r = 1000 * std::sin(e);
    light.Position.X = static_cast<float>(-std::sin(az) * r);
    light.Position.Y = static_cast<float>(-std::cos(az) * r);
    light.Color[0] = static_cast<float>(p.LightColor.R / 65535.0 * p.LightIntensity / 50);
    light.Color[1] = static_cast<float>(p.LightColor.G / 65535.0 * p.LightIntensity / 50);
    light.Color[2] = static_cast<float>(p.LightColor.B / 65535.0 * p.LightIntensity / 50);

    float f = 1;
    if (ArrangementType == 9) f = std::sin(over(90.0f * i, n - 1) * static_cast<float>(DegToRad()));
    if (ArrangementType == 10) f = std::cos(over(90.0f * i, n - 1) * static_cast<float>(DegToRad()));
    int percent = TruncI(p.SizePercent * f);
    Vec2 box(std::max(4.0f, static_cast<float>(request.Width) * percent / 100),
             std::max(4.0f, static_cast<float>(request.Height) * percent / 100));

    TextureInfo tex;
    tex.Width = p.TextureWidth;
    tex.Height = p.TextureHeight;
    tex.FlatColor = p.FlatColor;
    tex.Pixels = p.TexturePixels;
    SetParams(p.Text, p.Font, p.Italic, box, tex, p.Spare2, p.Spare1, p.Depth, rot, light,
              Rgb48(65535, 65535, 65535), p.Perspective);
    SetSize(request.Width, request.Height);
    SetBuffers(request.ColorBuffer, request.SecondBuffer, request.OutputBuffer);
    Background = request.Background;
    Background.SetAlpha(0);
}

// ---------------------------------------------------------------------------------------------
// Render loop

void CubicRenderer::ResetBoxes() {
    SpanBox = CharBox{100000, 100000, -100000, -100000};
    PixelBox = CharBox{100000, 100000, -100000, -100000};
    ShadeBox = CharBox{10000, 10000, -10000, -10000};
}

void CubicRenderer::SplitLines() {
    RenderLines.clear();
    const std::u16string& s = Text.str();
    if (s.empty()) return;
    std::u16string cur;
    for (char16 c : s) {
        if (c == 13 || c == 0) {
            RenderLines.emplace_back(cur);
            cur.clear();
            if (c == 0) return;
        } else if (c == 10) {
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) RenderLines.emplace_back(cur);
}

bool CubicRenderer::PrepareCanvas() {
    if (CanvasWidth <= 0 || CanvasHeight <= 0) return false;
    if (!DepthBufferFits(CanvasWidth, CanvasHeight)) {
        DepthBuffer.reset();
        DepthCells = 0;
        return false;
    }
    int64_t cells = static_cast<int64_t>(CanvasWidth) * CanvasHeight;
    // Stored depths count only where the alpha plane is non-zero, so a buffer of the right size
    // is reused as it is.
    if (!DepthBuffer || DepthCells != cells) {
        DepthBuffer.reset();
        DepthCells = 0;
        DepthBuffer.reset(new (std::nothrow) float[static_cast<size_t>(cells)]);
        if (!DepthBuffer) return false;
        DepthCells = cells;
    }
    return true;
}

bool CubicRenderer::BindPlanes(bool alphaAlreadyClear) {
    if (!ColorBuffer || CanvasWidth <= 0 || CanvasHeight <= 0) return false;
    Stride = ColorPlaneStride(CanvasWidth);
    ColorPlane = ColorBuffer;
    AlphaPlane = ColorBuffer + static_cast<size_t>(Stride) * CanvasHeight;
    if (!alphaAlreadyClear) std::memset(AlphaPlane, 0, static_cast<size_t>(CanvasWidth) * CanvasHeight);
    return true;
}

int CubicRenderer::Render(int quality, int mode, int lighting, int sideMode, int sideSubMode) {
    const bool alphaClear = AlphaPlaneClear;
    AlphaPlaneClear = false;
    Refused = false;
    // Reset first, so that a render with nothing to draw never leaves the previous boxes.
    ResetBoxes();
    SplitLines();
    if (RenderLines.empty()) return 0;
    Mode = mode;
    if (CanvasWidth <= 0 || CanvasHeight <= 0) return 0;
    if (!PrepareCanvas()) {
        Refused = true;
        return g_alert ? g_alert() : -1;
    }
    if (!BindPlanes(alphaClear)) return 0;
    Quality = quality;
    Lighting = lighting;
    // Only flat walls are drawn; the other side modes fall back to them.
    (void)sideMode;
    (void)sideSubMode;
    SideMode = 0;
    SideSubMode = 0;
    {
        int r = 0, g = 0, b = 0;
        FillUniform = Source && Source->UniformFill(&r, &g, &b);
        if (FillUniform) UniformTexel = Vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    }
    for (const WString& line : RenderLines) RenderLine(line);
    PackPixels();
    if (FrameIndex == 0) StoreLastBox();
    return 1;
}

void CubicRenderer::RenderLine(const WString& line) {
    if (line.IsEmpty()) return;
    FaceMode = 0;
    LightRec.Direction = LightRec.Position;
    Normalize(LightRec.Direction);

    int n = static_cast<int>(line.Length());
    std::vector<CharRecord> records(static_cast<size_t>(n));
    LineWidth = 0;
    CellHeight = 0;
    for (int i = 0; i < n; ++i) {
        CharRecord& r = records[static_cast<size_t>(i)];
        MeasureChar(r, line[static_cast<size_t>(i)], i);
        ComputeCharAngles(r);
        r.FlatColor = Texture.FlatColor;
        if (Texture.Pixels && Texture.Width > 0 && Texture.Height > 0) {
            const uint8_t* t = Texture.Pixels;
            r.Color = Rgb48(static_cast<uint16_t>(t[2] * 257), static_cast<uint16_t>(t[1] * 257),
                            static_cast<uint16_t>(t[0] * 257));
        } else {
            r.Color = ObjectColor;
        }
    }
    CharCount = n;

    Scale = 1.0f;
    float e = static_cast<float>(CellHeight) / 1.75f;
    int depth;
    if (DepthControl <= 50)
        depth = TruncI(e * DepthControl / 50);
    else
        depth = TruncI(e + e * 7 * (DepthControl - 50) / 50);
    depth = TruncI(depth * Scale);
    WallDepth = std::max(depth, 1);

    LayoutChars(records);
    SetupHighlightBand();
    OriginX = 10000;
    OriginY = 10000;
    TransformChars(records);
    for (const CharRecord& r : records) BuildCharGeometry(r);
}

void CubicRenderer::MeasureChar(CharRecord& record, char16 code, int index) {
    record.Index = index;
    record.Code = code;
    int cx = 0, cy = 0;
    if (!Source || !Source->MeasureChar(code, &cx, &cy)) {
        record.X = 0;
        record.Width = 0;
        return;
    }
    record.X = LineWidth;
    record.Width = cx;
    LineWidth += cx;
    CellHeight = std::max(CellHeight, cy);
}

void CubicRenderer::ComputeCharAngles(CharRecord& r) const {
    r.Angles = Rotation;
    const float a[3] = {r.Angles.X, r.Angles.Y, r.Angles.Z};
    float s[3], c[3], sn[3], cn[3];
    for (int k = 0; k < 3; ++k) {
        double rad = a[k] * DegToRad();
        s[k] = static_cast<float>(std::sin(rad));
        c[k] = static_cast<float>(std::cos(rad));
        sn[k] = static_cast<float>(std::sin(-rad));
        cn[k] = static_cast<float>(std::cos(-rad));
    }
    r.Sin = Vec3(s[0], s[1], s[2]);
    r.Cos = Vec3(c[0], c[1], c[2]);
    r.SinNeg = Vec3(sn[0], sn[1], sn[2]);
    r.CosNeg = Vec3(cn[0], cn[1], cn[2]);
}

void CubicRenderer::LayoutChars(std::vector<CharRecord>& records) {
    ViewerDistance = ViewOffsetZ;
    float fi = static_cast<float>(FrameIndex);
    float fn = static_cast<float>(FrameCount);
    float frac = fn != 0 ? fi / fn : 0.0f;
    for (CharRecord& r : records) {
        r.Position = Vec3(-ViewOffsetX * Scale, ViewOffsetY * Scale, ViewOffsetZ);
        r.Pivot = Vec3(0, 0, ViewerDistance);
        switch (ArrangementType) {
        case 12:
        case 13: {
            float x0 = records.empty() ? 0.0f
                                       : static_cast<float>(ArrangementType == 12 ? records.front().X
                                                                                  : records.back().X);
            r.Position.X = x0 + (-ViewOffsetX - x0) * frac;
            r.Position.Z += static_cast<float>(r.Index * WallDepth);
            break;
        }
        case 14:
            r.Position.X = static_cast<float>(r.X) * frac;
            r.Position.Z += static_cast<float>(r.Index * WallDepth);
            break;
        case 2: r.Pivot = Vec3((r.Position.X + r.Width / 2) * Scale, 0, r.Position.Z); break;
        case 5:
        case 11:
            r.Pivot = Vec3((r.Position.X + r.Width / 2) * Scale, (r.Position.Y + r.Width / 2) * Scale,
                           r.Position.Z);
            break;
        default: break;
        }
    }
}

void CubicRenderer::SetupHighlightBand() {
    int w = TruncI(LineWidth * Scale);
    for (int& b : HighlightBand) b = -w;
    if ((ArrangementType == 6 || ArrangementType == 7) && FrameIndex > 0 && FrameIndex < FrameCount - 1) {
        if (ArrangementType == 7) w += TruncI(CellHeight * Scale / 1.6f);
        float h = static_cast<float>(FrameCount - 1);
        float fi = static_cast<float>(FrameIndex);
        int half = w / 2;
        HighlightBand[0] = TruncI(w * (fi - 1) / h - half);
        HighlightBand[1] = TruncI(w * (fi + 1) / h - half);
        HighlightBand[2] = TruncI(w * (fi - 1.2f) / h - half);
        HighlightBand[3] = TruncI(w * (fi + 1.2f) / h - half);
    }
}

void CubicRenderer::TransformChars(std::vector<CharRecord>& records) {
    for (CharRecord& r : records) {
        SetRotationTerms(r);
        Vec3 p = r.Position;
        RotateAboutPivot(p, r.Pivot);
        p.Z = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
        r.DepthPoint = p;
    }
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
            if (records[j].DepthPoint.Z < records[i].DepthPoint.Z) std::swap(records[i], records[j]);
}

void CubicRenderer::SetRotationTerms(const CharRecord& c) {
    RotSin[0] = c.Sin.X;
    RotSin[1] = c.Sin.Y;
    RotSin[2] = c.Sin.Z;
    RotCos[0] = c.Cos.X;
    RotCos[1] = c.Cos.Y;
    RotCos[2] = c.Cos.Z;
    RotSinNeg[0] = c.SinNeg.X;
    RotSinNeg[1] = c.SinNeg.Y;
    RotSinNeg[2] = c.SinNeg.Z;
    RotCosNeg[0] = c.CosNeg.X;
    RotCosNeg[1] = c.CosNeg.Y;
    RotCosNeg[2] = c.CosNeg.Z;
}

Vec2 CubicRenderer::EvalCubic(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, float t) {
    float u = 1 - t;
    float b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    return Vec2(b0 * c0.X + b1 * c1.X + b2 * c2.X + b3 * c3.X, b0 * c0.Y + b1 * c1.Y + b2 * c2.Y + b3 * c3.Y);
}

void CubicRenderer::FlattenContour(const Contour& curve, Contour* out) const {
    const DynArray<Vec2>& c = curve.Points;
    if (c.Count == 0) return;
    DynArray<Vec2>& o = out->Points;
    o.Add(c.Data[0]);
    for (int k = 0; k + 3 < c.Count; k += 3) {
        const Vec2 &c0 = c.Data[k], &c1 = c.Data[k + 1], &c2 = c.Data[k + 2], &c3 = c.Data[k + 3];
        if (c0 != *o.Last()) o.Add(c0);
        if (c0 != c1 || c2 != c3) {
            if (Quality == 1) {
                for (int s = 1; s <= 7; ++s) o.Add(EvalCubic(c0, c1, c2, c3, s * 0.125f));
            } else {
                o.Add(EvalCubic(c0, c1, c2, c3, 0.333f));
                o.Add(EvalCubic(c0, c1, c2, c3, 0.666f));
            }
        }
        o.Add(c3);
    }
}

void CubicRenderer::BuildCharGeometry(const CharRecord& record) {
    CurrentChar = record;
    if (!Source) return;
    DynArray<Contour> curves(1000, 1000);
    if (!Source->CharOutline(static_cast<char16>(record.Code), &curves) || curves.Count == 0) return;

    DynArray<Contour> flat(1000, 1000);
    double area = 0;
    for (int i = 0; i < curves.Count; ++i) {
        Contour f(0, curves.Data[i].Points.Count * 3 + 8);
        FlattenContour(curves.Data[i], &f);
        if (f.Points.Count > 0) area += SignedArea2(f.Points);
        flat.Add(f);
    }
    // Outer contours run one way in TrueType outlines and the other way in CFF outlines; the
    // walls' normals and facing test assume the TrueType way, so the other one is turned round.
    if (area < 0)
        for (int i = 0; i < curves.Count; ++i) ReversePoints(curves.Data[i].Points);
    DrawFaces(flat, curves);
}

void CubicRenderer::DrawFaces(DynArray<Contour>& flattened, const DynArray<Contour>& curves) {
    Pivot = CurrentChar.Pivot;
    SetRotationTerms(CurrentChar);
    DrawingSides = 0;
    // Mode 1 suppresses all drawing, the front face included.
    if (flattened.Count == 0 || Mode == 1) return;
    DrawFace(flattened);
    DrawSidesAll(curves);
}

void CubicRenderer::DrawFace(DynArray<Contour>& contours) {
    // Place, rotate and project every point of the front face.
    FrontFace = 1;
    const Vec3& pos = CurrentChar.Position;
    float z = pos.Z - WallDepth / 2.0f;
    bool first = true;
    ProjMinX = ProjMinY = 100000;
    ProjMaxX = ProjMaxY = -100000;
    bool finite = true;
    for (int ci = 0; ci < contours.Count; ++ci) {
        DynArray<Vec2>& pts = contours.Data[ci].Points;
        for (int k = 0; k < pts.Count; ++k) {
            Vec3 p(pts.Data[k].X * Scale + pos.X, pts.Data[k].Y * Scale + pos.Y, z);
            if (first) {
                FaceMinX = FaceMaxX = p.X;
                FaceMinY = FaceMaxY = p.Y;
                first = false;
            } else {
                FaceMinX = std::min(FaceMinX, p.X);
                FaceMaxX = std::max(FaceMaxX, p.X);
                FaceMinY = std::min(FaceMinY, p.Y);
                FaceMaxY = std::max(FaceMaxY, p.Y);
            }
            RotateAboutPivot(p, Pivot);
            Vec2 q = Project(p);
            if (!Finite(q)) finite = false;
            pts.Data[k] = q;
            ProjMinX = std::min(ProjMinX, q.X - OriginX);
            ProjMaxX = std::max(ProjMaxX, q.X - OriginX);
            ProjMinY = std::min(ProjMinY, q.Y - OriginY);
            ProjMaxY = std::max(ProjMaxY, q.Y - OriginY);
        }
    }
    // A face that reaches behind the eye cannot be projected.
    if (first || !finite) return;

    if (ProjMinX > CanvasWidth || ProjMinY > CanvasHeight || ProjMaxX < 0 || ProjMaxY < 0) return;
    DynArray<Contour> clipped(contours.Count, 16);
    for (int ci = 0; ci < contours.Count; ++ci) {
        Contour c(0, 0);
        ClipToCanvas(contours.Data[ci].Points, &c.Points);
        if (c.Points.Count > 2) clipped.Add(c);
    }
    if (clipped.Count == 0) return;

    Vec3 a(FaceMinX, FaceMinY, z), b(FaceMinX, FaceMaxY, z), c(FaceMaxX, FaceMaxY, z);
    RotateAboutPivot(a, Pivot);
    RotateAboutPivot(b, Pivot);
    RotateAboutPivot(c, Pivot);
    SetFacePlane(a, b, c);
    LightDot = PlaneNormal.Dot(LightRec.Direction);

    FaceMode = 1;
    {
        ShadingScope shading(*this);
        FillPolygon(clipped, &CubicRenderer::OnPixel, &CubicRenderer::OnRun, this, 65535, false);
    }
    FaceMode = 0;
}

void CubicRenderer::ClipToCanvas(const DynArray<Vec2>& in, DynArray<Vec2>* out) const {
    out->RemoveAll();
    if (in.Count == 0) return;
    const float W = static_cast<float>(CanvasWidth), H = static_cast<float>(CanvasHeight);
    DynArray<Vec2> cur(in.Count + 8, 16), next(in.Count + 8, 16);
    for (int i = 0; i < in.Count; ++i) cur.Add(Vec2(in.Data[i].X - OriginX, in.Data[i].Y - OriginY));
    cur.Add(cur.Data[0]);

    for (int edge = 0; edge < 4; ++edge) {
        next.RemoveAll();
        auto outside = [&](const Vec2& p) {
            switch (edge) {
            case 0: return p.X < 0;
            case 1: return p.X > W;
            case 2: return p.Y < 0;
            default: return p.Y > H;
            }
        };
        auto crossing = [&](const Vec2& p, const Vec2& q) {
            float s = (q.X != p.X) ? (q.Y - p.Y) / (q.X - p.X) : 0.0f;
            if (edge < 2) {
                float a = edge == 0 ? 0.0f : W;
                if (s == 0) return Vec2(a, p.Y);
                return Vec2(a, p.Y - s * p.X + s * a);
            }
            float b = edge == 2 ? 0.0f : H;
            if (s == 0) return Vec2(p.X, b);
            return Vec2((b - (p.Y - s * p.X)) / s, b);
        };
        for (int i = 0; i + 1 < cur.Count; ++i) {
            const Vec2 p = cur.Data[i], q = cur.Data[i + 1];
            bool po = outside(p), qo = outside(q);
            if (!po && !qo) {
                next.Add(p);
            } else if (po != qo) {
                if (!po) next.Add(p);
                next.Add(crossing(p, q));
            }
        }
        if (next.Count == 0) return;
        next.Add(next.Data[0]);
        std::swap(cur.Data, next.Data);
        std::swap(cur.Count, next.Count);
        std::swap(cur.Capacity, next.Capacity);
    }
    for (int i = 0; i + 1 < cur.Count; ++i) out->Add(Vec2(cur.Data[i].X + OriginX, cur.Data[i].Y + OriginY));
}

void CubicRenderer::DrawSidesAll(const DynArray<Contour>& curves) {
    if (DrawSides != 1 || Mode == 1) return;
    DrawingSides = 1;
    BuildSideFaces(curves);
    for (int i = 0; i < SideFaces.Count; ++i) {
        CurrentSideIndex = i;
        DrawSidesFlat(SideFaces.Data[i]);
    }
}

void CubicRenderer::BuildSideFaces(const DynArray<Contour>& curves) {
    SideFaces.RemoveAll();
    const Vec3& pos = CurrentChar.Position;
    float zf = pos.Z - WallDepth / 2.0f;
    auto place = [&](const Vec2& g) {
        Vec3 p(g.X * Scale + pos.X, g.Y * Scale + pos.Y, zf);
        RotateAboutPivot(p, Pivot);
        return p;
    };
    for (int ci = 0; ci < curves.Count; ++ci) {
        const DynArray<Vec2>& c = curves.Data[ci].Points;
        int first = SideFaces.Count;
        auto addWall = [&](const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
            SideFace w;
            w.P0 = p0;
            w.P1 = p1;
            w.P2 = p2;
            w.P3 = p3;
            w.Closing = 0;
            Vec3 a = place(p0), b = place(p3);
            Vec3 m = (a + b) * 0.5f;
            w.DepthKey = std::sqrt(m.Dot(m));
            if (!(w.DepthKey == w.DepthKey)) w.DepthKey = 3.0e38f;
            SideFaces.Add(w);
        };
        for (int k = 0; k + 3 < c.Count; k += 3) addWall(c.Data[k], c.Data[k + 1], c.Data[k + 2], c.Data[k + 3]);
        if (c.Count >= 2 && *c.Last() != c.Data[0]) addWall(*c.Last(), *c.Last(), c.Data[0], c.Data[0]);

        // Ring of walls: smooth each joint with its neighbour's normal there.
        int n = SideFaces.Count - first;
        if (n <= 0) continue;
        std::vector<Vec2> rs(static_cast<size_t>(n)), re(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) SegmentNormals(SideFaces.Data[first + i], &rs[i], &re[i]);
        for (int i = 0; i < n; ++i) {
            int prev = (i + n - 1) % n, nxt = (i + 1) % n;
            SideFace& w = SideFaces.Data[first + i];
            w.StartNormal = SmoothNormal(rs[i], re[prev]);
            w.EndNormal = SmoothNormal(re[i], rs[nxt]);
            w.BevelStart = rs[i];
            w.BevelEnd = rs[nxt];
        }
    }
    // Nearest first; equal keys keep their outline order.
    std::stable_sort(SideFaces.Data, SideFaces.Data + SideFaces.Count,
                     [](const SideFace& a, const SideFace& b) { return a.DepthKey < b.DepthKey; });
}

void CubicRenderer::SegmentNormals(const SideFace& w, Vec2* start, Vec2* end) const {
    if (w.P0 == w.P1 && w.P2 == w.P3) {
        *start = *end = EdgeNormal(w.P0, w.P3);
        return;
    }
    float t1 = 0.333f, t2 = 0.666f;
    if (Quality == 1 || w.Closing) {
        t1 = 0.125f;
        t2 = 0.875f;
    }
    *start = EdgeNormal(w.P0, EvalCubic(w.P0, w.P1, w.P2, w.P3, t1));
    *end = EdgeNormal(EvalCubic(w.P0, w.P1, w.P2, w.P3, t2), w.P3);
}

Vec2 CubicRenderer::EdgeNormal(const Vec2& p, const Vec2& q) {
    Vec2 n(q.Y - p.Y, p.X - q.X);
    float len = std::sqrt(n.X * n.X + n.Y * n.Y);
    if (len != 0) {
        n.X /= len;
        n.Y /= len;
    }
    return n;
}

Vec2 CubicRenderer::SmoothNormal(const Vec2& n, const Vec2& m) {
    if (n.X * m.X + n.Y * m.Y > 0.7f) return Vec2((n.X + m.X) / 2, (n.Y + m.Y) / 2);
    return n;
}

void CubicRenderer::DrawSidesFlat(const SideFace& w) {
    CurrentSide = w;
    auto rotated = [&](const Vec2& n) {
        Vec3 v(n.X, n.Y, 0);
        RotateVector(v);
        return v;
    };
    if (w.P0 == w.P1 && w.P2 == w.P3) {
        NormalA = NormalB = rotated(w.StartNormal);
        DrawSideQuad(w.P0, w.P3);
        return;
    }
    if (Quality == 1 || w.Closing) {
        Vec2 q[9];
        q[0] = w.P0;
        for (int k = 1; k <= 7; ++k) q[k] = EvalCubic(w.P0, w.P1, w.P2, w.P3, k * 0.125f);
        q[8] = w.P3;
        Vec2 e[8];
        for (int j = 0; j < 8; ++j) e[j] = EdgeNormal(q[j], q[j + 1]);
        Vec2 startN = w.StartNormal;
        for (int j = 0; j < 8; ++j) {
            Vec2 endN = j < 7 ? SmoothNormal(e[j], e[j + 1]) : w.EndNormal;
            NormalA = rotated(startN);
            NormalB = rotated(endN);
            DrawSideQuad(q[j], q[j + 1]);
            startN = endN;
        }
        return;
    }
    Vec2 d = EvalCubic(w.P0, w.P1, w.P2, w.P3, 0.333f);
    Vec2 f = EvalCubic(w.P0, w.P1, w.P2, w.P3, 0.666f);
    Vec2 e0 = EdgeNormal(w.P0, d), e1 = EdgeNormal(d, f), e2 = EdgeNormal(f, w.P3);
    Vec2 nd = SmoothNormal(e0, e1), nf = SmoothNormal(e1, e2);
    NormalA = rotated(w.StartNormal);
    NormalB = rotated(nd);
    DrawSideQuad(w.P0, d);
    NormalA = rotated(nd);
    NormalB = rotated(nf);
    DrawSideQuad(d, f);
    NormalA = rotated(nf);
    NormalB = rotated(w.EndNormal);
    DrawSideQuad(f, w.P3);
}

bool CubicRenderer::IsFrontFacing(const Vec3& corner) const {
    Vec3 v(-corner.X, -corner.Y, -corner.Z);
    Normalize(v);
    return v.Dot(PlaneNormal) > 0.00001f;
}

void CubicRenderer::DrawSideQuad(const Vec2& a, const Vec2& b) {
    if (Mode == 1) return;
    const Vec3& pos = CurrentChar.Position;
    float zf = pos.Z - WallDepth / 2.0f;
    Vec3 A(a.X * Scale + pos.X, a.Y * Scale + pos.Y, zf);
    Vec3 B(b.X * Scale + pos.X, b.Y * Scale + pos.Y, zf);
    CornerA = A;
    CornerB = B;
    Vec3 c[4] = {A, B, B + Vec3(0, 0, static_cast<float>(WallDepth)), A + Vec3(0, 0, static_cast<float>(WallDepth))};
    for (Vec3& p : c) RotateAboutPivot(p, Pivot);
    SetFacePlane(c[0], c[1], c[2]);
    Facing = IsFrontFacing(c[0]) ? 1 : 0;
    if (!Facing) return;
    DepthMin = std::min(std::min(c[0].Z, c[1].Z), std::min(c[2].Z, c[3].Z));
    DepthMax = std::max(std::max(c[0].Z, c[1].Z), std::max(c[2].Z, c[3].Z));
    LightDot = NormalA.Dot(LightRec.Direction);

    bool outside = false;
    for (int k = 0; k < 4; ++k) {
        Vec2 q = Project(c[k]);
        if (!Finite(q)) return;
        Quad.Data[k] = q;
        // Rounded down, so that a corner just left of or above the canvas counts as outside.
        int x = FloorI(q.X - OriginX), y = FloorI(q.Y - OriginY);
        if (x < 0 || x > CanvasWidth - 1 || y < 0 || y > CanvasHeight - 1) outside = true;
    }
    ShadingScope shading(*this);
    if (outside) {
        DynArray<Contour> one(1, 16);
        Contour clipped(0, 0);
        ClipToCanvas(Quad, &clipped.Points);
        if (clipped.Points.Count > 2) {
            one.Add(clipped);
            FillPolygon(one, &CubicRenderer::OnPixel, &CubicRenderer::OnRun, this, 65535, false);
        }
    } else {
        FillPolygonFixed(Quad, &CubicRenderer::OnPixel, &CubicRenderer::OnRun, this, 65535, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Maths

void CubicRenderer::Normalize(Vec3& v) {
    float len = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    if (len != 0) {
        v.X /= len;
        v.Y /= len;
        v.Z /= len;
    }
}

void CubicRenderer::RotateAboutPivot(Vec3& p, const Vec3& o) const {
    const float sx = RotSin[0], cx = RotCos[0], sy = RotSin[1], cy = RotCos[1], sz = RotSin[2], cz = RotCos[2];
    Vec3 a = p - o;
    float x1 = a.X * cy - a.Z * sy;
    float z1 = a.X * sy + a.Z * cy;
    float y2 = a.Y * cx + z1 * sx;
    float z2 = z1 * cx - a.Y * sx;
    float x3 = y2 * sz + x1 * cz;
    float y3 = y2 * cz - x1 * sz;
    p = Vec3(x3 + o.X, y3 + o.Y, z2 + o.Z);
}

void CubicRenderer::RotateVector(Vec3& v) const { RotateAboutPivot(v, Vec3(0, 0, 0)); }

void CubicRenderer::InverseRotate(Vec3& p, const Vec3& o) const {
    const float snx = RotSinNeg[0], cnx = RotCosNeg[0], sny = RotSinNeg[1], cny = RotCosNeg[1];
    const float snz = RotSinNeg[2], cnz = RotCosNeg[2];
    Vec3 a = p - o;
    float f = a.Y * snz + a.X * cnz;
    float e = a.Y * cnz - a.X * snz;
    float l = a.Z * cnx - e * snx;
    float y = a.Z * snx + e * cnx;
    float x = f * cny - l * sny;
    float z = f * sny + l * cny;
    p = Vec3(x + o.X, y + o.Y, z + o.Z);
}

Vec3 CubicRenderer::ToCharFrame(const Vec3& p) const {
    Vec3 q = p;
    InverseRotate(q, Vec3(0, 0, ViewerDistance));
    return q;
}

Vec2 CubicRenderer::Project(const Vec3& p) const {
    float f = ViewerDistance;
    return Vec2(f * p.X / p.Z + OriginX + ViewOffsetX + CenterX, f * p.Y / p.Z + OriginY - ViewOffsetY + CenterY);
}

Vec3 CubicRenderer::Unproject(int col, int row) const {
    Vec3 d(col - CenterX - ViewOffsetX, row - CenterY + ViewOffsetY, ViewerDistance);
    float s = PlaneNormal.Dot(d);
    Vec3 p = s != 0 ? d * (-PlaneD / s) : Vec3(0, 0, 100000);
    if (!FaceMode) {
        if (p.Z < DepthMin) p.Z = DepthMin;
        if (p.Z > DepthMax) p.Z = DepthMax;
    }
    return p;
}

void CubicRenderer::SetFacePlane(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = (b - a).Cross(c - b);
    Normalize(n);
    PlaneNormal = n;
    PlaneD = -n.Dot(a);
}

// ---------------------------------------------------------------------------------------------
// Pixel stage

void CubicRenderer::OnPixel(void* user, int x, int y, int coverage) {
    if (coverage == 0) return;
    static_cast<CubicRenderer*>(user)->PlotPixel(x, y, coverage);
}

void CubicRenderer::OnRun(void* user, int x0, int x1, int y, int coverage) {
    CubicRenderer* r = static_cast<CubicRenderer*>(user);
    if (coverage == 0 || (r->Mode == 1 && !r->FaceMode)) return;
    r->PlotRun(x0, x1, y, coverage);
}

void CubicRenderer::PlotPixel(int x, int y, int coverage) {
    if (Mode == 1 && !FaceMode) return;
    int col = x - OriginX, row = y - OriginY;
    if (col >= 0 && col < CanvasWidth && row >= 0 && row < CanvasHeight) {
        ColorCursor = ColorPlane + static_cast<size_t>(row) * Stride + static_cast<size_t>(col) * 3;
        AlphaCursor = AlphaPlane + static_cast<size_t>(row) * CanvasWidth + col;
        // Within a fill the terms are ready and a run of one is cheaper than ShadePixel.
        if (TermsReady)
            ShadeRun(col, col + 1, row, coverage);
        else
            ShadePixel(col, row, coverage);
    }
    Grow(SpanBox, col, row);
}

void CubicRenderer::PlotRun(int x0, int x1, int y, int coverage) {
    int start = x0 - OriginX, end = x1 - OriginX, row = y - OriginY;
    if (start < CanvasWidth && end >= 0 && row >= 0 && row < CanvasHeight) {
        start = std::max(start, 0);
        end = std::min(end, CanvasWidth);
        ShadeRun(start, end, row, coverage);
        ColorCursor = ColorPlane + static_cast<size_t>(row) * Stride + static_cast<size_t>(end) * 3;
        AlphaCursor = AlphaPlane + static_cast<size_t>(row) * CanvasWidth + end;
    }
    Grow(SpanBox, start, row);
    Grow(SpanBox, end - 1, row);
}

// Called for every covered pixel: the steps it calls are inlined into it.
__attribute__((flatten)) void CubicRenderer::ShadePixel(int col, int row, int c) {
    int a0 = *AlphaCursor;
    Vec3 p = Unproject(col, row);
    int r;
    if (a0 == 0) {
        ZWrite(col, row, p.Z);
        r = 1;
    } else {
        r = ZTest(col, row, p.Z);
    }
    if (r == 0) return;
    GrowPixelBox(col, row);
    ApplyHighlight(p);
    Light(p);
    if (!DrawPixels) return;

    BgraPixel k = FetchColor(p);
    int w = c + c / 32768;
    int a = (k.Alpha() * w) >> 16;
    uint8_t* v = ColorCursor;
    if (a0 != 0) {
        if (r == 2 && a0 + a > 255) a = 255 - a0;
        int na = std::min(a0 + a, 255);
        *AlphaCursor = static_cast<uint8_t>(na);
        float t = static_cast<float>(a) / static_cast<float>(na);
        v[0] = static_cast<uint8_t>(TruncI(t * (k.Blue() - v[0]) + v[0]));
        v[1] = static_cast<uint8_t>(TruncI(t * (k.Green() - v[1]) + v[1]));
        v[2] = static_cast<uint8_t>(TruncI(t * (k.Red() - v[2]) + v[2]));
    } else {
        *AlphaCursor = static_cast<uint8_t>(a);
        v[0] = k.Blue();
        v[1] = k.Green();
        v[2] = k.Red();
    }
}

// ShadePixel for the pixels start..end - 1 of one row. The terms that are the same along the row,
// the face or the wall are worked out once and the state is kept in locals (the byte stores of
// the planes could otherwise alias every member); each pixel's own expressions keep ShadePixel's
// order of operations, so every result is the same.
void CubicRenderer::MakeShadeTerms(ShadeTerms* t) const {
    t->CenterX = CenterX;
    t->CenterY = CenterY;
    t->OffsetX = ViewOffsetX;
    t->OffsetY = ViewOffsetY;
    t->NX = PlaneNormal.X;
    t->NY = PlaneNormal.Y;
    t->NZ = PlaneNormal.Z;
    t->NegD = -PlaneD;
    t->Face = FaceMode != 0;
    t->ZMin = DepthMin;
    t->ZMax = DepthMax;
    t->Snx = RotSinNeg[0];
    t->Cnx = RotCosNeg[0];
    t->Sny = RotSinNeg[1];
    t->Cny = RotCosNeg[1];
    t->Snz = RotSinNeg[2];
    t->Cnz = RotCosNeg[2];
    t->Vd = ViewerDistance;

    // Lighting of a wall across its width.
    t->SideLit = Lighting == 1 && DrawingSides == 1 && SideMode != 2;
    t->CornerAX = CornerA.X;
    t->CornerAY = CornerA.Y;
    const float lx = CornerB.X - CornerA.X, ly = CornerB.Y - CornerA.Y;
    t->WallLength = std::sqrt(lx * lx + ly * ly);
    t->NormalB = NormalB;
    t->NormalSpan = NormalA - NormalB;
    t->LightDir = LightRec.Direction;
    t->CharFrame = CurrentChar.FlatColor == 0;
    t->FlatColor = CurrentChar.FlatColor == 1;

    // Highlight: the band of arrangements 6 and 7 depends on the point, the others do not.
    t->Band = ArrangementType == 6 || ArrangementType == 7;
    t->Highlight = 0;
    if (ArrangementType == 8) {
        float h = static_cast<float>(FrameCount - 1);
        t->Highlight = h != 0 ? 0.8f * (1 - FrameIndex / h) : 0.8f;
    }

    // The colour's terms.
    for (int k = 0; k < 3; ++k) {
        t->K[k] = LightRec.Color[k];
        t->M[k] = LightRec.Ambient[k];
        t->K10[k] = t->K[k] / 10;
        t->ObjectC[k] = ObjectColorF[k];
    }
    t->FlatC[0] = CurrentChar.Color.R / 65535.0f;
    t->FlatC[1] = CurrentChar.Color.G / 65535.0f;
    t->FlatC[2] = CurrentChar.Color.B / 65535.0f;
    t->Uniform = FillUniform;
    t->Texel = UniformTexel;
    t->HalfLight = Facing == 2;
    // With the light the same for every pixel (LightDot does not change while a face or an
    // unlit wall is filled), its terms are too.
    t->FixedLight = !t->SideLit && !t->Band;
    LightTerms(*t, LightDot, t->Highlight, t->FixedKL, t->FixedEK);
    t->DrawPixels = DrawPixels != 0;
    // A grey fill lit by a grey light: the three channels are the same sums of the same values,
    // so one is worked out (the same bits, so that not even a signed zero differs).
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto equal3 = [&](const float* v) { return same(v[0], v[1]) && same(v[1], v[2]); };
    const float texel3[3] = {t->Texel.X, t->Texel.Y, t->Texel.Z};
    t->Grey = t->Uniform && !t->FlatColor && equal3(texel3) && equal3(t->K) && equal3(t->M) && equal3(t->ObjectC);
}

void CubicRenderer::LightTerms(const ShadeTerms& t, float L, float hl, float* KL, float* EK) {
    if (t.HalfLight) L /= 2;
    L *= 1.25f;
    if (L < 0) L = 0;
    float E = L > 1 ? L - 1 : 0;
    if (hl != 0) E += hl;
    for (int k = 0; k < 3; ++k) {
        KL[k] = t.K[k] * L + t.M[k];
        EK[k] = E * t.K[k];
    }
}

void CubicRenderer::BeginShading() {
    MakeShadeTerms(&Terms);
    TermsReady = true;
}

void CubicRenderer::ShadeRun(int start, int end, int row, int c) {
    ShadeTerms own;
    if (!TermsReady) MakeShadeTerms(&own);
    const ShadeTerms& T = TermsReady ? Terms : own;
    // Projection back to the plane.
    const float dY = row - T.CenterY + T.OffsetY;
    const float dZ = T.Vd;
    const float nX = T.NX, nYdY = T.NY * dY, nZdZ = T.NZ * dZ;
    const float negD = T.NegD;
    const float centerX = T.CenterX, offsetX = T.OffsetX;
    const bool face = T.Face;
    const float zMin = T.ZMin, zMax = T.ZMax;
    float* const depth = DepthBuffer.get() + static_cast<size_t>(row) * CanvasWidth;
    uint8_t* const alphaRow = AlphaPlane + static_cast<size_t>(row) * CanvasWidth;
    uint8_t* const colorRow = ColorPlane + static_cast<size_t>(row) * Stride;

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
    const float* const K = T.K;
    const float* const K10 = T.K10;
    const float* const flatC = T.FlatC;
    const float* const objectC = T.ObjectC;
    const float* const M = T.M;
    const bool uniform = T.Uniform;
    const Vec4 texel = T.Texel;
    const bool halfLight = T.HalfLight;
    float lightDot = LightDot;
    auto lightTerms = [&T](float L, float* KL, float* EK, float hl) { LightTerms(T, L, hl, KL, EK); };
    const float* const fixedKL = T.FixedKL;
    const float* const fixedEK = T.FixedEK;
    const bool fixedLight = T.FixedLight;
    const bool drawPixels = T.DrawPixels;
    const bool grey = T.Grey;
    const int channels = grey ? 1 : 3;
    const int w = c + c / 32768;
    const int fullAlpha = (255 * w) >> 16;  // the fetched colour's alpha is always 255

    bool shaded = false;
    int minCol = 0, maxCol = 0;
    bool framed = false, xNaN = false, yNaN = false;
    float qMinX = INFINITY, qMaxX = -INFINITY, qMinY = INFINITY, qMaxY = -INFINITY;
    int col = start;
    // Four pixels at a time for a fill that is the same everywhere, sampled in the character's
    // frame: the same operations on the same values, lane by lane (SSE arithmetic is the scalar
    // one; no operation is merged or reordered).
    if (uniform && charFrame && !flatColor && !band && drawPixels && end - start >= 4) {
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
        const __m128 vCenterX = _mm_set1_ps(centerX), vOffsetX = _mm_set1_ps(offsetX);
        const __m128 vNX = _mm_set1_ps(nX), vNYdY = _mm_set1_ps(nYdY), vNZdZ = _mm_set1_ps(nZdZ);
        const __m128 vNegD = _mm_set1_ps(negD), vDY = _mm_set1_ps(dY), vDZ = _mm_set1_ps(dZ);
        const __m128 vZMin = _mm_set1_ps(zMin), vZMax = _mm_set1_ps(zMax), vFar = _mm_set1_ps(100000.0f);
        const __m128 vFaceDepth = _mm_set1_ps(-900000.0f);
        const __m128 vSnx = _mm_set1_ps(snx), vCnx = _mm_set1_ps(cnx), vSny = _mm_set1_ps(sny);
        const __m128 vCny = _mm_set1_ps(cny), vSnz = _mm_set1_ps(snz), vCnz = _mm_set1_ps(cnz);
        const __m128 vVd = _mm_set1_ps(vd);
        const __m128 vCornerAX = _mm_set1_ps(cornerAX), vCornerAY = _mm_set1_ps(cornerAY);
        const __m128 vWallLength = _mm_set1_ps(wallLength);
        const __m128 vNBX = _mm_set1_ps(normalB.X), vNBY = _mm_set1_ps(normalB.Y), vNBZ = _mm_set1_ps(normalB.Z);
        const __m128 vNSX = _mm_set1_ps(normalSpan.X), vNSY = _mm_set1_ps(normalSpan.Y), vNSZ = _mm_set1_ps(normalSpan.Z);
        const __m128 vLX = _mm_set1_ps(lightDir.X), vLY = _mm_set1_ps(lightDir.Y), vLZ = _mm_set1_ps(lightDir.Z);
        const __m128 vTX = _mm_set1_ps(texel.X), vTY = _mm_set1_ps(texel.Y), vTZ = _mm_set1_ps(texel.Z);
        const __m128 vTW = _mm_set1_ps(texel.W);
        const __m128 v255 = _mm_set1_ps(255.0f), v125 = _mm_set1_ps(1.25f), vTwo = _mm_set1_ps(2.0f);
        const __m128 vHl = _mm_set1_ps(highlight);
        __m128 vK[3], vM[3], vK10[3], vObj[3], vFixedKL[3], vFixedEK[3];
        for (int k = 0; k < 3; ++k) {
            vK[k] = _mm_set1_ps(K[k]);
            vM[k] = _mm_set1_ps(M[k]);
            vK10[k] = _mm_set1_ps(K10[k]);
            vObj[k] = _mm_set1_ps(objectC[k]);
            vFixedKL[k] = _mm_set1_ps(fixedKL[k]);
            vFixedEK[k] = _mm_set1_ps(fixedEK[k]);
        }
        const __m128i vLane = _mm_set_epi32(3, 2, 1, 0);
        const __m128 vQInf = _mm_set1_ps(INFINITY), vQNegInf = _mm_set1_ps(-INFINITY);
        __m128 vQMinX = vQInf, vQMaxX = vQNegInf, vQMinY = vQInf, vQMaxY = vQNegInf;
        __m128 vXNaN = zero, vYNaN = zero;
        for (; col + 4 <= end; col += 4) {
            uint8_t* const alphaAt = alphaRow + col;
            const int a0s[4] = {alphaAt[0], alphaAt[1], alphaAt[2], alphaAt[3]};
            const __m128i a0 = _mm_set_epi32(a0s[3], a0s[2], a0s[1], a0s[0]);
            // Projection back to the plane.
            const __m128 colF = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(col), vLane));
            const __m128 dX = _mm_sub_ps(_mm_sub_ps(colF, vCenterX), vOffsetX);
            const __m128 sv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vNX, dX), vNYdY), vNZdZ);
            const __m128 sNonZero = _mm_cmpneq_ps(sv, zero);
            const __m128 kv = _mm_div_ps(vNegD, sv);
            const __m128 pX = sel(sNonZero, _mm_mul_ps(dX, kv), zero);
            const __m128 pY = sel(sNonZero, _mm_mul_ps(vDY, kv), zero);
            __m128 pZ = sel(sNonZero, _mm_mul_ps(vDZ, kv), vFar);
            if (!face) {
                pZ = _mm_max_ps(vZMin, pZ);
                pZ = _mm_min_ps(vZMax, pZ);
            }
            // Depth test.
            const __m128 clear = _mm_castsi128_ps(_mm_cmpeq_epi32(a0, _mm_setzero_si128()));
            const __m128 old = _mm_loadu_ps(depth + col);
            __m128 pass, newDepth;
            if (face) {
                pass = _mm_castsi128_ps(_mm_set1_epi32(-1));
                newDepth = sel(clear, pZ, vFaceDepth);
            } else {
                const __m128 nearer = _mm_cmpge_ps(old, pZ);
                const __m128 write = _mm_or_ps(clear, nearer);
                newDepth = sel(write, pZ, old);
                // Behind: only a partly covered pixel may be filled up.
                const __m128i partly = _mm_and_si128(_mm_cmpgt_epi32(a0, _mm_setzero_si128()),
                                                     _mm_cmplt_epi32(a0, _mm_set1_epi32(255)));
                pass = _mm_or_ps(write, _mm_castsi128_ps(partly));
            }
            _mm_storeu_ps(depth + col, newDepth);
            const int passBits = _mm_movemask_ps(pass);
            if (passBits == 0) continue;
            const int firstLane = __builtin_ctz(static_cast<unsigned>(passBits));
            const int lastLane = 31 - __builtin_clz(static_cast<unsigned>(passBits));
            if (!shaded) {
                minCol = col + firstLane;
                shaded = true;
            }
            maxCol = col + lastLane;
            // Whether it was a nearer pixel (1) or a fill-up behind (2), per lane.
            int writeBits = 15;
            if (!face) writeBits = _mm_movemask_ps(_mm_or_ps(clear, _mm_cmpge_ps(old, pZ)));

            // The character frame.
            const __m128 aZ = _mm_sub_ps(pZ, vVd);
            const __m128 f = _mm_add_ps(_mm_mul_ps(pY, vSnz), _mm_mul_ps(pX, vCnz));
            const __m128 e = _mm_sub_ps(_mm_mul_ps(pY, vCnz), _mm_mul_ps(pX, vSnz));
            const __m128 l = _mm_sub_ps(_mm_mul_ps(aZ, vCnx), _mm_mul_ps(e, vSnx));
            const __m128 y = _mm_add_ps(_mm_mul_ps(aZ, vSnx), _mm_mul_ps(e, vCnx));
            const __m128 x = _mm_sub_ps(_mm_mul_ps(f, vCny), _mm_mul_ps(l, vSny));
            const __m128 qX = _mm_add_ps(x, zero), qY = _mm_add_ps(y, zero);

            __m128 KL[3], EK[3];
            if (sideLit) {
                const __m128 ddx = _mm_sub_ps(qX, vCornerAX), ddy = _mm_sub_ps(qY, vCornerAY);
                const __m128 D = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ddx, ddx), _mm_mul_ps(ddy, ddy)));
                __m128 t = wallLength > 0 ? _mm_sub_ps(one, _mm_div_ps(D, vWallLength)) : one;
                t = _mm_max_ps(zero, t);
                t = _mm_min_ps(one, t);
                const __m128 nXv = _mm_add_ps(vNBX, _mm_mul_ps(vNSX, t));
                const __m128 nYv = _mm_add_ps(vNBY, _mm_mul_ps(vNSY, t));
                const __m128 nZv = _mm_add_ps(vNBZ, _mm_mul_ps(vNSZ, t));
                const __m128 dots =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(nXv, vLX), _mm_mul_ps(nYv, vLY)), _mm_mul_ps(nZv, vLZ));
                float laneDots[4];
                _mm_storeu_ps(laneDots, dots);
                lightDot = laneDots[lastLane];
                __m128 L = dots;
                if (halfLight) L = _mm_div_ps(L, vTwo);
                L = _mm_mul_ps(L, v125);
                L = _mm_max_ps(zero, L);
                __m128 E = sel(_mm_cmpgt_ps(L, one), _mm_sub_ps(L, one), zero);
                if (highlight != 0) E = _mm_add_ps(E, vHl);
                for (int k = 0; k < channels; ++k) {
                    KL[k] = _mm_add_ps(_mm_mul_ps(vK[k], L), vM[k]);
                    EK[k] = _mm_mul_ps(E, vK[k]);
                }
            } else {
                for (int k = 0; k < 3; ++k) {
                    KL[k] = vFixedKL[k];
                    EK[k] = vFixedEK[k];
                }
            }

            // The fill's box over the shaded lanes.
            vQMinX = _mm_min_ps(sel(pass, qX, vQInf), vQMinX);
            vQMaxX = _mm_max_ps(sel(pass, qX, vQNegInf), vQMaxX);
            vQMinY = _mm_min_ps(sel(pass, qY, vQInf), vQMinY);
            vQMaxY = _mm_max_ps(sel(pass, qY, vQNegInf), vQMaxY);
            vXNaN = _mm_or_ps(vXNaN, _mm_and_ps(pass, _mm_cmpunord_ps(qX, qX)));
            vYNaN = _mm_or_ps(vYNaN, _mm_and_ps(pass, _mm_cmpunord_ps(qY, qY)));

            // SampleBilinear over four equal texels at (qX, qY).
            const __m128 ddx = _mm_sub_ps(qX, floorF(qX)), ddy = _mm_sub_ps(qY, floorF(qY));
            const __m128 ux = _mm_sub_ps(one, ddx), uy = _mm_sub_ps(one, ddy);
            __m128 w00 = _mm_mul_ps(ux, uy);
            __m128 w10 = _mm_sub_ps(uy, w00);
            __m128 w01 = _mm_sub_ps(ux, w00);
            __m128 w11 = _mm_add_ps(_mm_sub_ps(ddy, ux), w00);
            w00 = _mm_mul_ps(w00, vTW);
            w10 = _mm_mul_ps(w10, vTW);
            w01 = _mm_mul_ps(w01, vTW);
            w11 = _mm_mul_ps(w11, vTW);
            const __m128 u = _mm_add_ps(_mm_add_ps(_mm_add_ps(w00, w10), w01), w11);
            const __m128 uZero = _mm_cmpeq_ps(u, zero);
            auto mix = [&](__m128 tv) {
                const __m128 sum = _mm_add_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(tv, w00), _mm_mul_ps(tv, w10)), _mm_mul_ps(tv, w01)),
                    _mm_mul_ps(tv, w11));
                return sel(uZero, zero, _mm_div_ps(sum, u));
            };
            const __m128 vT[3] = {vTX, vTY, vTZ};
            const __m128 alpha = sel(uZero, zero, u);
            const __m128 partial = _mm_cmpneq_ps(alpha, one);
            const __m128 rest = _mm_sub_ps(one, alpha);
            int out[3][4];
            for (int k = 0; k < channels; ++k) {
                __m128 cc = mix(vT[k]);
                cc = sel(partial, _mm_add_ps(_mm_mul_ps(cc, alpha), _mm_mul_ps(vObj[k], rest)), cc);
                __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cc, KL[k]), vK10[k]), EK[k]);
                v = _mm_min_ps(one, v);
                v = _mm_max_ps(zero, v);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k]), truncI(_mm_mul_ps(v, v255)));
            }
            if (grey)
                for (int i = 0; i < 4; ++i) out[1][i] = out[2][i] = out[0][i];

            for (int i = 0; i < 4; ++i) {
                if (!(passBits >> i & 1)) continue;
                const int a0i = a0s[i];
                uint8_t* const v = colorRow + static_cast<size_t>(col + i) * 3;
                int a = fullAlpha;
                if (a0i != 0) {
                    if (!(writeBits >> i & 1) && a0i + a > 255) a = 255 - a0i;
                    int na = std::min(a0i + a, 255);
                    alphaAt[i] = static_cast<uint8_t>(na);
                    float t = static_cast<float>(a) / static_cast<float>(na);
                    const int kb = static_cast<uint8_t>(out[2][i]), kg = static_cast<uint8_t>(out[1][i]),
                              kr = static_cast<uint8_t>(out[0][i]);
                    v[0] = static_cast<uint8_t>(TruncI(t * (kb - v[0]) + v[0]));
                    v[1] = static_cast<uint8_t>(TruncI(t * (kg - v[1]) + v[1]));
                    v[2] = static_cast<uint8_t>(TruncI(t * (kr - v[2]) + v[2]));
                } else {
                    alphaAt[i] = static_cast<uint8_t>(a);
                    v[0] = static_cast<uint8_t>(out[2][i]);
                    v[1] = static_cast<uint8_t>(out[1][i]);
                    v[2] = static_cast<uint8_t>(out[0][i]);
                }
            }
        }
        float lanes[4];
        _mm_storeu_ps(lanes, vQMinX);
        for (float v : lanes)
            if (v < qMinX) qMinX = v;
        _mm_storeu_ps(lanes, vQMaxX);
        for (float v : lanes)
            if (v > qMaxX) qMaxX = v;
        _mm_storeu_ps(lanes, vQMinY);
        for (float v : lanes)
            if (v < qMinY) qMinY = v;
        _mm_storeu_ps(lanes, vQMaxY);
        for (float v : lanes)
            if (v > qMaxY) qMaxY = v;
        if (_mm_movemask_ps(vXNaN)) xNaN = true;
        if (_mm_movemask_ps(vYNaN)) yNaN = true;
        if (shaded) framed = true;
    }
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
            ApplyHighlight(p);
            hl = Highlight;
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
                sm = SampleBilinear(p);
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
        int a = fullAlpha;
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
    if (!shaded) return;
    Grow(PixelBox, minCol, row);
    Grow(PixelBox, maxCol, row);
    if (framed) {
        // Each axis's NaN coordinates count as 0, as TruncI makes them.
        CharBox& box = ShadeBox;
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
    LightDot = lightDot;
    if (!band) Highlight = highlight;
}

void CubicRenderer::ZWrite(int col, int row, float z) {
    DepthBuffer[static_cast<size_t>(col) + static_cast<size_t>(row) * CanvasWidth] = z;
}

int CubicRenderer::ZTest(int col, int row, float z) {
    size_t i = static_cast<size_t>(col) + static_cast<size_t>(row) * CanvasWidth;
    if (FaceMode) {
        DepthBuffer[i] = -900000.0f;
        return 1;
    }
    if (DepthBuffer[i] >= z) {
        DepthBuffer[i] = z;
        return 1;
    }
    int alpha = AlphaPlane[i];
    return (alpha > 0 && alpha < 255) ? 2 : 0;
}

void CubicRenderer::GrowPixelBox(int col, int row) { Grow(PixelBox, col, row); }

void CubicRenderer::ApplyHighlight(const Vec3& p) {
    Highlight = 0;
    if (ArrangementType == 8) {
        float h = static_cast<float>(FrameCount - 1);
        Highlight = h != 0 ? 0.8f * (1 - FrameIndex / h) : 0.8f;
    } else if (ArrangementType == 6 || ArrangementType == 7) {
        float x = p.X;
        if (ArrangementType == 7) x += p.Y / 1.5f;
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
        r = ObjectColor.R >> 8;
        g = ObjectColor.G >> 8;
        b = ObjectColor.B >> 8;
    }
    return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

Vec4 CubicRenderer::SampleBilinear(const Vec3& p) {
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
            alpha = 1;
        }
    }
    float L = LightDot;
    if (Facing == 2) L /= 2;
    L *= 1.25f;
    if (L < 0) L = 0;
    float E = L > 1 ? L - 1 : 0;
    if (Highlight != 0) E += Highlight;
    int out[3];
    for (int k = 0; k < 3; ++k) {
        float K = LightRec.Color[k], M = LightRec.Ambient[k];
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

void CubicRenderer::PackPixels() {
    if (!OutputBuffer || !ColorPlane) return;
    for (int i = 0; i < CanvasHeight; ++i) {
        for (int j = 0; j < CanvasWidth; ++j) {
            uint8_t* o = OutputBuffer + (static_cast<size_t>(i) * CanvasWidth + j) * 4;
            uint8_t a = AlphaPlane[static_cast<size_t>(i) * CanvasWidth + j];
            if (a) {
                const uint8_t* c = ColorPlane + static_cast<size_t>(i) * Stride + static_cast<size_t>(j) * 3;
                o[0] = c[0];
                o[1] = c[1];
                o[2] = c[2];
                o[3] = a;
            } else {
                std::memcpy(o, Background.Bytes, 4);
            }
        }
    }
}

void CubicRenderer::StoreLastBox() {
    LastCharBox.Left = PixelBox.Left;
    LastCharBox.Top = PixelBox.Top;
    LastCharBox.Right = PixelBox.Right;
    LastCharBox.Bottom = PixelBox.Bottom;
}

void CubicRenderer::GetLastBox(int* left, int* top, int* right, int* bottom) const {
    int l = std::min(PixelBox.Left, LastCharBox.Left);
    int t = std::min(PixelBox.Top, LastCharBox.Top);
    int r = std::max(PixelBox.Right, LastCharBox.Right);
    int b = std::max(PixelBox.Bottom, LastCharBox.Bottom);
    *left = l;
    *top = CanvasHeight - 1 - b;
    *right = r;
    *bottom = CanvasHeight - 1 - t;
}
