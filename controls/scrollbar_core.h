// The skinned scroll bar without its window: thumb geometry in pixels, the conversion between the
// thumb's offset and a scroll position in the owner's units, hit testing, stepping while a part is
// held, the 30 ms timer slot and the frame each part shows. The window (MyScrollbar) supplies the
// clock, the timers, the notifications and the repaint through the hooks at the end, so all of
// this runs natively with a fake clock.
#pragma once
#include <cstdint>

struct ScrollPoint {
    int x = 0, y = 0;
};

// Left and top inside, right and bottom outside, as the window system's rectangles.
struct ScrollRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(ScrollPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const ScrollRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Parts of the bar, as PressedPart and HitTest name them and notification 1003 carries them.
enum ScrollPart {
    kPartNone = 0,
    kPartArrow1 = 1,       // top (left) arrow: a line back
    kPartArrow2 = 2,       // bottom (right) arrow: a line forward
    kPartThumb = 3,
    kPartPageBack = 4,     // track before the thumb
    kPartPageForward = 5,  // track after the thumb
};

constexpr int kScrollNotify = 1003;   // code: the part held
constexpr int kCaptureNotify = 1004;  // code: 0 on press, 1 on release
constexpr int kHeldTimerId = 1000;    // runs while a part is held and while the cursor hovers
constexpr int kReleasedTimerId = 1;   // hover tracking after a release
constexpr int kStopTimer = -1;
constexpr int kScrollTimerMs = 30;
constexpr uint32_t kStepIntervalMs = 100;  // two auto-steps are always more than this apart
constexpr int kThumbMinLength = 16;
// Skin frames: 0 normal, 1 hover, 2 pressed, 3 disabled (nothing to scroll).
constexpr int kSkinNormal = 0, kSkinHover = 1, kSkinPressed = 2, kSkinDisabled = 3;

class ScrollbarCore {
public:
    virtual ~ScrollbarCore() = default;

    int Vertical = 0;
    ScrollPoint PressPoint;
    ScrollPoint MousePoint{-1, -1};  // off the bar until the mouse is seen: no part looks hovered
    int PressedPart = kPartNone;
    ScrollRect Arrow1Rect, Arrow2Rect, ThumbRect;
    int TimerId = 0;
    float ThumbLength = 0;
    int TrackLength = 0;  // window length minus both arrows
    int ThumbOffset = 0;  // from the end of the top arrow
    int OffsetAtPress = 0;
    int Total = 10;
    int Page = 1000;
    uint32_t LastStepTick = 0;
    int Width = 0, Height = 0;  // client size
    int ButtonLength = 16;
    int CaptureNotify = 0;
    // Size of the top arrow's skin (four frames side by side); 0 x 0 while there is none, and then
    // there is no layout.
    int Arrow1ImageWidth = 0, Arrow1ImageHeight = 0;

    // ThumbLength from the range: the track's share Page / Total, at most the track, at least
    // 16 px; the whole track when Total is 0.
    void CalcThumbLength();
    int ThumbPixels() const { return static_cast<int>(ThumbLength); }
    // 0 when the thumb fills the track.
    int CanScroll();
    void ClampThumb();
    void LayoutParts();
    // The part under p: the thumb wins over an arrow, arrows count only while nothing is held,
    // the track halves take the rest (a point on the thumb's far edge is none).
    int HitTest(ScrollPoint p) const;
    // One step of the held part: a pixel for an arrow, a quarter thumb for the track; clamped.
    void StepPressedPart();
    // -1 stops the running timer; the id already running is left alone; another id replaces it.
    void SetTimerSlot(int id);

    // Nothing is recomputed until the next layout, clamp or paint.
    void SetRange(int total, int page) {
        Total = total;
        Page = page;
    }
    // The thumb's offset for pos in the owner's units, with the thumb length of the current range;
    // not clamped. Offset 0 when there is nothing to scroll.
    void SetScrollPos(int pos);
    // The owner's position for the thumb's offset (with the thumb length as last computed);
    // never below 0.
    int GetScrollPos() const;
    // The client size changed: new track length and layout, then a step of the held part.
    void Resize(int cx, int cy);

    // The skin frame of an arrow (part 1 or 2) and of the thumb for the next paint.
    int ArrowFrame(int part);
    int ThumbFrame();

    // Mouse and timer. A press or double click on a part steps once and notifies; a tick while a
    // part is held notifies and steps when more than 100 ms passed since the last step; a tick
    // with nothing held follows the cursor and stops once it has left. The release tells the owner
    // the final position once more.
    void OnPress(ScrollPoint p, bool doubleClick);
    void OnMove(ScrollPoint p);
    void OnTick(ScrollPoint cursor, bool haveBackBuffer);
    void OnRelease();

protected:
    virtual uint32_t TickCount() = 0;
    // False when the bar went away while its parent handled the notice: touch nothing more.
    virtual bool Notify(int number, int value) = 0;
    virtual void StartTimer(int id) = 0;  // every kScrollTimerMs
    virtual void StopTimer(int id) = 0;
    virtual void RepaintNow() = 0;
};
