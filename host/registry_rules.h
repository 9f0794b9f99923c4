// The text forms of the per-user registry values and the rules that decide where the main dialog
// opens. Pure: the registry access itself is in host/registry_win.{h,cpp}.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/wstring.h"

// Reads up to count integers as a "%d,%d,..." scan does: each field may start with blanks and a
// sign, fields are separated by exactly one ',', and the scan stops at the first field that does
// not parse. Fields read are stored (saturated to 32 bits); the others keep their values.
// Returns the number of fields read.
int ScanIntList(const WString& text, int32_t* values, int count);
// "%d,%d,...".
WString FormatIntList(const int32_t* values, int count);

// A window placement as the registry keeps it. The text lists the fields in the order length,
// flags, show command, minimised x, y, maximised x, y, normal left, right, top, bottom.
struct StoredPlacement {
    int32_t Length = 0, Flags = 0, ShowCmd = 0;
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const StoredPlacement& o) const;
};
WString FormatPlacement(const StoredPlacement& p);
// Starts from all zero; fields that do not parse stay 0.
StoredPlacement ParsePlacement(const WString& text);

// The stored placement's normal rectangle made to fit the work area (left, top, right, bottom,
// right and bottom exclusive): a side longer than the area's is cut to it, then the rectangle is
// moved inside the area. The numbers come from outside and may be anything; an empty or inverted
// rectangle is left as it is (it is never applied).
void FitPlacementToWorkArea(StoredPlacement& p, int32_t left, int32_t top, int32_t right, int32_t bottom);

// "x,y,w,h" of a window. False unless all four fields parse and the size is positive: a damaged
// value then counts as absent.
bool ParseWindowPosition(const WString& text, int32_t& x, int32_t& y, int32_t& w, int32_t& h);
WString FormatWindowPosition(int32_t x, int32_t y, int32_t w, int32_t h);

// "w,h" of the screen when the settings were saved; starts from 640 x 480, a field that does not
// parse keeps its start value.
void ParseScreenSize(const WString& text, int32_t& w, int32_t& h);
WString FormatScreenSize(int32_t w, int32_t h);

// The stored position (x, y) of a window of size w x h is replaced by the centre of the current
// screen (sw x sh) when the screen it was saved on (ssw x ssh) differs, or when too little of the
// window would remain on the screen.
void ResolveWindowPosition(int32_t& x, int32_t& y, int32_t w, int32_t h, int32_t sw, int32_t sh,
                           int32_t ssw, int32_t ssh);

// The text of a string value from the bytes the registry returned: up to the first zero
// character or the end of the data, an odd trailing byte dropped.
WString RegistryText(const char16* data, size_t bytes);

// What the main dialog's start-up reads from the registry.
struct DialogRegistryState {
    bool HasSelectId = false;
    int32_t SelectId = -1;
    bool HasScreen = false;
    int32_t ScreenW = 640, ScreenH = 480;
    bool HasPlacement = false;  // a non-empty placement string
    StoredPlacement Placement;
    bool HasPosition = false;   // a complete, sound position string
    int32_t X = 0, Y = 0, W = 0, H = 0;
    bool HasFilterIndex = false;
    int32_t FilterIndex = 6;
    bool HasAllPreview = false;
    int32_t AllPreview = 0;
    bool HasTextSize = false;
    int32_t TextSize = 0;
};

// Where the main dialog's window goes: its stored placement when there is one, else its stored
// position (re-centred by ResolveWindowPosition), else where the template puts it.
struct DialogWindowPlan {
    enum Kind { Keep, ApplyPlacement, Move } What = Keep;
    StoredPlacement Placement;
    int32_t X = 0, Y = 0, W = 0, H = 0;
};
DialogWindowPlan PlanDialogWindow(const DialogRegistryState& s, int32_t screenW, int32_t screenH);

// What the main dialog saves when it closes.
struct DialogRegistrySave {
    int32_t SelectId = -1;
    WString FontName;  // text of the font-name box
    StoredPlacement Placement;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    int32_t ScreenW = 0, ScreenH = 0;
    int32_t FilterIndex = 6;
    int32_t AllPreview = 0;
    int32_t TextSize = 0;
};

// What the wizard reads when it opens: the screen size the settings were saved on and its own
// window, "Position-Edit".
struct WizardRegistryState {
    bool HasScreen = false;
    int32_t ScreenW = 640, ScreenH = 480;
    bool HasPosition = false;  // a complete, sound position string
    int32_t X = 0, Y = 0, W = 0, H = 0;
};
// Where the wizard's window goes on a screen of sw x sh: false (the default placement stays)
// without a sound position; else the stored one, re-centred by ResolveWindowPosition, a screen
// size that was not stored counting as the current one.
bool PlanWizardPosition(const WizardRegistryState& s, int32_t sw, int32_t sh, int32_t& x, int32_t& y, int32_t& w,
                        int32_t& h);
