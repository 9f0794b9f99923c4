// Where the layers the render driver makes may hold ink. Outside its ink extent every pixel of
// such a layer is transparent black, so clearing, composing, tinting and cropping it only need to
// visit the extent; a render of a short text then touches a small part of a 2000 x 2000 layer.
//
// Only the pipeline's own operations keep the extent: the text mask, the shadow steps, the layer
// blit, the compose and the clears here. The dispatcher marks the layers inked all over before
// any kind that draws by other means, and any image the driver did not make (a test's layer, the
// quick render's canvas, a copy) counts as inked all over, so code that knows nothing of this
// stays correct.
#pragma once
#include "framework/image32.h"

// A box with exclusive right and bottom; empty when right <= left or bottom <= top.
struct InkExtent {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Covers(const Image32& img) const {
        return Left <= 0 && Top <= 0 && Right >= img.Width && Bottom >= img.Height;
    }
};

// A transparent layer of w x h whose extent is kept (empty to begin with); null when memory
// runs out.
Image32* NewTrackedLayer(int w, int h);
// True when image is a layer made by NewTrackedLayer (and not replaced or resized since).
bool IsTrackedLayer(const Image32& image);
// The part of image that may hold ink, within the image: the kept extent of a tracked layer,
// else the whole image.
InkExtent LayerInk(const Image32& image);
// Grows a tracked layer's extent by the box (clipped to the layer); nothing for other images.
void AddLayerInk(const Image32& image, int left, int top, int right, int bottom);
// From now on the whole layer may hold ink (drawing the extent does not follow).
void MarkLayerInked(const Image32& image);
// Clears the part that may hold ink (all of an untracked image) to transparent black.
void ClearLayerInk(Image32& image);
// Stops keeping the extent of a layer that is about to be deleted.
void ForgetLayer(const Image32* image);
