// The skinned image button's arithmetic: how wide a frame of its skin strip is and which frame a
// redraw shows.
#pragma once

// DRAWITEMSTRUCT's itemAction and itemState bits the frame choice reads (the values of ODA_* and
// ODS_*; the window side checks that they agree).
constexpr unsigned kItemDrawEntire = 0x1, kItemSelect = 0x2, kItemFocus = 0x4;
constexpr unsigned kItemSelected = 0x1, kItemDisabled = 0x4;

// A push skin holds 5 frames (normal, hover, pressed, unused, disabled); a toggle skin 7 (off
// normal, hover, pressed; on normal, hover, pressed; disabled).
constexpr int kPushFrames = 5, kToggleFrames = 7;

inline int ButtonFrameCount(int toggle) { return toggle ? kToggleFrames : kPushFrames; }
// Columns left over at the right of the strip are never shown.
inline int ButtonFrameWidth(int skinWidth, int toggle) {
    return skinWidth > 0 ? skinWidth / ButtonFrameCount(toggle) : 0;
}
inline bool FrameInStrip(int frame, int toggle) { return frame >= 0 && frame < ButtonFrameCount(toggle); }

// The frame a redraw shows. A redraw for a focus change alone keeps the look of the button's
// state (a checked toggle its "on" frame), never the pressed one.
int ChooseButtonFrame(unsigned action, unsigned state, int checked, int hover, int toggle);
