// The preset list, which the product keeps hidden, shown for one screenshot from the host's side:
// the property dialog opened on a host window, its strip sized to its dialog template, the text
// page put aside and the list and its kind box shown, the strip written to
// <screensDir>\demo-preset-list.png, everything put back and the dialog closed.
#pragma once
#include <string>

#include "host/velmora2.h"

// False (with a message) without a display or when the shot was not written.
bool ShootPresetList(PFN_Qx3DString_PropertyDialog dialog, const std::wstring& screensDir);
