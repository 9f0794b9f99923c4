// Process-wide render state shared by the effects, the dispatcher and the render driver.
// The layers and images are owned here (null = none); whoever replaces one deletes the old one.
#pragma once
#include <cstdint>

#include "framework/image32.h"
#include "framework/wstring.h"

class EffectParam;

// The three layers of one size: where effects compose, draw the text and draw the shadow.
extern Image32* OutputLayer;
extern Image32* TextLayer;
extern Image32* ShadowLayer;
// The texture or gradient sample the text fill reads (only blue, green and red are used).
extern Image32* FillTexture;
// OutputLayer cropped to its inked box by the last crop, or none.
extern Image32* ResultImage;
// ResultImage goes (null afterwards) and its memory is kept for the next result, freed at unload:
// a fresh image of a logo's size faults its pages in again and is cleared before the crop
// overwrites every pixel.
void RetireResultImage();
// An image of w x h (both > 0) whose pixels are left to the caller to write, made from the
// retired result's memory when there is one.
Image32* NewResultImage(int w, int h);

// Maximum logo size in pixels; 0 until settled.
extern int maxWidth;
extern int maxHeight;

// An edit waits for its debounce timer: renders stop at their next test.
extern int32_t EditPending;
// A render for the host's image export: no message pumping, never interrupted. 1 at load.
extern int32_t HostRender;
// 1 while a render runs (the dispatcher sets and clears it).
extern int32_t RenderBusy;

inline int FillTextureWidth() { return FillTexture ? FillTexture->Width : 0; }
inline int FillTextureHeight() { return FillTexture ? FillTexture->Height : 0; }

// The texture loader the text mask calls before every pass: (re)loads FillTexture from a texture
// file for a fill of the given text size and returns 1 when a FillTexture exists afterwards.
// Decoding files needs the platform's image codecs, so the render driver installs its
// LoadTextureImage here at load; while none is installed FillTexture stays as it is.
using LoadTextureImageFn = int (*)(const WString& path, const EffectParam* param, int fitWidth,
                                   int minHeight);
extern LoadTextureImageFn LoadTextureImageHook;

// Serves the thread's pending window messages; the Win32 build installs the message loop at
// load. Null: nothing to serve.
using MessagePumpFn = void (*)();
extern MessagePumpFn MessagePumpHook;
