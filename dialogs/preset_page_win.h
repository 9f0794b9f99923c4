// A page of the main dialog: a child dialog on one of its templates whose controls edit the main
// dialog's parameters and show them again when a preset is applied.
#pragma once
#include "framework/win/dialog.h"

class PresetDlg;

class PresetPage : public CDialog {
public:
    PresetPage(UINT templateId, PresetDlg* owner) : CDialog(templateId, nullptr), Owner(owner) {}
    // Shows the parameters' values again.
    virtual void Refresh() {}
    // Enables or disables the page's controls (the shadow page, for kinds without a shadow).
    virtual void EnablePage(int) {}

protected:
    PresetDlg* Owner;
};
