/*
 * Defines the one shared index, which starts as no pick.
 */
#include "controls/picked_font.h"

int32_t PickedFontIndex = -1;
