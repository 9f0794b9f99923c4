// A contact sheet of the artwork for eyes: every skin strip and icon enlarged, and the strip and
// the popup's scroll bar put together from the skins as the controls lay them out.
#pragma once
#include "framework/image32.h"

Image32 MakeContactSheet();
