// The main road as a user takes it: the property dialog opened through the library on a host
// window of the demo's own, a two-line text typed into its palette with real keys, and sent.
#pragma once
#include <windows.h>

#include <string>

#include "framework/image32.h"
#include "host/velmora2.h"

struct PaletteRun {
    int DialogResult = -1;  // what the dialog export returned
    std::wstring StoredText;  // the text of the block it stored
    Image32 Logo;             // the stored block rendered by the image export
    bool Screenshot = false;  // the palette was written to the screens folder
};

// Opens the dialog on a new logo, types "Velmora" Enter "Palette", picks a blue through the
// colour button (the host's chooser answers it), writes the host window with the palette docked
// under it to <screensDir>\demo-palette.png, presses send, and renders what was stored. False
// (with a message) when there is no display or a step did not happen.
bool RunPalette(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_GetImage image,
                PFN_Qx3DString_GetParam2 getParam, const std::wstring& screensDir, PaletteRun& run);
