// The solid kind: every character rendered as an extruded, lit 3D solid on a canvas of its own,
// cut out and drawn onto TextLayer at its place in the line. No text mask and no shadow.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/text_effect_base.h"
#include "framework/image32.h"

class ExecEffect2;
class execEffect3DString;

class TextSolid : public TextEffectBase {
public:
    // Each character is rendered on a canvas of this size; one whose solid reaches beyond it is
    // rendered again on a canvas cut to its solid's box (RenderWhole).
    static constexpr int kCanvas = 1000;
    // The characters' 2D boxes are measured as if on a layer this large.
    static constexpr int kMeasureLayer = 1 << 24;

    TextSolid();
    ~TextSolid() override;

    void LoadParam(const EffectParam& param) override { TextEffectBase::LoadParam(param); }
    // Draws the text into TextLayer and composes TextLayer onto OutputLayer.
    void Render();
    // Copies the LastCharBox part of a rendered character (colour plane, then alpha plane, of a
    // w x h canvas) and draws it onto TextLayer with the canvas's upper left corner at (x, y).
    // The box is cut to the canvas first.
    void BlitChar(const uint8_t* buffer, int w, int h, float x, float y);

    // The part of BlitChar that lands on whole pixels of TextLayer (false when it does not).
    bool BlitWhole(const uint8_t* buffer, size_t stride, const uint8_t* alpha, int w, int left, int top, int bw,
                   int bh, float bx, float by);
    // The canvas a character whose solid spans the box x0..x1, y0..y1 of the kCanvas canvas is
    // rendered on: Left and Top are where its corner lies on that canvas (whole pixels, so that the
    // projection only moves by them), Width x Height stays within the renderer's depth-buffer
    // limit, and a solid too large for that keeps the part around its front face (fx, fy).
    struct WholeCanvas {
        int Left = 0, Top = 0, Width = 0, Height = 0;
    };
    static WholeCanvas WholeCanvasFor(float x0, float y0, float x1, float y1, float fx, float fy);
    // Renders param's one character on the kCanvas canvas in buffer, or where its solid reaches
    // beyond that canvas on a WholeCanvas of its own, and with blit draws it onto TextLayer with
    // the kCanvas canvas's corner at (x, y).
    void RenderWhole(execEffect3DString& renderer, const EffectParam& param, uint8_t* buffer, bool blit, float x,
                     float y);

    // Draws TextLayer onto OutputLayer, which must be clear (as Render leaves it until then), by
    // copying: TextLayer's transparent pixels must be transparent black, as the blits leave a
    // cleared layer.
    void ComposeOntoClearOutput();

    // The picture of the last character copied to a position between pixels, as large as its box
    // (Render provides it while it runs and keeps its memory for the next render).
    std::unique_ptr<Image32> CharBitmap;

    // Layout of the lines from the characters' cells and rectangles (a rectangle whose left is
    // 10000 is empty): widths per line, the widest W, the text height H and the text box.
    struct SolidLayout {
        std::vector<int> Widths;
        int W = 0;
        int H = 0;
        IntRect TextBox = IntRect::Empty();
    };
    static SolidLayout LayoutLines(const std::vector<WString>& lines, const std::vector<dataOfChar2>& chars,
                                   const std::vector<IntRect>& rects);
    // Where a line's ink reaches across, in the text's own frame.
    struct LineInk {
        int Left = 0, Right = 0;
        bool Inked = false;
    };
    // The ink of every line from its characters' rectangles (empty ones left out), each moved
    // across by its entry in shifts.
    static std::vector<LineInk> InkOfLines(const std::vector<WString>& lines, const std::vector<IntRect>& rects,
                                           const std::vector<int>& shifts);
    // Offsets of the lines for an alignment: 0 left; 2 right, by the ink's right ends; other
    // values centre, by the ink's middles.
    static std::vector<int> AlignLines(const std::vector<LineInk>& lines, int alignment);
};

void RunTextSolid(ExecEffect2& exec);
