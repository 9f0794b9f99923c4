// A tour of the option pages the product never shows: the dialog opened on a logo of each kind
// that has one, the strip sized to its template, stepped by its hidden Next button to the step
// where the kind's page is, and photographed.
#pragma once
#include <string>

#include "host/velmora2.h"

// Writes <screensDir>\demo-step2-<kind>.png for every kind with a page (the metal page is at step
// 1) and demo-rock.png (the rock page, step 1). Returns how many pictures were written.
int RunPageTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_SetParam2 setParam,
                const std::wstring& screensDir);
