// The fixed vocabulary of the property dialogs: the choice tables that fill their combo boxes and
// translate between a shown row and the stored value, the name arrays and the named strings.
// Built at load in row order; nothing changes them afterwards. Tables are read by row or searched
// from row 0 upward (FindChoiceValue, FindChoiceLabel), the first match winning.
#pragma once
#include "host/choice_item.h"

// Text sizes in pixels (EffectParam::Size).
extern const ChoiceItem TextSizeChoices[7];
int TextSizeCount();

// Compass directions; the value is an angle in degrees clockwise from up.
extern const ChoiceItem DirectionChoices[8];
constexpr int kDirectionCount = 8;

// Viewing angles; the value is the label's angle negated.
extern const ChoiceItem ViewAngleChoices[5];
constexpr int kViewAngleCount = 5;

// Extrusion thicknesses 0 (thinnest) to 4.
extern const ChoiceItem ThicknessChoices[5];
constexpr int kThicknessCount = 5;

// Index = stored value.
extern const char16* const AlignmentNames[3];    // EffectParam::Alignment 0 left, 1 centre, 2 right
extern const char16* const ReliefLightNames[4];  // light directions; the combo index is stored
extern const char16* const ImageExtensions[7];   // accepted rock texture files, with the dot
int ImageExtensionCount();

extern const char16 FallbackFaceName[];  // the spare combo box's face
