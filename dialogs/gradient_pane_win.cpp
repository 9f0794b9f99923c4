/*
 * Loads the gradient lists when the pane's window is made, turns strip notices into fills and
 * saves the lists when the window goes. A click passes through OnNotify to ApplyGradation, which
 * writes the parameters and renders a preview. That render can pump messages, so another click may
 * arrive inside it; Busy, EditPending and a retry timer put that one off. Code that pumps messages
 * takes AliveFlag beforehand and touches no member once it reads false.
 */
#include "dialogs/gradient_pane_win.h"

#include <memory>

#include "dialogs/edit_grad_dlg_win.h"
#include "dialogs/gradient_pane.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gradation_files.h"


BEGIN_MESSAGE_MAP(paramGradDlg, PresetPage)
    ON_LBN_SELCHANGE(11028, OnNothing)
    ON_LBN_DBLCLK(11028, OnEditGradation)
    ON_BN_CLICKED(11021, OnEditGradation)
    ON_BN_CLICKED(11070, OnDelete)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

paramGradDlg::~paramGradDlg() {
    // Destroying the window here lets OnDestroy run while Gradients and Strip still exist; in the
    // base destructor they would already be gone.
    if (m_hWnd) DestroyWindow();
}

void paramGradDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11028, List);
    DDX_Control(dx, 11070, DeleteButton);
}

BOOL paramGradDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    List.ShowWindow(SW_HIDE);
    if (HWND placeholder = GetDlgItem(11078)) {
        Strip.CreateFromPlaceholder(placeholder);
        Strip.UpdateItemSize();
    }
    // The order counts: the next call takes the system list filled here as input, and the
    // registered gradients join Gradients after that.
    LoadDefaultGradations(SystemGradients(), GradFolder());
    LoadSystemGradationChanges(Gradients, SystemGradients(), Owner ? Owner->Param.Gradation : nullptr, UserFolder());
    LoadUserGradations(Gradients, UserGradients(), UserFolder());
    if (Strip.m_hWnd) Strip.SetGradientGroup(&Gradients);
    return TRUE;
}

void paramGradDlg::Refresh() {
    if (!Owner) return;
    RefreshFillEntry(Gradients, Owner->Param);
    if (Strip.m_hWnd) Strip.SetGradientGroup(&Gradients);
}

void paramGradDlg::ApplyGradation(int index) {
    // Reached from within UpdatePreview below. The index is not kept, since OnTimer applies
    // whatever the strip has selected by then; the TimerId test keeps further clicks from
    // restarting the wait.
    if (Busy) {
        EditPending = 1;  // the running render stops at its next check
        if (TimerId == 0) TimerId = SetTimer(kRetryTimer, 30);
        return;
    }
    if (!Owner || index < 0 || index >= Gradients.Count()) return;
    PresetDlg* owner = Owner;
    EditPending = 0;
    Busy = 1;
    SelectedIndex = index;
    ApplyGradientEntry(owner->Param, Gradients, index);
    LoadGradientSample(owner->Param);
    // Shared, so it can still be read if a pumped message destroys the pane during the render;
    // after that, even clearing Busy would write to freed memory.
    const std::shared_ptr<const bool> alive = AliveFlag();
    owner->UpdatePreview(1);
    if (!*alive) return;
    // By the applied copy: the list may have changed while the render pumped messages.
    if (DeleteButton.m_hWnd && owner->Param.Gradation) DeleteButton.EnableWindow(IsDeletableEntry(*owner->Param.Gradation));
    Busy = 0;
}

void paramGradDlg::OnTimer(UINT_PTR id) {
    // While a render runs, a tick does nothing and the timer goes on, so the selection is tried
    // again some 30 ms later.
    if (id == kRetryTimer && !Busy) {
        KillTimer(kRetryTimer);
        TimerId = 0;
        const int selected = Strip.m_hWnd ? Strip.GetCurSel() : -1;
        if (selected >= 0 && selected < Gradients.Count()) {
            const std::shared_ptr<const bool> alive = AliveFlag();
            EditPending = 0;
            ApplyGradation(selected);
            if (!*alive) return;
        }
    }
    Default();
}

BOOL paramGradDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    if (wp == 1001) {
        // For this notice the header's code field carries the index of the entry to apply.
        ApplyGradation(static_cast<int>(reinterpret_cast<const NMHDR*>(lp)->code));
        *result = 1;
        return TRUE;
    }
    if (wp == 1000) {
        *result = 1;
        return TRUE;
    }
    return PresetPage::OnNotify(wp, lp, result);
}

// The leading :: is needed, as the bare name would find this member, which takes no arguments.
void paramGradDlg::SyncUserGradients() { ::SyncUserGradients(Gradients, UserGradients()); }

void paramGradDlg::OnDelete() {
    if (SelectedIndex < 0 || SelectedIndex >= Gradients.Count()) return;
    const std::shared_ptr<const bool> alive = AliveFlag();
    const int answer = AppMessageBox(m_hWnd, FormatResourceString(5010, Gradients[SelectedIndex].Name), MB_YESNO | MB_ICONEXCLAMATION);
    // The question pumps messages, so the pane may be gone when it returns; the flag is tested
    // before any member is used.
    if (!*alive || answer != IDYES) return;
    if (!DeleteGradientEntry(Gradients, UserGradients(), SelectedIndex)) return;
    if (Strip.m_hWnd) {
        Strip.SetGradientGroup(&Gradients);
        Strip.Invalidate(FALSE);
        Strip.UpdateWindow();
    }
}

void paramGradDlg::OnEditGradation() {
    if (SelectedIndex < 0 || SelectedIndex >= Gradients.Count()) return;
    const int index = SelectedIndex;
    // The editor changes this copy, so cancelling leaves the list alone. It is declared before the
    // editor, which gets its address, and so is destroyed after it.
    GradationItem edited;
    edited.Assign(Gradients[index]);
    std::unique_ptr<EditGradDlg> editor(new EditGradDlg(nullptr));
    Editor = editor.get();
    editor->SetGradient(&edited);
    editor->SetOwnerPane(this);
    const std::shared_ptr<const bool> alive = AliveFlag();
    const INT_PTR result = editor->DoModal();
    if (!*alive) return;
    if (result == IDOK) {
        // Uses the index saved before the dialog ran, because SelectedIndex may have changed while
        // it was open.
        TakeEditedGradient(Gradients, index, edited, editor->Registered != 0, UserGradients());
        if (Strip.m_hWnd) Strip.SetGradientGroup(&Gradients);
    }
    if (Strip.m_hWnd) Strip.Invalidate(TRUE);
    Editor = nullptr;
}

void paramGradDlg::OnDestroy() {
    Default();
    KillTimer(kRetryTimer);
    TimerId = 0;
    // Both saves come before the clearing below, since the second one reads Gradients and the
    // system list.
    SaveUserGradations(UserGradients(), UserFolder());
    SaveSystemGradationChanges(Gradients, SystemGradients(), UserFolder());
    Gradients.Clear();
    SystemGradients().Clear();
}
