// Software 3D text renderer: extrudes each character's glyph outline into a solid (a flat front
// face and one wall per outline segment), projects it in perspective from an eye at the origin
// looking along +z, and shades every pixel the polygon filler reports into a 24-bit colour plane
// and an 8-bit alpha plane with a depth buffer and one light.
//
// This part needs no window system: fonts and fill colours come through CubicSource, which the
// effect layer implements with the platform's fonts and the logo's fill (tests use fakes).
//
// CubicRenderer spans one file per stage: render3d.cpp (set-up, the render loop, the layout of a
// line), render3d_geometry.cpp (flattening, faces, walls, clipping), render3d_projection.cpp
// (rotations, projection, the depth test) and render3d_shading.cpp (the pixel stage). The solid
// kind's character driver (render3d_char.h) builds on it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/wstring.h"
#include "geometry/filler.h"
#include "geometry/kit.h"
#include "geometry/render3d_detail.h"
#include "geometry/render3d_params.h"
#include "geometry/render3d_types.h"

// Fonts and fill of the characters being rendered.
class CubicSource {
public:
    virtual ~CubicSource() = default;
    // Advance (cx) and cell height (cy) of one character; false when its font cannot be made.
    virtual bool MeasureChar(char16 code, int* cx, int* cy) = 0;
    // Cubic control points of the character's outline in glyph coordinates (pixels, y downward
    // from the top of the cell): per contour a start point, then triples c1, c2, end. Either
    // winding is accepted. False or no contours: the character draws nothing.
    virtual bool CharOutline(char16 code, DynArray<Contour>* out) = 0;
    // Fill colour (bytes 0..255) at an integer position of the character's own frame.
    virtual void FillColorAt(int x, int y, int* red, int* green, int* blue) = 0;
    // True, with the colour, when FillColorAt answers the same at every position.
    virtual bool UniformFill(int* /*red*/, int* /*green*/, int* /*blue*/) { return false; }
};

// Called when a render is refused because its depth buffer would exceed 100,000,000 bytes or
// cannot be allocated. The Win32 side installs one that shows the user the message box; its
// result becomes the refused render's result. Without a hook the refusal returns -1.
using Render3DAlertFn = int (*)();
void SetRender3DMemoryAlert(Render3DAlertFn fn);
Render3DAlertFn GetRender3DMemoryAlert();

// Largest depth buffer a render accepts, in bytes (4 per canvas pixel).
constexpr int64_t kMaxDepthBufferBytes = 100000000;
inline bool DepthBufferFits(int width, int height) {
    return static_cast<int64_t>(width) * height * 4 <= kMaxDepthBufferBytes;
}

// One character of the line being drawn.
struct CharRecord {
    int Index = 0;
    int Code = 0;
    int X = 0;      // sum of the advances before it
    int Width = 0;  // its own advance
    Vec3 Position;  // where its glyph origin is placed in space
    Vec3 Pivot;     // the point it is rotated about
    Vec3 Angles;    // degrees about x, y, z
    Vec3 Sin, Cos, SinNeg, CosNeg;
    int FlatColor = 0;
    Rgb48 Color;  // first texel of the texture, each 8-bit channel x 257
    Vec3 DepthPoint;
};

// One outline segment's wall.
struct SideFace {
    Vec2 P0, P1, P2, P3;  // cubic control points; a straight segment has P1 = P0 and P2 = P3
    Vec2 StartNormal, EndNormal;
    Vec2 BevelStart, BevelEnd;
    int Closing = 0;
    float DepthKey = 0;
};

class CubicRenderer {
public:
    CubicRenderer();
    ~CubicRenderer();
    CubicRenderer(const CubicRenderer&) = delete;
    CubicRenderer& operator=(const CubicRenderer&) = delete;

    void SetSource(CubicSource* source) { Source = source; }

    // ---- Set-up, the render loop and its results (render3d.cpp) ----
    void SetParams(const WString& text, const WString& font, int italic, Vec2 textBox, TextureInfo texture,
                   int a, int b, int depth, Vec3 rotation, const LightSource& light, Rgb48 color,
                   int perspective);
    void SetSize(int w, int h);
    void SetBuffers(uint8_t* colorBuffer, uint8_t* secondBuffer, uint8_t* outputBuffer);
    void SetDrawSides(int on) { DrawSides = on; }
    void SetDrawPixels(int on) { DrawPixels = on; }
    // Canvas, buffers, arrangement, rotations, light, colour and depth control from a request.
    void ImportParams(const RenderRequest& request);

    // Draws Text: 1 when it ran, 0 when there was nothing to draw (no line, no canvas, no colour
    // buffer), the alert's result (-1 without a hook) when the depth buffer was refused.
    // sideMode and sideSubMode other than 0 are drawn as flat walls.
    int Render(int quality, int mode, int lighting, int sideMode, int sideSubMode);
    // PixelBox merged with the box StoreLastBox kept, rows counted from the bottom.
    void GetLastBox(int* left, int* top, int* right, int* bottom) const;
    bool LastRenderRefused() const { return Refused; }
    // Makes the depth buffer for the current canvas as a render does; false when refused or when
    // there is no canvas (no alert is raised here).
    bool PrepareCanvas();
    // Points the planes into the colour buffer and clears the alpha plane (unless the caller has
    // just cleared it); false without one.
    bool BindPlanes(bool alphaAlreadyClear = false);
    void PackPixels();
    // Keeps PixelBox for GetLastBox (a render of frame 0 does).
    void StoreLastBox();

    // ---- Layout of a line (render3d.cpp) ----
    void SplitLines();
    void RenderLine(const WString& line);
    void MeasureChar(CharRecord& record, char16 code, int index);
    void ComputeCharAngles(CharRecord& record) const;
    void LayoutChars(std::vector<CharRecord>& records);
    void SetupHighlightBand();
    void TransformChars(std::vector<CharRecord>& records);

    // ---- Geometry: faces, walls, clipping (render3d_geometry.cpp) ----
    void BuildCharGeometry(const CharRecord& record);
    void DrawFaces(DynArray<Contour>& flattened, const DynArray<Contour>& curves);
    void DrawFace(DynArray<Contour>& contours);
    void DrawSidesAll(const DynArray<Contour>& curves);
    void BuildSideFaces(const DynArray<Contour>& curves);
    void SegmentNormals(const SideFace& wall, Vec2* start, Vec2* end) const;
    void DrawSidesFlat(const SideFace& wall);
    // Fills the wall quad whose projected corners are given (four), with the plane, depths,
    // normals and light of the quad set.
    void FillWallQuad(const Vec2* corners);
    bool IsFrontFacing(const Vec3& corner) const;
    // Flattens one contour of control points (8 steps per curve at quality 1, 3 otherwise).
    void FlattenContour(const Contour& curve, Contour* out) const;
    static Vec2 EdgeNormal(const Vec2& p, const Vec2& q);
    static Vec2 SmoothNormal(const Vec2& n, const Vec2& m);
    static Vec2 EvalCubic(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, float t);
    // Makes pool hold n contours: those it had (points and storage kept) and empty ones after them.
    static void KeepContours(DynArray<Contour>& pool, int n);
    // Sutherland-Hodgman against the canvas (points carry the origin offset); fewer than 3
    // points means nothing is left.
    void ClipToCanvas(const DynArray<Vec2>& in, DynArray<Vec2>* out) const;

    // ---- Projection and depth (render3d_projection.cpp; angles of CurrentChar's rotation terms) ----
    static double DegToRad() { return 0.01745329277777778; }
    static void Normalize(Vec3& v);
    void SetRotationTerms(const CharRecord& c);
    // Inline: the walls rotate a few corners for every quad.
    void RotateAboutPivot(Vec3& p, const Vec3& pivot) const { render3d::RotateAbout(RotSin, RotCos, p, pivot); }
    void RotateVector(Vec3& v) const { RotateAboutPivot(v, Vec3(0, 0, 0)); }
    void InverseRotate(Vec3& p, const Vec3& centre) const;
    Vec3 ToCharFrame(const Vec3& p) const;
    Vec2 Project(const Vec3& p) const;
    Vec3 Unproject(int col, int row) const;
    void SetFacePlane(const Vec3& a, const Vec3& b, const Vec3& c);
    void ZWrite(int col, int row, float z);
    int ZTest(int col, int row, float z);

    // ---- Pixel stage (render3d_shading.cpp; public for tests; driven by the fillers) ----
    static void OnPixel(void* user, int x, int y, int coverage);
    static void OnRun(void* user, int x0, int x1, int y, int coverage);
    void PlotPixel(int x, int y, int coverage);
    void PlotRun(int x0, int x1, int y, int coverage);
    // A row of a wall's coverages (FillPolygonFixedRows): the pixels and runs OnPixel and OnRun
    // would be handed, plotted without a call for each.
    void PlotInFill(int start, int end, int row, int coverage);
    static void OnCoverageRow(void* user, int y, const CoverageRun* runs, int n);
    void PlotCoverageRow(int y, const CoverageRun* runs, int n);
    void ShadePixel(int col, int row, int coverage);
    // ShadePixel for every pixel of a run (the colour and alpha cursors are left unset).
    void ShadeRun(int start, int end, int row, int coverage);
    // What the pixel stage works out once for a face or a wall: everything but the point.
    struct ShadeTerms {
        float CenterX, CenterY, OffsetX, OffsetY, NX, NY, NZ, NegD, ZMin, ZMax;
        float Snx, Cnx, Sny, Cny, Snz, Cnz, Vd;
        float CornerAX, CornerAY, WallLength;
        Vec3 NormalB, NormalSpan, LightDir;
        float Highlight;
        float K[3], M[3], K10[3], FlatC[3], ObjectC[3], FixedKL[3], FixedEK[3];
        Vec4 Texel;
        bool Face, SideLit, CharFrame, FlatColor, Band, Uniform, HalfLight, FixedLight, DrawPixels, Grey;
        // A uniform fill under a fixed light: every pixel whose point samples it normally comes out
        // FixedColor (red, green, blue), unless FixedColorClear is false (the colour lies too near a
        // step of the 8-bit rounding for the sampler's last-bit noise to be ruled out).
        bool FixedColorClear;
        int FixedColor[3];
        // Whether the fill grows ShadeBox (TrackShadeBox), and whether every pixel of the canvas
        // projects back to a point of the plane that the sampler takes normally (a plane not
        // seen nearly edge-on), so that a face's pixels need no check of their points (worked
        // out only for the loop that asks it: a face of one colour without a box; false elsewhere).
        bool Box, CanvasInRange;
        // How far from a rounding step a channel's v * 255 must lie for that (at any light of the fill).
        float StepSlack[3];
        // The terms the vector loops use, each four times over (see the pixel stage for which).
        alignas(16) float Lanes[52][4];
        alignas(16) int FixedLanes[3][4];
        // What the terms that stay the same from fill to fill (the view, the character's
        // rotation, the light, the fill's colour, the arrangement's highlight) are made from:
        // they are a function of these alone.
        struct SteadyInputs {
            float CenterX, CenterY, OffsetX, OffsetY, Vd;
            float Sn[3], Cn[3], K[3], M[3], Obj[3];
            Vec3 LightDir;
            Vec4 Texel;
            int FlatColorMode, Color[3], Arrangement, FrameIndex, FrameCount, Uniform, DrawPixels, Box;
        };
        SteadyInputs Steady;
    };
    // With keepSteady, terms holds an earlier call's result, and its steady terms are left as
    // they are where their inputs (byte for byte) have not changed since.
    void MakeShadeTerms(ShadeTerms* terms, bool keepSteady = false) const;
    // The light's factor and sheen per channel for a light value L and highlight hl.
    static void LightTerms(const ShadeTerms& terms, float L, float hl, float* KL, float* EK);
    // Around a fill: the terms are worked out at the start (the state they come from must not
    // change until EndShading) and the fill's runs and pixels use them.
    void BeginShading();
    void EndShading();
    void GrowPixelBox(int col, int row);
    void ApplyHighlight(const Vec3& p);
    void Light(Vec3& p);
    BgraPixel FetchColor(const Vec3& p);
    Vec4 SampleBilinear(const Vec3& p);
    Vec4 FetchTexel(int x, int y);

    // ---- State ----
    CubicSource* Source = nullptr;
    WString Text;
    WString FontName;
    TextureInfo Texture;
    int DepthControl = 0;
    Vec3 Rotation;
    Rgb48 ObjectColor;
    float ObjectColorF[3] = {0, 0, 0};
    int LineWidth = 0;
    int CellHeight = 0;
    int WallDepth = 1;
    float Scale = 1.0f;
    LightSource LightRec;
    float LightDot = 0;
    float RotSin[3] = {0, 0, 0}, RotCos[3] = {1, 1, 1};      // x, y, z
    float RotSinNeg[3] = {0, 0, 0}, RotCosNeg[3] = {1, 1, 1};
    float CenterX = 0, CenterY = 0;
    float ViewerDistance = 0;
    int FaceMode = 0;
    int Mode = 0;
    Vec3 PlaneNormal;
    float PlaneD = 0;
    float FaceMinX = 0, FaceMinY = 0, FaceMaxX = 0, FaceMaxY = 0;
    float DepthMin = 0, DepthMax = 0;
    int Quality = 1;
    std::unique_ptr<float[]> DepthBuffer;
    int64_t DepthCells = 0;
    uint8_t* ColorBuffer = nullptr;
    uint8_t* SecondBuffer = nullptr;
    uint8_t* ColorPlane = nullptr;
    uint8_t* AlphaPlane = nullptr;
    uint8_t* ColorCursor = nullptr;
    uint8_t* AlphaCursor = nullptr;
    int Stride = 0;
    int CanvasWidth = 0, CanvasHeight = 0;
    CharBox PixelBox;
    int FrontFace = 1;
    int DrawingSides = 0;
    Vec3 Pivot;
    CharRecord CurrentChar;
    int FrameIndex = 0, FrameCount = 0;
    DynArray<Vec2> Quad;
    uint8_t* OutputBuffer = nullptr;
    int ArrangementType = 0;
    int CharCount = 0;
    float Highlight = 0;
    int HighlightBand[4] = {0, 0, 0, 0};
    int OriginX = 10000, OriginY = 10000;
    float ProjMinX = 0, ProjMinY = 0, ProjMaxX = 0, ProjMaxY = 0;
    BgraPixel Background;
    Vec3 NormalA, NormalB, CornerA, CornerB;
    DynArray<SideFace> SideFaces;
    // Kept from character to character, so that their storage is reused: the outline's curves and
    // their flattened contours, the face's (or an outside wall quad's) clipped contours, and the
    // normals at the joints of a ring of walls.
    DynArray<Contour> CharCurves{0, 16}, CharFlat{0, 16}, FaceClipped{0, 16};
    std::vector<Vec2> JointStarts, JointEnds;
    // The wall quads' rows, kept from quad to quad.
    FixedRowStore WallRows;
    int Lighting = 1;
    int SideMode = 0, SideSubMode = 0;
    int CurrentSideIndex = 0;
    SideFace CurrentSide;
    int Facing = 1;
    int DrawSides = 1;
    std::vector<WString> RenderLines;
    CharBox SpanBox;
    float ViewOffsetX = 0, ViewOffsetY = 0, ViewOffsetZ = 100.0f;
    CharBox ShadeBox{10000, 10000, -10000, -10000};
    // Off where nothing reads ShadeBox (drawing a measured text): the vector loops skip it then.
    bool TrackShadeBox = true;
    int DrawPixels = 1;
    // Where the canvas centre (the point the eye looks through) lies beyond the canvas's middle,
    // in whole pixels: a canvas cut to one character's box keeps the projection of a larger one.
    int CentreShiftX = 0, CentreShiftY = 0;
    // The canvas box of every character's projected solid (its front face and the walls behind
    // it) this render met, drawn or not; empty while SolidMinX > SolidMaxX.
    float SolidMinX = 0, SolidMinY = 0, SolidMaxX = 0, SolidMaxY = 0;
    // The middle of the last measured character's front face box on the canvas.
    float FrontMidX = 0, FrontMidY = 0;
    // With SkipBeyondCanvas a character whose solid reaches beyond the canvas is left undrawn
    // and SkippedBeyond is set, so that the caller can render it on a canvas that holds it.
    bool SkipBeyondCanvas = false;
    bool SkippedBeyond = false;
    // Merges the projected box of the character being drawn (glyph points of its flattened
    // outline) into the Solid box; true when it lies on the canvas.
    bool MeasureSolid(const DynArray<Contour>& flattened);
    bool Refused = false;
    // The fill's texel when it is the same everywhere (asked of Source once per render).
    bool FillUniform = false;
    Vec4 UniformTexel;
    // Set by whoever has just cleared the colour buffer; the next Render skips its alpha clear.
    bool AlphaPlaneClear = false;
    // PixelBox of the last render of frame 0.
    CharBox LastBox;

    static constexpr float kInf = __builtin_inff();
    ShadeTerms Terms{};
    bool TermsReady = false;
    // Terms holds a fill's terms (those of the last one).
    bool TermsMade = false;

    // A fill's single pixels and short runs side by side on one row wait here and are shaded as
    // one run, each pixel with its own alpha: the run's loops then take four at a time. They are shaded before
    // anything else is, so the order of the pixels is kept.
    static constexpr int kPendingPixels = 128;
    // The box of a fill's points in the character's frame as the vector loops find it, lane by
    // lane (least x, greatest x, least y, greatest y; lanes with a NaN x, a NaN y): kept from span
    // to span and merged into ShadeBox once, where the fill ends.
    alignas(16) float FillFrame[6][4] = {{kInf, kInf, kInf, kInf}, {-kInf, -kInf, -kInf, -kInf},
                                         {kInf, kInf, kInf, kInf}, {-kInf, -kInf, -kInf, -kInf}, {}, {}};
    void MergeFillFrame();
    int PendingRow = 0, PendingStart = 0, PendingEnd = 0;
    uint8_t PendingAlpha[kPendingPixels] = {};
    // The alphas of a row handed over whole, by column.
    std::vector<uint8_t> RowAlpha;
    // Pixels start..end - 1 of a row at one coverage, added to the waiting ones (of at most
    // kPendingPixels).
    void Pend(int start, int end, int row, int coverage);
    void ShadePending();

private:
    void ResetBoxes();
    // The steady part of MakeShadeTerms: the terms and lanes made from in.
    static void MakeSteadyTerms(const ShadeTerms::SteadyInputs& in, ShadeTerms* t);
    // ShadeRun at one alpha for every pixel, or at alphas[col - start] where alphas is given.
    void ShadeSpan(int start, int end, int row, int alpha, const uint8_t* alphas);
};
