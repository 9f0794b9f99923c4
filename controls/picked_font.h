// The row of the font list the popup reported last (-1: none); read by the dialog that receives
// the popup's pick notice.
#pragma once
#include <cstdint>

extern int32_t PickedFontIndex;
