#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "host/exec_effect.h"
#include "tests/dll/host_fixture.h"

namespace {

// Closes the library's load-failure message boxes while it runs and counts them.
class MessageBoxCloser {
public:
    MessageBoxCloser() : thread_([this] { Run(); }) {}
    ~MessageBoxCloser() {
        stop_ = true;
        thread_.join();
    }
    int Closed() const { return closed_; }

private:
    void Run() {
        while (!stop_) {
            HWND box = FindWindowW(L"#32770", L"riro");
            DWORD pid = 0;
            if (box) GetWindowThreadProcessId(box, &pid);
            // This program's message boxes only: a message box has its text static (0xFFFF on
            // Windows, 100 under Wine); the strip, also a dialog captioned "riro", has neither.
            if (box && pid == GetCurrentProcessId() && (GetDlgItem(box, 0xFFFF) || GetDlgItem(box, 100))) {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                ++closed_;
                while (IsWindow(box) && !stop_) Sleep(10);
            }
            Sleep(20);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;
};

struct Logo {
    ExecEffect2 exec;
    LogoRecord record{};
    Logo() { exec.Param.FontName = u"DejaVu Sans"; }
    ~Logo() {
        if (record.Data) GlobalFree(record.Data);
    }
    void Make() {
        if (record.Data) GlobalFree(record.Data);
        record.Data = exec.SaveToLogoData();
    }
};

struct Image {
    std::vector<uint32_t> Pixels;
    int Width = -1, Height = -1;
    bool Got = false;
};

Image Render(LogoRecord& record) {
    Image img;
    void* p = VelmoraDll::Get().GetImage(&record, &img.Width, &img.Height);
    if (p) {
        img.Got = true;
        img.Pixels.assign(static_cast<uint32_t*>(p), static_cast<uint32_t*>(p) + img.Width * img.Height);
        EXPECT_EQ(GlobalSize(p), static_cast<SIZE_T>(img.Width) * img.Height * 4);
        GlobalFree(p);
    }
    return img;
}

int Alpha(uint32_t p) { return p >> 24; }

}  // namespace

TEST(GetImage, EveryKindRendersCroppedToItsInk) {
    ASSERT_TRUE(VelmoraDll::Get().Loaded());
    for (int kind : {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 17, 21}) {
        Logo logo;
        logo.exec.Param.Kind = kind;
        logo.Make();
        Image img = Render(logo.record);
        ASSERT_TRUE(img.Got) << "kind " << kind;
        EXPECT_GT(img.Width, 50) << kind;
        EXPECT_GT(img.Height, 50) << kind;
        // Cropped to the ink: every border row and column holds some ink.
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < img.Width; ++x) {
            top |= Alpha(img.Pixels[x]) > 0;
            bottom |= Alpha(img.Pixels[(img.Height - 1) * img.Width + x]) > 0;
        }
        for (int y = 0; y < img.Height; ++y) {
            left |= Alpha(img.Pixels[y * img.Width]) > 0;
            right |= Alpha(img.Pixels[y * img.Width + img.Width - 1]) > 0;
        }
        EXPECT_TRUE(top && bottom && left && right) << "kind " << kind;
        EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), 0);
    }
}

TEST(GetImage, PlainTextHasItsColourWhereTheTextIsAndIsTransparentElsewhere) {
    Logo logo;
    logo.exec.Param.Kind = 2;
    logo.exec.Param.Text = u"I";
    logo.exec.Param.TextColor = 0x2040C0;  // COLORREF: blue 0x20, green 0x40, red 0xC0
    logo.Make();
    Image img = Render(logo.record);
    ASSERT_TRUE(img.Got);
    int opaque = 0, clear = 0;
    for (uint32_t p : img.Pixels) {
        if (Alpha(p) == 255) {
            ++opaque;
            EXPECT_EQ(p & 0xFFFFFF, 0xC04020u);
        } else if (Alpha(p) == 0) {
            ++clear;
        }
    }
    EXPECT_GT(opaque, img.Width * img.Height / 2);  // a bar fills most of its own box
}

// A shadow or copies thrown left or up take as much room as thrown right or down: none of it is
// cut at the layer's edge. "I" is its own mirror image; at the fitted size 300 the default
// distance throws the shadow 150 pixels, past the text's margin. The edge kinds draw their lines
// beyond the letters, and the edge kind starts its first line a font size down, which a shadow
// thrown the longest distance up over a capital with an accent overreaches.
TEST(GetImage, ShadowsAndCopiesThrownLeftOrUpAreAsLargeAsThrownRightOrDown) {
    // Kind, shadow type, the copies' directions right, left, down, up (8: no copies), the text
    // and the shadow distance.
    struct Case {
        int kind, shadowType, right, left, down, up;
        const char16_t* text = u"I";
        int distance = 50;
    };
    auto render = [](const Case& c, float angle, int direction) {
        Logo logo;
        logo.exec.Param.Kind = c.kind;
        logo.exec.Param.Text = c.text;
        logo.exec.Param.ShadowType = c.shadowType;
        logo.exec.Param.ShadowAngle = angle;
        logo.exec.Param.ShadowDistance = c.distance;
        logo.exec.Param.StepColors.Value1 = direction;
        logo.exec.Param.StepColors.Value3 = 50;
        logo.Make();
        return Render(logo.record);
    };
    const Case cases[] = {
        {2, 1, 8, 8, 8, 8},  {2, 2, 8, 8, 8, 8},  {0, 2, 8, 8, 8, 8},  {5, 1, 8, 8, 8, 8},
        {8, 2, 8, 8, 8, 8},  {10, 2, 8, 8, 8, 8}, {13, 1, 8, 8, 8, 8}, {21, 2, 8, 8, 8, 8},
        {21, 0, 3, 7, 5, 1}, {4, 1, 8, 8, 8, 8},  {4, 2, 8, 8, 8, 8},  {9, 1, 8, 8, 8, 8},
        {9, 2, 8, 8, 8, 8},  {4, 1, 8, 8, 8, 8, u"\u00C9", 100},  {4, 2, 8, 8, 8, 8, u"\u00C9", 100},
        {9, 2, 8, 8, 8, 8, u"\u00C9", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", shadow " << c.shadowType << ", distance "
                                        << c.distance);
        const Image right = render(c, 90.0f, c.right);
        const Image left = render(c, 270.0f, c.left);
        const Image down = render(c, 180.0f, c.down);
        const Image up = render(c, 0.0f, c.up);
        ASSERT_TRUE(right.Got && left.Got && down.Got && up.Got);
        EXPECT_GT(right.Width, right.Height / 2);  // the letter and its shadow side by side
        EXPECT_NEAR(right.Width, left.Width, 2);
        EXPECT_NEAR(right.Height, left.Height, 2);
        EXPECT_NEAR(down.Height, up.Height, 2);
        EXPECT_NEAR(down.Width, up.Width, 2);
    }
}

TEST(GetImage, ShrinksIntoTheHostsBoxKeepingTheAspectAndNeverEnlarges) {
    Logo logo;
    logo.exec.Param.Text = u"Wide text";
    logo.Make();
    Image full = Render(logo.record);
    ASSERT_TRUE(full.Got);
    struct Box { int w, h; };
    for (Box box : {Box{full.Width / 4, full.Height}, Box{full.Width, full.Height / 3},
                    Box{full.Width * 2, full.Height * 2}, Box{0, 100}, Box{100, -1}}) {
        logo.record.BoxWidth = box.w;
        logo.record.BoxHeight = box.h;
        Image img = Render(logo.record);
        ASSERT_TRUE(img.Got);
        if (box.w > 0 && box.h > 0 && (full.Width > box.w || full.Height > box.h)) {
            EXPECT_LE(img.Width, box.w);
            EXPECT_LE(img.Height, box.h);
            EXPECT_TRUE(img.Width == box.w || img.Height == box.h);
            EXPECT_NEAR(static_cast<double>(img.Width) / img.Height,
                        static_cast<double>(full.Width) / full.Height, 0.1);
        } else {
            EXPECT_EQ(img.Width, full.Width);
            EXPECT_EQ(img.Height, full.Height);
        }
    }
}

TEST(GetImage, NoDataBlockGivesNullAndLeavesTheSizes) {
    LogoRecord record{};
    int w = 7, h = 9;
    EXPECT_EQ(VelmoraDll::Get().GetImage(&record, &w, &h), nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(VelmoraDll::Get().GetImage(nullptr, &w, &h), nullptr);
}

TEST(GetImage, BlankTextGivesNull) {
    Logo logo;
    logo.exec.Param.Text = u"   ";
    logo.Make();
    Image img = Render(logo.record);
    EXPECT_FALSE(img.Got);
}

TEST(GetImage, UnreadableTextureStillRendersTheText) {
    Logo logo;
    logo.exec.Param.FillKind = 1;
    logo.exec.Param.TexturePath = u"C:\\no\\such\\texture.png";
    logo.Make();
    Image img = Render(logo.record);
    EXPECT_TRUE(img.Got);
    EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), 0);
}

TEST(ErrorCode, UndecodableBlockReportsMinus100AndShowsTheMessageWhateverTheDialogMode) {
    VelmoraDll& dll = VelmoraDll::Get();
    const std::vector<unsigned char> bad = {12, 0, 0, 0, 4, 0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0};
    LogoRecord record{};
    record.Data = GlobalCopy(bad);
    {
        MessageBoxCloser closer;
        EXPECT_EQ(dll.SetDialogMode(0), 0);
        Image img = Render(record);
        // The render goes on with the defaults.
        EXPECT_TRUE(img.Got);
        EXPECT_EQ(dll.GetErrorCode(), -100);
        EXPECT_EQ(dll.SetDialogMode(0), 0);
        EXPECT_EQ(dll.GetErrorCode(), -100);  // the mode setter leaves the code
        EXPECT_EQ(dll.PropertyDialog2(&record, 1), 0);
        EXPECT_EQ(dll.GetErrorCode(), -100);
        Sleep(200);
        EXPECT_EQ(closer.Closed(), 2);
    }
    // A successful call resets it.
    ParamA a{};
    ParamA in{};
    in.Size = 100;
    void* good = dll.SetParam(nullptr, &in);
    EXPECT_EQ(dll.GetParam(good, &a), 1);
    EXPECT_EQ(dll.GetErrorCode(), 0);
    GlobalFree(good);
    GlobalFree(record.Data);
}

TEST(GetImage, QuickRendersInBetweenChangeNothing) {
    Logo logo;
    logo.exec.Param.Kind = 3;
    logo.exec.Param.ShadowType = 2;
    logo.Make();
    Image first = Render(logo.record);
    ASSERT_TRUE(first.Got);
    LogoRecord quickRecord{};
    quickRecord.BoxWidth = 300;
    quickRecord.BoxHeight = 100;
    QuickParam q{};
    std::wstring face = L"DejaVu Sans";
    q.Init.FontName = face.c_str();
    EXPECT_EQ(VelmoraDll::Get().PropertyDialog4(&quickRecord, &q, 1), 1);
    Image second = Render(logo.record);
    ASSERT_TRUE(second.Got);
    EXPECT_EQ(second.Width, first.Width);
    EXPECT_EQ(second.Height, first.Height);
    EXPECT_TRUE(second.Pixels == first.Pixels);
}
