// The rules of the main dialog's option pages that need no window: which controls a shadow type
// and the double-edge checks enable, what the metal radios show for a kind, which files of the
// rock folder are textures, and which direction row shows a shadow angle.
#pragma once
#include <array>
#include <cstdint>

#include "framework/wstring.h"

// Shadow page: the distance, direction, colour and transparency controls with their labels, and
// the blur slider with its label.
struct ShadowEnabling {
    bool settings, blur;
};
// A page being disabled is shown as if its type were 0.
ShadowEnabling ShadowControlsFor(int shadowType);

// Double-edge page: the second colour, its label, the ratio label and slider; the first colour
// and its label.
struct Edge2Enabling {
    bool second, first;
};
Edge2Enabling Edge2ControlsFor(int doubleLine, int useTextColor);

// Metal page: the radios in MetalKind order (gold, silver, copper, bronze, stainless, iron).
enum class Radio : int8_t { Keep = -1, Off = 0, On = 1 };
constexpr int kMetalKindCount = 6;
constexpr int kMetalRadioIds[kMetalKindCount] = {11006, 11007, 11008, 11009, 11011, 11010};
// The metal kind shows its MetalKind; the two old metal kinds show gold or silver; any other kind
// leaves the radios as they are.
std::array<Radio, kMetalKindCount> MetalRadiosFor(int kind, int metalKind);

// A file of the rock folder is a texture when its extension, lower-cased, is one of
// ImageExtensions (dialogs/choice_tables.h).
bool IsRockTextureFile(const WString& path);

// The first DirectionChoices row whose angle equals `angle`; -1 when none does.
int DirectionRowOf(float angle);
