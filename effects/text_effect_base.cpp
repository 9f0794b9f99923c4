#include "effects/text_effect_base.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "effects/glyph_source.h"
#include "effects/layer_ink.h"
#include "effects/outline_parser.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"
#include "geometry/filler.h"

// There is no test for an empty box here: the raw edges are compared, so a box that starts a union
// must begin as IntRect::Empty().
void IntRect::Merge(const IntRect& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

TextEffectBase::TextEffectBase() = default;
TextEffectBase::~TextEffectBase() = default;

void TextEffectBase::PumpMessages() {
    if (HostRender) return;
    if (MessagePumpHook) MessagePumpHook();
}

// A host render neither pumps messages nor gives up for a pending edit, so it runs to its end.
int TextEffectBase::IsInterrupted() { return (!HostRender && EditPending) ? 1 : 0; }

void TextEffectBase::LoadParam(const EffectParam& param) { Param.Assign(param); }

// CR ends a line, NUL ends the text, and the remainder counts only if it has characters. "A", CR,
// LF, "B" gives two lines; "A", CR, LF gives one; two CRs in a row keep an empty line between
// them.
int TextEffectBase::SplitLines() {
    Lines.clear();
    const std::u16string& text = Param.Text.str();
    if (text.empty()) return 0;
    std::u16string line;
    for (char16 ch : text) {
        if (ch == 13) {
            Lines.emplace_back(line);
            line.clear();
        } else if (ch == 10) {
            // After a CR the line is already empty, so the LF of a CR LF pair adds nothing.
            line.clear();
        } else if (ch == 0) {
            Lines.emplace_back(line);
            line.clear();
            break;
        } else {
            line += ch;
        }
    }
    if (!line.empty()) Lines.emplace_back(line);
    return static_cast<int>(Lines.size());
}

namespace {
// Size x percent / 100 with the product in integers, as a float; wide enough not to overflow.
float Percent(int size, int percent) {
    return static_cast<float>(static_cast<float>(static_cast<long long>(size) * percent) / 100.0);
}
}  // namespace

float TextEffectBase::LineGap() const { return Percent(Param.Size, Param.LineSpacing); }
float TextEffectBase::LetterGap() const { return Percent(Param.Size, Param.LetterSpacing); }

// Positions are relative to the text's own corner; margins and line offsets come in later through
// SetCharOrigin. Chars is one flat list in line order, with no line marks, so Lines must not
// change until the list has been used.
void TextEffectBase::LayoutChars() {
    Chars.clear();
    LineOffsets.clear();
    std::vector<int> widths;
    widths.reserve(Lines.size());
    const float letterGap = LetterGap();
    const float lineGap = LineGap();
    int y = 0;
    // Starting at 1 keeps the widest width positive even when there are no lines or all are empty.
    int widest = 1;
    for (const WString& line : Lines) {
        int x = 0;
        for (size_t i = 0; i < line.Length(); ++i) {
            IntRect advance;
            GetCharSize(line, static_cast<int>(i), &advance);
            Chars.emplace_back(line.Mid(i, 1), static_cast<float>(x), static_cast<float>(y),
                               static_cast<float>(Param.Size));
            // The position is cut to a whole pixel after each character, so fractions do not add
            // up. At size 25 with 10 percent letter spacing the gap is 2.5: two advances of 12
            // give 14, then 28, not 29. The last character's gap counts towards the line width
            // too.
            x = static_cast<int>(static_cast<float>(x) + static_cast<float>(advance.right) + letterGap);
        }
        widths.push_back(x);
        widest = std::max(widest, x);
        y = static_cast<int>(static_cast<float>(y) + static_cast<float>(Param.Size) + lineGap);
    }
    // Widths and offsets stay signed: a negative letter spacing can make a line narrower than
    // nothing, and its offset must not wrap. Alignments other than left and right centre.
    for (int w : widths) {
        // With widths 100 and 60, the shorter line moves by 0, 40 (alignment 2) or 20 (centred).
        switch (Param.Alignment) {
        case 0: LineOffsets.push_back(0); break;
        case 2: LineOffsets.push_back(widest - w); break;
        default: LineOffsets.push_back((widest - w) / 2); break;
        }
    }
}

void TextEffectBase::SetCharOrigin(const dataOfChar2& c, size_t line) {
    OriginX = c.X + MarginX + static_cast<float>(LineOffset(line));
    OriginY = c.Y + MarginY;
}

void TextEffectBase::MakeRoomForShadow(int extentLeft, int extentTop) {
    float dx = 0.0f, dy = 0.0f;
    int reach = 0;
    if (Param.ShadowType != 0) {
        ShadowOffset(dx, dy);
        // The blur spreads the shadow by less than its radius.
        if (Param.ShadowType == 2) reach = ShadowBlurRadius(Param.ShadowBlur, Param.Size);
    }
    // What reaches beyond the ink on the side a negative offset points to takes the margin's
    // second half; the first stays for glyphs that reach left of or above their cell. A hair of
    // float error (a shadow thrown straight down is not exactly 0 across) needs no pixel.
    auto room = [](int extent, float offset, int reach, int layer) {
        // An offset of -12 with a blur reach of 5 needs 17 pixels, while +12 needs none because
        // the shadow falls on the other side. The result is capped at half the layer, so a missing
        // layer leaves the plain margin.
        double need = std::max(extent, 0);
        if (std::isfinite(offset)) need += std::max(0.0, std::ceil(double(reach) - double(offset) - 1e-3));
        return static_cast<float>(std::min(std::max(need - kMargin / 2, 0.0), layer / 2.0));
    };
    const int w = TextLayer ? TextLayer->Width : 0, h = TextLayer ? TextLayer->Height : 0;
    MarginX = kMargin + room(extentLeft, dx, reach, w);
    MarginY = kMargin + room(extentTop, dy, reach, h);
}

void TextEffectBase::FillOutline() {
    // Measuring wants only the box: the rows handed over whole.
    if (!LayerPixels) {
        if (!LandingColumns(&LandLo, &LandHi)) LandLo = 1, LandHi = 0;
        FillPolygonByRows(Outline, OnCoverageRow, this, false);
        return;
    }
    FillPolygon(Outline, OnPixel, OnRun, this, 65535, false);
}

void TextEffectBase::MeasureText(bool draw) {
    uint32_t* saved = LayerPixels;
    if (!draw) LayerPixels = nullptr;
    LayoutBounds = IntRect::Empty();
    CharRects.clear();
    // The outlines are kept for the drawing pass (and, with KeepLayout, for later renders).
    Kept.Valid = false;
    Kept.Outlines.clear();
    Kept.Curves.clear();
    // The line boxes stay where their characters are drawn: the layout has put the line gaps
    // between the lines already.
    size_t next = 0;
    for (size_t l = 0; l < Lines.size(); ++l) {
        IntRect lineBox = IntRect::Empty();
        for (size_t i = 0; i < Lines[l].Length() && next < Chars.size(); ++i, ++next) {
            const dataOfChar2& c = Chars[next];
            GetCharOutline(c.Text);
            Kept.Outlines.push_back(Outline);
            Kept.Curves.push_back(Curves);
            SetCharOrigin(c, l);
            ResetTextBounds();
            FillOutline();
            CharRects.push_back(TextBounds);
            lineBox.Merge(TextBounds);
            if (draw && IsInterrupted()) {
                LayerPixels = saved;
                return;
            }
        }
        LayoutBounds.Merge(lineBox);
        TextBounds = lineBox;
    }
    // Drawn as measured: the drawing pass would have grown the last line's box by every
    // character, which gives the whole text's.
    if (draw) TextBounds = LayoutBounds;
    // A text without ink has no size (rather than the empty box's negative one).
    TextWidth = LayoutBounds.HasInk() ? LayoutBounds.Width() : 0;
    TextHeight = LayoutBounds.HasInk() ? LayoutBounds.Height() : 0;
    LayerPixels = saved;
}

// Outlines ask for the styled font and advances for the plain one, so bold and italic change the
// shapes but not the spacing.
FontRequest TextEffectBase::MakeFontRequest(bool styled) const {
    FontRequest font;
    font.Face = Param.FontName;
    font.Size = Param.Size;
    font.CharSet = Param.CharSet;
    font.Italic = styled ? Param.Italic : 0;
    font.Bold = styled ? Param.Bold : 0;
    return font;
}

// The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
Vec2 TextEffectBase::BezierPoint(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, float t) {
    const float u = 1.0f - t;
    const float a = u * u * u;
    const float b = 3.0f * t * u * u;
    const float c = 3.0f * t * t * u;
    const float d = t * t * t;
    return Vec2(a * c0.X + b * c1.X + c * c2.X + d * c3.X, a * c0.Y + b * c1.Y + c * c2.Y + d * c3.Y);
}

int TextEffectBase::GetGlyphOutline(const WString& character, DynArray<Contour>* out) {
    return ReadGlyphOutline(MakeFontRequest(true), character.At(0), out);
}

struct TextEffectBase::ReadGlyphs {
    const GlyphSource* Source = nullptr;
    FontRequest Font;
    std::unordered_map<char16, DynArray<Contour>> Curves;
    std::unordered_map<char16, std::pair<int, int>> Sizes;
    bool Serves(const GlyphSource* source, const FontRequest& f) const {
        return Source == source && Font.Face == f.Face && Font.Size == f.Size && Font.CharSet == f.CharSet &&
               Font.Italic == f.Italic && Font.Bold == f.Bold;
    }
    // Ready for reads from source in font f: what another font or source gave is dropped.
    static ReadGlyphs& For(std::unique_ptr<ReadGlyphs>& held, const GlyphSource* source, const FontRequest& f) {
        if (!held || !held->Serves(source, f)) {
            if (!held) held.reset(new ReadGlyphs());
            held->Source = source;
            held->Font = f;
            held->Curves.clear();
            held->Sizes.clear();
        }
        return *held;
    }
};

bool TextEffectBase::ReadAdvance(const FontRequest& font, char16 code, int* cx, int* cy) {
    *cx = *cy = 0;
    GlyphSource* source = CurrentGlyphSource();
    if (!source) return false;
    // The 3D kinds lay each character out again in their own pass, and a platform read makes a
    // font and a device context each time.
    ReadGlyphs& read = ReadGlyphs::For(Advances, source, font);
    auto it = read.Sizes.find(code);
    if (it == read.Sizes.end()) {
        int x = 0, y = 0;
        // A read that fails is not kept, as with the outlines.
        if (!source->GetAdvance(font, code, &x, &y)) return false;
        it = read.Sizes.emplace(code, std::make_pair(x, y)).first;
    }
    *cx = it->second.first;
    *cy = it->second.second;
    return true;
}

int TextEffectBase::ReadGlyphOutline(const FontRequest& font, char16 code, DynArray<Contour>* out) {
    GlyphSource* source = CurrentGlyphSource();
    if (!source || !out) return 0;
    // A platform read makes a font and a device context each time, and every kind reads each
    // character several times (measured, drawn, stroked, in 3D).
    ReadGlyphs& read = ReadGlyphs::For(Glyphs, source, font);
    auto it = read.Curves.find(code);
    if (it == read.Curves.end()) {
        std::vector<uint8_t> buffer;
        int ascent = 0;
        // A read that fails is not kept: it is asked again, as it always was.
        if (source->GetNativeOutline(font, code, &buffer, &ascent) != GlyphSource::Read) return 0;
        DynArray<Contour> curves(0, 16);
        ParseNativeOutline(buffer.data(), buffer.size(), ascent, &curves);
        it = read.Curves.emplace(code, curves).first;
    }
    for (int k = 0; k < it->second.Count; ++k) out->Add(it->second[k]);
    return 1;
}

// Both lists end up empty when the glyph cannot be read. Otherwise each contour adds one entry to
// both, so an index names the same contour in Curves and Outline.
void TextEffectBase::GetCharOutline(const WString& character) {
    Outline.RemoveAll();
    Curves.RemoveAll();
    DynArray<Contour> raw(1000, 1000);
    if (!GetGlyphOutline(character, &raw)) return;
    for (int k = 0; k < raw.Count; ++k) {
        const Contour& curve = raw[k];
        Curves.Add(curve);
        Contour flat(0, 16);
        const Vec2* p = curve.Points.Data;
        const int n = curve.Points.Count;
        // Neighbouring segments share an end point, hence the step of 3: 7 points make 2 segments.
        for (int i = 0; i + 3 < n; i += 3) {
            const Vec2 &c0 = p[i], &c1 = p[i + 1], &c2 = p[i + 2], &c3 = p[i + 3];
            if (flat.Points.Count == 0 || c0 != *flat.Points.Last()) flat.Points.Add(c0);
            // A segment whose control points sit on its ends is straight and needs only its end
            // point. Others get seven points between the ends, so a single curve becomes 9 points.
            if (c0 != c1 || c2 != c3)
                for (int s = 1; s <= 7; ++s) flat.Points.Add(BezierPoint(c0, c1, c2, c3, s * 0.125f));
            flat.Points.Add(c3);
        }
        Outline.Add(flat);
    }
}

void TextEffectBase::GetCharSize(const WString& line, int index, IntRect* out) {
    int cx = 0, cy = 0;
    ReadAdvance(MakeFontRequest(false), line.At(static_cast<size_t>(index)), &cx, &cy);
    if (out) *out = IntRect(0, 0, cx, cy);
}

// ---- Shadow and composition ----

void TextEffectBase::ShadowOffset(float& dx, float& dy) const {
    ::ShadowOffset(Param.Size, Param.ShadowDistance, Param.ShadowAngle, dx, dy);
}

// The box is taken from TextBounds as it stands at the call, so that must be set beforehand.
void TextEffectBase::DrawShadow(Image32* image, int clear, int tint) {
    if (!ShadowLayer || !image || IsInterrupted()) return;
    ShadowBox box;
    box.left = TextBounds.left;
    box.top = TextBounds.top;
    box.right = TextBounds.right;
    box.bottom = TextBounds.bottom;
    ::DrawShadow(*ShadowLayer, *image, ShadowStyle::From(Param), box, clear, tint, *this);
}

void TextEffectBase::TintShadow(Image32* image) {
    if (image) ::TintShadow(*image, Param.ShadowColor, Param.ShadowAlpha);
}

// The output is cleared first so that nothing of the previous picture shows through, and the text
// goes on last to lie above its shadow.
void TextEffectBase::ComposeLayers(int withShadow) {
    if (!OutputLayer) return;
    ClearLayerInk(*OutputLayer);
    if (withShadow && ShadowLayer) DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
    if (TextLayer) DrawImageOver(*OutputLayer, *TextLayer, 0.0f, 0.0f);
}
