#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tools/skingen/icons.h"
#include "tools/skingen/skins.h"

namespace {

const std::vector<Skin>& Skins() {
    static const std::vector<Skin> skins = MakeSkins();
    return skins;
}

const Skin& Get(const std::string& name) {
    for (const Skin& s : Skins())
        if (s.Name == name) return s;
    static const Skin none{"", 0, Image32()};
    ADD_FAILURE() << "no skin " << name;
    return none;
}

Image32 Frame(const Skin& s, int f) {
    const int fw = s.Image.Width / s.Frames;
    Image32 out(fw, s.Image.Height);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < fw; ++x) out.At(x, y) = s.Image.At(f * fw + x, y);
    return out;
}

uint32_t Rgb(int r, int g, int b) { return PackBGRA(uint8_t(b), uint8_t(g), uint8_t(r), 255); }

TEST(Skins, EveryFileHasItsFramesAndSizes) {
    const struct {
        const char* name;
        int frames, w, h;  // one frame
    } want[] = {
        {"roundTL.png", 1, 12, 12},          {"roundTR.png", 1, 12, 12},
        {"roundBL.png", 1, 12, 12},          {"roundBR.png", 1, 12, 12},
        {"text-left.png", 7, 28, 28},        {"text-center.png", 7, 28, 28},
        {"text-right.png", 7, 28, 28},       {"close.png", 5, 16, 16},
        {"send.png", 5, 60, 40},             {"font-select.png", 5, 24, 28},
        {"scrollbar-top.png", 4, 16, 16},    {"scrollbar-bottom.png", 4, 16, 16},
        {"scrollbar-center.png", 4, 16, 32}, {"scrollbar-back.png", 1, 16, 500},
    };
    ASSERT_EQ(Skins().size(), sizeof want / sizeof want[0]);
    for (const auto& w : want) {
        const Skin& s = Get(w.name);
        EXPECT_EQ(s.Frames, w.frames) << w.name;
        // Exactly the frames, no columns left over that a control would never show.
        EXPECT_EQ(s.Image.Width, w.frames * w.w) << w.name;
        EXPECT_EQ(s.Image.Height, w.h) << w.name;
    }
}

// Every state a control can show must be told apart from the others; only the push buttons'
// frame 3, which nothing shows, may repeat another.
TEST(Skins, StatesThatAControlShowsDiffer) {
    for (const Skin& s : Skins()) {
        if (s.Frames == 1) continue;
        for (int a = 0; a < s.Frames; ++a)
            for (int b = a + 1; b < s.Frames; ++b) {
                if (s.Frames == 5 && (a == 3 || b == 3)) continue;
                EXPECT_NE(Frame(s, a).Pixels, Frame(s, b).Pixels) << s.Name << " frames " << a << " and " << b;
            }
    }
}

// A skinned button clears to opaque black before it draws its frame, so its skins must cover
// every pixel, in the colour of what lies around the button: the strip's band for the toggles and
// the close button, the page's white for the send button.
TEST(Skins, ButtonSkinsAreOpaqueInTheColourAroundThem) {
    const struct {
        const char* name;
        uint32_t around;
    } buttons[] = {{"text-left.png", Rgb(245, 245, 245)}, {"text-center.png", Rgb(245, 245, 245)},
                   {"text-right.png", Rgb(245, 245, 245)}, {"close.png", Rgb(245, 245, 245)},
                   {"send.png", Rgb(255, 255, 255)}};
    for (const auto& b : buttons) {
        const Skin& s = Get(b.name);
        for (uint32_t p : s.Image.Pixels) ASSERT_EQ(PixelA(p), 255) << b.name;
        for (int f = 0; f < s.Frames; ++f) {
            const Image32 fr = Frame(s, f);
            EXPECT_EQ(fr.At(0, 0), b.around) << b.name << " frame " << f;
            EXPECT_EQ(fr.At(fr.Width - 1, fr.Height - 1), b.around) << b.name << " frame " << f;
        }
    }
}

// The selector's face is (245, 245, 245) at rest and white in every other state; its mark covers
// the face name under it in that colour and lets the name show only through its fading left edge.
TEST(Skins, FontSelectorFramesTakeTheirFacesColour) {
    const Skin& s = Get("font-select.png");
    for (int f : {0, 1, 2, 4}) {
        const Image32 fr = Frame(s, f);
        const uint32_t face = f == 0 ? Rgb(245, 245, 245) : Rgb(255, 255, 255);
        EXPECT_EQ(fr.At(23, 0), face) << f;
        EXPECT_EQ(fr.At(12, 27), face) << f;
        for (int y = 0; y < fr.Height; ++y) {
            EXPECT_LT(PixelA(fr.At(0, y)), 64) << f;
            EXPECT_EQ(PixelA(fr.At(8, y)), 255) << f;
        }
    }
}

// The bar lays the thumb out as 4-row caps and slices from row 4 of (frame width - 8) rows: the
// slices must lie inside the frame and join without a seam, and the frames must be wide enough
// to have slices at all.
TEST(Skins, ThumbSlicesStayInTheFrameAndJoin) {
    const Skin& s = Get("scrollbar-center.png");
    const int fw = s.Image.Width / 4, h = s.Image.Height;
    ASSERT_GT(fw, 8);
    ASSERT_GE(h, 4 + (fw - 8));
    for (int f = 0; f < 4; ++f) {
        const Image32 fr = Frame(s, f);
        for (int y = 4; y < h - 4; ++y)
            for (int x = 0; x < fw; ++x) ASSERT_EQ(fr.At(x, y), fr.At(x, 4)) << "frame " << f << " row " << y;
        EXPECT_NE(fr.Row(0)[4], fr.Row(4)[4]) << "a round top end";
        EXPECT_NE(fr.Row(h - 1)[4], fr.Row(4)[4]) << "a round bottom end";
        EXPECT_EQ(PixelA(fr.At(0, 16)), 0) << "the track shows beside the thumb";
    }
}

// The track is tiled to 500 rows and its first and last 16 rows are drawn as caps: one picture of
// 500 rows, the same in every row, makes every cap and tile its own.
TEST(Skins, TrackIsTheSameInEveryRow) {
    const Image32& t = Get("scrollbar-back.png").Image;
    for (int y = 1; y < t.Height; ++y)
        ASSERT_EQ(0, std::memcmp(t.Row(y), t.Row(0), size_t(t.Width) * 4)) << y;
    for (uint32_t p : t.Pixels) ASSERT_EQ(PixelA(p), 255);
}

// The platform's region of a 40 x 40 strip (CreateEllipticRgn and CreateRectRgn combined as the
// dialog combines them, read back with PtInRegion under Wine): each row of the top-left corner
// starts at these columns, and the other corners mirror it one pixel short of the right and
// bottom edges.
TEST(StripCorners, RegionIsThePlatformsRegion) {
    const int w = 40, h = 40, starts[] = {7, 5, 4, 3, 2, 1, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = y < h / 2 ? y : h - 2 - y, col = x < w / 2 ? x : w - 2 - x;
            const bool want = row >= 0 && col >= 0 && (row >= 7 || col >= starts[row]);
            ASSERT_EQ(InStripRegion(x, y, w, h), want) << x << "," << y;
        }
}

// The strip as the dialog paints it: band and page fills, the 1-pixel outline round
// (0, 0, w - 2, h - 2), the corner images at their places.
Image32 PaintedStrip(int w, int h, uint32_t band = Rgb(245, 245, 245), uint32_t page = Rgb(255, 255, 255)) {
    Image32 s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool outline = x == 0 || y == 0 || x == w - 2 || y == h - 2;
            s.At(x, y) = outline ? Rgb(60, 60, 60) : y < 49 ? band : page;
        }
    for (const CornerPlace& c : CornerPlaces(w, h)) {
        const Image32& img = Get(c.Name).Image;
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.Width; ++x) {
                const uint32_t src = img.At(x, y), dst = s.At(c.X + x, c.Y + y);
                const int a = PixelA(src);
                auto ch = [a](int sv, int dv) { return uint8_t((sv * a + dv * (255 - a) + 127) / 255); };
                s.At(c.X + x, c.Y + y) = PackBGRA(ch(PixelB(src), PixelB(dst)), ch(PixelG(src), PixelG(dst)),
                                                  ch(PixelR(src), PixelR(dst)), 255);
            }
    }
    return s;
}

TEST(StripCorners, ArcsCloseTheOutlineAndAreClearElsewhere) {
    const int w = 120, h = 160;
    for (const CornerPlace& c : CornerPlaces(w, h)) {
        const Image32& img = Get(c.Name).Image;
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.Width; ++x)
                if (!InStripRegion(c.X + x, c.Y + y, w, h)) {
                    EXPECT_EQ(PixelA(img.At(x, y)), 0) << c.Name << " " << x << "," << y;
                }
    }
    // Walking round the region's edge meets only outline: no light gap where an arc meets the
    // straight lines, no pixel of the arc off the edge.
    const Image32 s = PaintedStrip(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!InStripRegion(x, y, w, h)) continue;
            const bool edge = !InStripRegion(x - 1, y, w, h) || !InStripRegion(x + 1, y, w, h) ||
                              !InStripRegion(x, y - 1, w, h) || !InStripRegion(x, y + 1, w, h);
            if (edge) {
                EXPECT_LE(PixelR(s.At(x, y)), 110) << x << "," << y;
            }
        }
    // Inside the arcs the fills are untouched.
    EXPECT_EQ(s.At(6, 6), Rgb(245, 245, 245));
    EXPECT_EQ(s.At(w - 8, 6), Rgb(245, 245, 245));
    EXPECT_EQ(s.At(6, h - 8), Rgb(255, 255, 255));
    EXPECT_EQ(s.At(w - 8, h - 8), Rgb(255, 255, 255));
    // The four corners are one shape turned, over one fill.
    const Image32 white = PaintedStrip(w, h, Rgb(255, 255, 255));
    for (int d = 0; d < 13; ++d)
        for (int e = 0; e < 13; ++e) {
            const uint32_t tl = white.At(d, e);
            EXPECT_EQ(white.At(w - 2 - d, e), tl) << d << "," << e;
            EXPECT_EQ(white.At(d, h - 2 - e), tl) << d << "," << e;
            EXPECT_EQ(white.At(w - 2 - d, h - 2 - e), tl) << d << "," << e;
        }
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(Icons, FourIconsOfFourSizesInAnIconFile) {
    const std::vector<Icon> icons = MakeIcons();
    ASSERT_EQ(icons.size(), 4u);
    for (size_t i = 0; i < icons.size(); ++i) {
        const Icon& icon = icons[i];
        ASSERT_EQ(icon.Images.size(), 4u) << icon.Name;
        const int sizes[] = {16, 24, 32, 48};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(icon.Images[k].Width, sizes[k]);
            EXPECT_EQ(icon.Images[k].Height, sizes[k]);
            EXPECT_EQ(PixelA(icon.Images[k].At(0, sizes[k] - 1)), 0) << "clear round the picture";
        }
        for (size_t j = 0; j < i; ++j) EXPECT_NE(icon.Images[2].Pixels, icons[j].Images[2].Pixels) << icon.Name;

        const std::vector<uint8_t> ico = EncodeIco(icon.Images);
        ASSERT_EQ(ico[2] | ico[3] << 8, 1);  // an icon
        ASSERT_EQ(ico[4] | ico[5] << 8, 4);
        size_t end = 6 + 16 * 4;
        for (size_t k = 0; k < 4; ++k) {
            const size_t entry = 6 + 16 * k;
            EXPECT_EQ(ico[entry], sizes[k]);
            const uint32_t bytes = U32(ico, entry + 8), offset = U32(ico, entry + 12);
            EXPECT_EQ(offset, end) << "images follow one another";
            const uint32_t n = uint32_t(sizes[k]);
            const uint32_t mask = ((n + 31) / 32) * 4 * n;
            EXPECT_EQ(bytes, 40 + n * n * 4 + mask);
            EXPECT_EQ(U32(ico, offset + 8), 2 * n) << "colour and mask";
            // The first stored row is the bottom one; its first pixel is clear, so its mask bit is set.
            EXPECT_EQ(ico[offset + 40 + n * n * 4] & 0x80, 0x80);
            end = offset + bytes;
        }
        EXPECT_EQ(end, ico.size());
    }
}

}  // namespace
