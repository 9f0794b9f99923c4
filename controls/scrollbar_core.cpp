/*
 * Keeps the thumb as a pixel offset into the track and converts it to and from the owner's scroll
 * position. Total and Page give the thumb's length, and the track left over is its free travel.
 * OnPress picks a part, takes a first step and starts the timer; OnTick repeats the step, OnMove
 * drags the thumb or follows the pointer, and OnRelease reports the final position. A false result
 * from Notify means the object may be gone, so a caller must return without touching a member.
 */
#include "controls/scrollbar_core.h"

namespace {

// Offsets and positions come from float arithmetic on the owner's numbers; bounding them keeps
// the conversion defined and the sums of the layout from overflowing.
constexpr int kOffsetLimit = 1 << 30;

int Truncate(float v) {
    // Only NaN differs from itself, and neither bound below would catch it.
    if (v != v) return 0;
    if (v >= static_cast<float>(kOffsetLimit)) return kOffsetLimit;
    if (v <= -static_cast<float>(kOffsetLimit)) return -kOffsetLimit;
    return static_cast<int>(v);
}

}  // namespace

void ScrollbarCore::CalcThumbLength() {
    ThumbLength = static_cast<float>(TrackLength);
    // With no range the thumb fills the track, which CanScroll reports as nothing to scroll.
    if (Total == 0) return;
    // The thumb takes the page's share of the track: 168 pixels with Page 10 and Total 40 give 42.
    // The product is 64-bit so large ranges do not overflow. The minimum is applied last and wins
    // over the track's length.
    int64_t length = int64_t(TrackLength) * Page / Total;
    if (length > TrackLength) length = TrackLength;
    if (length < kThumbMinLength) length = kThumbMinLength;
    ThumbLength = static_cast<float>(length);
}

int ScrollbarCore::CanScroll() {
    CalcThumbLength();
    return ThumbPixels() != TrackLength ? 1 : 0;
}

void ScrollbarCore::ClampThumb() {
    CalcThumbLength();
    const int t = ThumbPixels();
    if (ThumbOffset < 0) ThumbOffset = 0;
    // A 42-pixel thumb on a 168-pixel track can start no later than 126.
    if (int64_t(ThumbOffset) + t > TrackLength) ThumbOffset = TrackLength - t;
    LayoutParts();
}

void ScrollbarCore::LayoutParts() {
    // Without arrow sizes the previous rectangles stay as they are.
    if (Arrow1ImageWidth <= 0 || Arrow1ImageHeight <= 0) return;
    CalcThumbLength();
    const int t = ThumbPixels();
    // Direction comes from the window's shape here, and HitTest uses the same comparison so that
    // both agree.
    if (Width > Height) {
        const int a = Arrow1ImageWidth / 4;
        Arrow1Rect = {0, 0, a, a};
        Arrow2Rect = {Width - a, 0, Width, a};
        const int b = ThumbOffset + a;
        ThumbRect = {b, 0, b + t, a};
    } else {
        const int a = Arrow1ImageHeight;
        Arrow1Rect = {0, 0, a, a};
        Arrow2Rect = {0, Height - a, a, Height};
        const int b = ThumbOffset + a;
        ThumbRect = {0, b, a, b + t};
    }
}

int ScrollbarCore::HitTest(ScrollPoint p) const {
    if (p.x < 0 || p.x >= Width || p.y < 0 || p.y >= Height) return kPartNone;
    int arrow = kPartNone;
    // The arrows are tested just while nothing is held, so during a drag an arrow under the
    // pointer does not light up.
    if (PressedPart == kPartNone) {
        if (Arrow1Rect.Contains(p))
            arrow = kPartArrow1;
        else if (Arrow2Rect.Contains(p))
            arrow = kPartArrow2;
    }
    // Tested before the arrow result is returned, so the thumb wins where the two overlap.
    if (ThumbRect.Contains(p)) return kPartThumb;
    if (arrow != kPartNone) return arrow;
    const bool across = Width > Height;  // the layout's direction
    const int v = across ? p.x : p.y;
    const int start = across ? ThumbRect.left : ThumbRect.top;
    const int end = across ? ThumbRect.right : ThumbRect.bottom;
    if (v < start) return kPartPageBack;
    if (v > end) return kPartPageForward;
    return kPartNone;
}

void ScrollbarCore::StepPressedPart() {
    CalcThumbLength();
    const int t = ThumbPixels();
    switch (PressedPart) {
    case kPartArrow1: ThumbOffset -= 1; break;
    case kPartArrow2: ThumbOffset += 1; break;
    // A held page area moves a quarter of the thumb per step, 10 pixels for a thumb of 42, against
    // one pixel for an arrow.
    case kPartPageBack: ThumbOffset -= t / 4; break;
    case kPartPageForward: ThumbOffset += t / 4; break;
    default: break;
    }
    ClampThumb();
}

void ScrollbarCore::SetTimerSlot(int id) {
    if (id == kStopTimer) {
        if (TimerId != 0) StopTimer(TimerId);
        TimerId = 0;
        return;
    }
    // A timer already running under this id is not restarted, so a stream of mouse moves cannot
    // keep putting off its next tick.
    if (id == TimerId) return;
    if (TimerId != 0) StopTimer(TimerId);
    StartTimer(id);
    TimerId = id;
}

void ScrollbarCore::SetScrollPos(int pos) {
    // The thumb length of the range just set, not of the last layout.
    CalcThumbLength();
    const float free = static_cast<float>(TrackLength) - ThumbLength;
    const int64_t range = int64_t(Total) - Page;
    if (range <= 0 || free == 0)
        ThumbOffset = 0;
    else
        ThumbOffset = Truncate(free * (static_cast<float>(pos) / static_cast<float>(range)));
    LayoutParts();
}

int ScrollbarCore::GetScrollPos() const {
    const float free = static_cast<float>(TrackLength) - ThumbLength;
    // A thumb without free travel has one position, and this also avoids dividing by zero.
    if (free == 0) return 0;
    const int pos = Truncate(static_cast<float>(ThumbOffset) / free * static_cast<float>(int64_t(Total) - Page));
    return pos < 0 ? 0 : pos;
}

void ScrollbarCore::Resize(int cx, int cy) {
    Width = cx;
    Height = cy;
    TrackLength = (Vertical ? cy : cx) - 2 * ButtonLength;
    LayoutParts();
    // With no part held this just clamps the thumb, which a shorter track may have left beyond its
    // end.
    StepPressedPart();
}

int ScrollbarCore::ArrowFrame(int part) {
    int frame = kSkinNormal;
    // Later tests override earlier ones: disabled beats pressed, and pressed beats hover.
    if (HitTest(MousePoint) == part) frame = kSkinHover;
    if (PressedPart == part) frame = kSkinPressed;
    if (!CanScroll()) frame = kSkinDisabled;
    return frame;
}

int ScrollbarCore::ThumbFrame() {
    if (!CanScroll()) return kSkinDisabled;
    if (PressedPart == kPartThumb) return kSkinPressed;
    if (HitTest(MousePoint) == kPartThumb) return kSkinHover;
    return kSkinNormal;
}

void ScrollbarCore::OnPress(ScrollPoint p, bool doubleClick) {
    PressPoint = p;
    OffsetAtPress = ThumbOffset;
    PressedPart = HitTest(p);
    if (PressedPart == kPartNone) return;
    SetTimerSlot(kHeldTimerId);
    // The step comes before the notice, so the owner already reads the moved position.
    StepPressedPart();
    if (!Notify(kScrollNotify, PressedPart)) return;
    // Taken after the notice, so time spent in the owner's handler does not count towards the next
    // step.
    LastStepTick = TickCount();
    if (CaptureNotify && !doubleClick) Notify(kCaptureNotify, 0);
}

void ScrollbarCore::OnMove(ScrollPoint p) {
    MousePoint = p;
    if (PressedPart == kPartNone) {
        SetTimerSlot(kHeldTimerId);  // hover tracking
    } else if (PressedPart == kPartThumb) {
        // Counted from the press, so a pointer that overshoots the track's end picks the thumb up
        // again at the same spot. The owner hears of the drag from OnTick and OnRelease.
        ThumbOffset = OffsetAtPress + (Vertical ? p.y - PressPoint.y : p.x - PressPoint.x);
        ClampThumb();
        RepaintNow();
    }
}

void ScrollbarCore::OnTick(ScrollPoint cursor, bool haveBackBuffer) {
    if (PressedPart != kPartNone) {
        if (!Notify(kScrollNotify, PressedPart)) return;
        const uint32_t now = TickCount();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32.
        if (now - LastStepTick > kStepIntervalMs) {
            StepPressedPart();
            LastStepTick = now;
        }
        RepaintNow();
        return;
    }
    MousePoint = cursor;
    RepaintNow();
    const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x < Width && cursor.y < Height;
    // Hover tracking ends once the pointer is outside; the next OnMove starts it again.
    if (!haveBackBuffer || !inside) SetTimerSlot(kStopTimer);
}

void ScrollbarCore::OnRelease() {
    const int held = PressedPart;
    // Cleared before the notice so the owner sees a released bar, while held still names the part.
    PressedPart = kPartNone;
    // The timer goes on under another id, so the hover look is dropped once the pointer leaves.
    SetTimerSlot(kReleasedTimerId);
    // Ticks tell the owner the position before their step, and a drag's last move may come after
    // the last tick: without this the owner could keep a position the thumb has left.
    if (held != kPartNone && !Notify(kScrollNotify, held)) return;
    if (CaptureNotify) Notify(kCaptureNotify, 1);
}
