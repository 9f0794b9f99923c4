// How a page's trackbar moves the parameter field it edits: which notices act, where the new value
// comes from, the clamp, the unit conversion and the "equal changes nothing" test. Pure code,
// shared by the main dialog's option pages and the wizard's pages.
//
// A page keeps one SliderRule per slider and, in its WM_HSCROLL handler, calls
// ApplySliderScroll (dialogs/page_controls_win.h) with the rule and the field; when it returns
// true the field changed and the page updates its preview. Two ways of moving:
// - From the slider (option pages): the value is the slider's own position (TBM_GETPOS) on page
//   steps and at the end of every move (TB_ENDTRACK, which follows arrow keys, Home, End and a
//   drag), or the message's position on TB_THUMBPOSITION. Line steps, Home, End and the drag
//   itself wait for that TB_ENDTRACK, so the field always ends equal to what the slider shows.
// - By steps (wizard pages, Steps set): line and page steps add to or subtract from the field's
//   current value, Home and End give fixed values, the thumb gives its position while it moves;
//   TB_ENDTRACK does nothing. The page then puts the slider on the stored value.
#pragma once
#include <cstdint>
#include <optional>

// The trackbar notification codes (the system's TB_* values).
enum SliderCode : int {
    kSliderLineUp = 0, kSliderLineDown = 1, kSliderPageUp = 2, kSliderPageDown = 3,
    kSliderThumbPosition = 4, kSliderThumbTrack = 5, kSliderTop = 6, kSliderBottom = 7, kSliderEndTrack = 8,
};

// Line and page steps and the Home and End values of a stepping slider.
struct SliderSteps {
    int line, page, home, end;
};
constexpr SliderSteps kUnitSteps{1, 1, 0, 10};
constexpr SliderSteps kCoarseSteps{5, 10, 0, 100};

struct SliderRule {
    int lo, hi;                          // the clamp, in slider units
    int scale = 1;                       // field = slider units x scale (the relief strength: 10)
    const SliderSteps* steps = nullptr;  // null: the value comes from the slider
};

// What a notice asks for, in slider units and clamped; nothing when the code does not act.
// `thumb` is the message's position, `sliderPos` the slider's TBM_GETPOS, `current` the field in
// slider units (a float field truncated toward zero).
std::optional<int> SliderTarget(const SliderRule& rule, int code, int thumb, int sliderPos, int current);

// The field in slider units: divided by the scale, a float truncated toward zero.
int SliderUnits(const SliderRule& rule, int32_t field);
int SliderUnits(const SliderRule& rule, float field);

// Applies a notice to the field: true when the converted value differed and was stored.
bool ApplySlider(const SliderRule& rule, int code, int thumb, int sliderPos, int32_t& field);
bool ApplySlider(const SliderRule& rule, int code, int thumb, int sliderPos, float& field);
