// The first render of a process without "maxWidth" in its settings makes 2000 x 2000 layers.
#include <gtest/gtest.h>

#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "host/settings.h"

TEST(RenderLayers, FirstRenderWithoutMaxWidthMakesLayersOf2000) {
    OpenSettingsFn keep = OpenSettingsHook;
    OpenSettingsHook = nullptr;  // no settings file at all
    maxWidth = maxHeight = 0;
    SettleMaxLogoSize();
    MakeRenderLayers();
    for (Image32* layer : {OutputLayer, TextLayer, ShadowLayer}) {
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Width, 2000);
        EXPECT_EQ(layer->Height, 2000);
    }
    // A settled size stays for the rest of the process.
    maxWidth = 800;
    SettleMaxLogoSize();
    EXPECT_EQ(maxWidth, 800);
    FreeRenderLayers();
    EXPECT_EQ(OutputLayer, nullptr);
    maxWidth = maxHeight = 0;
    OpenSettingsHook = keep;
}
