// What the relief, emboss, rock and metal stages share: the part of a box inside the layer, a
// window copy of the layer around it, and working memory kept from one render to the next.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "effects/text_effect_base.h"
#include "framework/image32.h"

namespace relief {

using i64 = long long;

inline int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A float to int, truncated, saturated far beyond any byte arithmetic it feeds.
inline int TruncSaturated(float v, float limit) {
    if (!(v > -limit)) return static_cast<int>(-limit);
    if (v > limit) return static_cast<int>(limit);
    return static_cast<int>(v);
}

inline bool Usable(const Image32& img) {
    return img.Width > 0 && img.Height > 0 &&
           img.Pixels.size() == static_cast<size_t>(img.Width) * static_cast<size_t>(img.Height);
}

// The part of a box (both ends included) that lies inside the layer, as half-open ranges.
struct Span {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
inline Span InclusiveBoxInLayer(const IntRect& box, int width, int height) {
    Span s;
    s.x0 = std::max(box.left, 0);
    s.y0 = std::max(box.top, 0);
    s.x1 = static_cast<int>(std::min<i64>(static_cast<i64>(box.right) + 1, width));
    s.y1 = static_cast<int>(std::min<i64>(static_cast<i64>(box.bottom) + 1, height));
    return s;
}

// A copy of the layer pixels in [x0 - 1, x1 + 1) x [y0 - 1, y1 + 1), so a stage reads one
// neighbour around every pixel it writes from pixels not yet written. Where that ring lies
// outside the layer it holds transparent black: the stages treat a neighbour outside the layer
// like a transparent one, so they read the copy without bounds checks. Make writes every pixel
// of the copy, so a window reused from an earlier stage keeps only its memory.
struct LayerWindow {
    Image32 Copy;
    int OffsetX = 0, OffsetY = 0;  // layer position of Copy's (0, 0)
    bool Make(const Image32& layer, const Span& s);
    // Address of layer pixel (x, y) in the copy.
    const uint32_t* At(int x, int y) const {
        return Copy.Pixels.data() + static_cast<size_t>(y - OffsetY) * Copy.Width + (x - OffsetX);
    }
};

// Working memory the stages keep for the process: fresh pages of a large buffer cost a fault
// each when first touched, which took about a quarter of a relief render. Every stage writes
// all of what it reads back, so nothing of an earlier render shows through. A stage that starts
// while the kept set is in use (a render inside another's message pump) gets a set of its own.
template <typename T>
class Kept {
public:
    Kept() {
        Slot& slot = TheSlot();
        if (slot.busy) {
            own_.reset(new (std::nothrow) T);
            p_ = own_.get();
        } else {
            slot.busy = true;
            p_ = &slot.value;
        }
    }
    ~Kept() {
        Slot& slot = TheSlot();
        if (p_ == &slot.value) slot.busy = false;
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    T* get() const { return p_; }

private:
    struct Slot {
        T value;
        bool busy = false;
    };
    // Freed with the other per-process memory when the library unloads.
    static Slot& TheSlot() {
        static Slot slot;
        return slot;
    }
    std::unique_ptr<T> own_;
    T* p_ = nullptr;
};


// The window copies of the emboss and metal stages.
struct WindowMemory {
    LayerWindow Window;
    std::vector<uint32_t> Mapped;
};

// The stages take their SSE2 paths while this is on (ReliefUseVectors sets it).
extern bool VectorsOn;

}  // namespace relief
