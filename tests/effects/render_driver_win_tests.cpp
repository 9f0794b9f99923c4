// The render driver on the platform: GDI glyphs, GDI+ texture files, GlobalAlloc blocks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/preset_dlg.h"
#include "effects/effects_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "host/folders.h"
#include "host/host_state.h"
#include "host/image_helpers.h"
#include "host/settings.h"
#include "host/velmora2.h"

namespace {

WString U8(const char* s) { return WString::FromUtf8(s); }
// The cast holds because wchar_t is 16 bits wide on Windows, the same width as char16.
WString U(const wchar_t* s) { return WString(reinterpret_cast<const char16*>(s)); }

int g_notices = 0;
void CountNotice() { ++g_notices; }

// GetTempPathW gives a path that ends in a backslash, so the name is appended with no separator.
WString TempFile(const char* name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return U(base) + U8(name);
}

// GMEM_FIXED makes the returned handle the address itself, so the block can be written without
// GlobalLock. The extra bytes follow the data and stay zero. The caller frees the block with
// GlobalFree.
void* GlobalBlock(const std::vector<uint8_t>& bytes, size_t extra = 0) {
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size() + extra);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The driver keeps its layers, texture, size limit and error code in globals, so each test starts
// by resetting some of them and ends by freeing the rest. A maximum size of 0 means not settled
// yet; a value left by one test would otherwise decide the layer size in the next.
class DriverWin : public ::testing::Test {
protected:
    void SetUp() override {
        InstallEffectsWin32Hooks();
        InstallRenderDriverWin32Hooks();
        LoadFailedNoticeHook = &CountNotice;  // never a modal box in a test
        g_notices = 0;
        ErrorCode = 0;
        maxWidth = maxHeight = 0;
        BuildFolderPaths();  // no data folder beside the test program: the defaults
    }
    void TearDown() override {
        FreeRenderLayers();
        FreeFillTexture();
        ReleaseTextureCache();
        maxWidth = maxHeight = 0;
        EditPending = 0;
        HostRender = 1;
    }
};

}  // namespace

TEST_F(DriverWin, TextureFilesAreDecodedScaledAndCapped) {
    ASSERT_TRUE(GdiplusReady());
    Image32 wide(3000, 1000, PackBGRA(10, 20, 30, 255));
    WString path = TempFile("velmora-texture-3000.png");
    ASSERT_TRUE(SavePng(wide, path));
    EffectParam p;
    p.FillKind = 1;
    p.TextureScale = 100;
    // Width is capped by itself: at 100 percent, 3000 x 1000 becomes 2000 x 1000, so the
    // proportions are not kept.
    ASSERT_EQ(LoadTextureImage(path, &p, 0, 0), 1);
    EXPECT_EQ(FillTexture->Width, 2000);
    EXPECT_EQ(FillTexture->Height, 1000);
    EXPECT_EQ(FillTexture->At(1000, 500), PackBGRA(10, 20, 30, 255));  // flat areas stay flat
    // A scale of 0 still gives a texture of one pixel, not an empty image.
    p.TextureScale = 0;
    ASSERT_EQ(LoadTextureImage(path, &p, 0, 0), 1);
    EXPECT_EQ(FillTexture->Width, 1);
    EXPECT_EQ(FillTexture->Height, 1);
    // A failed load also drops the texture loaded before it, so a stale picture cannot be used as
    // the fill.
    EXPECT_EQ(LoadTextureImage(TempFile("velmora-no-such-file.png"), &p, 0, 0), 0);
    EXPECT_EQ(FillTexture, nullptr);
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

TEST_F(DriverWin, HostBlocksAreReadNoFurtherThanTheirAllocation) {
    ExecEffect2 source;
    std::vector<uint8_t> bytes = source.BuildLogoData();
    void* block = GlobalBlock(bytes, 12);
    // The 12 spare bytes count as available: the limit is the size of the allocation, not the
    // length of the data.
    EXPECT_EQ(LogoBlockAvailable(block), bytes.size() + 12);
    // A count larger than the allocation is not trusted.
    int32_t huge = 0x7FFFFFF0;
    std::memcpy(block, &huge, 4);
    EXPECT_EQ(LogoBlockAvailable(block), bytes.size() + 12);
    GlobalFree(block);
}

TEST_F(DriverWin, ImageExportStepsGiveAFittedImage) {
    ExecEffect2 source;
    source.Param.Text = U8("ABC");
    source.Param.TextColor = 0x0000FF;
    LogoRecord record{};
    record.Data = GlobalBlock(source.BuildLogoData());
    {
        PresetDlgCore dlg;
        dlg.SetHostRecord(&record);
        dlg.BuildFolderPaths();
        // After this call the record has been read and the shared layers exist, which the next two
        // checks confirm.
        dlg.PrepareRendering();
        EXPECT_EQ(dlg.HostDataLoaded, 1);
        EXPECT_EQ(OutputLayer->Width, 2000);
        PresetDlgCore::SetHostRender(1);
        dlg.RenderEnabled = 1;
        dlg.UpdatePreview(1);
        ASSERT_NE(ResultImage, nullptr);
        EXPECT_GT(ResultImage->Width, 100);
        EXPECT_LE(ResultImage->Width, 1425);
        EXPECT_LE(ResultImage->Height, 1425);
        EXPECT_EQ(dlg.Param.Size, 200);  // the parameters' own size is back
        int w = 0, h = 0;
        // Three letters side by side come out wider than high, so the width is the side that meets
        // the box.
        FitIntoBox(ResultImage->Width, ResultImage->Height, 100, 100, &w, &h);
        EXPECT_EQ(w, 100);
        dlg.ReleaseResources();
        dlg.ReleaseParams();
        EXPECT_EQ(ResultImage, nullptr);
    }
    EXPECT_EQ(g_notices, 0);
    EXPECT_EQ(ErrorCode, 0);
    GlobalFree(record.Data);
}

TEST_F(DriverWin, UndecodableBlockIsReportedAndTheDefaultsRender) {
    // The leading count is 8, less than the 12 bytes allocated, so this is not the oversized count
    // of the earlier test; the content itself cannot be decoded.
    std::vector<uint8_t> bad = {8, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4};
    LogoRecord record{};
    record.Data = GlobalBlock(bad);
    {
        PresetDlgCore dlg;
        dlg.SetHostRecord(&record);
        dlg.PrepareRendering();
        // The error is set and the single notice given while preparing, before anything is
        // rendered. Rendering then goes on and still yields an image.
        EXPECT_EQ(ErrorCode, kErrorUndecodable);
        EXPECT_EQ(g_notices, 1);
        PresetDlgCore::SetHostRender(1);
        dlg.RenderEnabled = 1;
        dlg.UpdatePreview(1);
        EXPECT_NE(ResultImage, nullptr);
        dlg.ReleaseResources();
    }
    GlobalFree(record.Data);
}

TEST_F(DriverWin, WideLatinTextIsLoweredUntilItFits) {
    // The estimate counts a Latin letter as half the size; wide capitals need the loop.
    ExecEffect2 source;
    source.Param.Text = U8("MMMMMMMMMM");
    source.Param.FontName = U8("DejaVu Sans");
    LogoRecord record{};
    record.Data = GlobalBlock(source.BuildLogoData());
    {
        PresetDlgCore dlg;
        dlg.SetHostRecord(&record);
        dlg.PrepareRendering();
        PresetDlgCore::SetHostRender(1);
        dlg.RenderEnabled = 1;
        dlg.UpdatePreview(1);
        ASSERT_NE(ResultImage, nullptr);
        EXPECT_LE(ResultImage->Width, 1425);
        // Together with the upper limit this leaves a window from 1201 to 1425: a loop that stops
        // too early fails above, one that lowers the size too far fails here.
        EXPECT_GT(ResultImage->Width, 1200);  // and not lowered further than needed
        // More than one render shows that the first estimate was too large and the loop really
        // ran.
        EXPECT_GT(dlg.LastFitRenders, 1);
        // These two values go to the test report for reading and are not checked. The size is
        // written as 0 when there is no last rendered parameter set.
        RecordProperty("FitRenders", dlg.LastFitRenders);
        RecordProperty("FittedSize", dlg.LastRendered ? dlg.LastRendered->Size : 0);
        dlg.ReleaseResources();
    }
    GlobalFree(record.Data);
}
