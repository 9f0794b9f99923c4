#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/image_helpers.h"
#include "tests/dll/host_fixture.h"

namespace {

struct QuickCase {
    LogoRecord record{};
    QuickParam quick{};
    std::wstring text;
    std::wstring font = L"DejaVu Sans";

    QuickCase(int boxW, int boxH, const wchar_t* t = nullptr) {
        record.BoxWidth = boxW;
        record.BoxHeight = boxH;
        if (t) {
            text = t;
            quick.Init.UseText = 1;
            quick.Init.Text = text.c_str();
        }
        quick.Init.FontName = font.c_str();
        quick.Init.Color = 0x0000FF;  // red text
        quick.UseEdgeColor = 1;
        quick.EdgeColor = 0xFF0000;   // blue edge
        quick.UseEdgeWidth = 1;
        quick.EdgeWidth = 2.0f;
        quick.DefaultWidth = 400;
        quick.DefaultHeight = 100;
    }
    int Run() { return VelmoraDll::Get().PropertyDialog4(&record, &quick, 1); }
};

Image32 Result(const QuickParam& q) {
    Image32 img(q.Width, q.Height);
    std::memcpy(img.Pixels.data(), q.Pixels, img.Pixels.size() * 4);
    return img;
}

int CountColor(const Image32& img, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    for (uint32_t p : img.Pixels)
        if (PixelA(p) == 255 && PixelR(p) == r && PixelG(p) == g && PixelB(p) == b) ++n;
    return n;
}

}  // namespace

TEST(QuickRender, FitsTheBoxAndShowsFillAndEdge) {
    ASSERT_TRUE(VelmoraDll::Get().Loaded());
    QuickCase c(400, 100);
    ASSERT_EQ(c.Run(), 1);
    ASSERT_NE(c.quick.Pixels, nullptr);
    EXPECT_LE(c.quick.Width, 400);
    EXPECT_LE(c.quick.Height, 100);
    EXPECT_TRUE(c.quick.Width == 400 || c.quick.Height == 100) << c.quick.Width << "x" << c.quick.Height;
    Image32 img = Result(c.quick);
    EXPECT_GT(CountColor(img, 255, 0, 0), 200);  // the red fill
    EXPECT_GT(CountColor(img, 0, 0, 255), 200);  // the blue edge around it
    SavePng(img, WString(u"quick_abc.png"));
}

TEST(QuickRender, EmptyBoxTakesTheDefaultSize) {
    QuickCase c(0, 0, L"Hello");
    ASSERT_EQ(c.Run(), 1);
    EXPECT_EQ(c.record.BoxWidth, 400);
    EXPECT_EQ(c.record.BoxHeight, 100);
    EXPECT_LE(c.quick.Width, 400);
    EXPECT_LE(c.quick.Height, 100);
}

TEST(QuickRender, NarrowFitKeepsACropThatFits) {
    QuickCase c(2000, 50, L"Hi");
    c.quick.FitMode = 0.05f;  // font size 400 x 0.05 = 20
    ASSERT_EQ(c.Run(), 1);
    EXPECT_LE(c.quick.Width, 1800);
    EXPECT_GT(c.quick.Height, 0);
}

TEST(QuickRender, SecondRenderReplacesTheFirstBuffer) {
    QuickCase a(300, 300, L"A");
    ASSERT_EQ(a.Run(), 1);
    QuickCase b(200, 80, L"BB");
    ASSERT_EQ(b.Run(), 1);
    EXPECT_LE(b.quick.Width, 200);
    EXPECT_LE(b.quick.Height, 80);
    // The new buffer is readable to its last byte.
    Image32 img = Result(b.quick);
    EXPECT_GT(CountColor(img, 255, 0, 0), 0);
}

TEST(QuickRender, UnknownFaceOrBlankTextLeavesNothing) {
    QuickCase c(300, 100, L"   ");
    EXPECT_EQ(c.Run(), 0);
    EXPECT_EQ(c.quick.Pixels, nullptr);
    EXPECT_EQ(c.quick.Width, 0);
    EXPECT_EQ(c.quick.Height, 0);
}
