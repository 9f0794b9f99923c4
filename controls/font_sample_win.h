// Two drawing services the controls share. A face-name sample: the name written in its own face,
// cut to its ink and stretched to a 250 x 20 row, kept in a cache by face for the popup font
// list's ordinary rows. A text request: one text drawn with GDI+ into a layout box, optionally
// centred, reporting where it went.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

#include "controls/font_sample_layout.h"
#include "framework/image32.h"
#include "framework/wstring.h"

struct FontSampleStyle {
    WString FaceName;
    int Charset = 0;                  // as enumerated; 2 is a symbol face
    uint32_t TextColor = 0xFF464646u;  // ARGB (70, 70, 70)
    uint32_t BackColor = 0xFFF5F5F5u;  // ARGB (245, 245, 245)
    int Width = kFontSampleWidth;     // the sample's size; a height of 0 is FontRowHeight
    int Height = 0;
};

enum FontSampleMode {
    kSampleFresh = 0,   // dark ink, not cached
    kSampleCached = 1,  // dark ink, the cache's picture of the face (made and kept once)
    kSampleLight = 2,   // light ink (light text on a coloured background), not cached
};

// A Width x Height (250 x FontRowHeight by default) opaque picture; none when the drawing surfaces cannot be made. A face
// with no ink, or ink of a single row or column, gives a sample of plain BackColor. Mode 1 gives
// the same picture for a face until ClearFontSampleCache; a caller may keep any sample past that.
std::shared_ptr<const Image32> MakeFontSample(const FontSampleStyle& style, int mode);
// The picture of the first cache entry of exactly that face (case-sensitive); none when there is
// no such entry.
std::shared_ptr<const Image32> FindFontSample(const WString& face);
// Appends {style's face, image}; nothing without an image.
void AddFontSample(std::shared_ptr<const Image32> image, const FontSampleStyle& style);
void ClearFontSampleCache();
size_t FontSampleCacheSize();

// One text to draw; the caller fills it, DrawTextRequest writes ResultRect.
class QxMyFontData {
public:
    virtual ~QxMyFontData() = default;
    WString Text;
    WString FaceName;
    int Size = 16;                 // pixels
    uint32_t Color = 0xFFFFFFFFu;  // ARGB
    TextBox LayoutRect;
    TextBox ResultRect;
    int Bold = 0;
    int Italic = 0;
    int CenterFlags = 0;  // kCenterHorizontally | kCenterVertically
    int Vertical = 0;
};

// Draws the request's text on g and sets ResultRect to the box it was drawn in. A layout box of
// negative width draws nothing and leaves ResultRect alone. A face GDI+ cannot make (a logical
// face such as "MS Shell Dlg") is drawn in the family GDI maps it to, so the user's script shows,
// else in the generic sans-serif family. When the text cannot be
// measured it is drawn into the layout box itself, which becomes the result; when no font at all
// can be made nothing is drawn and the result is the layout box.
void DrawTextRequest(Gdiplus::GpGraphics* g, QxMyFontData& request);
