// The property dialog's windows as a host's side finds them: the strip, its text page and the
// popup font list. Shared by the tests that drive the DLL and by the palette benchmark.
#pragma once
#include <windows.h>

// The strip: the dialog of this thread captioned "riro" that is not a message box.
HWND FindStrip();
// The strip's text page (a child dialog holding the font selector), or null.
HWND FindTextPage(HWND strip);
// The popup font list while shown: a visible pop-up of this thread holding the list's placeholder.
HWND FindFontPopup();
