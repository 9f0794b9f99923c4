// The detailed-settings wizard toured as the demo's user would meet it if the main dialog showed
// its hidden details button: the strip is sent that button's command (1009), which the product
// never sends.
#pragma once
#include <windows.h>

#include <string>

#include "host/velmora2.h"

struct WizardTour {
    int DialogResult = -1;      // what the dialog export returned
    std::wstring PaletteText;   // the palette's text after the wizard finished
    std::wstring StoredText;    // the text of the block the dialog stored
    int StoredKind = -1;
    int Shots = 0;              // pages written to the screens folder
    bool Finished = false, Cancelled = false;
};

// Opens the dialog on a new logo, opens the wizard, types a text on its text page and walks every
// page through Next (choosing on the text page the kinds that have pages of their own, and Back),
// writing each to <screensDir>\demo-wizard-<page>.png; finishes it, opens it again and cancels it,
// then sends the dialog. False (with a message) when a step did not happen.
bool RunWizardTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_GetParam2 getParam,
                   const std::wstring& screensDir, WizardTour& tour);
