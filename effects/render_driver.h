// The render driver: the shared layers and fill texture of a render, the text-size estimate, the
// fit loop that lowers the size until the cropped result fits the maximum logo size, and the box
// fit of the image export. Pure code; decoding image files, the size of a host block and the
// load-failure message come through hooks the Win32 side installs
// (InstallRenderDriverWin32Hooks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/image32.h"
#include "framework/wstring.h"

class EffectParam;

// ---- Sizes ----

// The size an image of w x h takes in the host's output box: unchanged when it fits, when the box
// has a side of 0 or less, or when the image is empty; otherwise scaled down keeping its aspect
// ratio (width first; when the height then exceeds the box, the height decides), quotients
// truncated but never below 1.
void FitIntoBox(int w, int h, int boxW, int boxH, int* outW, int* outH);

// Lines of a text as the estimate counts them: CR is ignored, every LF starts a line, and an
// empty last line does not count ("" has 0 lines, "ABC" 1, "A\r\n" 1).
int CountTextLines(const WString& text);
// The largest number of characters of a line (the result) and the largest estimated line width
// (*widest): a character below U+0100 counts size / 2, any other size.
int MeasureWidestLine(const WString& text, int iniTextSize, int* widest);
// The text size that makes the estimated text block fit 95 % of maxWidth, starting from
// iniTextSize (never below 1).
int EstimateFitSize(const EffectParam& param, int iniTextSize, int maxWidth);
// True when a result of w x h is wider or taller than 95 % of the maximum logo size.
bool ExceedsLogoSize(int w, int h, int maxW, int maxH);
// 1 when the text holds a character other than space, U+3000, CR and LF.
int HasVisibleText(const WString& text);

// The fit loop: render(size) renders at a size and returns the crop, or null when nothing was
// inked. While the crop exceeds 95 % of the maximum logo size the size drops by 10; it never goes
// below kSmallestFitSize, where the last result is kept even though it is too large. Sizes of
// the sequence that are sure to exceed as well are not rendered: the ink of a smaller size is at
// least its share of the larger one's (margins and pens do not shrink faster than the text), so a
// size whose share is still clearly beyond the limit is passed over. The loop ends on the size
// that stepping by 10 ends on, in a few renders however large the logo.
constexpr int kSmallestFitSize = 10;
struct FitOutcome {
    const Image32* Result = nullptr;
    int Size = 0;     // the size of the last render
    int Renders = 0;  // how many renders it took
};
// inkOfLast, when given, tells the inked size of the last render before the crop was cut to the
// maximum logo size (ExecEffect2::InkWidth, InkHeight), which lets a cut crop pass over more.
struct InkSize {
    int Width = 0, Height = 0;
};
FitOutcome RunFitLoop(int startSize, int maxW, int maxH, const std::function<const Image32*(int)>& render,
                      const std::function<InkSize()>& inkOfLast = {});

// Target size of a fill texture made from an image of imgW x imgH: with fitWidth, that width at
// the image's aspect, raised to minHeight when lower; without, the image scaled by
// textureScale / 100. Each side 1 to kMaxTextureSide.
constexpr int kMaxTextureSide = 2000;
void TextureTargetSize(int imgW, int imgH, int fitWidth, int minHeight, int textureScale, int* w, int* h);

// ---- Shared render state ----

// The maximum logo size once settled: maxWidth from the settings file ("maxWidth", 1500 when
// absent) and maxHeight equal to it. Values already set stay; a maxHeight of 0 beside a settled
// maxWidth takes maxWidth.
void SettleMaxLogoSize();
// Replaces the three layers by transparent ones of (maxWidth + 500) x (maxHeight + 500). When
// memory runs out no layers remain and renders draw nothing. The layers keep their ink extents
// (effects/layer_ink.h).
void MakeRenderLayers();
// Releases the layers and deletes ResultImage. The layers' memory is kept for the next
// MakeRenderLayers (three layers, 48 MB at the default maximum logo size) until the process ends,
// or until a later MakeRenderLayers runs out of memory.
void FreeRenderLayers();
// Deletes FillTexture.
void FreeFillTexture();
// FillTexture = the 200 x 200 sample of the parameters' gradient; none without a gradient.
void LoadGradientSample(const EffectParam& param);
// (Re)makes FillTexture from a texture file for a texture fill (Kind 1); 1 when a FillTexture
// exists afterwards. Another fill or an empty path returns 0 and keeps FillTexture as it is; a
// file that cannot be decoded leaves none. The decoded file is kept until ReleaseTextureCache,
// so the text mask's reload before every pass reads it once.
int LoadTextureImage(const WString& path, const EffectParam* param, int fitWidth, int minHeight);
void ReleaseTextureCache();

// ---- Hooks (installed by the Win32 side; tests install their own) ----

// Decodes an image file; null when it cannot.
using DecodeImageFn = std::unique_ptr<Image32> (*)(const WString& path);
extern DecodeImageFn DecodeImageHook;
// image stretched to w x h; null when it cannot. The image export scales its result into the
// host's box with it (without a hook it cannot); the texture fill takes nearest pixels without.
using StretchImageFn = std::unique_ptr<Image32> (*)(const Image32& image, int w, int h);
extern StretchImageFn StretchImageHook;
// How many bytes of a host data block may be read. Without a hook the block's own count.
using BlockSizeFn = size_t (*)(const void* block);
extern BlockSizeFn BlockSizeHook;
size_t LogoBlockAvailable(const void* block);
// Tells the user that a logo could not be read (string 5007). Without a hook nothing is shown.
using NoticeFn = void (*)();
extern NoticeFn LoadFailedNoticeHook;

#ifdef _WIN32
// Installs the texture decoder and stretcher (GDI+), the block size (GlobalSize), the message
// box, the settings file of the data folder and the mask's texture loader. Called once at load.
void InstallRenderDriverWin32Hooks();
#endif
