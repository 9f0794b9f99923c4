// The palette of the strip and its controls. The strip gives the first four (its page area, its
// top band, its outline and its separators); the rest are steps between them and one accent.
// A state is one step darker than the state before it: normal, hover, pressed.
#pragma once
#include "tools/skingen/canvas.h"

namespace palette {

constexpr Rgb kPage{255, 255, 255};
constexpr Rgb kBand{245, 245, 245};
constexpr Rgb kOutline{60, 60, 60};
constexpr Rgb kSeparator{204, 204, 204};

// Glyphs: resting, under the mouse or pressed, unavailable.
constexpr Rgb kGlyph{112, 112, 112};
constexpr Rgb kGlyphActive{60, 60, 60};
constexpr Rgb kGlyphDisabled{198, 198, 198};

// Plates behind a glyph on the band or the page.
constexpr Rgb kPlateHover{230, 230, 230};
constexpr Rgb kPlatePressed{214, 214, 214};
constexpr Rgb kPlateDisabled{236, 236, 236};

// The accent (the popup list's highlight) for the main action and for what is switched on.
constexpr Rgb kAccent{51, 153, 255};
constexpr Rgb kAccentHover{36, 135, 236};
constexpr Rgb kAccentPressed{26, 115, 208};
constexpr Rgb kAccentSoft{221, 236, 255};
constexpr Rgb kAccentSoftHover{204, 226, 253};
constexpr Rgb kAccentSoftPressed{184, 212, 248};
constexpr Rgb kAccentInk{30, 122, 222};
constexpr Rgb kAccentInkHover{22, 106, 200};
constexpr Rgb kAccentInkPressed{16, 90, 176};

// The popup font list's frame and its scroll bar.
constexpr Rgb kListFrame{191, 191, 191};
constexpr Rgb kTrack{246, 246, 246};
constexpr Rgb kTrackEdge{232, 232, 232};
constexpr Rgb kThumb{200, 200, 200};
constexpr Rgb kThumbHover{170, 170, 170};
constexpr Rgb kThumbPressed{140, 140, 140};
constexpr Rgb kThumbDisabled{232, 232, 232};

// Colour stops in the gradient editor's icons.
constexpr Rgb kStopWarm{250, 156, 52};
constexpr Rgb kStopGreen{72, 184, 120};

}  // namespace palette
