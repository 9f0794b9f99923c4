// The detailed-settings wizard: a resizable modal dialog that edits a copy of the logo's
// parameters page by page (text, fill, the kind's own page, shadow, as far as the kind has them),
// with its own preview picture, Back, Next/Finish and Cancel, and its window position kept in
// the registry. The opener copies its parameters in and, on IDOK, takes them back.
#pragma once
#include <windows.h>

#include "controls/qx_my_picture_win.h"
#include "dialogs/wizard_steps.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "host/exec_effect.h"

struct LogoRecord;
class WizardPage;
class EditTextDlg;

class EditDlg : public CDialog, public ExecEffect2 {
public:
    enum { IDD = 11002 };

    explicit EditDlg(CWnd* parent = nullptr);
    ~EditDlg() override;

    // Shows the page of `step` for the current kind; 1 (nothing changed) when the step lies past
    // the last page.
    int SetStep(int step);
    // Renders the parameters when they differ from the last rendered ones, or when forced.
    void UpdatePreview(int force);
    void OnNext();
    void OnBack();
    void OnCancel() override;
    void RestorePosition();
    void SavePosition();

    // The page made at `index` (WizardPageIndex) while it has a window.
    WizardPage* Page(int index) const;
    EditTextDlg* TextPage() const;

    QxMyPicture Preview;  // 1005
    CButton NextButton;   // IDOK
    CButton BackButton;   // 11005
    CButton CancelButton; // IDCANCEL
    WizardPage* Pages[kWizardPageCount] = {};  // owned
    int Step = 0;
    LogoRecord* HostRecord = nullptr;  // not owned
    int PreviewRenders = 0;            // updates that rendered since the wizard was made

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override { OnNext(); }

    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CreatePages();
    void DestroyPages();
    // The preview and the buttons for a client area of cx x cy.
    void LayoutControls(int cx, int cy);
};
