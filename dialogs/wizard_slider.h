// The wizard pages' slider rule: the new value of a field from a trackbar's scroll code, the
// position it reports and the field's current value.
#pragma once

// The trackbar scroll codes (TB_LINEUP ... TB_ENDTRACK).
enum SliderCode : int {
    kSliderLineUp = 0, kSliderLineDown = 1, kSliderPageUp = 2, kSliderPageDown = 3, kSliderThumbPosition = 4,
    kSliderThumbTrack = 5, kSliderTop = 6, kSliderBottom = 7, kSliderEndTrack = 8
};

struct SliderSteps {
    int line, page, home, end;
};
constexpr SliderSteps kUnitSteps{1, 1, 0, 10};
constexpr SliderSteps kCoarseSteps{5, 10, 0, 100};

// The value the field takes, clamped into [lo, hi]; `current` itself for a code that moves
// nothing (the end of a drag).
constexpr int SliderValue(int code, int pos, int current, const SliderSteps& steps, int lo, int hi) {
    long long v = current;
    switch (code) {
    case kSliderLineUp: v -= steps.line; break;
    case kSliderPageUp: v -= steps.page; break;
    case kSliderLineDown: v += steps.line; break;
    case kSliderPageDown: v += steps.page; break;
    case kSliderTop: v = steps.home; break;
    case kSliderBottom: v = steps.end; break;
    case kSliderThumbPosition:
    case kSliderThumbTrack: v = pos; break;
    default: return current;
    }
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}
