#include "dialogs/slider_rule.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<int> Requested(const SliderRule& rule, int code, int thumb, int sliderPos, int current) {
    if (!rule.steps) {
        switch (code) {
        case kSliderPageUp:
        case kSliderPageDown:
        case kSliderEndTrack:
            return sliderPos;
        case kSliderThumbPosition:
            return thumb;
        default:
            return std::nullopt;
        }
    }
    const SliderSteps& s = *rule.steps;
    switch (code) {
    case kSliderLineUp: return current - s.line;
    case kSliderLineDown: return current + s.line;
    case kSliderPageUp: return current - s.page;
    case kSliderPageDown: return current + s.page;
    case kSliderTop: return s.home;
    case kSliderBottom: return s.end;
    case kSliderThumbPosition:
    case kSliderThumbTrack: return thumb;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<int> SliderTarget(const SliderRule& rule, int code, int thumb, int sliderPos, int current) {
    const std::optional<int> v = Requested(rule, code, thumb, sliderPos, current);
    if (!v) return std::nullopt;
    return std::clamp(*v, rule.lo, rule.hi);
}

int SliderUnits(const SliderRule& rule, int32_t field) { return rule.scale > 1 ? field / rule.scale : field; }

int SliderUnits(const SliderRule& rule, float field) {
    // A stored width far outside any range (or not a number) steps from the range's nearer end.
    if (!(field > -1e6f && field < 1e6f)) return field > 0 ? rule.hi : rule.lo;
    return SliderUnits(rule, static_cast<int32_t>(std::trunc(field)));
}

bool ApplySlider(const SliderRule& rule, int code, int thumb, int sliderPos, int32_t& field) {
    const std::optional<int> v = SliderTarget(rule, code, thumb, sliderPos, SliderUnits(rule, field));
    if (!v) return false;
    const int32_t value = *v * rule.scale;
    if (value == field) return false;
    field = value;
    return true;
}

bool ApplySlider(const SliderRule& rule, int code, int thumb, int sliderPos, float& field) {
    const std::optional<int> v = SliderTarget(rule, code, thumb, sliderPos, SliderUnits(rule, field));
    if (!v) return false;
    const float value = static_cast<float>(*v * rule.scale);
    if (value == field) return false;
    field = value;
    return true;
}
