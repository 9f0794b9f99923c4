// Base of every effect kind and of the 3D renderer's classes: the text split into lines, the
// layout of its characters, glyph outlines from the installed glyph source, and the text mask
// that fills them into a layer with the chosen fill.
//
// One render: construct, LoadParam, SplitLines, then RenderTextMask into a layer (it lays out,
// measures and fills every character), the kind's own stage, DrawShadow, ComposeLayers.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/gauss_blur.h"
#include "effects/overlay_opeque.h"
#include "framework/image32.h"
#include "framework/wstring.h"
#include "geometry/kit.h"
#include "host/effect_param.h"

struct CoverageRun;  // geometry/filler.h

struct FontRequest;

// An integer box as the pixel writers grow it (left, top, right, bottom).
struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    IntRect() = default;
    IntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // The box that min/max growth starts from.
    static IntRect Empty() { return IntRect(10000, 10000, -10000, -10000); }
    // True once anything grew the box.
    bool HasInk() const { return right >= left && bottom >= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void Merge(const IntRect& o);
    bool operator==(const IntRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// One laid-out character: its cell position in the text block (before the line offset and the
// drawing margin) and the font size in pixels.
struct dataOfChar2 {
    WString Text;
    float X = 0.0f;
    float Y = 0.0f;
    float Size = 0.0f;

    dataOfChar2() = default;
    dataOfChar2(const WString& text, float x, float y, float size) : Text(text), X(x), Y(y), Size(size) {}
};

// A fill colour, each channel 0..255.
struct FillColor {
    int B = 0, G = 0, R = 0, A = 0;
};

class TextEffectBase : public GaussBlur, public OverlayOpeque {
public:
    // Characters are drawn this far right of and below their layout position.
    static constexpr float kMargin = 100.0f;

    std::vector<WString> Lines;        // from SplitLines
    std::vector<int> LineOffsets;      // per line, the x offset of the alignment
    std::vector<dataOfChar2> Chars;    // per character over all lines, in reading order
    std::vector<IntRect> CharRects;    // per character, its ink box from the measuring pass
    EffectParam Param;                 // the effect's own copy of the parameters
    IntRect TextBounds{-1, -1, -1, -1};  // ink box grown by the pixel writers
    IntRect LayoutBounds;              // ink box of the whole text (MeasureText)
    DynArray<Contour> Outline{0, 16};  // current character, flattened
    DynArray<Contour> Curves{0, 16};   // current character, cubic control points
    int LayerWidth = 0;
    int LayerHeight = 0;
    uint32_t* LayerPixels = nullptr;   // layer being drawn; null while measuring
    float OriginX = 0.0f;              // added to the filler's coordinates by the writers
    float OriginY = 0.0f;
    int MaskMode = 0;                  // non-zero: fill with the shadow colour and alpha
    int TextWidth = 100;               // size of LayoutBounds, over which a gradient stretches
    int TextHeight = 100;
    // Where the character cells start in the layer; more than kMargin on a side that the kind's
    // drawing or its shadow reaches beyond the text (MakeRoomForShadow).
    float MarginX = kMargin;
    float MarginY = kMargin;
    // Kinds fill the same text several times in one render (a shadow plate, copies, the text):
    // the first RenderChars keeps the layout, the measuring pass and the outlines, and later ones
    // reuse them while the text, font, spacing, alignment, glyph source and layer size stay the
    // same (the fill and colours may change), so each outline is read once per render. The pixels
    // are those of laying out and measuring afresh; off, every RenderChars lays out anew.
    bool KeepLayout = true;

    TextEffectBase();
    TextEffectBase(const TextEffectBase&) = delete;
    TextEffectBase& operator=(const TextEffectBase&) = delete;

    // Virtual operations in table order: PumpMessages, IsInterrupted (from GaussBlur), the
    // destructor, LoadParam.
    // Serves pending window messages, except in a render for the host.
    void PumpMessages() override;
    // 1 when an edit is pending, except in a render for the host.
    int IsInterrupted() override;
    virtual ~TextEffectBase();
    virtual void LoadParam(const EffectParam& param);

    // ---- Lines and layout ----
    // Fills Lines from Param.Text (CR ends a line, LF drops the line in progress, NUL ends the
    // text); returns the number of lines.
    int SplitLines();
    float LineGap() const;
    float LetterGap() const;
    // Fills Chars and LineOffsets from Lines.
    void LayoutChars();
    // Fills every character: CharRects, LayoutBounds, TextWidth, TextHeight, the outlines the
    // drawing pass takes. Without draw nothing is drawn; with it the characters go into
    // LayerPixels as RenderChars would draw them in the current fill, and TextBounds ends as the
    // drawing pass leaves it.
    void MeasureText(bool draw = false);
    // The x offset of a line's alignment (0 for a line without one).
    int LineOffset(size_t line) const { return line < LineOffsets.size() ? LineOffsets[line] : 0; }
    // Places the writers' origin at a character of the given line.
    void SetCharOrigin(const dataOfChar2& c, size_t line);
    // Moves the text right and down so that what reaches left of and above its ink stays inside
    // TextLayer: extentLeft and extentTop pixels of the kind's own drawing (copies, a plate),
    // then the shadow's offset and blur beyond that. Half of kMargin stays for glyphs that reach
    // beyond their cell; the text moves at most half the layer's size, so that it stays in it.
    // Call before the first mask of a render.
    void MakeRoomForShadow(int extentLeft = 0, int extentTop = 0);

    // ---- Glyphs ----
    // Fills Outline (flattened) and Curves (cubic control points) for one character.
    void GetCharOutline(const WString& character);
    // Raw cubic outline of a character's first UTF-16 unit in the styled font; 0 when the font
    // cannot be made or the outline cannot be read, else 1 (no contours for a blank glyph).
    int GetGlyphOutline(const WString& character, DynArray<Contour>* out);
    // The same for one UTF-16 unit in any font. Each outline is read from the glyph source once
    // per effect (a render): later requests in the same font from the same source get a copy.
    int ReadGlyphOutline(const FontRequest& font, char16 code, DynArray<Contour>* out);
    // Advance box (0, 0, cx, cy) of line[index] in the unstyled font.
    void GetCharSize(const WString& line, int index, IntRect* out);
    // The advance of one UTF-16 unit in any font, read from the glyph source once per effect as
    // the outlines are; false (and 0, 0) where it cannot be read.
    bool ReadAdvance(const FontRequest& font, char16 code, int* cx, int* cy);
    static Vec2 BezierPoint(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, float t);
    void ResetTextBounds() { TextBounds = IntRect::Empty(); }
    // The font of Param; styled applies Italic and Bold.
    FontRequest MakeFontRequest(bool styled) const;
    // Fills Outline through the pixel writers at the current origin.
    void FillOutline();

    // ---- Text mask ----
    // Draws the text into image (cleared first when clear is set) in the fill, or in the shadow
    // colour when maskMode is set. Nothing happens without an image or while an edit is pending.
    void RenderTextMask(Image32* image, int maskMode, int clear);
    // Lays out, measures and fills the text into a raw block of width x height pixels.
    void RenderChars(uint32_t* pixels, int width, int height);
    static void OnPixel(void* user, int x, int y, int coverage);
    static void OnRun(void* user, int x0, int x1, int y, int coverage);
    void PutSinglePixel(int x, int y, int coverage);
    void PutRun(int x0, int x1, int y, int coverage);
    // While measuring (no layer): a row's covered runs grow TextBounds as PutSinglePixel and
    // PutRun would.
    static void OnCoverageRow(void* user, int y, const CoverageRun* runs, int n);
    void MeasureRow(int y, const CoverageRun* runs, int n);
    // Filler columns lo .. hi - 1 all land on the layer, unclipped, as do runs ending at hi at
    // the latest; false where none can be said to.
    bool LandingColumns(int* lo, int* hi) const;
    int LandLo = 1, LandHi = 0;  // LandingColumns for the character being measured
    // Writes one layer pixel: the fill colour, alpha grown by coverage x fill alpha.
    void PutPixel(int x, int y, int coverage);
    // Fill colour of layer pixel (x, y): shadow colour in mask mode, else the texture or
    // gradient sample when one is loaded, else the text colour.
    void FillColorAt(int x, int y, FillColor* out);
    // Sets the pixels x0..x1 - 1 of the rows y0..y1 - 1 of image to FillColorAt's colour, alpha
    // included (no coverage, nothing blended).
    void FillBox(Image32& image, int x0, int y0, int x1, int y1);

    // ---- Shadow and composition ----
    void ShadowOffset(float& dx, float& dy) const;
    // Builds the shadow of image in ShadowLayer around TextBounds (no-op without ShadowLayer or
    // when interrupted).
    void DrawShadow(Image32* image, int clear, int tint);
    void TintShadow(Image32* image);
    // OutputLayer cleared, then ShadowLayer (when withShadow) and TextLayer drawn over it.
    void ComposeLayers(int withShadow);

private:
    // What the kept layout was made for, and what it made.
    struct KeptLayout {
        bool Valid = false;
        std::vector<WString> Lines;
        WString FontName;
        int32_t Size = 0, CharSet = 0, Italic = 0, Bold = 0;
        int32_t LetterSpacing = 0, LineSpacing = 0, Alignment = 0;
        int LayerWidth = 0, LayerHeight = 0;
        float MarginX = 0, MarginY = 0;
        const void* Source = nullptr;
        std::vector<int> LineOffsets;
        std::vector<dataOfChar2> Chars;
        std::vector<IntRect> CharRects;
        IntRect LayoutBounds, TextBounds;
        int TextWidth = 0, TextHeight = 0;
        std::vector<DynArray<Contour>> Outlines, Curves;  // per character
    };
    KeptLayout Kept;
    // The outlines read so far, all in one font from one source, and the advances the same way.
    struct ReadGlyphs;
    std::unique_ptr<ReadGlyphs> Glyphs, Advances;
    bool KeptLayoutFits() const;
    void KeepLayoutFacts();
    void TakeKeptLayout();

    bool FillIsUniform() const;
    // The texel column (of layer column at) or row (of layer row at) of a texture or gradient
    // fill: each follows its own coordinate alone. FitGradientBox makes the gradient's box usable.
    long long FillTexel(int at, bool column);
    void FitGradientBox();
    void LoadMaskTexture();
};
