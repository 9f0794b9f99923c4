/*
 * Picks a button's skin frame from its redraw flags and state; the disabled test runs last, so it
 * overrides pressed, hover and checked.
 */
#include "controls/button_frames.h"

int ChooseButtonFrame(unsigned action, unsigned state, int checked, int hover, int toggle) {
    const bool on = toggle && checked;
    int frame = 0;
    if (action & (kItemDrawEntire | kItemSelect)) {
        if (state & kItemSelected)
            frame = on ? 5 : 2;
        else if (hover)
            frame = on ? 4 : 1;
        else
            frame = on ? 3 : 0;
    } else {
        frame = on ? 3 : 0;
    }
    if (state & kItemDisabled) frame = toggle ? 6 : 4;
    return frame;
}
