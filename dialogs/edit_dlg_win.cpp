/*
 * Runs the effect wizard: it creates its pages up front as child windows, shows the one
 * WizardStepAt picks for the current step, and renders Param into the preview. Next and Back go
 * through SetStep, whose result 1 tells OnNext that the steps are used up and the dialog can close
 * with OK. Pages must exist before SetStep can show one. The window's place is restored at the
 * start and saved on both OK and Cancel.
 */
#include "dialogs/edit_dlg_win.h"

#include "controls/redraw_win.h"
#include "dialogs/page_controls_win.h"
#include "dialogs/wizard_pages_win.h"
#include "effects/shared_state.h"
#include "framework/win/wtext.h"
#include "host/registry_win.h"
#include "host/velmora2.h"

EditDlg::EditDlg(CWnd* parent) : CDialog(IDD, parent) {}

// DestroyPages also runs in OnDestroy; the second call finds empty slots. LastRendered is this
// dialog's own copy of the parameters.
EditDlg::~EditDlg() {
    DestroyPages();
    delete LastRendered;
    LastRendered = nullptr;
}

BEGIN_MESSAGE_MAP(EditDlg, CDialog)
    ON_COMMAND(11005, OnBack)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void EditDlg::DoDataExchange(DataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1005, Preview);
    DDX_Control(dx, IDOK, NextButton);
    DDX_Control(dx, 11005, BackButton);
    DDX_Control(dx, IDCANCEL, CancelButton);
}

BOOL EditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RestorePosition();

    // Preview is both placeholder and replacement: DDX_Control has bound it to template control
    // 1005. The background colour follows because the picture ignores it until its window exists.
    Preview.CreateFromPlaceholder(&Preview);
    if (HostRecord) Preview.SetBackgroundColor(HostRecord->BackgroundColor);

    CreatePages();

    if (EditTextDlg* text = TextPage()) {
        text->SetText(Param.Text);
        text->SetSize(Param.Size);
    }

    BackButton.EnableWindow(FALSE);
    SetStep(0);
    // The template's size came before the preview and the buttons had their places.
    RECT client;
    GetClientRect(&client);
    LayoutControls(client.right, client.bottom);
    return TRUE;
}

namespace {

// The caller owns the page. CreatePages uses the result without a null check, so each index below
// kWizardPageCount needs a case here.
WizardPage* MakePage(int index) {
    switch (index) {
    case kWizardText: return new EditTextDlg;
    case kWizardShadow: return new EditShadowDlg;
    case kWizardFill: return new EditColorDlg;
    case kWizardRelief: return new EditReliefDlg;
    case kWizardEdge: return new EditEdgeDlg;
    case kWizardEdge2: return new EditEdge2Dlg;
    case kWizardSolid: return new EditSolidDlg;
    case kWizardCutOut: return new EditCutoutDlg;
    default: return nullptr;
    }
}

}  // namespace

void EditDlg::CreatePages() {
    DestroyPages();
    RegisterPageControls();
    for (int i = 0; i < kWizardPageCount; ++i) {
        WizardPage* page = MakePage(i);
        if (!page->Create(page->TemplateId(), this)) {
            delete page;  // a template that cannot be made leaves its step empty
            continue;
        }
        Pages[i] = page;
        // The pages lie on top of each other in the same corner, so changing step is only a matter
        // of hiding and showing.
        page->MoveWindow(0, 0, kWizardPageWidth, kWizardPageHeight, TRUE);
        page->ShowWindow(i == kWizardText ? SW_SHOW : SW_HIDE);
    }
}

void EditDlg::DestroyPages() {
    // Taken by reference so that the slot itself is cleared, which lets this run repeatedly. Each
    // window is destroyed before its object is deleted.
    for (WizardPage*& page : Pages) {
        if (!page) continue;
        if (page->m_hWnd) page->DestroyWindow();
        delete page;
        page = nullptr;
    }
}

WizardPage* EditDlg::Page(int index) const {
    if (index < 0 || index >= kWizardPageCount) return nullptr;
    WizardPage* page = Pages[index];
    // A page object whose window is gone counts as absent, so callers need just one null test.
    return page && page->m_hWnd ? page : nullptr;
}

EditTextDlg* EditDlg::TextPage() const { return static_cast<EditTextDlg*>(Page(kWizardText)); }

int EditDlg::SetStep(int step) {
    // Stored before the range check, so Step has already moved on when 1 is returned; the visible
    // page then stays as it was.
    Step = step;
    const WizardStep s = WizardStepAt(Param.Kind, step);
    if (s.past) return 1;
    for (int i = 0; i < kWizardPageCount; ++i)
        if (WizardPage* page = Page(i); page && i != s.page) page->ShowWindow(SW_HIDE);
    if (WizardPage* page = Page(s.page)) page->ShowWindow(SW_SHOW);
    if (NextButton.m_hWnd) NextButton.SetWindowText(WizardNextCaption(s.last));
    return 0;
}

void EditDlg::OnNext() {
    BackButton.EnableWindow(TRUE);
    if (SetStep(Step + 1) == 1) {
        // Saved before the base class closes the dialog, since SavePosition does nothing without a
        // window.
        SavePosition();
        CDialog::OnOK();
    }
}

void EditDlg::OnBack() {
    if (Step <= 0) return;
    // Asks about the step being returned to, not the one being left.
    if (!WizardBackEnabled(Step - 1)) BackButton.EnableWindow(FALSE);
    SetStep(Step - 1);
}

void EditDlg::OnCancel() {
    SavePosition();
    CDialog::OnCancel();
}

void EditDlg::UpdatePreview(int force) {
    const bool changed = !LastRendered || LastRendered->Differs(Param);
    if (!changed && !force) return;
    delete LastRendered;
    // The copy is taken before rendering, so the next call compares Param with what this picture
    // was started from and skips the work when nothing differs, unless forced.
    LastRendered = new EffectParam(Param);
    ++PreviewRenders;
    RunEffect();
    CropToInk();
    if (ResultImage) {
        Preview.SetImage(ResultImage);
        RedrawIfWindow(&Preview);
    } else {
        Preview.ClearImage();
    }
}

void EditDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = kWizardMinWidth;
    info->ptMinTrackSize.y = kWizardMinHeight;
    Default();
}

namespace {

// Gives the child's place in the parent's client coordinates: a child at screen (140, 260) in a
// client area starting at (100, 200) yields (40, 60).
PageRect ChildRect(const CWnd& parent, const CWnd& child) {
    RECT r{};
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return PageRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

void EditDlg::OnSize(UINT, int cx, int cy) {
    Default();
    LayoutControls(cx, cy);
}

void EditDlg::LayoutControls(int cx, int cy) {
    CButton* buttons[3] = {&BackButton, &NextButton, &CancelButton};
    // Controls without a window keep height 0 or an empty rectangle and are not moved, so a size
    // message may arrive before they are bound.
    int heights[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->m_hWnd) heights[i] = ChildRect(*this, *buttons[i]).height();
    const PageRect preview = Preview.m_hWnd ? ChildRect(*this, Preview) : PageRect{};
    const WizardLayout layout = LayoutWizard(cx, cy, preview, heights);
    if (Preview.m_hWnd)
        Preview.MoveWindow(layout.Preview.left, layout.Preview.top, layout.Preview.width(), layout.Preview.height(), TRUE);
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->m_hWnd)
            buttons[i]->SetWindowPos(nullptr, layout.ButtonLeft[i], layout.ButtonTop[i], 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EditDlg::OnDestroy() {
    Default();
    // WM_DESTROY reaches the parent before its children are destroyed, so the pages still have
    // windows to take down here.
    DestroyPages();
}

void EditDlg::RestorePosition() {
    WizardRegistryState state;
    if (!ReadWizardPosition(state)) return;
    HDC screen = ::GetDC(nullptr);
    const int sw = GetDeviceCaps(screen, HORZRES), sh = GetDeviceCaps(screen, VERTRES);
    ::ReleaseDC(nullptr, screen);
    int32_t x = 0, y = 0, w = 0, h = 0;
    // When no usable place results, the dialog stays where it was created.
    if (!PlanWizardPosition(state, sw, sh, x, y, w, h)) return;
    MoveWindow(x, y, w, h, TRUE);
}

void EditDlg::SavePosition() {
    if (!m_hWnd) return;
    RECT r;
    GetWindowRect(&r);
    // Keeps the outer size, not the right and bottom edges: left 100 and right 740 are stored as x
    // 100, width 640, the form MoveWindow takes on restoring.
    WriteWizardPosition(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
