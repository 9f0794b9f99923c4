#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "host/image_helpers.h"
#include "tools/skingen/skins.h"

namespace {

// Every skin the build wrote decodes through the platform's PNG codec to exactly the pixels
// drawn, alpha included.
TEST(InstalledSkins, DecodeToTheDrawnPixels) {
    for (const Skin& s : MakeSkins()) {
        std::unique_ptr<Image32> got;
        const WString path = WString::FromUtf8(VELMORA_DATA_DIR) + WString(u"/") + WString::FromUtf8(s.Name);
        ASSERT_TRUE(LoadImageWithAlpha(path, got)) << s.Name;
        ASSERT_EQ(got->Width, s.Image.Width) << s.Name;
        ASSERT_EQ(got->Height, s.Image.Height) << s.Name;
        int differ = 0;
        for (size_t i = 0; i < got->Pixels.size(); ++i) differ += got->Pixels[i] != s.Image.Pixels[i];
        EXPECT_EQ(differ, 0) << s.Name;
    }
}

// The corner images are clear exactly outside the region the dialog gives its window: two
// rectangles and four 22 x 22 ellipses, combined as the dialog combines them.
TEST(InstalledSkins, CornerModelIsThePlatformsRegion) {
    const int sizes[][2] = {{40, 40}, {481, 160}, {784, 160}, {200, 333}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        HRGN region = CreateRectRgn(0, 11, w - 1, h - 11);
        HRGN parts[] = {CreateRectRgn(11, 0, w - 11, h - 1), CreateEllipticRgn(0, 0, 22, 22),
                        CreateEllipticRgn(w - 22, 0, w, 22), CreateEllipticRgn(0, h - 22, 22, h),
                        CreateEllipticRgn(w - 22, h - 22, w, h)};
        for (HRGN part : parts) {
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        int differ = 0;
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) differ += (PtInRegion(region, x, y) != 0) != InStripRegion(x, y, w, h);
        EXPECT_EQ(differ, 0) << w << " x " << h;
        DeleteObject(region);
    }
}

}  // namespace
