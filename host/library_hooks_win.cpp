/*
 * Connects the portable code to its Windows services in one call: four installers run in turn,
 * then the quick render's scaling hook is pointed at the GDI+ resizer.
 */
#include "host/library_hooks.h"

#include <windows.h>

#include "effects/effects_win.h"
#include "effects/render_driver.h"
#include "effects/text_edge.h"
#include "framework/win/app.h"
#include "host/image_helpers.h"
#include "host/quick_render.h"

namespace {
std::unique_ptr<Image32> ScaleQuickResult(const Image32& image, int width, int height) {
    return ResizeBitmap(image, width, height);
}
}  // namespace

// Pure code reaches the platform through these hooks.
void InstallLibraryHooks() {
    InstallSystemAnsiCodec();
    InstallEffectsWin32Hooks();
    RegisterEdgeKinds();
    InstallRenderDriverWin32Hooks();
    QuickScaleHook = &ScaleQuickResult;
}
