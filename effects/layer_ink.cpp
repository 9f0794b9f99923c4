#include "effects/layer_ink.h"

#include <algorithm>
#include <new>

#include "effects/render_stats.h"

namespace {

// Spare pixels reserved behind a tracked layer's pixels. A layer is known by its address, its
// pixel store and this capacity: a new image or a copy, even one that lands at the same
// addresses, has no spare capacity, and so is never mistaken for a tracked layer.
constexpr size_t kSpare = 16;
// The driver's three layers and a few kept for reuse; a slot taken for a new layer makes the
// oldest one untracked, which only costs it a full clear later.
constexpr int kSlots = 8;

struct Slot {
    const Image32* Layer = nullptr;
    const uint32_t* Data = nullptr;
    InkExtent Ink;
};
Slot g_slots[kSlots];
int g_nextSlot = 0;

bool Stamped(const Image32& img) {
    const size_t n = size_t(img.Width) * size_t(img.Height);
    return img.Width > 0 && img.Height > 0 && img.Pixels.size() == n && img.Pixels.capacity() == n + kSpare;
}

Slot* Find(const Image32& img) {
    if (!Stamped(img)) return nullptr;
    for (Slot& s : g_slots)
        if (s.Layer == &img && s.Data == img.Pixels.data()) return &s;
    return nullptr;
}

InkExtent Whole(const Image32& img) { return InkExtent{0, 0, img.Width, img.Height}; }

InkExtent Clip(const InkExtent& e, const Image32& img) {
    InkExtent c{std::max(e.Left, 0), std::max(e.Top, 0), std::min(e.Right, img.Width), std::min(e.Bottom, img.Height)};
    return c.Empty() ? InkExtent{} : c;
}

}  // namespace

Image32* NewTrackedLayer(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    Image32* img = new (std::nothrow) Image32();
    if (!img) return nullptr;
    try {
        img->Pixels.reserve(size_t(w) * size_t(h) + kSpare);
        img->Pixels.resize(size_t(w) * size_t(h), 0u);
    } catch (const std::bad_alloc&) {
        delete img;
        return nullptr;
    }
    img->Width = w;
    img->Height = h;
    CountLayerPass();  // made zeroed
    Slot* slot = nullptr;
    for (Slot& s : g_slots)
        if (s.Layer == img) slot = &s;  // a stale slot of a layer deleted behind our back
    if (!slot) {
        slot = &g_slots[g_nextSlot];
        g_nextSlot = (g_nextSlot + 1) % kSlots;
    }
    slot->Layer = img;
    slot->Data = img->Pixels.data();
    slot->Ink = InkExtent{};
    return img;
}

bool IsTrackedLayer(const Image32& image) { return Find(image) != nullptr; }

InkExtent LayerInk(const Image32& image) {
    const Slot* s = Find(image);
    return s ? s->Ink : Whole(image);
}

void AddLayerInk(const Image32& image, int left, int top, int right, int bottom) {
    Slot* s = Find(image);
    if (!s) return;
    const InkExtent add = Clip(InkExtent{left, top, right, bottom}, image);
    if (add.Empty()) return;
    if (s->Ink.Empty()) {
        s->Ink = add;
        return;
    }
    s->Ink.Left = std::min(s->Ink.Left, add.Left);
    s->Ink.Top = std::min(s->Ink.Top, add.Top);
    s->Ink.Right = std::max(s->Ink.Right, add.Right);
    s->Ink.Bottom = std::max(s->Ink.Bottom, add.Bottom);
}

void MarkLayerInked(const Image32& image) {
    if (Slot* s = Find(image)) s->Ink = Whole(image);
}

void ClearLayerInk(Image32& image) {
    Slot* s = Find(image);
    if (!s || s->Ink.Covers(image)) {
        image.Clear(0);
        CountLayerPass();
    } else if (!s->Ink.Empty()) {
        const InkExtent e = Clip(s->Ink, image);
        for (int y = e.Top; y < e.Bottom; ++y) std::fill(image.Row(y) + e.Left, image.Row(y) + e.Right, 0u);
    }
    if (s) s->Ink = InkExtent{};
}

void ForgetLayer(const Image32* image) {
    for (Slot& s : g_slots)
        if (s.Layer == image) s = Slot{};
}
