/*
 * Runs the wizard's pages as thin editors over one shared parameter record, the Param of the
 * parent EditDlg. When a page is made, it binds its controls and loads them from the record. After
 * that, control notifications write single fields back and ask the wizard to refresh its preview.
 * The record is looked up through the parent window on each use, so pages keep no copy of it, and
 * a page without a wizard leaves it alone. Some controls feed others: on the text page the size
 * list and the spin button write into the size edit, whose change handler stores the value.
 */
#include "dialogs/wizard_pages_win.h"

#include <algorithm>
#include <string>

#include "dialogs/choice_tables.h"
#include "dialogs/edit_dlg_win.h"
#include "dialogs/font_list.h"
#include "dialogs/page_steps.h"
#include "framework/image32.h"
#include "framework/win/gdi.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/velmora2.h"

namespace {

WString Decimal(int value) { return FromW(std::to_wstring(value).c_str()); }

}  // namespace

// ---- Shared pieces ----

EditDlg* WizardPage::Wizard() const { return m_hWnd ? dynamic_cast<EditDlg*>(GetParentWnd()) : nullptr; }

// Resolves the parent again on each call, so the result is null whenever the page has no window or
// its parent is not the wizard. Callers test for null before they touch a field. The pointer leads
// into the wizard's own record, so a write through it takes effect at once, with no apply step.
EffectParam* WizardPage::Params() const {
    EditDlg* wizard = Wizard();
    return wizard ? &wizard->Param : nullptr;
}

// Does nothing without a wizard. The text and fill pages pass 0, while sliders, join, shadow type
// and direction changes pass 1.
void WizardPage::Update(int force) const {
    if (EditDlg* wizard = Wizard()) wizard->UpdatePreview(force);
}

BOOL WizardPage::PreTranslateMessage(MSG* msg) {
    // With DialogKeys this test is skipped and the message goes straight to the base class, so
    // Enter and Esc can reach OnOK and OnCancel. Under the other two rules a swallowed key ends
    // here.
    if (KeyRule != Keys::DialogKeys &&
        PageKeyOf(*msg, KeyRule == Keys::SwallowEsc, false) == PageKey::Swallow)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Without a wizard there is no host record to ask, so the answer is false and the field stays as
// it was.
bool WizardPage::PickColour(const CButton& button, ButtonSwatch& swatch, uint32_t& field) {
    EditDlg* wizard = Wizard();
    return wizard && ChooseButtonColour(wizard->HostRecord, *this, button, swatch, field);
}

void WizardPage::InitSlider(CSliderCtrl& slider, const SliderRule& rule, int pos) {
    if (!slider.m_hWnd) return;
    // The range must come before the position, because a trackbar clamps its position to the range
    // it has at that moment. A new trackbar runs from 0 to 100, so an alpha of 200 set first would
    // end up at 100 even after the range grew to 255.
    slider.SetRange(rule.lo, rule.hi, TRUE);
    if (rule.steps) {
        slider.SetLineSize(rule.steps->line);
        slider.SetPageSize(rule.steps->page);
    }
    slider.SetPos(pos);
}

// A scroll that leaves the field unchanged returns false and costs no preview update. The float
// overload below follows the same path.
bool WizardPage::Slide(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field) {
    if (!ApplySliderScroll(bar, rule, code, thumb, field)) return false;
    Update(1);
    return true;
}

bool WizardPage::Slide(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field) {
    if (!ApplySliderScroll(bar, rule, code, thumb, field)) return false;
    Update(1);
    return true;
}

namespace {

// The wizard's sliders: unit steps, or coarse ones for the shadow's distance and transparency.
const SliderRule kShadowDistance{10, 100, 1, &kCoarseSteps};
const SliderRule kShadowAlpha{10, 255, 1, &kCoarseSteps};
const SliderRule kSolidView{0, 8, 1, &kUnitSteps};
const SliderRule kSolidThickness{0, 9, 1, &kUnitSteps};
const SliderRule kEdgeWidth{0, 9, 1, &kUnitSteps};
const SliderRule kEdge2Ratio{0, 10, 1, &kUnitSteps};
// The relief kind's own light strength, with the main dialog's range.
const SliderRule kReliefLight{1, 10, 1, &kUnitSteps};

}  // namespace

// ---- Text page ----

EditTextDlg::EditTextDlg() : WizardPage(IDD) { KeyRule = Keys::SwallowEsc; }

// FaceList owns plain pointers, so it is also cleared here for a page whose window never went
// through OnDestroy. After OnDestroy this is a second clear, so a clear has to leave the list
// empty.
EditTextDlg::~EditTextDlg() { ClearChoiceList(FaceList); }

BEGIN_MESSAGE_MAP(EditTextDlg, WizardPage)
    ON_CBN_SELCHANGE(11003, OnKindChange)
    ON_EN_CHANGE(1003, OnTextChange)
    ON_CBN_SELCHANGE(11001, OnFontChange)
    ON_CBN_SELCHANGE(1068, OnSizeChoice)
    ON_EN_CHANGE(1069, OnSizeEditChange)
    ON_BN_CLICKED(11023, OnItalic)
    ON_BN_CLICKED(11024, OnBold)
    ON_CBN_SELCHANGE(11025, OnAlignment)
    ON_WM_VSCROLL()
    ON_WM_DESTROY()
    {WM_CLOSE, 0, 0, 0, &msgmap::Void<&ThisClass::OnClose>},
END_MESSAGE_MAP()

void EditTextDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11003, KindCombo);
    DDX_Control(dx, 1003, TextEdit);
    DDX_Control(dx, 11001, FontCombo);
    DDX_Control(dx, 1068, SizeCombo);
    DDX_Control(dx, 1069, SizeEdit);
    DDX_Control(dx, 1116, SizeSpin);
    DDX_Control(dx, 11023, ItalicCheck);
    DDX_Control(dx, 11024, BoldCheck);
    DDX_Control(dx, 11025, AlignCombo);
}

BOOL EditTextDlg::OnInitDialog() {
    // The base call comes first because the lines below use the control members, which have to be
    // bound by then.
    WizardPage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    for (int i = 0; i < LogoKindCount(); ++i)
        KindCombo.SetItemData(KindCombo.AddString(LogoKindChoices[i].Label), static_cast<DWORD_PTR>(LogoKindChoices[i].Value));
    // Rows carry the kind's value as item data, so the stored kind has to be looked up to find its
    // row; the two numbers need not be equal.
    KindCombo.SetCurSel(FindChoiceValue(LogoKindChoices, LogoKindCount(), p->Kind));
    // An edit control takes a limit of 0 as a request for its largest limit, and a negative number
    // would turn into a huge unsigned one. Both become 1 here.
    TextEdit.SetLimitText(static_cast<UINT>(std::max<int32_t>(maxTextNum, 1)));
    // Only the list is filled. The size itself is shown once SetSize runs.
    for (int i = 0; i < TextSizeCount(); ++i) SizeCombo.AddString(TextSizeChoices[i].Label);
    // Index -1 sets the height of the box's selection field and index 0 that of the list rows;
    // both must match the height the combo draws with.
    FontCombo.SetItemHeight(-1, static_cast<UINT>(ItemHeight));
    FontCombo.SetItemHeight(0, static_cast<UINT>(ItemHeight));
    FontCombo.ItemDrawHeight = ItemHeight;
    SizeEdit.SetLimitText(4);
    // These are the same bounds that OnSizeEditChange clamps to, so change them together.
    SizeSpin.SetRange32(10, 200);
    // The rows have to exist before the logo's face is searched for below.
    FillFontList();
    // A face that is not installed stays the logo's: no row is selected, and the parameters keep
    // it until the user picks another.
    const int row = FontCombo.FindStringExact(-1, p->FontName);
    FontCombo.SetCurSel(row);
    for (const char16* name : AlignmentNames) AlignCombo.AddString(name);
    // The row number itself is the stored alignment, so the order of AlignmentNames must not
    // change on its own.
    AlignCombo.SetCurSel(p->Alignment);
    CheckRadio(ItalicCheck, p->Italic != 0);
    CheckRadio(BoldCheck, p->Bold != 0);
    return TRUE;
}

// Can be called again: the old faces and rows are dropped before new ones are added. That also
// drops the combo's selection, which the caller must set again, as OnInitDialog does.
void EditTextDlg::FillFontList() {
    ClearChoiceList(FaceList);
    EnumListedFaces(FaceList, false);  // every character set
    if (!FontCombo.m_hWnd) return;
    FontCombo.ResetContent();
    for (const ChoiceItem* face : FaceList)
        FontCombo.SetItemData(FontCombo.AddString(face->Label), static_cast<DWORD_PTR>(face->Value));
    // This is a minimum width: Windows drops the list at least as wide as the box itself.
    FontCombo.SendMessage(CB_SETDROPPEDWIDTH, 30);
}

// OnTextChange reads the box back, so the parameters receive what the edit really holds after the
// set, not the argument.
void EditTextDlg::SetText(const WString& text) {
    TextEdit.SetWindowText(text);
    OnTextChange();
}

void EditTextDlg::SetSize(int size) {
    SizeEdit.SetWindowText(Decimal(size));
    OnSizeEditChange();  // once more if the box reported the change: the same values, no render
    // The spin is set from the stored size, not from the argument, so it follows the clamped
    // value: a size of 250 is stored as 200.
    if (EffectParam* p = Params()) SizeSpin.SetPos32(p->Size);
}

// Selecting a row from code sends no CBN_SELCHANGE, so this does not lead back into OnSizeChoice
// and overwrite the number being typed.
void EditTextDlg::SelectSizeRow() {
    if (EffectParam* p = Params()) SizeCombo.SetCurSel(FindChoiceValue(TextSizeChoices, TextSizeCount(), p->Size));
}

void EditTextDlg::OnKindChange() {
    EffectParam* p = Params();
    const int row = KindCombo.GetCurSel();
    // GetCurSel returns -1 when no row is selected, and such a row has no item data to store.
    if (!p || row < 0) return;
    p->Kind = static_cast<int32_t>(KindCombo.GetItemData(row));
    Update(0);
}

void EditTextDlg::OnTextChange() {
    EffectParam* p = Params();
    if (!p) return;
    p->Text = TextEdit.GetWindowText();
    Update(0);
}

void EditTextDlg::OnFontChange() {
    EffectParam* p = Params();
    const int row = FontCombo.GetCurSel();
    if (!p || row < 0) return;
    // The face name and its character set come from the same row, so the two fields always change
    // as a pair.
    p->FontName = FontCombo.GetLBText(row);
    p->CharSet = static_cast<int32_t>(FontCombo.GetItemData(row));
    Update(0);
}

void EditTextDlg::OnSizeChoice() {
    EffectParam* p = Params();
    const int row = SizeCombo.GetCurSel();
    if (!p || row < 0 || row >= TextSizeCount()) return;
    p->Size = TextSizeChoices[row].Value;
    // No preview update is requested here. The new edit text raises EN_CHANGE, and
    // OnSizeEditChange then stores the size again, moves the spin and updates the preview.
    SizeEdit.SetWindowText(Decimal(p->Size));
}

// The meeting point for typing, the size list, the spin and SetSize: it stores the clamped number
// and brings the other size controls in line with it.
void EditTextDlg::OnSizeEditChange() {
    EffectParam* p = Params();
    if (!p || !SizeEdit.m_hWnd) return;
    p->Size = ClampedEditNumber(SizeEdit.GetWindowText(), 10, 200);
    // A spin that writes its position into its buddy edit raises EN_CHANGE again. Setting only a
    // differing position ends that loop: typing 5 stores 10 and moves the spin to 10, and the
    // nested call then finds them equal.
    if (SizeSpin.m_hWnd && SizeSpin.GetPos32() != p->Size) SizeSpin.SetPos32(p->Size);
    SelectSizeRow();
    Update(0);
}

void EditTextDlg::OnItalic() {
    if (EffectParam* p = Params()) {
        p->Italic = Checked(ItalicCheck);
        Update(0);
    }
}

void EditTextDlg::OnBold() {
    if (EffectParam* p = Params()) {
        p->Bold = Checked(BoldCheck);
        Update(0);
    }
}

void EditTextDlg::OnAlignment() {
    EffectParam* p = Params();
    const int row = AlignCombo.GetCurSel();
    // Only rows 0 to 2 are accepted, as the row is stored unchanged.
    if (!p || row < 0 || row > 2) return;
    p->Alignment = row;
    Update(0);
}

void EditTextDlg::OnVScroll(UINT code, UINT pos, HWND bar) {
    // The null test matters because a window's own scroll bar sends a null handle, which would
    // equal the handle of a spin that is not bound.
    if (bar && bar == SizeSpin.m_hWnd && code == SB_THUMBPOSITION) {
        // The position arrives as 16 bits, so the cast brings back its sign: 65535 becomes -1.
        // Writing the edit rather than the field lets OnSizeEditChange do the clamping and
        // storing.
        SizeEdit.SetWindowText(Decimal(static_cast<short>(pos)));
        SizeSpin.SetFocus();
    }
    Default();
}

void EditTextDlg::OnDestroy() {
    Default();
    ClearChoiceList(FaceList);
}

void EditTextDlg::OnClose() {
    Default();
    // The font combo stays usable after this, because OnFontChange reads the name and character
    // set from the combo's rows and not from FaceList.
    ClearChoiceList(FaceList);
}

// ---- Shadow page ----

BEGIN_MESSAGE_MAP(EditShadowDlg, WizardPage)
    ON_CONTROL_RANGE(BN_CLICKED, 11034, 11034, OnType)
    ON_CONTROL_RANGE(BN_CLICKED, 11006, 11007, OnType)
    ON_CBN_SELCHANGE(11009, OnDirection)
    ON_BN_CLICKED(11017, OnColor)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void EditShadowDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11034, NoneRadio);
    DDX_Control(dx, 11006, ClearRadio);
    DDX_Control(dx, 11007, BlurredRadio);
    DDX_Control(dx, 11008, DistanceSlider);
    DDX_Control(dx, 11009, DirectionCombo);
    DDX_Control(dx, 11017, ColorButton);
    DDX_Control(dx, 11035, AlphaSlider);
}

BOOL EditShadowDlg::OnInitDialog() {
    WizardPage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    CheckRadio(NoneRadio, p->ShadowType == 0);
    CheckRadio(ClearRadio, p->ShadowType == 1);
    CheckRadio(BlurredRadio, p->ShadowType == 2);
    int selected = -1;
    for (int i = 0; i < kDirectionCount; ++i) {
        DirectionCombo.AddString(DirectionChoices[i].Label);
        // The first row whose value equals the angle wins. Exact comparison works for angles
        // picked here, since OnDirection stores the same cast. For an angle between two rows
        // nothing is selected, and the stored angle stays until the user picks a row.
        if (selected < 0 && static_cast<float>(DirectionChoices[i].Value) == p->ShadowAngle) selected = i;
    }
    DirectionCombo.SetCurSel(selected);
    ShowColor();
    InitSlider(DistanceSlider, kShadowDistance, p->ShadowDistance);
    InitSlider(AlphaSlider, kShadowAlpha, p->ShadowAlpha);
    EnableShadowControls();
    return TRUE;
}

void EditShadowDlg::ShowColor() {
    if (EffectParam* p = Params()) SwatchBitmap.Show(ColorButton, p->ShadowColor);
}

// Without parameters everything listed is disabled. The three type radios are not in the list, so
// a shadow can be switched on again after None. Ids 11036 to 11039 have no member here and are
// reached by id alone.
void EditShadowDlg::EnableShadowControls() {
    EffectParam* p = Params();
    const BOOL on = p && p->ShadowType != 0;
    for (int id : {11036, 11037, 11038, 11039, 11008, 11035, 11009, 11017}) EnableDlgItem(id, on);
}

void EditShadowDlg::OnType(UINT id) {
    EffectParam* p = Params();
    if (!p) return;
    // The message map sends only 11034, 11006 and 11007 here, so the last case stands for 11007,
    // the blurred shadow. A further radio would need its own case.
    p->ShadowType = id == 11034 ? 0 : id == 11006 ? 1 : 2;
    Update(1);
    EnableShadowControls();
}

void EditShadowDlg::OnDirection() {
    EffectParam* p = Params();
    const int row = DirectionCombo.GetCurSel();
    if (!p || row < 0 || row >= kDirectionCount) return;
    const float angle = static_cast<float>(DirectionChoices[row].Value);
    // Picking the current direction again costs no preview update.
    if (angle == p->ShadowAngle) return;
    p->ShadowAngle = angle;
    Update(1);
}

void EditShadowDlg::OnColor() {
    EffectParam* p = Params();
    if (p && PickColour(ColorButton, SwatchBitmap, p->ShadowColor)) Update(0);
}

void EditShadowDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (EffectParam* p = Params()) {
        if (bar == DistanceSlider.m_hWnd) Slide(bar, kShadowDistance, code, pos, p->ShadowDistance);
        else if (bar == AlphaSlider.m_hWnd) Slide(bar, kShadowAlpha, code, pos, p->ShadowAlpha);
    }
    // Runs for every scroll message, including those from other bars and those that arrive without
    // parameters.
    Default();
}

// ---- Fill page ----

BEGIN_MESSAGE_MAP(EditColorDlg, WizardPage)
    ON_BN_CLICKED(11010, OnColorRadio)
    ON_BN_CLICKED(11011, OnTextureRadio)
    ON_BN_CLICKED(11013, OnGradientRadio)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void EditColorDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11010, ColorRadio);
    DDX_Control(dx, 11011, TextureRadio);
    DDX_Control(dx, 11013, GradientRadio);
    DDX_Control(dx, 11017, ColorButton);
    DDX_Control(dx, 11020, Preview);
    DDX_Control(dx, 11028, GradientList);
}

BOOL EditColorDlg::OnInitDialog() {
    WizardPage::OnInitDialog();
    if (!Params()) return TRUE;
    ShowFillKind();
    ShowColor();
    if (GradientList.m_hWnd) {
        GradientList.SetColumnWidth(65);
        RECT w;
        GradientList.GetWindowRect(&w);
        // The row height is what remains of the list's window after a horizontal scroll bar and 5
        // pixels: a 100-pixel list with a 17-pixel bar gives 78. A list too small for that keeps
        // its height, as a negative number would become a huge unsigned one.
        const int height = (w.bottom - w.top) - GetSystemMetrics(SM_CYHSCROLL) - 5;
        if (height > 0) GradientList.SetItemHeight(0, static_cast<UINT>(height));
    }
    Preview.CreateFromPlaceholder(&Preview);
    Preview.FillBackBuffer(GetSysColor(COLOR_BTNFACE));
    Preview.ClearImage();
    Preview.SetFitMode(1);
    // The fill's own choices (colour, texture file, gradient) have no place on this page yet.
    for (int id : {11017, 11020, 11012, 11028, 11021}) ShowDlgItem(id, SW_HIDE);
    // The preview lies over item 11020, so it is hidden through its own handle as well.
    if (Preview.m_hWnd) Preview.ShowWindow(SW_HIDE);
    return TRUE;
}

void EditColorDlg::ShowColor() {
    if (EffectParam* p = Params()) Swatch.Show(ColorButton, p->TextColor);
}

// Only shows the state and writes nothing, so the refused choices below can use it to put the
// radios back. A fill kind outside 0 to 2 leaves all three clear.
void EditColorDlg::ShowFillKind() {
    EffectParam* p = Params();
    if (!p) return;
    CheckRadio(ColorRadio, p->FillKind == 0);
    CheckRadio(TextureRadio, p->FillKind == 1);
    CheckRadio(GradientRadio, p->FillKind == 2);
}

void EditColorDlg::OnColorRadio() {
    EffectParam* p = Params();
    if (!p) return;
    // The three flags and FillKind describe one choice and are written together: exactly one flag
    // is 1, and FillKind is 0 for colour, 1 for texture and 2 for gradient. The other two handlers
    // keep the same rule.
    p->UseColor = 1;
    p->UseTexture = 0;
    p->UseGradation = 0;
    p->FillKind = 0;
    Update(0);
}

void EditColorDlg::OnTextureRadio() {
    EffectParam* p = Params();
    if (!p) return;
    // Only a texture the parameters name can be the fill; without one the fill stays as it was.
    if (p->TexturePath.IsEmpty()) {
        // The click may already have moved the mark to this radio, so the marks are set again from
        // the unchanged FillKind.
        ShowFillKind();
        return;
    }
    p->UseColor = 0;
    p->UseTexture = 1;
    p->UseGradation = 0;
    p->FillKind = 1;
    Update(0);
}

void EditColorDlg::OnGradientRadio() {
    EffectParam* p = Params();
    if (!p) return;
    // As with the texture, a gradient can be chosen only when the parameters already hold one;
    // otherwise the radios go back and no field changes.
    if (!p->Gradation) {
        ShowFillKind();
        return;
    }
    p->UseColor = 0;
    p->UseTexture = 0;
    p->UseGradation = 1;
    p->FillKind = 2;
    Update(0);
}

void EditColorDlg::OnDestroy() {
    Default();
    Preview.ReleaseImages();
    Swatch.Free(ColorButton);
}

// ---- Edge pages ----

BEGIN_MESSAGE_MAP(WizardEdgePage, WizardPage)
    ON_CONTROL_RANGE(BN_CLICKED, 11054, 11055, OnJoin)
END_MESSAGE_MAP()

void WizardEdgePage::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11054, RoundRadio);
    DDX_Control(dx, 11055, SquareRadio);
    // The slider's id differs between the derived pages, 11030 on the edge page and 11008 on the
    // double-edge page, so it comes from the constructor.
    DDX_Control(dx, widthSliderId_, WidthSlider);
}

void WizardEdgePage::ShowJoinAndWidth() {
    EffectParam* p = Params();
    if (!p) return;
    // Unlike the other sliders here, this one takes its position from SliderUnits and not from the
    // field directly.
    InitSlider(WidthSlider, kEdgeWidth, SliderUnits(kEdgeWidth, p->EdgeWidth));
    // Neither radio for a join other than round (1) or square (2).
    CheckRadio(RoundRadio, p->EdgeJoin == 1);
    CheckRadio(SquareRadio, p->EdgeJoin == 2);
}

void WizardEdgePage::OnJoin(UINT id) {
    if (EffectParam* p = Params()) {
        p->EdgeJoin = id == 11054 ? 1 : 2;
        Update(1);
    }
}

// True means that the bar was the width slider, even when the width did not change. The result of
// Slide is dropped for that reason: a caller with a second slider must not go on to try this bar
// there.
bool WizardEdgePage::SlideWidth(HWND bar, UINT code, UINT pos) {
    EffectParam* p = Params();
    if (!p || bar != WidthSlider.m_hWnd) return false;
    Slide(bar, kEdgeWidth, code, pos, p->EdgeWidth);
    return true;
}

// Naming WizardEdgePage as the base map lets clicks on the join radios, which this map does not
// list, reach OnJoin there.
BEGIN_MESSAGE_MAP(EditEdgeDlg, WizardEdgePage)
    ON_BN_CLICKED(11017, OnColor)
    ON_BN_CLICKED(11045, OnRaised)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void EditEdgeDlg::DoDataExchange(DataExchange* dx) {
    WizardEdgePage::DoDataExchange(dx);
    DDX_Control(dx, 11017, ColorButton);
    DDX_Control(dx, 11045, RaisedCheck);
}

BOOL EditEdgeDlg::OnInitDialog() {
    WizardEdgePage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    ShowColor();
    ShowJoinAndWidth();
    CheckRadio(RaisedCheck, p->EdgeRaised != 0);
    return TRUE;
}

void EditEdgeDlg::ShowColor() {
    if (EffectParam* p = Params()) Swatch.Show(ColorButton, p->EdgeColor);
}

void EditEdgeDlg::OnColor() {
    EffectParam* p = Params();
    if (p && PickColour(ColorButton, Swatch, p->EdgeColor)) Update(0);
}

void EditEdgeDlg::OnRaised() {
    if (EffectParam* p = Params()) {
        p->EdgeRaised = Checked(RaisedCheck);
        Update(1);
    }
}

void EditEdgeDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    SlideWidth(bar, code, pos);
    Default();
}

// ---- Relief page ----

BEGIN_MESSAGE_MAP(EditReliefDlg, WizardPage)
    ON_CBN_SELCHANGE(11009, OnDirection)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void EditReliefDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11033, LightSlider);
    DDX_Control(dx, 11009, DirectionCombo);
}

BOOL EditReliefDlg::OnInitDialog() {
    WizardPage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    // The relief kind's own group, with the ranges of the main dialog's relief page.
    InitSlider(LightSlider, kReliefLight, p->ReliefLight);
    for (const char16* name : ReliefLightNames) DirectionCombo.AddString(name);
    // The row number is the stored direction. A value outside 0 to 3 selects no row and is kept
    // until the user picks one: 2 selects the third row, 7 selects none.
    DirectionCombo.SetCurSel(p->ReliefDirection >= 0 && p->ReliefDirection < 4 ? p->ReliefDirection : -1);
    return TRUE;
}

void EditReliefDlg::OnDirection() {
    EffectParam* p = Params();
    const int row = DirectionCombo.GetCurSel();
    // The row already stored is ignored, which saves a preview update.
    if (!p || row < 0 || row == p->ReliefDirection) return;
    p->ReliefDirection = row;
    Update(1);
}

void EditReliefDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    EffectParam* p = Params();
    if (p && bar == LightSlider.m_hWnd) Slide(bar, kReliefLight, code, pos, p->ReliefLight);
    Default();
}

// ---- Double-edge page ----

BEGIN_MESSAGE_MAP(EditEdge2Dlg, WizardEdgePage)
    ON_BN_CLICKED(11051, OnColor)
    ON_BN_CLICKED(11047, OnColor2)
    ON_BN_CLICKED(11053, OnTextColor)
    ON_BN_CLICKED(11048, OnDoubleLine)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void EditEdge2Dlg::DoDataExchange(DataExchange* dx) {
    WizardEdgePage::DoDataExchange(dx);
    DDX_Control(dx, 11051, ColorButton);
    DDX_Control(dx, 11053, TextColorCheck);
    DDX_Control(dx, 11048, DoubleLineCheck);
    DDX_Control(dx, 11047, Color2Button);
    // Control ids have a meaning only within their page: 11009 is a slider here but the direction
    // combo on the shadow and relief pages.
    DDX_Control(dx, 11009, RatioSlider);
}

BOOL EditEdge2Dlg::OnInitDialog() {
    WizardEdgePage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    InitSlider(RatioSlider, kEdge2Ratio, p->Edge2Ratio);
    // The dependent controls are enabled from the stored flags here, because setting a check from
    // code sends no click and would not run the handlers.
    EnableDoubleLine();
    EnableEdgeColor();
    CheckRadio(DoubleLineCheck, p->DoubleLine != 0);
    ShowColor(11051, p->EdgeColor);
    ShowColor(11047, p->Edge2Color2);
    CheckRadio(TextColorCheck, p->Edge2UseTextColor != 0);
    ShowJoinAndWidth();
    return TRUE;
}

// The id picks the button together with its own swatch; any other id is ignored.
void EditEdge2Dlg::ShowColor(int id, COLORREF colour) {
    if (id == 11051) Swatch.Show(ColorButton, colour);
    else if (id == 11047) Swatch2.Show(Color2Button, colour);
}

void EditEdge2Dlg::EnableDoubleLine() {
    EffectParam* p = Params();
    const BOOL on = p && p->DoubleLine != 0;
    for (int id : {11047, 11049, 11052, 11009}) EnableDlgItem(id, on);
}

void EditEdge2Dlg::EnableEdgeColor() {
    EffectParam* p = Params();
    // The sense is reversed compared with EnableDoubleLine: the edge's own colour is available
    // only while the text colour is not used for it.
    const BOOL on = p && p->Edge2UseTextColor == 0;
    for (int id : {11051, 11050}) EnableDlgItem(id, on);
}

// Writes the same EdgeColor field as the edge page; the second line's colour has its own field.
void EditEdge2Dlg::OnColor() {
    EffectParam* p = Params();
    if (p && PickColour(ColorButton, Swatch, p->EdgeColor)) Update(0);
}

void EditEdge2Dlg::OnColor2() {
    EffectParam* p = Params();
    if (p && PickColour(Color2Button, Swatch2, p->Edge2Color2)) Update(0);
}

void EditEdge2Dlg::OnTextColor() {
    if (EffectParam* p = Params()) {
        p->Edge2UseTextColor = Checked(TextColorCheck);
        EnableEdgeColor();
        Update(1);
    }
}

void EditEdge2Dlg::OnDoubleLine() {
    if (EffectParam* p = Params()) {
        p->DoubleLine = Checked(DoubleLineCheck);
        EnableDoubleLine();
        Update(1);
    }
}

void EditEdge2Dlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    EffectParam* p = Params();
    // The width slider is tried first, and the ratio is considered only when SlideWidth reports
    // that the bar was not its own.
    if (!SlideWidth(bar, code, pos) && p && bar == RatioSlider.m_hWnd)
        Slide(bar, kEdge2Ratio, code, pos, p->Edge2Ratio);
    Default();
}

// ---- Solid 3D page ----

BEGIN_MESSAGE_MAP(EditSolidDlg, WizardPage)
    ON_CBN_SELCHANGE(11041, OnLight)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void EditSolidDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11041, LightCombo);
    DDX_Control(dx, 11042, ViewSlider);
    DDX_Control(dx, 11043, ThicknessSlider);
}

BOOL EditSolidDlg::OnInitDialog() {
    WizardPage::OnInitDialog();
    EffectParam* p = Params();
    if (!p) return TRUE;
    for (int i = 0; i < kDirectionCount; ++i) LightCombo.AddString(DirectionChoices[i].Label);
    // Extra[2] holds the row number, although the labels come from DirectionChoices. The shadow
    // page stores the row's Value instead, so the two fields cannot be exchanged. A number outside
    // the table selects no row.
    LightCombo.SetCurSel(p->Extra[2] >= 0 && p->Extra[2] < kDirectionCount ? p->Extra[2] : -1);
    InitSlider(ViewSlider, kSolidView, p->Extra[0]);
    InitSlider(ThicknessSlider, kSolidThickness, p->Extra[1]);
    return TRUE;
}

void EditSolidDlg::OnLight() {
    EffectParam* p = Params();
    const int row = LightCombo.GetCurSel();
    if (!p || row < 0) return;
    p->Extra[2] = row;
    Update(1);
}

void EditSolidDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (EffectParam* p = Params()) {
        // Extra[0] and Extra[1] are also the slots OnInitDialog loads these sliders from, so both
        // places must agree on the index.
        if (bar == ViewSlider.m_hWnd) Slide(bar, kSolidView, code, pos, p->Extra[0]);
        else if (bar == ThicknessSlider.m_hWnd) Slide(bar, kSolidThickness, code, pos, p->Extra[1]);
    }
    Default();
}

// ---- Cut-out page ----

BEGIN_MESSAGE_MAP(EditCutoutDlg, WizardPage)
    ON_BN_CLICKED(11017, OnColor)
END_MESSAGE_MAP()

void EditCutoutDlg::DoDataExchange(DataExchange* dx) {
    WizardPage::DoDataExchange(dx);
    DDX_Control(dx, 11017, ColorButton);
}

BOOL EditCutoutDlg::OnInitDialog() {
    WizardPage::OnInitDialog();
    // ShowColor tests for missing parameters itself, so no check is needed here.
    ShowColor();
    return TRUE;
}

void EditCutoutDlg::ShowColor() {
    if (EffectParam* p = Params()) SwatchBitmap.Show(ColorButton, p->PlateColor);
}

// Passes Enter on to the wizard and does not call the base handler, so the page does not end
// itself.
void EditCutoutDlg::OnOK() {
    if (EditDlg* wizard = Wizard()) wizard->OnNext();
}

void EditCutoutDlg::OnCancel() {
    if (EditDlg* wizard = Wizard()) wizard->OnCancel();
}

void EditCutoutDlg::OnColor() {
    EffectParam* p = Params();
    // Passes 1 to Update, where the colour buttons of the other pages pass 0.
    if (p && PickColour(ColorButton, SwatchBitmap, p->PlateColor)) Update(1);
}
