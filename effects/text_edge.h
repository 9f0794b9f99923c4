// The edge kinds: path text stroked with a round pen (kind 4) and the double edge drawn along
// the glyphs' own curves (kind 9). The path text's geometry comes from the platform (GDI+ in the
// Win32 build, through EdgePathTextHook); flattening, stroking and filling are ours, so both
// kinds are anti-aliased alike everywhere and draw only over the part of a layer they ink.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/text_effect_base.h"
#include "geometry/stroke.h"

struct QuickParam;

// The path text of the edge kind: each line added in the layout rectangle (Left, Top + i x line
// height, Width), aligned within it by Alignment (0 near, 1 centre, 2 far), at EmSize pixels.
struct PathTextRequest {
    WString Face;
    std::vector<WString> Lines;
    float EmSize = 0.0f;
    int Alignment = 0;
    float Left = 0.0f, Top = 0.0f, Width = 0.0f;
};
// A path as GDI+ keeps it: points and their types (see FlattenPath).
struct PathPoints {
    std::vector<Vec2> Points;
    std::vector<uint8_t> Types;
};
// False when the face is unknown or the platform cannot make the path.
using PathTextFn = bool (*)(const PathTextRequest& request, PathPoints* out);
// Null until the Win32 library installs it; without it the edge kind draws nothing.
extern PathTextFn EdgePathTextHook;

class TextEdge : public TextEffectBase {
public:
    float PenWidth = 10.0f;
    int UseWidthRatio = 0;  // non-zero: the pen follows the font size; -1: no outline
    float WidthRatio = 5.0f;
    float MinHalfWidth = 1.0f;
    float FontEmSize = 0.0f;
    const QuickParam* Quick = nullptr;
    // The pixels the last DrawOutlinedText inked (exclusive right and bottom).
    IntRect Inked = IntRect::Empty();

    virtual void LoadParamEx(const EffectParam& param, const QuickParam* quick);
    void Render();
    void Compose();
    void DrawOutlinedText(Image32* image);
    // The pen width for the current parameters (also worked out by DrawOutlinedText).
    float WorkOutPenWidth();
    // The flattened path text as DrawOutlinedText lays it out in an image; false without a path.
    bool PathFigures(const Image32& image, std::vector<PathFigure>* out);
    // The lines of the path text: CR LF, a lone CR and a lone LF each end one; NUL ends the text.
    std::vector<WString> PathLines() const;
};

class TextEdge2 : public TextEffectBase {
public:
    float OuterWidth = 10.0f;
    // The pixels the last DrawDoubleOutline inked (exclusive right and bottom).
    IntRect Inked = IntRect::Empty();
    // The text is laid out already (by the text mask) for the next DrawDoubleOutline.
    bool LaidOut = false;

    // The strokes of the outer and inner lines, one per contour, and how far they reach left of
    // and above the glyphs' outlines.
    struct LineStrokes {
        std::vector<DynArray<Contour>> Outer, Inner;
        int ReachLeft = 0, ReachTop = 0;
    };

    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    void Render();
    // Draws the lines and moves the text (MarginX, MarginY) so that they and the shadow thrown
    // left or up stay inside the layer; the text mask drawn afterwards follows them.
    void DrawDoubleOutline(Image32* image);
    // The lines of the laid-out text at the current margins.
    void StrokeLines(LineStrokes* out);
    void Compose();
    // Outer and inner pen widths for the current parameters.
    float OuterPenWidth() const;
    float InnerPenWidth() const;
    // How far the shadow box grows beyond the mask's box to cover the lines.
    int ShadowGrowth() const;
    // The pen of the outer or inner line, with the join of EdgeJoin.
    StrokePen LinePen(float width) const;
};

// Installs the platform's path text for kind 4 (Win32 build).
void RegisterEdgeKinds();
