// The fill page's gradient pane: the system gradients, the registered ones and the current fill
// gradient in a swatch strip. A click applies a gradient as the fill; the pane deletes, renumbers
// and edits entries, and writes the per-user gradient files when it goes. Its list rules are in
// dialogs/gradient_pane.h.
#pragma once
#include <windows.h>

#include "controls/my_grad_list_win.h"
#include "controls/my_list_box_win.h"
#include "dialogs/preset_page_win.h"
#include "framework/win/controls.h"
#include "host/gradation.h"

class EditGradDlg;

class paramGradDlg : public PresetPage {
public:
    enum { IDD = 11019 };
    enum { kRetryTimer = 1000 };
    explicit paramGradDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    ~paramGradDlg() override;

    void Refresh() override;
    // Makes entry index the fill gradient. While an earlier apply renders (and pumps this), the
    // render is told to stop and the strip's selection is applied at a later tick.
    void ApplyGradation(int index);
    void SyncUserGradients();
    void OnDelete();
    // Runs the gradient editor on a copy of the selected entry; on OK the "UserData" entry takes
    // the edited gradient (the fill itself changes only when an entry is applied).
    void OnEditGradation();

    MyListBoxG List;
    MyGradList Strip;
    GradationGroup Gradients;
    CButton DeleteButton;
    int SelectedIndex = 0;
    EditGradDlg* Editor = nullptr;
    UINT_PTR TimerId = 0;
    int Busy = 0;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnNothing() {}
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
