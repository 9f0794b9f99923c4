/*
 * Composes one large picture for checking the artwork by eye. MakeContactSheet makes the skins and
 * icons afresh, adds up the room they need, and then draws them from top to bottom with a running
 * y. MockStrip and MockPopup assemble skins into the look of the finished controls, picking frames
 * by number, and their results are enlarged like the rest. Drawing here works on 8-bit straight
 * colour through Over, apart from the fills, which overwrite. The sums for the height and the
 * steps of y must stay in line with each other.
 */
#include "tools/skingen/sheet.h"

#include <algorithm>
#include <map>
#include <string>

#include "tools/skingen/canvas.h"
#include "tools/skingen/icons.h"
#include "tools/skingen/palette.h"
#include "tools/skingen/skins.h"

using namespace palette;

namespace {

// The parts are narrowed to bytes, so they must lie within 0..255.
uint32_t Opaque(Rgb c) { return PackBGRA(uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255); }

// Source-over for straight, not premultiplied, colour in whole numbers.
uint32_t Over(uint32_t src, uint32_t dst) {
    const int a = PixelA(src), da = PixelA(dst);
    // An opaque source or a clear target needs no mixing. If both are clear the target is kept.
    if (a == 255 || da == 0) return a == 0 ? dst : src;
    if (a == 0) return dst;
    // At least 1 here, since a is above 0, so the division below is sound. Black at alpha 128 over
    // opaque white: oa = 128 + 127 = 255, and each channel is 255 * 127 / 255 = 127, rounded down.
    const int oa = a + da * (255 - a) / 255;
    auto ch = [&](int s, int d) { return uint8_t((s * a + d * da * (255 - a) / 255) / oa); };
    return PackBGRA(ch(PixelB(src), PixelB(dst)), ch(PixelG(src), PixelG(dst)), ch(PixelR(src), PixelR(dst)),
                    uint8_t(oa));
}

// Draws src (or its part sx, sy, sw, sh) at (x, y), source-over.
void Draw(Image32& dst, const Image32& src, int x, int y, int sx = 0, int sy = 0, int sw = -1, int sh = -1) {
    // A negative size means the whole image, not what is left after sx and sy, so a part needs its
    // size given too.
    if (sw < 0) sw = src.Width;
    if (sh < 0) sh = src.Height;
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            const int dx = x + i, dy = y + j;
            // Only the target is clipped; the part asked for must lie within src.
            if (dx < 0 || dy < 0 || dx >= dst.Width || dy >= dst.Height) continue;
            dst.At(dx, dy) = Over(src.At(sx + i, sy + j), dst.At(dx, dy));
        }
}

// x1 and y1 are exclusive. The value replaces what was there, alpha included, with no blending.
void FillRect(Image32& dst, int x0, int y0, int x1, int y1, uint32_t v) {
    for (int y = std::max(0, y0); y < std::min(dst.Height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(dst.Width, x1); ++x) dst.At(x, y) = v;
}

// Repeats each pixel as a k x k block, so single pixels stay countable on the sheet.
Image32 Enlarge(const Image32& src, int k) {
    Image32 out(src.Width * k, src.Height * k);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) out.At(x, y) = src.At(x / k, y / k);
    return out;
}

// Transparency shows as a checkerboard of 4-pixel squares.
void Checker(Image32& dst, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x0 + x < dst.Width && y0 + y < dst.Height)
                dst.At(x0 + x, y0 + y) = ((x / 4 + y / 4) % 2) ? Opaque({214, 214, 214}) : Opaque({250, 250, 250});
}

// The result refers into skins, which must outlive it. An unknown name gives an empty image,
// static so that the reference stays valid after the return.
const Image32& Find(const std::vector<Skin>& skins, const std::string& name) {
    for (const Skin& s : skins)
        if (s.Name == name) return s.Image;
    static const Image32 none;
    return none;
}

// One frame of a strip of n frames.
void DrawFrame(Image32& dst, const Image32& strip, int n, int frame, int x, int y) {
    const int fw = strip.Width / n;
    Draw(dst, strip, x, y, frame * fw, 0, fw, strip.Height);
}

// The strip as the main dialog paints it (fills, outline, separators, corners) under the text
// page's controls, cut to the window region; a grey bar stands for the face sample's text.
Image32 MockStrip(const std::vector<Skin>& skins, int w, int h, int leftFrame, int centreFrame, int rightFrame,
                  bool sendEnabled) {
    // Painted from back to front: page, band, outline, then the corner images over them, with the
    // controls on top.
    Image32 s(w, h, Opaque(kPage));
    FillRect(s, 0, 0, w, 49, Opaque(kBand));
    FillRect(s, 0, 0, w - 1, 1, Opaque(kOutline));
    FillRect(s, 0, h - 2, w - 1, h - 1, Opaque(kOutline));
    FillRect(s, 0, 0, 1, h - 1, Opaque(kOutline));
    // The region leaves out the last column and row, so the outline runs one pixel further in: at
    // w = 640 it is column 638, and 639 is cleared at the end.
    FillRect(s, w - 2, 0, w - 1, h - 1, Opaque(kOutline));
    for (const CornerPlace& c : CornerPlaces(w, h)) Draw(s, Find(skins, c.Name), c.X, c.Y);
    FillRect(s, 271, 6, 272, 44, Opaque(kSeparator));
    FillRect(s, 337, 6, 338, 44, Opaque(kSeparator));
    FillRect(s, 1, 49, w - 2, 50, Opaque(kSeparator));

    // The page sits 8 pixels inside the strip on every side, and control positions count from its
    // corner. At 640 x 160 the close button lands at x = 8 + 624 - 18 = 614, and the send button
    // at (567, 107).
    const int px = 8, py = 8, cx = w - 16, cy = h - 16;  // the text page
    FillRect(s, px + 3, py + 3, px + 253, py + 31, Opaque(kBand));
    FillRect(s, px + 5, py + 10, px + 130, py + 21, Opaque({70, 70, 70}));
    // The frame is 24 wide, so it ends at 229 + 24 = 253, flush with the right end of the face.
    DrawFrame(s, Find(skins, "font-select.png"), 5, 0, px + 3 + 226, py + 3);
    // The colour button: a push button of the system with its swatch.
    FillRect(s, px + 278, py + 2, px + 315, py + 32, Opaque({160, 160, 160}));
    // Each rectangle lies within the one before it and leaves a rim of it showing.
    FillRect(s, px + 279, py + 3, px + 314, py + 31, Opaque({245, 245, 245}));
    FillRect(s, px + 282, py + 6, px + 311, py + 28, Opaque({20, 20, 20}));
    // Toggle frames 0 to 2 are off (normal, hover, pressed), 3 to 5 are the same states switched
    // on, and 6 is disabled.
    DrawFrame(s, Find(skins, "text-left.png"), 7, leftFrame, px + 345, py + 3);
    DrawFrame(s, Find(skins, "text-center.png"), 7, centreFrame, px + 375, py + 3);
    DrawFrame(s, Find(skins, "text-right.png"), 7, rightFrame, px + 405, py + 3);
    DrawFrame(s, Find(skins, "close.png"), 5, 0, px + cx - 18, py);
    // Frame 4 is the disabled one; frame 3 only repeats normal.
    DrawFrame(s, Find(skins, "send.png"), 5, sendEnabled ? 0 : 4, px + cx - 65, py + cy - 45);
    FillRect(s, px + 4, py + 58, px + 180, py + 72, Opaque({40, 40, 40}));  // two typed lines
    FillRect(s, px + 4, py + 80, px + 120, py + 94, Opaque({40, 40, 40}));

    // Cut last, because the fills above are square and also cover the pixels outside the round
    // corners. 0 is fully clear, so the checkerboard shows there.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!InStripRegion(x, y, w, h)) s.At(x, y) = 0;
    return s;
}

// The popup font list: rows, a highlighted row, the frame, and the scroll bar laid out as the
// bar lays out its parts (track tiles and caps, arrows, thumb caps and slices).
Image32 MockPopup(const std::vector<Skin>& skins, int thumbOffset, int thumbLength, int arrowFrame, int thumbFrame) {
    // The list takes 244 columns and leaves 16 for the scroll bar.
    const int w = 260, h = 300, lw = 244;
    Image32 p(w, h, Opaque(kPage));
    for (int i = 0; i < 15; ++i) {
        const int y = i * 20;
        if (i == 4) {
            FillRect(p, 0, y, lw, y + 19, Opaque({51, 153, 255}));
            // Bar lengths vary by row but are the same on each run: row 4 gets 90 + 148 % 80 =
            // 158.
            FillRect(p, 6, y + 5, 6 + 90 + (i * 37) % 80, y + 14, Opaque(kPage));
        } else {
            FillRect(p, 6, y + 5, 6 + 90 + (i * 37) % 80, y + 14, Opaque({70, 70, 70}));
        }
    }
    // Top, bottom and left only: the right side of the frame is part of the scroll bar's own
    // images.
    FillRect(p, 0, 0, lw, 1, Opaque(kListFrame));
    FillRect(p, 0, h - 1, lw, h, Opaque(kListFrame));
    FillRect(p, 0, 0, 1, h, Opaque(kListFrame));

    const Image32& track = Find(skins, "scrollbar-back.png");
    const int th = track.Height;
    // Tiles use the rows between the two 16-row caps, so the image must be taller than 32. With
    // 500 rows a tile is 468 high, and one, cut to 300, fills the popup.
    for (int y = 0; y < h; y += th - 32) Draw(p, track, lw, y, 0, 16, 16, std::min(th - 32, h - y));
    Draw(p, track, lw, 0, 0, 0, 16, 16);
    Draw(p, track, lw, h - 16, 0, th - 16, 16, 16);
    DrawFrame(p, Find(skins, "scrollbar-top.png"), 4, arrowFrame, lw, 0);
    // The mouse can be over one arrow only, so hover goes to the top one and the bottom one stays
    // normal; other states show on both.
    DrawFrame(p, Find(skins, "scrollbar-bottom.png"), 4, arrowFrame == 1 ? 0 : arrowFrame, lw, h - 16);
    const Image32& thumb = Find(skins, "scrollbar-center.png");
    // The thumb's offset counts from below the top arrow. With frames 16 wide a slice is 8 rows,
    // taken from row 4 on, past the cap.
    const int fw = thumb.Width / 4, top = 16 + thumbOffset, piece = fw - 8;
    // The last slice is cut to fit: a length of 268 takes 33 slices of 8 and one of 4.
    for (int y = 0; y < thumbLength; y += piece)
        Draw(p, thumb, lw, top + y, thumbFrame * fw, 4, fw, std::min(piece, thumbLength - y));
    Draw(p, thumb, lw, top, thumbFrame * fw, 0, fw, 4);
    Draw(p, thumb, lw, top + thumbLength - 4, thumbFrame * fw, thumb.Height - 4, fw, 4);
    return p;
}

}  // namespace

// Works in two passes, measuring and then drawing, because the image needs its size up front. A
// section added to one pass must be added to the other with the same height.
Image32 MakeContactSheet() {
    const std::vector<Skin> skins = MakeSkins();
    const std::vector<Icon> icons = MakeIcons();
    const int k = 4, margin = 16;
    int width = 0, height = margin;
    for (const Skin& s : skins) {
        if (s.Name == "scrollbar-back.png") continue;  // shown in the popup below
        width = std::max(width, s.Image.Width * k);
        height += s.Image.Height * k + margin;
    }
    height += 48 * 2 + margin;          // icons
    height += 2 * (160 * 2 + margin);   // two strips at 2x
    height += 300 * 2 + margin;         // popups at 2x
    height += 24 * 8 + margin;          // the strip's corners at 8x
    // The popup row is usually the widest: 3 * 520 + 32 = 1592, against 7 * 28 * 4 = 784 for an
    // alignment strip. With the outer margins the sheet is 1624 wide.
    width = std::max(width, 3 * 260 * 2 + 2 * margin) + 2 * margin;
    Image32 sheet(width, height, Opaque({255, 255, 255}));

    int y = margin;
    for (const Skin& s : skins) {
        // Must skip the same skin as the measuring loop, or y runs ahead of the reserved height.
        if (s.Name == "scrollbar-back.png") continue;
        Checker(sheet, margin, y, s.Image.Width * k, s.Image.Height * k);
        Draw(sheet, Enlarge(s.Image, k), margin, y);
        y += s.Image.Height * k + margin;
    }
    int x = margin;
    // All icons share one row, lined up at the top. One icon takes 240 pixels of images and 4 gaps
    // of 8, then a margin: 288, or 1152 for the four.
    for (const Icon& icon : icons) {
        for (const Image32& image : icon.Images) {
            const Image32 big = Enlarge(image, 2);
            FillRect(sheet, x, y, x + big.Width, y + big.Height, Opaque({245, 245, 245}));
            Draw(sheet, big, x, y);
            x += big.Width + 8;
        }
        x += margin;
    }
    y += 48 * 2 + margin;
    for (int variant = 0; variant < 2; ++variant) {
        // First a wide strip with left switched on, centre at rest, right under the mouse and send
        // enabled; then a narrower one with all of these disabled. Both are 160 high, as the sums
        // above expect.
        const Image32 strip = variant == 0 ? MockStrip(skins, 640, 160, 3, 0, 1, true) : MockStrip(skins, 560, 160, 6, 6, 6, false);
        Checker(sheet, margin, y, strip.Width * 2, strip.Height * 2);
        Draw(sheet, Enlarge(strip, 2), margin, y);
        y += 160 * 2 + margin;
    }
    {
        const Image32 strip = MockStrip(skins, 640, 160, 3, 0, 1, true);
        // Squares of 24 hold a whole 12-pixel corner image, placed one pixel in, and some of the
        // straight outline it has to meet.
        const int corners[4][2] = {{0, 0}, {640 - 24, 0}, {0, 160 - 24}, {640 - 24, 160 - 24}};
        x = margin;
        for (const auto& c : corners) {
            Image32 part(24, 24);
            for (int j = 0; j < 24; ++j)
                for (int i = 0; i < 24; ++i) part.At(i, j) = strip.At(c[0] + i, c[1] + j);
            Checker(sheet, x, y, 24 * 8, 24 * 8);
            Draw(sheet, Enlarge(part, 8), x, y);
            x += 24 * 8 + margin;
        }
        y += 24 * 8 + margin;
    }
    x = margin;
    // At rest at the top, under the mouse further down, and disabled with the thumb filling all
    // 300 - 2 * 16 = 268 rows between the arrows.
    const struct {
        int offset, length, arrow, thumb;
    } popups[] = {{0, 40, 0, 0}, {120, 40, 1, 1}, {0, 268, 3, 3}};
    // The last row of the sheet, so y need not move on.
    for (const auto& m : popups) {
        Draw(sheet, Enlarge(MockPopup(skins, m.offset, m.length, m.arrow, m.thumb), 2), x, y);
        x += 260 * 2 + margin;
    }
    return sheet;
}
