// The exports linked into the test program, so that the work under them can be made to fail: a
// scaling that gives nothing, and allocations that throw deep inside a call. Every export must
// answer with its failure and leave the library as usable as before.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>

#define VELMORA_BUILDING_DLL
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "host/library_hooks.h"
#include "host/quick_render.h"
#include "host/velmora2.h"

namespace {

std::unique_ptr<Image32> NoImage(const Image32&, int, int) { return nullptr; }
std::unique_ptr<Image32> OutOfMemory(const Image32&, int, int) { throw std::bad_alloc(); }
size_t BlockOutOfMemory(const void*) { throw std::bad_alloc(); }

class LinkedExports : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool installed = [] {
            InstallLibraryHooks();
            return true;
        }();
        (void)installed;
        stretch_ = StretchImageHook;
        quickScale_ = QuickScaleHook;
        blockSize_ = BlockSizeHook;
        ParamA in{};
        in.Kind = 2;
        std::strcpy(in.Text, "AB");
        std::strcpy(in.FontName, "DejaVu Sans");
        in.Size = 100;
        in.TextColor = 0x0000FF;
        record_.Data = Qx3DString_SetParam(nullptr, &in);
        ASSERT_NE(record_.Data, nullptr);
    }
    void TearDown() override {
        StretchImageHook = stretch_;
        QuickScaleHook = quickScale_;
        BlockSizeHook = blockSize_;
        if (record_.Data) GlobalFree(record_.Data);
    }
    // GetImage into a box; width and height start at -7 so that an untouched output shows.
    void* Image(int boxW, int boxH, int& w, int& h) {
        record_.BoxWidth = boxW;
        record_.BoxHeight = boxH;
        w = h = -7;
        return Qx3DString_GetImage(&record_, &w, &h);
    }
    // Nothing of a render outlives its call.
    static void ExpectReleased() {
        EXPECT_EQ(OutputLayer, nullptr);
        EXPECT_EQ(TextLayer, nullptr);
        EXPECT_EQ(ShadowLayer, nullptr);
        EXPECT_EQ(ResultImage, nullptr);
        EXPECT_EQ(RenderBusy, 0);
    }

    LogoRecord record_{};
    StretchImageFn stretch_ = nullptr;
    QuickScaleFn quickScale_ = nullptr;
    BlockSizeFn blockSize_ = nullptr;
};

QuickParam Quick() {
    QuickParam q;
    VmDefaultQuickParam(&q);
    q.Init.FontName = L"DejaVu Sans";
    return q;
}

}  // namespace

TEST_F(LinkedExports, GetImageWhoseScalingFailsReturnsNullAndLeavesTheSizes) {
    int w, h;
    void* whole = Image(0, 0, w, h);  // no box: no scaling
    ASSERT_NE(whole, nullptr);
    const int fullW = w, fullH = h;
    GlobalFree(whole);
    ASSERT_GT(fullW, 60);

    for (StretchImageFn failing : {&NoImage, &OutOfMemory}) {
        StretchImageHook = failing;
        EXPECT_EQ(Image(60, 60, w, h), nullptr);
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -7);
        ExpectReleased();
        // A result that fits the box needs no scaling and still comes back.
        void* fits = Image(fullW, fullH, w, h);
        EXPECT_NE(fits, nullptr);
        EXPECT_EQ(w, fullW);
        if (fits) GlobalFree(fits);
    }
    StretchImageHook = stretch_;
    void* scaled = Image(60, 60, w, h);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(w, 60);
    EXPECT_LE(h, 60);
    GlobalFree(scaled);
}

TEST_F(LinkedExports, AQuickRenderThatRunsOutOfMemoryHandsOutNothing) {
    LogoRecord record{};
    record.BoxWidth = 400;
    record.BoxHeight = 100;
    QuickParam q = Quick();
    ASSERT_EQ(Qx3DString_PropertyDialog4(&record, &q, 1), 1);

    QuickScaleHook = &OutOfMemory;
    QuickParam failed = Quick();
    failed.Width = failed.Height = -7;
    EXPECT_EQ(Qx3DString_PropertyDialog4(&record, &failed, 1), 0);
    EXPECT_EQ(failed.Pixels, nullptr);
    EXPECT_EQ(failed.Width, 0);
    EXPECT_EQ(failed.Height, 0);
    ExpectReleased();

    QuickScaleHook = quickScale_;
    QuickParam again = Quick();
    EXPECT_EQ(Qx3DString_PropertyDialog4(&record, &again, 1), 1);
    EXPECT_EQ(again.Width, 260);
    EXPECT_EQ(again.Height, 99);
}

// Every export that reads a host block fails cleanly when the reading throws.
TEST_F(LinkedExports, NoExportLetsAnExceptionOut) {
    BlockSizeHook = &BlockOutOfMemory;
    const void* block = record_.Data;

    ParamA a;
    std::memset(&a, 0x5A, sizeof a);
    const ParamA aBefore = a;
    EXPECT_EQ(Qx3DString_GetParam(block, &a), 0);
    EXPECT_EQ(std::memcmp(&a, &aBefore, sizeof a), 0);
    EXPECT_EQ(Qx3DString_SetParam(block, &aBefore), nullptr);

    ParamW pw{};
    pw.Flags = VM_PARAM_SIZE;
    pw.Size = 50;
    pw.TextLength = -3;
    EXPECT_EQ(Qx3DString_GetParam2(block, &pw), 0);
    EXPECT_EQ(pw.TextLength, -3);
    EXPECT_EQ(Qx3DString_SetParam2(block, &pw), nullptr);

    record_.ResetOnOk1 = record_.ResetOnOk2 = 9;
    EXPECT_EQ(Qx3DString_PropertyDialog(&record_), 0);
    EXPECT_EQ(Qx3DString_PropertyDialog2(&record_, 1), 0);
    InitValues init;
    VmDefaultInitValues(&init);
    EXPECT_EQ(Qx3DString_PropertyDialog3(&record_, &init, 1), 0);
    QuickParam q = Quick();
    EXPECT_EQ(Qx3DString_PropertyDialog4(&record_, &q, 0), 0);
    EXPECT_EQ(record_.Data, block);
    EXPECT_EQ(record_.ResetOnOk1, 9);
    EXPECT_EQ(record_.ResetOnOk2, 9);

    int w, h;
    EXPECT_EQ(Image(0, 0, w, h), nullptr);
    EXPECT_EQ(w, -7);
    ExpectReleased();

    // Afterwards every call works as before.
    BlockSizeHook = blockSize_;
    EXPECT_EQ(Qx3DString_GetParam(block, &a), 1);
    EXPECT_EQ(a.Size, 100);
    void* image = Image(0, 0, w, h);
    EXPECT_NE(image, nullptr);
    if (image) GlobalFree(image);
}
