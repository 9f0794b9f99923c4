/*
 * Puts a window on the render core: a strip docked to its owner, holding the option pages, a
 * preset list and the template's own hidden controls. OnInitDialog settles Param from the
 * registry, settings, host and presets in an order where later sources win. After that the edit
 * handlers write into Param and ask UpdatePreview for a picture, which returns through
 * SetPreviewImage, while applying a preset replaces the look in Param and refreshes the pages from
 * it. OnOK and OnCancelButton save while the window still exists, and OnDestroy frees pages first
 * and shared render state after them.
 */
#include "dialogs/preset_dlg_win.h"

#include <imm.h>

#include "controls/font_sample_win.h"
#include "controls/picked_font.h"
#include "controls/redraw_win.h"
#include "dialogs/choice_tables.h"
#include "dialogs/edit_dlg_win.h"
#include "dialogs/fill_page_win.h"
#include "dialogs/font_list.h"
#include "dialogs/option_pages_win.h"
#include "dialogs/preset_rock_dlg_win.h"
#include "dialogs/preset_text_dlg_win.h"
#include "dialogs/strip_geometry.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "framework/win/gdi.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/host_state.h"
#include "host/image_helpers.h"
#include "host/registry_win.h"
#include "host/settings.h"
#include "host/velmora2.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Starting values for 96 DPI. The constructor replaces both with scaled ones, DockUnderOwner
// replaces the width again, and OnMouseMove hands the pair to ResizeStrip as the limits of a drag.
int StripWidth = 481;
int StripHeight = 160;

namespace {

// A string of the table with its one "%d" (or two) filled in.
WString FormatString(UINT id, int a, int b) {
    // Both numbers are passed in every case; a format with a single %d ignores the second.
    // _snwprintf writes no terminator when the text fills the 1023 characters it is given, so the
    // last element is set by hand.
    const WString format = LoadResourceString(id);
    wchar_t buf[1024];
    _snwprintf(buf, 1023, W(format), a, b);
    buf[1023] = 0;
    return FromW(buf);
}

StripRect ToStrip(const RECT& r) { return StripRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

PresetDlg::PresetDlg(CWnd* parent) : CDialog(IDD, parent) {
    // The strip's minimum follows the screen's DPI, read here so that the first strip of a process
    // is sized like every later one.
    InitScreenDpi();
    StripWidth = ScaleDpi(481);
    StripHeight = ScaleDpi(160);
}

// Covers a dialog whose window never reached OnDestroy. Where OnDestroy did run, the handles are
// already null and nothing is deleted twice.
PresetDlg::~PresetDlg() {
    ClearFaceList();
    if (ButtonFaceBrush) DeleteObject(ButtonFaceBrush);
    if (KindComboFont) DeleteObject(KindComboFont);
}

BEGIN_MESSAGE_MAP(PresetDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_NCHITTEST()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_COMMAND(IDCANCEL, OnCancelButton)
    ON_BN_CLICKED(11000, OnShowAll)
    ON_LBN_SELCHANGE(1004, ApplySelectedPreset)
    ON_CBN_SELCHANGE(11057, OnKindChange)
    ON_EN_CHANGE(1003, OnTextChange)
    ON_EN_CHANGE(1069, OnSizeEditChange)
    ON_CBN_SELCHANGE(1068, OnSizeChoice)
    ON_CBN_SELCHANGE(11001, OnFontChoice)
    ON_EN_CHANGE(11058, OnLineSpacingChange)
    ON_EN_CHANGE(11059, OnLetterSpacingChange)
    ON_BN_CLICKED(11023, OnItalic)
    ON_BN_CLICKED(11024, OnBold)
    ON_CONTROL_RANGE(BN_CLICKED, 11061, 11063, OnAlignment)
    ON_BN_CLICKED(11064, OnBack)
    ON_BN_CLICKED(11065, OnNext)
    ON_BN_CLICKED(1009, OnDetails)
    ON_BN_CLICKED(11002, OnNothing)
    ON_BN_CLICKED(11056, OnNothing)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

void PresetDlg::DoDataExchange(DataExchange* dx) {
    // Ties members to the template's controls by ID. Until then their m_hWnd is null, which is why
    // many methods test it before touching a control.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1005, Preview);
    DDX_Control(dx, 1003, TextEdit);
    DDX_Control(dx, 1068, SizeCombo);
    DDX_Control(dx, 1069, SizeEdit);
    DDX_Control(dx, 1116, SizeSpin);
    DDX_Control(dx, 1004, PresetList);
    DDX_Control(dx, 11001, FontCombo);
    DDX_Control(dx, 11081, SendButton);
    DDX_Control(dx, 11000, ShowAllCheck);
    DDX_Control(dx, 11057, KindCombo);
    DDX_Control(dx, IDOK, OkButton);
    DDX_Control(dx, IDCANCEL, CancelButton);
    DDX_Control(dx, 1009, DetailsButton);
    DDX_Control(dx, 11002, SaveButton);
    DDX_Control(dx, 11056, ChangeButton);
    DDX_Control(dx, 11023, ItalicCheck);
    DDX_Control(dx, 11024, BoldCheck);
    DDX_Control(dx, 11058, LineSpacingEdit);
    DDX_Control(dx, 1117, LineSpacingSpin);
    DDX_Control(dx, 11059, LetterSpacingEdit);
    DDX_Control(dx, 1118, LetterSpacingSpin);
    DDX_Control(dx, 11064, BackButton);
    DDX_Control(dx, 11065, NextButton);
}

// ---- Start-up ----

BOOL PresetDlg::OnInitDialog() {
    // The order matters throughout: registry and settings give defaults, PrepareRendering lays an
    // opened logo over them, then come remembered text, the host's initial values and the presets.
    // Pages are made after the preset list and before the first preset is applied, since applying
    // one refreshes them.
    WaitCursor wait;
    EditPending = 1;  // no render starts while the dialog builds itself
    CDialog::OnInitDialog();

    InitScreenDpi();
    // Detaches the input method from the size box, so digits go straight in without a composition
    // step.
    ImmAssociateContext(SizeEdit.m_hWnd, nullptr);

    // The paths come first because the preset files and the images further down are looked up in
    // these folders.
    BuildFolderPaths();
    EnsureUserFolder();
    LoadDialogSettings();
    ReadStartupSettings();
    PrepareRendering();
    // An opened logo's kind wins over the one LoadDialogSettings took from the registry, so the
    // list starts with presets of its own kind.
    if (HostDataLoaded) SelectedKindId = Param.Kind;

    AppTitle() = LoadResourceString(57344);
    ButtonFaceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

    Preview.CreateFromPlaceholder(&Preview);
    Preview.SetBackgroundColor(0x404040);
    if (HostRecord) Preview.SetBackgroundColor(HostRecord->BackgroundColor);
    Preview.HideScrollBars(0);
    Preview.UpdateHScroll();
    Preview.UpdateVScroll();

    ComboItemHeight = 18;

    {
        // The preset machinery leaves the parameters as they were.
        EffectParam kept(Param);
        PresetList.ResetContent();
        PresetList.SetItemHeight(0, static_cast<UINT>(ScaleDpi(66)));
        LoadPresetDat();
        ReloadPresetList();
        CurrentPresetName() = StartPresetName();
        Param.Assign(kept);
    }

    TextureFilePath() = Param.TexturePath;
    ShowDlgItem(11002, SW_HIDE);
    ShowDlgItem(11056, SW_HIDE);

    for (int i = 0; i < LogoKindCount(); ++i)
        KindCombo.SetItemData(KindCombo.AddString(LogoKindChoices[i].Label), static_cast<DWORD_PTR>(LogoKindChoices[i].Value));
    // The row for all kinds carries -1, which is also the value SelectedKindId has after
    // construction, so a first start with nothing stored selects this row.
    KindCombo.SetItemData(KindCombo.AddString(u"すべて"), static_cast<DWORD_PTR>(-1));
    KindCombo.SetItemHeight(-1, static_cast<UINT>(ScaleDpi(30)));
    // A window does not own a font set on it, so the handle is kept for as long as the combo may
    // draw and is deleted in OnDestroy.
    KindComboFont = CreateFontW(ScaleDpi(-16), 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 0, 0, 1, 0, L"ＭＳ Ｐゴシック");
    KindCombo.SetFont(KindComboFont);
    for (int i = 0; i < KindCombo.GetCount(); ++i)
        if (static_cast<int>(KindCombo.GetItemData(i)) == SelectedKindId) {
            KindCombo.SetCurSel(i);
            break;
        }

    SetPresetMark(1);

    // Hidden, not destroyed: SaveDialogSettings still reads the face from FontCombo, and OnDetails
    // writes through these controls.
    for (CWnd* c : std::initializer_list<CWnd*>{&TextEdit, &FontCombo, &SizeCombo, &SizeEdit, &SizeSpin,
                                               &LineSpacingEdit, &LineSpacingSpin, &LetterSpacingEdit,
                                               &LetterSpacingSpin, &ItalicCheck, &BoldCheck, &ShowAllCheck})
        c->ShowWindow(SW_HIDE);
    for (int id : {11061, 11062, 11063}) ShowDlgItem(id, SW_HIDE);

    // What the last send remembered starts a new logo; an opened one keeps its own text and look.
    if (!HostDataLoaded) LoadTextSettings();
    // Runs after the remembered text is loaded, so whatever the host asks for wins over it, and
    // over the text of an opened logo too.
    ApplyInitValues();
    // Noted before any preset is applied, because the Assign from the first preset entry further
    // down replaces Param as a whole, face included.
    const WString startFont = Param.FontName;

    CreatePages();
    OnShowAll();
    BackButton.EnableWindow(Step != 0);
    EditPending = 0;

    if (!HostDataLoaded) {
        // The colour is carried across ApplySelectedPreset, so the start preset gives its look
        // without changing the remembered or requested colour.
        const uint32_t color = Param.TextColor;
        const WString& name = CurrentPresetName();
        if (name.IsEmpty())
            PresetList.SetCurSel(0);
        else
            PresetList.SelectString(0, name);  // none when no row begins with it
        ApplySelectedPreset();
        // The preset stays applied; just the highlight in the list is taken away.
        PresetList.SetCurSel(-1);
        Param.TextColor = color;
    }

    {
        // Once one pixel short, then whole, so WM_SIZE lays the strip out.
        RECT r;
        GetWindowRect(&r);
        MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top - 1);
        MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    DetailsButton.EnableWindow(FALSE);
    DetailsButton.ShowWindow(SW_HIDE);
    SetWindowText(u"riro");

    static const char16* const kCorners[4] = {u"\\roundTL.png", u"\\roundTR.png", u"\\roundBL.png", u"\\roundBR.png"};
    for (int i = 0; i < 4; ++i) LoadImageWithAlpha(DataFolder() + kCorners[i], CornerImages[i], nullptr);

    DockUnderOwner();

    // The return value follows the WM_INITDIALOG rule: TRUE lets Windows give the focus to the
    // first control, FALSE says that it has been set already, as it is below when the text page
    // exists.
    BOOL result = TRUE;
    BackButton.ShowWindow(SW_HIDE);
    NextButton.ShowWindow(SW_HIDE);
    if (presetTextDlg* text = TextPage()) {
        text->TextEdit.SetFocus();
        text->TextEdit.SetSel(0, -1);
        text->SetColorSwatch(Param.TextColor);
        result = FALSE;
    }

    for (int id : {1008, 1005, 1007, 11057, 1004, IDCANCEL, IDOK}) ShowDlgItem(id, SW_HIDE);

    LoadImageWithAlpha(DataFolder() + u"\\send.png", SendButton.Skin, nullptr);
    SendButton.InitSkin(0);
    SendButton.SetNotifyId(11081);
    SendButton.ShowWindow(SW_HIDE);

    EnumFontList();

    {
        // The look is the first listed preset's, with the user's text, colour, alignment and font.
        const WString text = Param.Text;
        const uint32_t color = Param.TextColor;
        const int32_t alignment = Param.Alignment;
        if (!PresetEntries.empty()) {
            Param.Assign(*PresetEntries[0]);
            Param.Text = text;
            Param.TextColor = color;
            Param.Alignment = alignment;
        }
        Param.FontName = startFont;
    }

    SetWindowShape();
    Invalidate(TRUE);
    UpdateWindow();
    EditPending = 0;

    // With AutoAccept set the dialog closes itself once it is complete, by the same path as the
    // send button, so the clipping question and the saving of settings still take place.
    if (AutoAccept) OnOK();
    return result;
}

void PresetDlg::ApplyInitValues() {
    const InitValues* init = HostInitValues;
    if (!init) return;
    // A pointer whose flag is clear may be anything: it is never read.
    if (init->UseText) {
        const WString text = WString::FromZ(reinterpret_cast<const char16*>(init->Text));
        // Line ends are widened because a Windows edit control breaks lines at CR LF and not at a
        // lone LF. An empty text from the host leaves the present one alone.
        if (!text.IsEmpty()) Param.Text = LfToCrLf(text);
    }
    if (init->UseFont) {
        const WString face = WString::FromZ(reinterpret_cast<const char16*>(init->FontName));
        if (!face.IsEmpty()) Param.FontName = face;
    }
    if (init->UseAlignment) Param.Alignment = init->Alignment;
    if (init->UseColor) Param.TextColor = init->Color;
}

void PresetDlg::DockUnderOwner() {
    // With no owner there is nothing to dock to, and the strip stays where the earlier moves put
    // it.
    HWND owner = GetParent();
    if (!owner) return;
    RECT r;
    ::GetWindowRect(owner, &r);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    // When the monitor cannot be queried, the primary screen's full size at origin 0,0 stands in
    // for its rectangle.
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi)) {
        HDC screen = GetDC(nullptr);
        mi.rcMonitor = RECT{0, 0, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
        ReleaseDC(nullptr, screen);
    }
    StripRect placed;
    if (!DockStrip(ToStrip(r), IsIconic(owner) != FALSE, ToStrip(mi.rcMonitor), StripHeight, placed)) return;
    // The docked width is also the width limit for later drags, so it has to be stored before the
    // window is resized by the user.
    StripWidth = placed.width();
    SetWindowPos(nullptr, placed.left, placed.top, placed.width(), placed.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Registry, settings and folders ----

int PresetDlg::EnsureUserFolder() { return ::EnsureUserFolder(m_hWnd); }

void PresetDlg::LoadDialogSettings() {
    DialogRegistryState state;
    // Nothing stored leaves the window, the listed kind, the filter index and the text size as
    // they were.
    if (!ReadDialogRegistry(state)) return;
    if (state.HasSelectId) SelectedKindId = state.SelectId;
    HDC screen = GetDC(nullptr);
    const int sw = GetDeviceCaps(screen, HORZRES), sh = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    const DialogWindowPlan plan = PlanDialogWindow(state, sw, sh);
    if (plan.What == DialogWindowPlan::ApplyPlacement) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.flags = static_cast<UINT>(plan.Placement.Flags);
        wp.showCmd = SW_HIDE;  // the modal run shows the window
        wp.ptMinPosition = POINT{plan.Placement.MinX, plan.Placement.MinY};
        wp.ptMaxPosition = POINT{plan.Placement.MaxX, plan.Placement.MaxY};
        StoredPlacement stored = plan.Placement;
        // An empty or inverted stored rectangle is skipped altogether, and the window keeps the
        // place it has.
        if (stored.Right > stored.Left && stored.Bottom > stored.Top) {
            // A stored rectangle of any size would be made as it is (a huge one costs seconds and
            // gigabytes): it is fitted to the work area of its monitor first. The normal rectangle
            // is in work-area coordinates, which start at the primary work area's corner.
            const RECT asStored{stored.Left, stored.Top, stored.Right, stored.Bottom};
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            // The primary work area's corner turns screen coordinates into work-area ones. With a
            // 40-pixel taskbar along the top of the primary monitor, rcWork.top and primary.top
            // are both 40, so the limit begins at 0; a monitor to the right whose work area starts
            // at 1920 keeps 1920 as its left limit when primary.left is 0.
            RECT primary{};
            if (GetMonitorInfoW(MonitorFromRect(&asStored, MONITOR_DEFAULTTONEAREST), &mi) &&
                SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0))
                FitPlacementToWorkArea(stored, mi.rcWork.left - primary.left, mi.rcWork.top - primary.top,
                                       mi.rcWork.right - primary.left, mi.rcWork.bottom - primary.top);
            else
                FitPlacementToWorkArea(stored, 0, 0, sw, sh);
            wp.rcNormalPosition = RECT{stored.Left, stored.Top, stored.Right, stored.Bottom};
            SetWindowPlacement(m_hWnd, &wp);
        }
    } else if (plan.What == DialogWindowPlan::Move) {
        // Moved once a pixel too wide and then to the true width: WM_SIZE is sent just when the
        // size changes, and the layout in OnSize depends on it.
        MoveWindow(plan.X, plan.Y, plan.W + 1, plan.H);
        MoveWindow(plan.X, plan.Y, plan.W, plan.H);
    }
    TextureFilterIndex = state.HasFilterIndex ? state.FilterIndex : 6;
    ShowAllCheck.SetCheck(state.HasAllPreview && state.AllPreview ? BST_CHECKED : BST_UNCHECKED);
    ShowAllCheck.SetCheck(BST_CHECKED);  // checked in every case
    // The remembered size is for new logos; when the host supplies a data block, this leaves the
    // size to that block.
    if (state.HasTextSize && !(HostRecord && HostRecord->Data)) Param.Size = state.TextSize;
}

// Reads the live window and controls, so it has to run before the dialog ends. Without a window
// the placement and rectangle are saved as zeros. The cancelled flag is passed on, and
// WriteDialogRegistry decides what it means for each value.
void PresetDlg::SaveDialogSettings(int cancelled) {
    DialogRegistrySave save;
    save.SelectId = SelectedKindId;
    save.FontName = FontCombo.m_hWnd ? FontCombo.GetWindowText() : WString();
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (m_hWnd && GetWindowPlacement(m_hWnd, &wp)) {
        save.Placement.Length = static_cast<int32_t>(wp.length);
        save.Placement.Flags = static_cast<int32_t>(wp.flags);
        save.Placement.ShowCmd = static_cast<int32_t>(wp.showCmd);
        save.Placement.MinX = wp.ptMinPosition.x;
        save.Placement.MinY = wp.ptMinPosition.y;
        save.Placement.MaxX = wp.ptMaxPosition.x;
        save.Placement.MaxY = wp.ptMaxPosition.y;
        save.Placement.Left = wp.rcNormalPosition.left;
        save.Placement.Top = wp.rcNormalPosition.top;
        save.Placement.Right = wp.rcNormalPosition.right;
        save.Placement.Bottom = wp.rcNormalPosition.bottom;
    }
    RECT r{};
    if (m_hWnd) GetWindowRect(&r);
    save.X = r.left;
    save.Y = r.top;
    save.W = r.right - r.left;
    save.H = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    save.ScreenW = GetDeviceCaps(screen, HORZRES);
    save.ScreenH = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // The texture pane's file dialog keeps the index it was left on.
    const presetColDlg* fill = FillPage();
    save.FilterIndex = fill ? fill->GetTextureFilterIndex() : 6;
    save.AllPreview = ShowAllCheck.m_hWnd ? ShowAllCheck.GetCheck() : 0;
    save.TextSize = Param.Size;
    WriteDialogRegistry(save, cancelled);
}

void PresetDlg::LoadTextSettings() { ReadTextSettings(Param); }
// OnOK calls this and OnCancelButton does not, so cancelling leaves the remembered text as it was.
void PresetDlg::SaveTextSettings() { WriteTextSettings(Param); }

// Hands out pointers to the members to be filled. maxWidth and maxHeight are the process-wide
// limits, and an IniTextSize above 0 set here spares FitTextSize its own lookup.
void PresetDlg::ReadStartupSettings() {
    std::unique_ptr<ProfileSource> settings = OpenSettings();
    StartupTargets targets;
    targets.Param = &Param;
    targets.IniTextSize = &IniTextSize;
    targets.MaxWidth = &maxWidth;
    targets.MaxHeight = &maxHeight;
    ::ReadStartupSettings(*settings, targets);
}

// List rows and PresetEntries have to stay in step, because ApplySelectedPreset uses the row
// number as the entry index. Rows are appended here, so a caller that lists again first empties
// both the list box and the entries, as OnKindChange does.
int PresetDlg::ReloadPresetList() {
    std::unique_ptr<ProfileSource> settings = OpenSettings();
    const std::vector<WString> rows =
        ::ReloadPresetList(FindPresetFiles(PresetFolder()), SelectedKindId, Param, *settings, PresetOrder, PresetEntries);
    for (const WString& row : rows) PresetList.AddString(row);
    return 1;
}

void PresetDlg::LoadPresetDat() { ::LoadPresetDat(); }

// ---- Faces, presets and pages ----

void PresetDlg::AddFace(const WString& face, int charset) {
    // The list holds raw pointers made here; ClearFaceList has to be used to drop them, since a
    // plain clear would leak the items.
    if (IsAllowedCharset(charset)) FaceList.push_back(new ChoiceItem(face, charset));
}

void PresetDlg::ClearFaceList() { ClearChoiceList(FaceList); }

// The mark is lowered when a user's edit moves the look away from the chosen preset.
// ApplySelectedPreset turns MarkTracking off meanwhile, so change notifications raised by its own
// refresh do not lower it.
void PresetDlg::SetPresetMark(int value) {
    if (MarkTracking) PresetList.SetSelectionCurrent(value);
}

namespace {

// How each page is made, placed and first shown. A page whose class is not part of this build has
// no factory and so no window; every move, show, refresh and enabling then passes it by.
using PageFactory = PresetPage* (*)(PresetDlg& owner);

struct PageRow {
    // Names a dialog template, a separate number range from control IDs: 11023 here is a page's
    // template, while in the message map above it is the italic box.
    UINT templateId;
    PageFactory make;
    int left;          // pixels from the placeholder's left (scaled), or kFixedLeft
    int width;         // before scaling
    bool shown;
};
constexpr int kFixedLeft = -1;  // the text page sits 50 pixels in from the dialog's left

// Rows stand in the order of the page constants, as the row index is also the index into Pages.
// FillPage and TextPage cast by that index without a check, so a row moved out of place would give
// them an object of the wrong class.
const PageRow kPageRows[kPageCount] = {
    {11020, [](PresetDlg& owner) -> PresetPage* { return new presetTextDlg(&owner); }, kFixedLeft, 560, true},  // text
    {11021, [](PresetDlg& owner) -> PresetPage* { return new presetColDlg(&owner); }, 0, 560, false},  // fill
    {11022, [](PresetDlg& owner) -> PresetPage* { return new presetShadowDlg(&owner); }, 0, 273, false},
    {11023, [](PresetDlg& owner) -> PresetPage* { return new presetSolidDlg(&owner); }, 257, 250, false},
    {11024, [](PresetDlg& owner) -> PresetPage* { return new presetReliefDlg(&owner); }, 257, 250, false},
    {11025, [](PresetDlg& owner) -> PresetPage* { return new presetCutoutDlg(&owner); }, 257, 250, false},
    {11026, [](PresetDlg& owner) -> PresetPage* { return new presetEdgeDlg(&owner); }, 257, 250, false},
    {11027, [](PresetDlg& owner) -> PresetPage* { return new presetEdge2Dlg(&owner); }, 257, 250, false},
    {11028, [](PresetDlg& owner) -> PresetPage* { return new presetRockDlg(&owner); }, 0, 560, false},
    {11029, [](PresetDlg& owner) -> PresetPage* { return new presetMetalDlg(&owner); }, 0, 560, false},
    {11030, [](PresetDlg& owner) -> PresetPage* { return new presetEmbossDlg(&owner); }, 257, 250, false},
};

// The order a preset's values are shown again in.
const int kRefreshOrder[kPageCount] = {kTextPage, kColourPage, kSolidPage, kShadowPage, kEdgePage, kEdge2Page,
                                       kCutOutPage, kReliefPage, kMetalPage, kRockPage, kEmbossPage};

void ShowPage(PresetPage* page, bool show) {
    if (page && page->m_hWnd) page->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void PresetDlg::CreatePages() {
    // Clearing first lets this be called again without leaking the earlier pages. A page that
    // fails to be created leaves its slot null, and later code tests for that.
    DestroyPages();
    RegisterPageControls();
    RECT place{};
    // If the placeholder is missing, place stays zero and the pages are laid out from the client
    // area's corner.
    if (HWND placeholder = GetDlgItem(11066)) {
        ::GetWindowRect(placeholder, &place);
        ScreenToClient(&place);
    }
    const int height = ScaleDpi(190);
    for (int i = 0; i < kPageCount; ++i) {
        const PageRow& row = kPageRows[i];
        if (!row.make) continue;
        PresetPage* page = row.make(*this);
        if (!page->Create(row.templateId, this)) {
            delete page;  // a template that cannot be made leaves its page without a window
            continue;
        }
        Pages[i] = page;
        // For the text page this position holds just until the next WM_SIZE, when OnSize stretches
        // it over the strip.
        const int left = row.left == kFixedLeft ? 50 : place.left + ScaleDpi(row.left);
        page->MoveWindow(left, place.top, ScaleDpi(row.width), height, TRUE);
        page->ShowWindow(row.shown ? SW_SHOW : SW_HIDE);
    }
    // LoadDialogSettings ran before this page existed, so the index it read waited in
    // TextureFilterIndex.
    if (presetColDlg* fill = FillPage()) fill->SetTextureFilterIndex(TextureFilterIndex);
}

presetColDlg* PresetDlg::FillPage() const {
    PresetPage* page = Pages[kColourPage];
    return page && page->m_hWnd ? static_cast<presetColDlg*>(page) : nullptr;
}

presetTextDlg* PresetDlg::TextPage() const {
    PresetPage* page = Pages[kTextPage];
    return page && page->m_hWnd ? static_cast<presetTextDlg*>(page) : nullptr;
}

void PresetDlg::DestroyPages() {
    // Taken by reference so the slot itself becomes null, which makes a second call harmless and
    // lets page loops skip it. The window goes before the object that handles its messages.
    for (PresetPage*& page : Pages) {
        if (!page) continue;
        page->DestroyWindow();
        delete page;
        page = nullptr;
    }
}

int PresetDlg::SetStep(int n) {
    // Which pages a step shows depends on the logo's kind. An unknown kind changes no page and
    // gives 0. For a step outside 0 to 2 the pages barred for the kind are still hidden and the
    // shadow page enabled or disabled, but Step stays as it is.
    const PageSteps steps = PageStepsOf(Param.Kind);
    int result = 0;
    if (steps.known) {
        for (int i = 0; i < kPageCount; ++i)
            if (steps.neverShown & PageBit(i)) ShowPage(Pages[i], false);
        if (PresetPage* shadow = Pages[kShadowPage]) shadow->EnablePage(steps.shadowEnabled ? 1 : 0);
        if (n >= 0 && n <= 2) {
            // Pages of the other steps are hidden unless the new step shows them too, which saves
            // a shared page from flickering. Going to step 1 with masks 0110 for step 0 and 0011
            // for step 1, 0110 & ~0011 leaves 0100, so page 2 is hidden and page 1 stays up.
            for (int s = 0; s < 3; ++s)
                if (s != n)
                    for (int i = 0; i < kPageCount; ++i)
                        if (steps.step[s] & PageBit(i) & ~steps.step[n]) ShowPage(Pages[i], false);
            for (int i = 0; i < kPageCount; ++i)
                if (steps.step[n] & PageBit(i)) ShowPage(Pages[i], true);
            Step = n;
            result = 1;
        }
    }
    // Done even when the step was refused, because the buttons also depend on whether the text is
    // empty.
    UpdateStepButtons();
    return result;
}

void PresetDlg::UpdateStepButtons() {
    const StepButtons b = StepButtonsAt(Step, Param.Text.IsEmpty());
    if (NextButton.m_hWnd) NextButton.EnableWindow(b.next);
    if (BackButton.m_hWnd) BackButton.EnableWindow(b.back);
}

// No range check is needed here or in OnNext: SetStep refuses -1 and 3 and keeps the current step.
void PresetDlg::OnBack() { SetStep(Step - 1); }
void PresetDlg::OnNext() { SetStep(Step + 1); }

void PresetDlg::ApplySelectedPreset() {
    const int row = PresetList.m_hWnd ? PresetList.GetCurSel() : -1;
    if (row < 0) return;
    // Refreshing the pages can set off their change handlers one after another. With the mark and
    // the preview switched off meanwhile, all of it ends in the single forced render at the
    // bottom.
    MarkTracking = 0;
    SetPreviewEnabled(0);
    ApplyPreset(row);
    CurrentPresetName() = PresetList.GetText(row);
    for (int i : kRefreshOrder)
        if (Pages[i] && Pages[i]->m_hWnd) Pages[i]->Refresh();
    // The step number is unchanged, but the preset may have brought another kind, whose steps show
    // other pages.
    SetStep(Step);
    SetPreviewEnabled(1);
    MarkTracking = 1;
    UpdatePreview(1);
}

void PresetDlg::OnKindChange() {
    const int row = KindCombo.GetCurSel();
    if (row < 0) return;
    const int kind = static_cast<int>(KindCombo.GetItemData(row));
    // Choosing the same kind again keeps the rows and the selection instead of rebuilding the
    // list.
    if (kind == SelectedKindId) return;
    SelectedKindId = kind;
    PresetList.ResetContent();
    ClearPresetEntries();
    ReloadPresetList();
}

void PresetDlg::SelectSizeChoice() {
    if (!SizeCombo.m_hWnd) return;
    SizeCombo.SetCurSel(FindChoiceValue(TextSizeChoices, TextSizeCount(), Param.Size));
}

void PresetDlg::OnDetails() {
    // The details button stays disabled and hidden, so only a command sent by a program opens it.
    EditDlg wizard;
    // The wizard edits its own copy, so cancelling it leaves Param untouched.
    wizard.Param.Assign(Param);
    wizard.HostRecord = HostRecord;
    // Messages handled during the modal run may destroy this dialog. The flag is fetched
    // beforehand and held locally, so it can still be read afterwards, when touching a member
    // would no longer be allowed.
    const auto alive = AliveFlag();
    if (wizard.DoModal() != IDOK || !*alive) return;
    Param.Assign(wizard.Param);
    if (FontCombo.m_hWnd) FontCombo.SetCurSel(FontCombo.FindStringExact(-1, Param.FontName));
    // Setting the edits below sends EN_CHANGE at once, and OnTextChange then stores what the
    // control gives back; the wizard's text is put back after that.
    const WString text = Param.Text;
    if (SizeEdit.m_hWnd) SizeEdit.SetWindowText(FromW(std::to_wstring(Param.Size).c_str()));
    if (TextEdit.m_hWnd) TextEdit.SetWindowText(text);
    Param.Text = text;
    // The pages show what the wizard made, the palette its text too. The face stays the
    // wizard's even where the main dialog's list, which keeps fewer character sets, lacks it.
    const WString face = Param.FontName;
    for (int i : kRefreshOrder)
        if (Pages[i] && Pages[i]->m_hWnd) Pages[i]->Refresh();
    Param.FontName = face;
    if (presetTextDlg* page = TextPage()) page->SetEditText(Param.Text);
    UpdatePreview(1);
}

// ---- The template's own editing controls (hidden, kept working) ----

void PresetDlg::OnTextChange() {
    Param.Text = TextEdit.GetWindowText();
    UpdatePreview(0);
}

namespace {

void SyncSpin(CSpinButtonCtrl& spin, int value) {
    // An up-down with the UDS_SETBUDDYINT style writes its position into its edit, which raises
    // EN_CHANGE again. Setting it just when the value differs ends that circle.
    if (spin.m_hWnd && spin.GetPos32() != value) spin.SetPos32(value);
}

}  // namespace

void PresetDlg::OnSizeEditChange() {
    // The limits are applied to Param and not written back into the box, so a number can be typed
    // digit by digit without being rewritten under the cursor.
    Param.Size = ClampedEditNumber(SizeEdit.GetWindowText(), 10, 200);
    SyncSpin(SizeSpin, Param.Size);
    SelectSizeChoice();
    UpdatePreview(0);
    SetPresetMark(0);
}

void PresetDlg::OnSizeChoice() {
    const int row = SizeCombo.GetCurSel();
    if (row < 0 || row >= TextSizeCount()) return;
    Param.Size = TextSizeChoices[row].Value;
    // EN_CHANGE is sent before SetWindowText returns, so OnSizeEditChange runs nested in this call
    // and moves the spin along.
    SizeEdit.SetWindowText(FromW(std::to_wstring(Param.Size).c_str()));
    UpdatePreview(0);
    SetPresetMark(0);
}

void PresetDlg::OnFontChoice() {
    const WString before = Param.FontName;
    Param.FontName = FontCombo.GetWindowText();
    const int row = FontCombo.GetCurSel();
    // The character set comes from the chosen row. A face typed by hand has no row and keeps the
    // previous set.
    if (row >= 0) Param.CharSet = static_cast<int32_t>(FontCombo.GetItemData(row));
    if (Param.FontName != before) {
        UpdatePreview(0);
        SetPresetMark(0);
    }
}

void PresetDlg::OnLineSpacingChange() {
    Param.LineSpacing = ClampedEditNumber(LineSpacingEdit.GetWindowText(), 0, 100);
    SyncSpin(LineSpacingSpin, Param.LineSpacing);
    UpdatePreview(0);
    SetPresetMark(0);
}

void PresetDlg::OnLetterSpacingChange() {
    Param.LetterSpacing = ClampedEditNumber(LetterSpacingEdit.GetWindowText(), 0, 100);
    SyncSpin(LetterSpacingSpin, Param.LetterSpacing);
    UpdatePreview(0);
    SetPresetMark(0);
}

void PresetDlg::OnItalic() {
    Param.Italic = ItalicCheck.GetCheck() == BST_CHECKED;
    UpdatePreview(0);
}

void PresetDlg::OnBold() {
    Param.Bold = BoldCheck.GetCheck() == BST_CHECKED;
    UpdatePreview(0);
}

void PresetDlg::OnAlignment(UINT id) {
    // The three buttons need consecutive IDs in the order of the alignment values: 11061 gives 0,
    // 11062 gives 1 and 11063 gives 2.
    Param.Alignment = static_cast<int32_t>(id - 11061);
    UpdatePreview(0);
}

void PresetDlg::OnVScroll(UINT code, UINT pos, HWND bar) {
    // An up-down's new position goes into its buddy edit, whose change handler stores it.
    const int id = bar ? ::GetDlgCtrlID(bar) : 0;
    // Pairs each up-down with its edit: size, line spacing, letter spacing. Another scroll source
    // gives 0 and falls through to the default handling.
    const int buddy = id == 1116 ? 1069 : id == 1117 ? 11058 : id == 1118 ? 11059 : 0;
    if (buddy && code == SB_THUMBPOSITION) {
        // WM_VSCROLL carries the position in 16 bits, so a negative one arrives as a large number;
        // the cast to short turns 65531 back into -5.
        SetDlgItemText(buddy, FromW(std::to_wstring(static_cast<int>(static_cast<short>(pos))).c_str()));
        ::SetFocus(bar);
        return;
    }
    Default();
}

// ---- Preview and send buttons ----

void PresetDlg::ClearPreviewImage() { Preview.ClearImage(); }

void PresetDlg::SetPreviewImage(const Image32& image) {
    Preview.SetImage(&image);
    RedrawIfWindow(&Preview);
}

void PresetDlg::ReleasePreviewImages() { Preview.ReleaseImages(); }

void PresetDlg::ReleaseDialogObjects() {
    if (ButtonFaceBrush) DeleteObject(ButtonFaceBrush);
    // Cleared so that the destructor does not delete the brush again and OnCtlColor falls back to
    // the default one.
    ButtonFaceBrush = nullptr;
    ClearFaceList();
}

// The OK button stands for the whole group: before the controls are bound it has no window, and
// EnableSendButtons then does nothing.
bool PresetDlg::HasSendButtons() const { return OkButton.m_hWnd != nullptr; }

void PresetDlg::SetSendButtonsEnabled(int enable) {
    OkButton.EnableWindow(enable);
    if (SendButton.m_hWnd) SendButton.EnableWindow(enable);
}

void PresetDlg::OnShowAll() {
    if (!ShowAllCheck.m_hWnd) return;
    const int fit = ShowAllCheck.GetCheck() == BST_CHECKED;
    Preview.SetFitMode(fit);
    RedrawIfWindow(&Preview);
    Preview.HideScrollBars(fit);
}

// ---- Notifications and keys ----

BOOL PresetDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (wp) {
    case 11081:
        // Text is checked again here, so a notification that arrives while there is nothing to
        // draw is consumed without closing the dialog.
        if (HasVisibleText()) OnOK();
        *result = 1;
        return TRUE;
    case 1002: {
        const int index = PickedFontIndex;
        // The index comes from a shared variable and not from the message, so it is checked
        // against the current list, which OnDestroy may have emptied.
        if (index >= 0 && index < static_cast<int>(FontList().size())) Param.FontName = FontList()[static_cast<size_t>(index)]->Label;
        *result = 1;
        return TRUE;
    }
    case 1005:
        // By wParam alone: the posted header may belong to a popup that is gone.
        if (FontSelector) FontSelector->TogglePopup();
        *result = 1;
        return TRUE;
    default:
        return CDialog::OnNotify(wp, lp, result);
    }
}

BOOL PresetDlg::PreTranslateMessage(MSG* msg) {
    // Swallowed before the dialog manager can turn them into IDOK and IDCANCEL, so a stray Enter
    // or Escape does not close the strip.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
    if (msg->message == WM_SYSKEYDOWN) {
        // Alt with the E key (virtual key 69) goes to the kind list; the T key (84) below selects
        // the whole text, and is consumed even when the text page is missing.
        if (msg->wParam == 69 || msg->wParam == 101) {
            FocusKindCombo(KindCombo);
            return TRUE;
        }
        if (msg->wParam == 84 || msg->wParam == 116) {
            if (presetTextDlg* text = TextPage()) {
                text->TextEdit.SetSel(0, -1);
                text->TextEdit.SetFocus();
            }
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- Closing ----

void PresetDlg::OnOK() {
    // ClipFlag picks the limit to ask about: 1 names the maximum width, 2 the maximum height.
    // Answering No returns before anything is saved, and the dialog stays open for changes.
    if (ClipFlag == 1 || ClipFlag == 2) {
        const WString question = ClipFlag == 1 ? FormatString(5008, maxWidth, maxWidth) : FormatString(5014, maxHeight, maxHeight);
        if (AppMessageBox(m_hWnd, question, MB_YESNO | MB_ICONEXCLAMATION) == IDNO) return;
    }
    SaveDialogSettings(0);
    SaveTextSettings();
    CDialog::OnOK();
}

void PresetDlg::OnCancelButton() {
    EditPending = 1;  // stops a render in progress and keeps new ones from starting
    SaveDialogSettings(1);
    OnCancel();
}

void PresetDlg::OnDestroy() {
    // WM_DESTROY reaches a parent before its children are gone, so the pages can still be taken
    // down here in order. They hold a reference to this dialog and go before the presets and
    // render state they work with.
    Default();
    ClearFontList();
    DestroyPages();
    ReleaseResources();
    ClearFontSampleCache();
    if (KindComboFont) DeleteObject(KindComboFont);
    KindComboFont = nullptr;
    for (auto& image : CornerImages) image.reset();
}

// ---- The strip ----

void PresetDlg::SetWindowShape() {
    RECT r;
    GetWindowRect(&r);
    // The rounded outline is a union of two rectangular bands and four ellipses at the corners. A
    // window region does not follow the window's size, so OnSize has to build it again after each
    // change.
    const StripRegion parts = StripRegionParts(r.right - r.left, r.bottom - r.top);
    HRGN region = CreateRectRgn(parts.bands[0].left, parts.bands[0].top, parts.bands[0].right, parts.bands[0].bottom);
    HRGN band = CreateRectRgn(parts.bands[1].left, parts.bands[1].top, parts.bands[1].right, parts.bands[1].bottom);
    CombineRgn(region, region, band, RGN_OR);
    // CombineRgn copies the area into region, so each part can be deleted as soon as it is merged.
    DeleteObject(band);
    for (const StripRect& c : parts.corners) {
        HRGN corner = CreateEllipticRgn(c.left, c.top, c.right, c.bottom);
        CombineRgn(region, region, corner, RGN_OR);
        DeleteObject(corner);
    }
    if (!SetWindowRgn(region, TRUE)) DeleteObject(region);  // the window owns it once set
}

BOOL PresetDlg::OnEraseBkgnd(HDC dc) {
    RECT r;
    GetWindowRect(&r);
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    // TRUE claims the background as erased even though nothing was drawn, which keeps Windows from
    // filling it with the class brush.
    if (!GdiplusReady()) return TRUE;
    GraphicsOn g(dc);
    if (!g.get()) return TRUE;
    FillRectArgb(g.get(), Argb(255, 245, 245, 245), 0, 0, w, 49);
    FillRectArgb(g.get(), Argb(255, 255, 255, 255), 0, 50, w, h - 50);
    DrawRectArgb(g.get(), Argb(255, 60, 60, 60), 0, 0, w - 2, h - 2);
    // Corner pictures sit 1 pixel in at the left and top, and 13 pixels back from the right and
    // bottom: in a strip 481 wide the right ones start at 468. These distances are plain pixels,
    // not scaled by DPI.
    const int cornerX[4] = {1, int(w) - 13, 1, int(w) - 13}, cornerY[4] = {1, 1, int(h) - 13, int(h) - 13};
    for (int i = 0; i < 4; ++i)
        if (CornerImages[i]) DrawImageAt(g.get(), *CornerImages[i], cornerX[i], cornerY[i]);
    const uint32_t line = Argb(255, 204, 204, 204);
    DrawLineArgb(g.get(), line, 271, 6, 271, 43);
    DrawLineArgb(g.get(), line, 337, 6, 337, 43);
    DrawLineArgb(g.get(), line, 1, 49, w - 3, 49);
    return TRUE;
}

void PresetDlg::OnPaint() { PaintDC paint(m_hWnd); }  // the erase paints everything

HBRUSH PresetDlg::OnCtlColor(HDC dc, HWND, UINT type) {
    if (type == CTLCOLOR_STATIC) SetBkMode(dc, TRANSPARENT);
    // Windows uses the returned brush without taking it over, so the member has to stay valid
    // while controls are painted.
    if ((type == CTLCOLOR_BTN || type == CTLCOLOR_STATIC) && ButtonFaceBrush) return ButtonFaceBrush;
    return reinterpret_cast<HBRUSH>(Default());
}

LRESULT PresetDlg::OnNcHitTest(POINT screen) {
    POINT p = screen;
    ScreenToClient(&p);
    RECT r;
    GetWindowRect(&r);
    const int zone = StripHitZone(StripPoint{p.x, p.y}, r.right - r.left, r.bottom - r.top);
    // Remembered for SetResizeCursor and OnMouseMove, which choose the cursor and the moving edges
    // by it.
    HitZone = zone;
    // A press on a caption arrives as a non-client message and Windows does the moving, so such a
    // press does not reach OnLButtonDown and starts no resize.
    if (zone == kZoneInside) return HTCAPTION;  // dragged by its own background, the strip moves
    return Default();
}

void PresetDlg::SetResizeCursor() {
    const wchar_t* cursor = nullptr;
    switch (HitZone) {
    case kZoneLeft: case kZoneRight: cursor = IDC_SIZEWE; break;
    case kZoneTop: case kZoneBottom: cursor = IDC_SIZENS; break;
    case kZoneTopLeft: case kZoneBottomRight: cursor = IDC_SIZENWSE; break;
    case kZoneTopRight: case kZoneBottomLeft: cursor = IDC_SIZENESW; break;
    default: return;
    }
    ::SetCursor(LoadCursorW(nullptr, cursor));
}

void PresetDlg::OnMouseMove(UINT, POINT) {
    // Set again on every move, since the default WM_SETCURSOR handling puts the class cursor back.
    SetResizeCursor();
    if (Resizing) {
        POINT mouse;
        // Screen coordinates are used because dragging the left or top edge moves the client
        // origin under the mouse.
        GetCursorPos(&mouse);
        // Each new rectangle is worked out from the one at the press, not from the last step, so
        // rounding and limits do not add up during a drag.
        const StripRect s = ToStrip(ResizeStartRect);
        const StripRect n = ResizeStrip(HitZone, s, StripPoint{mouse.x, mouse.y}, StripWidth, StripHeight);
        SetWindowPos(nullptr, n.left, n.top, n.width(), n.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Default();
}

void PresetDlg::OnLButtonDown(UINT, POINT) {
    // Capture keeps the moves and the release coming when the mouse leaves the strip; without it
    // Resizing could stay set after the button is up.
    SetCapture();
    Resizing = 1;
    GetWindowRect(&ResizeStartRect);
    Default();
}

void PresetDlg::OnLButtonUp(UINT, POINT) {
    ReleaseCapture();
    Resizing = 0;
    Default();
}

void PresetDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = ScaleDpi(200);
    info->ptMinTrackSize.y = ScaleDpi(200);
    Default();
}

void PresetDlg::OnSize(UINT, int cx, int cy) {
    Default();
    RECT r;
    if (Preview.m_hWnd) {
        Preview.GetWindowRect(&r);
        ScreenToClient(&r);
        // The top left corner stays and the far edges follow the window. At 96 DPI, with a client
        // width of 600 and the preview starting at 200, it becomes 600 - 12 - 200 = 388 wide.
        Preview.MoveWindow(r.left, r.top, cx - ScaleDpi(12) - r.left, cy - ScaleDpi(42) - r.top);
        Preview.Invalidate(TRUE);
    }
    if (PresetList.m_hWnd && KindCombo.m_hWnd) {
        RECT kind;
        KindCombo.GetWindowRect(&kind);
        ScreenToClient(&kind);
        PresetList.GetWindowRect(&r);
        ScreenToClient(&r);
        PresetList.MoveWindow(r.left, kind.bottom + ScaleDpi(6), r.right - r.left, cy - r.top - ScaleDpi(12));
    }
    for (CButton* b : {&OkButton, &CancelButton, &DetailsButton, &SaveButton, &ChangeButton, &BackButton, &NextButton}) {
        if (!b->m_hWnd) continue;
        b->GetWindowRect(&r);
        ScreenToClient(&r);
        // The buttons keep their own size and horizontal place and ride along with the bottom
        // edge.
        b->MoveWindow(r.left, cy - ScaleDpi(32), r.right - r.left, r.bottom - r.top);
        if (b == &OkButton || b == &CancelButton) b->Invalidate(TRUE);
    }
    if (SendButton.m_hWnd) {
        SendButton.GetWindowRect(&r);
        // Pinned to the bottom right corner by fixed pixel distances. Only the size is taken from
        // r, so its screen coordinates need no conversion.
        SendButton.MoveWindow(cx - 73, cy - 53, r.right - r.left, r.bottom - r.top);
        SendButton.Refresh();
    }
    // Fills the strip but for 8 pixels on each side: a client area of 481 by 160 gives a page of
    // 465 by 144.
    if (PresetPage* text = Page(kTextPage); text && text->m_hWnd) text->MoveWindow(8, 8, cx - 16, cy - 16);
    if (m_hWnd) {
        // The shape is renewed before repainting, because the old region would still clip the area
        // a larger window has gained.
        SetWindowShape();
        Invalidate(TRUE);
        UpdateWindow();
    }
}
