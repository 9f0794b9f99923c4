// The 3D renderer's set-up, its render loop and the layout of a line: parameters in, one pass
// over the lines, characters measured, placed and sorted by depth, the planes packed out.
#include "geometry/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry/render3d_detail.h"

using render3d::TruncI;

namespace {

// Turns render parameters and a text into an RGBA image of solid characters. ImportParams converts
// one request into the renderer's members, and Render then works from those members alone: it
// resets the boxes, splits the text, secures the depth buffer, binds the colour and alpha planes,
// draws line by line and packs the result. Each line is measured, laid out, rotated and sorted
// before its geometry is built. The alpha plane is what links the passes: a zero there marks a
// pixel whose colour and depth do not count.
Render3DAlertFn g_alert = nullptr;

}  // namespace

void SetRender3DMemoryAlert(Render3DAlertFn fn) { g_alert = fn; }
Render3DAlertFn GetRender3DMemoryAlert() { return g_alert; }

// The canvas starts at 0 by 0, so Render returns 0 until a size is set. Quad reserves and fills
// its four points here, so its elements exist before anything indexes them.
CubicRenderer::CubicRenderer() : Quad(4, 16), SideFaces(0, 16) {
    LightSource light;
    SetParams(WString(u"riro"), WString(u"ＭＳ Ｐゴシック"), 0, Vec2(400, 400), TextureInfo(), 0, 1, 1,
              Vec3(0, 0, 0), light, Rgb48(0, 0, 0), 100);
    SetSize(0, 0);
    for (int i = 0; i < 4; ++i) Quad.Add(Vec2(0, 0));
}

CubicRenderer::~CubicRenderer() = default;

// The unnamed parameters are accepted and ignored. The centre set here is half the text box; a
// later SetSize replaces it, so the order of the two calls decides which centre holds.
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
    // The light's direction is its position taken as a vector from the origin and scaled to unit
    // length.
    LightRec.Direction = LightRec.Position;
    Normalize(LightRec.Direction);
    ViewOffsetX = 0;
    ViewOffsetY = 0;
    ViewOffsetZ = 100.0f;
}

void CubicRenderer::SetSize(int w, int h) {
    CanvasWidth = w;
    CanvasHeight = h;
    CenterX = static_cast<float>(w / 2 + CentreShiftX);
    CenterY = static_cast<float>(h / 2 + CentreShiftY);
}

// Only the pointers are kept and nothing here frees them, so the caller's buffers must outlive the
// Render calls that use them.
void CubicRenderer::SetBuffers(uint8_t* colorBuffer, uint8_t* secondBuffer, uint8_t* outputBuffer) {
    ColorBuffer = colorBuffer;
    SecondBuffer = secondBuffer;
    OutputBuffer = outputBuffer;
}

void CubicRenderer::ImportParams(const RenderRequest& request) {
    const Tool3DStringData p = request.Params;
    FrameIndex = request.FrameIndex;
    FrameCount = request.FrameCount;
    // A type outside 1 to 14 becomes 0, which falls to the default case in each switch and so
    // gives a still layout with the requested rotation.
    ArrangementType = (request.Type >= 1 && request.Type <= 14) ? request.Type : 0;

    // Progress of an animated arrangement; a frame count that leaves nothing to divide by
    // counts as the first frame.
    float i = static_cast<float>(FrameIndex);
    float n = static_cast<float>(FrameCount);
    auto over = [&](float num, float den) { return den != 0 ? num / den : 0.0f; };
    Vec3 rot(0, 0, 0);
    switch (ArrangementType) {
    case 1:
    // Divides by n, not n - 1, so a repeating turn does not show its first position twice: with 12
    // frames, frame 3 stands at 90 degrees and the last one at 330.
    case 11: rot.Y = over(360 * i, n); break;
    // Divides by n - 1 so that the last frame lands exactly on 0 degrees: with 10 frames, frame 0
    // gives 90 and frame 9 gives 0. A single frame stays at 90.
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
    // The light sits on a sphere of radius 1000, its elevation measured from the negative Z axis.
    // Elevation 0 gives (0, 0, -1000) whatever the azimuth; elevation 90 gives about (0, -1000, 0)
    // at azimuth 0 and (-1000, 0, 0) at azimuth 90.
    light.Position.Z = static_cast<float>(-std::cos(e) * 1000);
    double r = 1000 * std::sin(e);
    light.Position.X = static_cast<float>(-std::sin(az) * r);
    light.Position.Y = static_cast<float>(-std::cos(az) * r);
    // Intensity 50 leaves the colour as given, and 100 doubles it, so components may exceed 1.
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
    // Must follow SetParams, because both write the centre and the one from the canvas has to
    // stand.
    SetSize(request.Width, request.Height);
    SetBuffers(request.ColorBuffer, request.SecondBuffer, request.OutputBuffer);
    Background = request.Background;
    // PackPixels writes these bytes wherever nothing was drawn, so such pixels keep the
    // background's colour but are fully transparent.
    Background.SetAlpha(0);
}

// ---------------------------------------------------------------------------------------------
// Render loop

void CubicRenderer::ResetBoxes() {
    // Boxes start inverted, minimum above maximum, so that a union by min and max takes over the
    // first point unchanged and an untouched box can be told from a real one.
    SpanBox = CharBox{100000, 100000, -100000, -100000};
    PixelBox = CharBox{100000, 100000, -100000, -100000};
    ShadeBox = CharBox{10000, 10000, -10000, -10000};
    SolidMinX = SolidMinY = 1.0f;
    SolidMaxX = SolidMaxY = 0.0f;
    SkippedBeyond = false;
}

void CubicRenderer::SplitLines() {
    RenderLines.clear();
    const std::u16string& s = Text.str();
    if (s.empty()) return;
    std::u16string cur;
    for (char16 c : s) {
        // A carriage return stores the line even when it is empty, and RenderLine skips empty
        // ones. In a CR LF pair the line is already stored when the line feed arrives, so clearing
        // loses nothing. A zero character ends the text.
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
    // Text that ends in a carriage return gets no extra empty line.
    if (!cur.empty()) RenderLines.emplace_back(cur);
}

bool CubicRenderer::PrepareCanvas() {
    if (CanvasWidth <= 0 || CanvasHeight <= 0) return false;
    if (!DepthBufferFits(CanvasWidth, CanvasHeight)) {
        DepthBuffer.reset();
        DepthCells = 0;
        return false;
    }
    // Widened before multiplying, since the product of two int sizes can overflow an int.
    int64_t cells = static_cast<int64_t>(CanvasWidth) * CanvasHeight;
    // Stored depths count only where the alpha plane is non-zero, so a buffer of the right size
    // is reused as it is.
    if (!DepthBuffer || DepthCells != cells) {
        // The old buffer goes first, so the two never occupy memory together, and the zero count
        // keeps the members consistent if the allocation fails.
        DepthBuffer.reset();
        DepthCells = 0;
        DepthBuffer.reset(new (std::nothrow) float[static_cast<size_t>(cells)]);
        if (!DepthBuffer) return false;
        DepthCells = cells;
    }
    return true;
}

// ColorBuffer must hold Stride * CanvasHeight bytes of colour followed by CanvasWidth *
// CanvasHeight bytes of alpha. Clearing the alpha part is enough to discard the last render, as
// old colours and depths are then ignored.
bool CubicRenderer::BindPlanes(bool alphaAlreadyClear) {
    if (!ColorBuffer || CanvasWidth <= 0 || CanvasHeight <= 0) return false;
    Stride = ColorPlaneStride(CanvasWidth);
    ColorPlane = ColorBuffer;
    AlphaPlane = ColorBuffer + static_cast<size_t>(Stride) * CanvasHeight;
    if (!alphaAlreadyClear) std::memset(AlphaPlane, 0, static_cast<size_t>(CanvasWidth) * CanvasHeight);
    return true;
}

int CubicRenderer::Render(int quality, int mode, int lighting, int sideMode, int sideSubMode) {
    // The promise of a clear alpha plane holds for one call only, because drawing dirties the
    // plane. It is withdrawn even when the call returns early.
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
        // A refused depth buffer returns the alert's own result, or -1 without an alert; otherwise
        // Render returns 0 for nothing drawn and 1 after a full pass.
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
    // The box of frame 0 is kept through later frames so that GetLastBox can join it to the
    // current one.
    if (FrameIndex == 0) StoreLastBox();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Layout of a line

void CubicRenderer::RenderLine(const WString& line) {
    if (line.IsEmpty()) return;
    FaceMode = 0;
    LightRec.Direction = LightRec.Position;
    Normalize(LightRec.Direction);

    int n = static_cast<int>(line.Length());
    std::vector<CharRecord> records(static_cast<size_t>(n));
    // All characters are measured before any is placed, because the wall depth needs the tallest
    // cell and the highlight band the full line width.
    LineWidth = 0;
    CellHeight = 0;
    for (int i = 0; i < n; ++i) {
        CharRecord& r = records[static_cast<size_t>(i)];
        MeasureChar(r, line[static_cast<size_t>(i)], i);
        ComputeCharAngles(r);
        r.FlatColor = Texture.FlatColor;
        if (Texture.Pixels && Texture.Width > 0 && Texture.Height > 0) {
            const uint8_t* t = Texture.Pixels;
            // The first texel is stored blue, green, red. Multiplying by 257 spreads 8 bits over
            // the full 16: 255 becomes 65535.
            r.Color = Rgb48(static_cast<uint16_t>(t[2] * 257), static_cast<uint16_t>(t[1] * 257),
                            static_cast<uint16_t>(t[0] * 257));
        } else {
            r.Color = ObjectColor;
        }
    }
    CharCount = n;

    Scale = 1.0f;
    // Depth rises gently up to control 50 and seven times as steeply beyond, meeting at e. With a
    // cell height of 70, e is 40: control 25 gives 20, 50 gives 40 and 100 gives 320.
    float e = static_cast<float>(CellHeight) / 1.75f;
    int depth;
    if (DepthControl <= 50)
        depth = TruncI(e * DepthControl / 50);
    else
        depth = TruncI(e + e * 7 * (DepthControl - 50) / 50);
    depth = TruncI(depth * Scale);
    // Even control 0 keeps a wall of one unit; arrangements 12 to 14 also use this depth as the
    // spacing between characters.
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
    // A character that cannot be measured keeps its record with zero width and does not advance
    // the line. Otherwise X is the sum of the widths before it: widths 10 and 12 give X 0 and 10
    // and a line width of 22.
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

// Stores the sines and cosines of the angles and of their negatives, so that the turn and its
// reverse are both at hand without further trigonometry.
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
    // Runs from 0 to just short of 1: with 10 frames the last gives 0.9, so the moves below stop a
    // step before their end.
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
            // All characters share one x, sliding from the first or last character's place towards
            // -ViewOffsetX: from 100 towards 0, a quarter of the way gives 75. Only the depth, one
            // wall further per index, keeps them apart.
            r.Position.X = x0 + (-ViewOffsetX - x0) * frac;
            r.Position.Z += static_cast<float>(r.Index * WallDepth);
            break;
        }
        case 14:
            // Characters fan out from x 0 towards their own places: one at 80 stands at 40 halfway
            // through.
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
    // Four equal edges make an empty band, which is what remains for other arrangements and for
    // the first and last frames.
    for (int& b : HighlightBand) b = -w;
    if ((ArrangementType == 6 || ArrangementType == 7) && FrameIndex > 0 && FrameIndex < FrameCount - 1) {
        if (ArrangementType == 7) w += TruncI(CellHeight * Scale / 1.6f);
        // The frame test above guarantees at least three frames here, so h is 2 or more. With w
        // 200, 11 frames and frame 5, the inner edges are -20 and 20 and the outer ones -24 and
        // 24.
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
        // RotateAboutPivot receives no angles, so this character's terms have to be set before it
        // is called.
        SetRotationTerms(r);
        Vec3 p = r.Position;
        RotateAboutPivot(p, r.Pivot);
        // Z becomes the distance from the origin, so characters are ordered by how far away they
        // are and not by plane depth: (30, 40, 0) counts as 50.
        p.Z = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
        r.DepthPoint = p;
    }
    // Sorts nearest first by exchanging whole records, in quadratic time. Characters at equal
    // distance may change their order; Index still tells the place in the line.
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
            if (records[j].DepthPoint.Z < records[i].DepthPoint.Z) std::swap(records[i], records[j]);
}

// ---------------------------------------------------------------------------------------------
// Results

void CubicRenderer::PackPixels() {
    if (!OutputBuffer || !ColorPlane) return;
    for (int i = 0; i < CanvasHeight; ++i) {
        for (int j = 0; j < CanvasWidth; ++j) {
            // Output rows are packed at four bytes a pixel, while colour rows advance by Stride at
            // three. On a canvas 100 wide, row 2, column 3 is written at byte 812.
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

void CubicRenderer::StoreLastBox() { LastBox = PixelBox; }

// Joins the current box with that of frame 0 and counts rows from the opposite edge: at height
// 100, rows 10 to 29 become 70 to 89. Top and bottom trade places in the flip, which keeps top the
// smaller. If both boxes are still in their reset state the result is inverted, left above right.
void CubicRenderer::GetLastBox(int* left, int* top, int* right, int* bottom) const {
    int l = std::min(PixelBox.Left, LastBox.Left);
    int t = std::min(PixelBox.Top, LastBox.Top);
    int r = std::max(PixelBox.Right, LastBox.Right);
    int b = std::max(PixelBox.Bottom, LastBox.Bottom);
    *left = l;
    *top = CanvasHeight - 1 - b;
    *right = r;
    *bottom = CanvasHeight - 1 - t;
}
