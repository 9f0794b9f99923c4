// The fill page at step 1 of the simple kind, which the product never shows: the dialog is stepped
// to it by its hidden Next button, each fill radio is chosen in turn (the texture from the demo
// host's own file chooser, a gradient by a click on the strip) and photographed, and the gradient
// pane's "設定..." opens the gradient editor on the picked gradient.
#pragma once
#include <string>

#include "host/velmora2.h"

// Writes demo-fill-colour.png, demo-fill-texture.png, demo-fill-gradient.png and
// demo-grad-editor.png into screensDir; returns how many were written.
int RunFillTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_SetParam2 setParam,
                const std::wstring& screensDir);
