/*
 * Turns parameter values or a file path into small answers and keeps no state, so each result
 * depends on the arguments and the constant tables alone.
 */
#include "dialogs/option_pages.h"

#include "dialogs/choice_tables.h"
#include "host/folders.h"

ShadowEnabling ShadowControlsFor(int shadowType) { return ShadowEnabling{shadowType != 0, shadowType == 2}; }

Edge2Enabling Edge2ControlsFor(int doubleLine, int useTextColor) {
    return Edge2Enabling{doubleLine != 0, useTextColor == 0};
}

// Kind 7 gives Off, On, Off, Keep, Keep, Keep; kind 10 with metalKind 3 gives On at index 3 and
// Off elsewhere.
std::array<Radio, kMetalKindCount> MetalRadiosFor(int kind, int metalKind) {
    std::array<Radio, kMetalKindCount> radios;
    radios.fill(Radio::Keep);
    if (kind == 10) {
        for (int i = 0; i < kMetalKindCount; ++i) radios[static_cast<size_t>(i)] = i == metalKind ? Radio::On : Radio::Off;
    } else if (kind == 6 || kind == 7) {
        radios[0] = kind == 6 ? Radio::On : Radio::Off;
        radios[1] = kind == 7 ? Radio::On : Radio::Off;
        radios[2] = Radio::Off;
    }
    return radios;
}

bool IsRockTextureFile(const WString& path) {
    std::u16string ext = PathExtension(path).str();
    // Folds ASCII letters alone, so the result does not depend on the locale.
    for (char16& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16>(c - u'A' + u'a');
    for (int i = 0; i < ImageExtensionCount(); ++i)
        if (ext == ImageExtensions[i]) return true;
    return false;
}

int DirectionRowOf(float angle) {
    // The float match is exact: an angle stored from this table finds its row, one slightly off
    // gives -1.
    for (int i = 0; i < kDirectionCount; ++i)
        if (static_cast<float>(DirectionChoices[i].Value) == angle) return i;
    return -1;
}
