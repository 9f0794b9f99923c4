/*
 * Carries values both ways between the pages' controls and the owner's EffectParam. Refresh copies
 * parameters to controls, while the message handlers read a control, write Owner->Param and have
 * the preview updated. Pages with the same owner share its parameters: both edge pages use
 * EdgeWidth, EdgeColor and EdgeJoin, and a change made on one shows on the other after that page's
 * Refresh. Control ids are unique only within a page: 11009 is a combo box on the shadow page and
 * a slider on the double-edge page.
 */
#include "dialogs/option_pages_win.h"

#include "dialogs/choice_tables.h"
#include "dialogs/option_pages.h"
#include "dialogs/preset_dlg_win.h"

namespace {

// The fields' ranges in slider units; the value comes from the slider.
const SliderRule kShadowBlur{0, 10};
// These limits serve twice, as the trackbar's range in SetRange and as the rule given to
// OnPageSlider, so an edit here changes both together.
const SliderRule kShadowDistance{10, 100};
const SliderRule kShadowAlpha{10, 255};
const SliderRule kSolidView{0, 10};
const SliderRule kSolidDepth{0, 9};
const SliderRule kReliefLight{1, 10};
const SliderRule kReliefStrength{1, 10, 10};  // the field holds 10 to 100
const SliderRule kEdgeWidth{0, 9};
const SliderRule kEdge2Ratio{0, 10};
const SliderRule kEmbossStrength{0, 10};  // the slider itself goes from 1

// WM_HSCROLL carries a null handle when it comes from a window's own scroll bar. The 0 returned
// then matches none of the slider ids, and the message goes to Default().
int BarId(HWND bar) { return bar ? ::GetDlgCtrlID(bar) : 0; }

// Only BST_CHECKED counts, so an indeterminate box reads as not checked.
bool Checked(const CWnd& page, int id) { return ::IsDlgButtonChecked(page.m_hWnd, id) == BST_CHECKED; }
// CheckDlgButton sets the state without sending BN_CLICKED, so a Refresh can use it without
// running the click handlers and storing values again. It also does not clear the other radios of
// a group, which is why callers set each one.
void Check(const CWnd& page, int id, bool on) { ::CheckDlgButton(page.m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Rows go in table order, and the handlers take a combo row as a DirectionChoices index. The combo
// must therefore not sort its strings.
void FillDirections(const CComboBox& combo) {
    for (int i = 0; i < kDirectionCount; ++i) combo.AddString(DirectionChoices[i].Label);
}

// A slider without a window is skipped, so the position is simply not shown; the parameter itself
// is unaffected.
void SetPos(const CSliderCtrl& slider, int pos) {
    if (slider.m_hWnd) slider.SetPos(pos);
}

// The width is a float and a trackbar position is an int. Both edge pages convert here, so the
// same width gives the same position on each.
int EdgeWidthPos(float width) { return SliderUnits(kEdgeWidth, width); }

// The join radios of both edge pages: 11054 round (1), 11055 square (2).
void ShowEdgeJoin(const CWnd& page, int join) {
    // Both radios are written each time, so a join that is neither 1 nor 2 leaves both clear.
    Check(page, 11054, join == 1);
    Check(page, 11055, join == 2);
}

// Both edge pages' radio clicks end here and write the same field.
void StoreEdgeJoin(PresetDlg* owner, int join) {
    if (!owner) return;
    owner->Param.EdgeJoin = join;  // stored and shown again even when it is the same
    owner->UpdatePreview(1);
}

}  // namespace

// ---- Shadow ----

BEGIN_MESSAGE_MAP(presetShadowDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(11034, OnTypeNone)
    ON_BN_CLICKED(11006, OnTypeClear)
    ON_BN_CLICKED(11007, OnTypeBlurred)
    ON_CBN_SELCHANGE(11009, OnDirection)
    ON_BN_CLICKED(11017, OnColor)
END_MESSAGE_MAP()

void presetShadowDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11072, BlurSlider);
    DDX_Control(dx, 11008, DistanceSlider);
    DDX_Control(dx, 11035, AlphaSlider);
    DDX_Control(dx, 11009, DirectionCombo);
    DDX_Control(dx, 11017, ColorButton);
}

BOOL presetShadowDlg::OnInitDialog() {
    // The base call goes first because the lines below already use the bound controls.
    PresetPage::OnInitDialog();
    FillDirections(DirectionCombo);
    // The ranges must be set before Refresh moves the bars, since a trackbar clamps a position to
    // its current range. With the default range of 0 to 100, a stored alpha of 200 would show at
    // 100.
    DistanceSlider.SetRange(kShadowDistance.lo, kShadowDistance.hi);
    AlphaSlider.SetRange(kShadowAlpha.lo, kShadowAlpha.hi);
    BlurSlider.SetRange(kShadowBlur.lo, kShadowBlur.hi);
    Refresh();
    return TRUE;
}

void presetShadowDlg::Refresh() {
    if (!Owner) return;
    const EffectParam& p = Owner->Param;
    // A type outside 0 to 2 leaves all three radios clear.
    Check(*this, 11034, p.ShadowType == 0);
    Check(*this, 11006, p.ShadowType == 1);
    Check(*this, 11007, p.ShadowType == 2);
    const int row = DirectionRowOf(p.ShadowAngle);
    if (row >= 0) DirectionCombo.SetCurSel(row);  // an angle of no row keeps the selection
    ShowColor(p.ShadowColor);
    SetPos(DistanceSlider, p.ShadowDistance);
    SetPos(AlphaSlider, p.ShadowAlpha);
    SetPos(BlurSlider, p.ShadowBlur);
    // Goes through ShadowTypeShown, so on a disabled page a Refresh updates the values shown but
    // leaves the settings greyed.
    UpdateShadowControls();
}

// The stored type is only masked here, not changed. A page disabled at type 2 gets its settings
// and blur back when it is enabled again.
int presetShadowDlg::ShadowTypeShown() const { return enabled_ && Owner ? Owner->Param.ShadowType : 0; }

// Type 1 gives settings true and blur false: the first group works while the blur items 11040 and
// 11072 stay grey. Type 2 enables both groups, type 0 neither.
void presetShadowDlg::UpdateShadowControls(int type) {
    const ShadowEnabling e = ShadowControlsFor(type);
    EnableItems({11036, 11037, 11038, 11039, 11008, 11035, 11009, 11017}, e.settings);
    EnableItems({11040, 11072}, e.blur);
}

void presetShadowDlg::EnablePage(int enable) {
    // Must be set before UpdateShadowControls below, which reads it through ShadowTypeShown. In
    // the other order the settings would follow the previous state.
    enabled_ = enable != 0;
    EnableItems({11067, 11004, 11034, 11006, 11007}, enabled_);
    UpdateShadowControls();
}

void presetShadowDlg::OnType(int type) {
    if (!Owner) return;
    // The store comes before UpdateShadowControls, which takes the type from Param and not from
    // the radios.
    Owner->Param.ShadowType = type;
    Owner->UpdatePreview(1);
    UpdateShadowControls();
}

void presetShadowDlg::OnDirection() {
    if (!Owner) return;
    const int row = DirectionCombo.GetCurSel();
    // GetCurSel gives -1 when nothing is selected. The upper bound matters too, because the row
    // indexes DirectionChoices next.
    if (row < 0 || row >= kDirectionCount) return;
    const float angle = static_cast<float>(DirectionChoices[row].Value);
    // Picking the row already in force causes no preview. The exact comparison works because the
    // stored angle comes from the same int-to-float conversion.
    if (angle == Owner->Param.ShadowAngle) return;
    Owner->Param.ShadowAngle = angle;
    Owner->UpdatePreview(1);
}

void presetShadowDlg::OnColor() {
    // The handler passes the swatch together with its button, since the swatch owns the bitmap
    // that the button displays.
    if (Owner) OnColourButton(ColorButton, Swatch, Owner->Param.ShadowColor);
}

void presetShadowDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (!Owner) {
        Default();
        return;
    }
    EffectParam& p = Owner->Param;
    switch (BarId(bar)) {
    case 11072: OnPageSlider(bar, kShadowBlur, code, pos, p.ShadowBlur); break;
    case 11008: OnPageSlider(bar, kShadowDistance, code, pos, p.ShadowDistance); break;
    case 11035: OnPageSlider(bar, kShadowAlpha, code, pos, p.ShadowAlpha); break;
    default: Default();
    }
}

void presetShadowDlg::OnDestroy() {
    Swatch.Free(ColorButton);
    Default();
}

// ---- Solid 3D ----

BEGIN_MESSAGE_MAP(presetSolidDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_CBN_SELCHANGE(11041, OnLight)
END_MESSAGE_MAP()

void presetSolidDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11041, LightCombo);
    DDX_Control(dx, 11042, ViewSlider);
    DDX_Control(dx, 11043, DepthSlider);
}

BOOL presetSolidDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    FillDirections(LightCombo);  // the row index is stored, not the angle
    ViewSlider.SetRange(kSolidView.lo, kSolidView.hi);
    DepthSlider.SetRange(kSolidDepth.lo, kSolidDepth.hi);
    Refresh();
    return TRUE;
}

// This page keeps its values in Extra: [0] is the view, [1] the depth and [2] the light's row.
// OnLight and OnHScroll write the same slots, so the numbering must change in all three places or
// in none.
void presetSolidDlg::Refresh() {
    if (!Owner) return;
    const EffectParam& p = Owner->Param;
    // A value that is no row of the list clears the selection, unlike the shadow page, where an
    // unmatched angle keeps it.
    LightCombo.SetCurSel(p.Extra[2]);
    SetPos(ViewSlider, p.Extra[0]);
    SetPos(DepthSlider, p.Extra[1]);
}

void presetSolidDlg::OnLight() {
    if (!Owner) return;
    const int row = LightCombo.GetCurSel();
    // Only "no selection" is refused; the row is stored as it is and does not index
    // DirectionChoices here.
    if (row < 0) return;
    Owner->Param.Extra[2] = row;  // stored and shown again even when it is the same row
    Owner->UpdatePreview(1);
}

void presetSolidDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (!Owner) {
        Default();
        return;
    }
    EffectParam& p = Owner->Param;
    switch (BarId(bar)) {
    case 11042: OnPageSlider(bar, kSolidView, code, pos, p.Extra[0]); break;
    case 11043: OnPageSlider(bar, kSolidDepth, code, pos, p.Extra[1]); break;
    default: Default();
    }
}

// ---- Relief ----

BEGIN_MESSAGE_MAP(presetReliefDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_CBN_SELCHANGE(11009, OnDirection)
END_MESSAGE_MAP()

void presetReliefDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11033, LightSlider);
    DDX_Control(dx, 11034, StrengthSlider);
    DDX_Control(dx, 11009, DirectionCombo);
}

BOOL presetReliefDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    // The rows come from ReliefLightNames, not DirectionChoices, so ReliefDirection is an index
    // into this list and cannot be exchanged with the shadow page's rows or angles.
    for (const char16* name : ReliefLightNames) DirectionCombo.AddString(name);
    Refresh();
    return TRUE;
}

void presetReliefDlg::Refresh() {
    if (!Owner) return;
    const EffectParam& p = Owner->Param;
    // This page sets its ranges on each Refresh instead of once in OnInitDialog; they still have
    // to precede the positions below.
    LightSlider.SetRange(kReliefLight.lo, kReliefLight.hi);
    StrengthSlider.SetRange(kReliefStrength.lo, kReliefStrength.hi);
    SetPos(LightSlider, p.ReliefLight);
    // The field holds ten times the slider's unit: a stored 70 belongs at position 7. Passing the
    // raw 70 would leave the bar clamped at its end, 10.
    SetPos(StrengthSlider, SliderUnits(kReliefStrength, p.ReliefStrength));
    DirectionCombo.SetCurSel(p.ReliefDirection);
}

void presetReliefDlg::OnDirection() {
    if (!Owner) return;
    const int row = DirectionCombo.GetCurSel();
    // Unlike the solid page's OnLight, choosing the same row again neither stores nor updates the
    // preview.
    if (row < 0 || row == Owner->Param.ReliefDirection) return;
    Owner->Param.ReliefDirection = row;
    Owner->UpdatePreview(1);
}

void presetReliefDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (!Owner) {
        Default();
        return;
    }
    EffectParam& p = Owner->Param;
    switch (BarId(bar)) {
    case 11033: OnPageSlider(bar, kReliefLight, code, pos, p.ReliefLight); break;
    case 11034: OnPageSlider(bar, kReliefStrength, code, pos, p.ReliefStrength); break;
    default: Default();
    }
}

// ---- Cut-out ----

BEGIN_MESSAGE_MAP(presetCutoutDlg, PresetPage)
    ON_WM_DESTROY()
    ON_BN_CLICKED(11017, OnColor)
END_MESSAGE_MAP()

void presetCutoutDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11017, ColorButton);
}

BOOL presetCutoutDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    Refresh();
    return TRUE;
}

void presetCutoutDlg::Refresh() {
    // Showing the colour only rebuilds the button's bitmap; PlateColor is written by the click
    // handler alone.
    if (Owner) ShowColor(Owner->Param.PlateColor);
}

void presetCutoutDlg::OnColor() {
    if (Owner) OnColourButton(ColorButton, Swatch, Owner->Param.PlateColor);
}

void presetCutoutDlg::OnDestroy() {
    Swatch.Free(ColorButton);
    Default();
}

// ---- Edge ----

BEGIN_MESSAGE_MAP(presetEdgeDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(11054, OnRound)
    ON_BN_CLICKED(11055, OnSquare)
    ON_BN_CLICKED(11045, OnRaised)
    ON_BN_CLICKED(11017, OnColor)
END_MESSAGE_MAP()

void presetEdgeDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11030, WidthSlider);
    DDX_Control(dx, 11017, ColorButton);
}

BOOL presetEdgeDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    WidthSlider.SetRange(kEdgeWidth.lo, kEdgeWidth.hi);
    Refresh();
    return TRUE;
}

void presetEdgeDlg::Refresh() {
    if (!Owner) return;
    const EffectParam& p = Owner->Param;
    ShowColor(p.EdgeColor);
    // EdgeWidth is also the double-edge page's width, so this position may reflect a change made
    // there.
    SetPos(WidthSlider, EdgeWidthPos(p.EdgeWidth));
    ShowEdgeJoin(*this, p.EdgeJoin);
    Check(*this, 11045, p.EdgeRaised != 0);
}

void presetEdgeDlg::OnJoin(int join) { StoreEdgeJoin(Owner, join); }

void presetEdgeDlg::OnRaised() {
    if (!Owner) return;
    // Nothing here toggles the box; the handler stores whatever state it finds after the click, so
    // 11045 has to be a check box that toggles itself.
    Owner->Param.EdgeRaised = Checked(*this, 11045) ? 1 : 0;
    Owner->UpdatePreview(1);
}

void presetEdgeDlg::OnColor() {
    if (Owner) OnColourButton(ColorButton, Swatch, Owner->Param.EdgeColor);
}

void presetEdgeDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    // Without an owner, or for a bar other than the width slider, the message falls through to
    // Default().
    if (Owner && BarId(bar) == 11030) {
        OnPageSlider(bar, kEdgeWidth, code, pos, Owner->Param.EdgeWidth);
        return;
    }
    Default();
}

void presetEdgeDlg::OnDestroy() {
    Swatch.Free(ColorButton);
    Default();
}

// ---- Double edge ----

BEGIN_MESSAGE_MAP(presetEdge2Dlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(11054, OnRound)
    ON_BN_CLICKED(11055, OnSquare)
    ON_BN_CLICKED(11048, OnDoubleLine)
    ON_BN_CLICKED(11053, OnUseTextColor)
    ON_BN_CLICKED(11051, OnColor)
    ON_BN_CLICKED(11047, OnColor2)
END_MESSAGE_MAP()

void presetEdge2Dlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11008, WidthSlider);
    DDX_Control(dx, 11009, RatioSlider);
    DDX_Control(dx, 11051, ColorButton);
    DDX_Control(dx, 11047, Color2Button);
}

BOOL presetEdge2Dlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    Refresh();
    return TRUE;
}

void presetEdge2Dlg::Refresh() {
    if (!Owner) return;
    const EffectParam& p = Owner->Param;
    // Both ranges are set again on each Refresh, each before its own position, so that the bar
    // does not clamp against an older range.
    WidthSlider.SetRange(kEdgeWidth.lo, kEdgeWidth.hi);
    SetPos(WidthSlider, EdgeWidthPos(p.EdgeWidth));
    RatioSlider.SetRange(kEdge2Ratio.lo, kEdge2Ratio.hi);
    SetPos(RatioSlider, p.Edge2Ratio);
    // Works from Param and not from the check boxes, so it may run before the boxes below are
    // updated.
    UpdateEnabling();
    Check(*this, 11048, p.DoubleLine != 0);
    ShowColor(11051, p.EdgeColor);
    ShowColor(11047, p.Edge2Color2);
    Check(*this, 11053, p.Edge2UseTextColor != 0);
    ShowEdgeJoin(*this, p.EdgeJoin);
}

void presetEdge2Dlg::ShowColor(int id, COLORREF colour) {
    if (id == 11051) Swatch.Show(ColorButton, colour);
    else if (id == 11047) Swatch2.Show(Color2Button, colour);
}

void presetEdge2Dlg::UpdateEnabling() {
    if (!Owner) return;
    // The two flags are independent. DoubleLine 1 with Edge2UseTextColor 1 enables the second
    // colour and the ratio but greys the first colour; 0 and 0 does the reverse.
    const Edge2Enabling e = Edge2ControlsFor(Owner->Param.DoubleLine, Owner->Param.Edge2UseTextColor);
    EnableItems({11047, 11049, 11052, 11009}, e.second);
    EnableItems({11051, 11050}, e.first);
}

void presetEdge2Dlg::OnJoin(int join) { StoreEdgeJoin(Owner, join); }

void presetEdge2Dlg::OnDoubleLine() {
    if (!Owner) return;
    // Stored before UpdateEnabling runs, because that reads the parameter; otherwise the controls
    // would lag one click behind the box.
    Owner->Param.DoubleLine = Checked(*this, 11048) ? 1 : 0;
    Owner->UpdatePreview(1);
    UpdateEnabling();
}

void presetEdge2Dlg::OnUseTextColor() {
    if (!Owner) return;
    Owner->Param.Edge2UseTextColor = Checked(*this, 11053) ? 1 : 0;
    UpdateEnabling();
    Owner->UpdatePreview(1);
}

void presetEdge2Dlg::OnColor() {
    // Writes the same EdgeColor as the single edge page; only the button and the swatch differ.
    if (Owner) OnColourButton(ColorButton, Swatch, Owner->Param.EdgeColor);
}

void presetEdge2Dlg::OnColor2() {
    if (Owner) OnColourButton(Color2Button, Swatch2, Owner->Param.Edge2Color2);
}

void presetEdge2Dlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (!Owner) {
        Default();
        return;
    }
    EffectParam& p = Owner->Param;
    switch (BarId(bar)) {
    case 11008: OnPageSlider(bar, kEdgeWidth, code, pos, p.EdgeWidth); break;
    case 11009: OnPageSlider(bar, kEdge2Ratio, code, pos, p.Edge2Ratio); break;
    default: Default();
    }
}

void presetEdge2Dlg::OnDestroy() {
    // Each swatch is paired with its own button. Swapping them would keep Free from recognising
    // the bitmap on the button and taking it off before deleting it.
    Swatch.Free(ColorButton);
    Swatch2.Free(Color2Button);
    Default();
}

// ---- Metal ----

BEGIN_MESSAGE_MAP(presetMetalDlg, PresetPage)
    ON_WM_DESTROY()
    ON_CONTROL_RANGE(BN_CLICKED, 11006, 11011, OnMetal)
END_MESSAGE_MAP()

BOOL presetMetalDlg::OnInitDialog() {
    // No controls are bound to members on this page; the radios are reached by id through
    // kMetalRadioIds.
    PresetPage::OnInitDialog();
    Refresh();
    return TRUE;
}

void presetMetalDlg::Refresh() {
    if (!Owner) return;
    const auto radios = MetalRadiosFor(Owner->Param.Kind, Owner->Param.MetalKind);
    // Keep has to be tested apart from Off: treating it as Off would clear the radios whenever the
    // kind is not a metal one.
    for (int i = 0; i < kMetalKindCount; ++i)
        if (radios[static_cast<size_t>(i)] != Radio::Keep) Check(*this, kMetalRadioIds[i], radios[static_cast<size_t>(i)] == Radio::On);
}

void presetMetalDlg::OnMetal(UINT id) {
    if (!Owner) return;
    // The index is looked up because the ids do not follow the metal order: 11011 is index 4 and
    // 11010 is index 5. Computing id - 11006 would swap those two.
    for (int i = 0; i < kMetalKindCount; ++i)
        if (kMetalRadioIds[i] == static_cast<int>(id)) {
            // A click also moves the older kinds to kind 10. With kind 7, clicking 11007 stores
            // kind 10 and metal 1, and Refresh then shows the same radio.
            Owner->Param.Kind = 10;
            Owner->Param.MetalKind = i;
            Owner->UpdatePreview(0);
            return;
        }
}

// ---- Emboss ----

BEGIN_MESSAGE_MAP(presetEmbossDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

void presetEmbossDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11033, StrengthSlider);
}

BOOL presetEmbossDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    StrengthSlider.SetRange(1, 10);  // the field's clamp is 0..10
    Refresh();
    return TRUE;
}

void presetEmbossDlg::Refresh() {
    // A stored 0 lies below the bar's range and shows at 1; Param keeps its 0, since showing a
    // position writes nothing back.
    if (Owner) SetPos(StrengthSlider, Owner->Param.EmbossStrength);
}

void presetEmbossDlg::OnHScroll(UINT code, UINT pos, HWND bar) {
    if (Owner && BarId(bar) == 11033) {
        OnPageSlider(bar, kEmbossStrength, code, pos, Owner->Param.EmbossStrength);
        return;
    }
    Default();
}
