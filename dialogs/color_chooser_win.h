// The colour chooser behind every colour button of the property dialogs: the host's own chooser
// when its record gives one, else the standard colour dialog.
#pragma once
#include <windows.h>

struct LogoRecord;
class CWnd;

// Asks for a colour, starting from `colour`. The host's ColorChooser gets a copy of it and the
// asking window; without one the standard colour dialog opens over that window. True when a
// colour was chosen: `colour` then holds it (red, green and blue only). Otherwise it is unchanged.
bool ChooseColour(const LogoRecord* record, CWnd* asker, COLORREF& colour);
