/*
 * Edits the text, face, colour and alignment in the main dialog's parameters. Clicks ask for a
 * preview at once, while typed numbers and face changes wait for a timer that each further edit
 * restarts. While there is no text the edit shrinks to one pixel and the page itself paints a hint
 * with a blinking caret; the first character gives the edit its full rectangle back. Refresh shows
 * the parameters in the controls and raises a counter meanwhile, so that the change handlers do
 * not take its own writes for edits. The window region is built from the text rectangle and the
 * buttons, so nothing else of the page is visible.
 */
#include "dialogs/preset_text_dlg_win.h"

#include <imm.h>

#include <string>

#include "controls/font_sample_win.h"
#include "controls/screen_scale.h"
#include "dialogs/choice_tables.h"
#include "dialogs/color_chooser_win.h"
#include "dialogs/font_list.h"
#include "dialogs/fill_page_win.h"
#include "dialogs/preset_dlg_win.h"
#include "dialogs/text_page.h"
#include "effects/layout_lines.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "framework/win/gdi.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus::DllExports;

namespace {

// The index in these three tables is the value of Param.Alignment: 0 left, 1 centre, 2 right.
constexpr int kAlignButtonIds[3] = {11081, 11090, 11091};
constexpr int kAlignRadioIds[3] = {11061, 11062, 11063};
const char16* const kAlignSkins[3] = {u"\\text-left.png", u"\\text-center.png", u"\\text-right.png"};
const char16 kHintFace[] = u"ＭＳ Ｐゴシック";
constexpr int kHintWidth = 300, kHintHeight = 100, kHintSize = 20;  // before scaling

WString Number(int v) { return FromW(std::to_wstring(v).c_str()); }

// A negative result means the high bit is set: the key is down at this moment, whatever messages
// are still queued.
bool ModifierDown() { return GetAsyncKeyState(VK_SHIFT) < 0 || GetAsyncKeyState(VK_CONTROL) < 0; }

// The child's rectangle in the page's client coordinates; all zeros when there is no such child.
RECT ChildRect(const CWnd& page, HWND child) {
    RECT r{};
    if (!child) return r;
    ::GetWindowRect(child, &r);
    page.ScreenToClient(&r);
    return r;
}

int CALLBACK FaceEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lp) {
    // The text page's list keeps every TrueType face but the vertical-writing ones; the main
    // dialog keeps only the character sets it accepts.
    if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != L'@')
        reinterpret_cast<PresetDlg*>(lp)->AddFace(FromW(font->lfFaceName), font->lfCharSet);
    // Non-zero keeps the enumeration going, also after a face that was skipped.
    return 1;
}

}  // namespace

presetTextDlg::presetTextDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}

presetTextDlg::~presetTextDlg() {
    // Cleared only while it still points at this page's selector, so a pointer set by another page
    // survives.
    if (Owner && Owner->FontSelector == &FontSelect) Owner->FontSelector = nullptr;
    Swatch.Free(ColorButton);
    // OnDestroy sets EditFont to null after deleting it, so the font is deleted once on either
    // path.
    if (EditFont) DeleteObject(EditFont);
}

BEGIN_MESSAGE_MAP(presetTextDlg, PresetPage)
    ON_WM_DESTROY()
    ON_WM_VSCROLL()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_EN_CHANGE(1003, OnTextChange)
    ON_CONTROL(EN_SETFOCUS, 1003, OnTextFocus)
    ON_EN_KILLFOCUS(1003, OnTextKillFocus)
    ON_EN_CHANGE(11059, OnLetterSpacingChange)
    ON_EN_CHANGE(11058, OnLineSpacingChange)
    ON_EN_CHANGE(1069, OnSizeEditChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1069, 1069, OnNumberKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 11058, 11059, OnNumberKillFocus)
    ON_CBN_SELCHANGE(11001, OnFaceChange)
    ON_CBN_SELCHANGE(1068, OnSizeChange)
    ON_BN_CLICKED(11023, OnItalic)
    ON_BN_CLICKED(11024, OnBold)
    ON_CONTROL_RANGE(BN_CLICKED, 11061, 11063, OnAlignmentRadio)
    ON_BN_CLICKED(11017, OnColorButton)
END_MESSAGE_MAP()

void presetTextDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 1003, TextEdit);
    DDX_Control(dx, 11094, FontSelect);
    DDX_Control(dx, 11017, ColorButton);
    for (int i = 0; i < 3; ++i) DDX_Control(dx, kAlignButtonIds[i], AlignButtons[i]);
    DDX_Control(dx, 11093, CloseButton);
    DDX_Control(dx, 11099, SendButton);
    DDX_Control(dx, 11001, FontCombo);
    DDX_Control(dx, 1068, SizeCombo);
    DDX_Control(dx, 1069, SizeEdit);
    DDX_Control(dx, 1116, SizeSpin);
    DDX_Control(dx, 11058, LineSpacingEdit);
    DDX_Control(dx, 1117, LineSpacingSpin);
    DDX_Control(dx, 11059, LetterSpacingEdit);
    DDX_Control(dx, 1118, LetterSpacingSpin);
    DDX_Control(dx, 11023, ItalicCheck);
    DDX_Control(dx, 11024, BoldCheck);
    for (int i = 0; i < 3; ++i) DDX_Control(dx, kAlignRadioIds[i], AlignRadios[i]);
}

// ---- Start-up ----

BOOL presetTextDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    // The number fields lose their input method context, so digits typed there arrive directly
    // instead of through a composition.
    for (CEdit* e : {&SizeEdit, &LineSpacingEdit, &LetterSpacingEdit})
        if (e->m_hWnd) ImmAssociateContext(e->m_hWnd, nullptr);

    // Has to come before Refresh, which replaces a font name the combo box does not list: with an
    // empty combo box every face would be lost.
    FillFaceCombo();
    if (FontCombo.m_hWnd) {
        const int h = ScaleDpi(Owner ? Owner->ComboItemHeight : 18);
        // Index -1 sets the height of the selection field, 0 that of the rows in the list.
        FontCombo.SetItemHeight(-1, static_cast<UINT>(h));
        FontCombo.SetItemHeight(0, static_cast<UINT>(h));
        FontCombo.ItemDrawHeight = h;
    }
    if (SizeCombo.m_hWnd)
        for (int i = 0; i < TextSizeCount(); ++i) SizeCombo.AddString(TextSizeChoices[i].Label);

    Refresh();

    // A limit that is zero or negative falls back to 100 characters.
    TextEdit.SetLimitText(static_cast<UINT>(maxTextNum > 0 ? maxTextNum : 100));
    if (Owner) SetEditText(Owner->Param.Text);

    HideOlderControls();

    // The negative height asks for the character height rather than the cell height. Its 20 equals
    // kHintSize, so hint, caret and typed text have the same size at each DPI.
    EditFont = CreateFontW(ScaleDpi(-20), 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, W(WString(kHintFace)));
    if (EditFont) TextEdit.SetFont(EditFont);

    UpdateAlignmentEnable();

    for (int i = 0; i < 3; ++i) {
        LoadImageWithAlpha(DataFolder() + kAlignSkins[i], AlignButtons[i].Skin, nullptr);
        AlignButtons[i].InitSkin(1);
        // The id set here is the one OnNotify switches on when the button reports a click.
        AlignButtons[i].SetNotifyId(kAlignButtonIds[i]);
    }
    LoadImageWithAlpha(DataFolder() + u"\\close.png", CloseButton.Skin, nullptr);
    CloseButton.InitSkin(0);
    CloseButton.SetNotifyId(11093);
    LoadImageWithAlpha(DataFolder() + u"\\send.png", SendButton.Skin, nullptr);
    SendButton.InitSkin(0);
    SendButton.SetNotifyId(11099);
    // The selector gets the address of the main dialog's own parameters, not a copy made here, so
    // those must outlive its use of them.
    if (Owner) FontSelect.SetParam(&Owner->Param);
    LoadImageWithAlpha(DataFolder() + u"\\font-select.png", FontSelect.Skin, nullptr);
    FontSelect.InitSkin(0);
    FontSelect.SetNotifyId(11094);
    if (Owner) Owner->FontSelector = &FontSelect;  // the popup's close request comes there

    PlaceControls();

    // Once more, now that the edit has its font and the buttons their skins.
    if (Owner) SetEditText(Owner->Param.Text);
    return TRUE;
}

void presetTextDlg::FillFaceCombo() {
    if (!Owner) return;
    // Emptied first because the enumeration below only adds faces, through the main dialog's
    // AddFace.
    Owner->ClearFaceList();
    HDC screen = GetDC(nullptr);
    // With no family name given, the callback runs once per font family; the last argument hands
    // it the main dialog.
    EnumFontFamiliesW(screen, nullptr, &FaceEnumProc, reinterpret_cast<LPARAM>(Owner));
    ReleaseDC(nullptr, screen);
    SortFaces(Owner->FaceList);
    if (!FontCombo.m_hWnd) return;
    // The character set is stored on the row AddString returns, so it stays with its face wherever
    // the combo box inserts it. OnFaceChange reads it back from there.
    for (const ChoiceItem* face : Owner->FaceList)
        FontCombo.SetItemData(FontCombo.AddString(face->Label), static_cast<DWORD_PTR>(face->Value));
    FontCombo.SendMessage(CB_SETDROPPEDWIDTH, 250);
}

void presetTextDlg::HideOlderControls() {
    // The size row goes; the spacing row below it moves up into its place.
    const RECT sizeLabel = ChildRect(*this, GetDlgItem(11082));
    const RECT spacingLabel = ChildRect(*this, GetDlgItem(11083));
    for (int id : {1068, 1069, 1116, 11082, 1015}) ShowDlgItem(id, SW_HIDE);
    // With the labels at 60 and 90 the lift is 30, and each control of the spacing row moves up by
    // 30.
    const int lift = spacingLabel.top - sizeLabel.top;
    for (int id : {11083, 11058, 1117, 11084, 11085, 11059, 1118, 11086}) {
        HWND h = GetDlgItem(id);
        if (!h) continue;
        const RECT r = ChildRect(*this, h);
        ::SetWindowPos(h, nullptr, r.left, r.top - lift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Hidden controls still take part: Refresh fills them, and the face combo box decides whether
    // a font name is known on this machine.
    for (int id : {1006, 1067, 11087, 11082, 1015, 1068, 1069, 1116, 11083, 11058, 1117, 11084, 11085, 11059, 1118,
                   11086, 11088, 11023, 11024, 11089, 11061, 11062, 11063, 11001})
        ShowDlgItem(id, SW_HIDE);
}

void presetTextDlg::PlaceControls() {
    // The positions are plain pixels and are not scaled. The alignment buttons are only moved and
    // keep their size.
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    if (FontSelect.m_hWnd) FontSelect.SetWindowPos(nullptr, 3, 3, 250, 28, keep);
    if (ColorButton.m_hWnd) ColorButton.SetWindowPos(nullptr, 278, 2, 37, 30, keep);
    const int x[3] = {345, 375, 405};
    for (int i = 0; i < 3; ++i)
        if (AlignButtons[i].m_hWnd) AlignButtons[i].SetWindowPos(nullptr, x[i], 3, 0, 0, keep | SWP_NOSIZE);
}

// UpdateAlignmentEnable judges Owner->Param.Text and not this argument, so callers pass the text
// that the parameters already hold.
void presetTextDlg::SetEditText(const WString& text) {
    if (!TextEdit.m_hWnd) return;
    TextEdit.SetWindowText(text);
    // A multi-line edit need not report a text set this way.
    UpdateSendEnable();
    UpdateAlignmentEnable();
    LayoutTextEdit();
}

// ---- Showing the parameters ----

void presetTextDlg::Refresh() {
    if (!Owner) return;
    EffectParam& p = Owner->Param;
    // Setting an edit's text sends its change notification before the call returns; the handlers
    // see the raised counter and leave. A counter rather than a flag lets such sections nest.
    ++refreshing_;
    for (int i = 0; i < 3; ++i)
        if (AlignRadios[i].m_hWnd) AlignRadios[i].SetCheck(p.Alignment == i ? BST_CHECKED : BST_UNCHECKED);
    UpdateAlignmentButtons();
    if (ItalicCheck.m_hWnd) ItalicCheck.SetCheck(p.Italic ? BST_CHECKED : BST_UNCHECKED);
    if (BoldCheck.m_hWnd) BoldCheck.SetCheck(p.Bold ? BST_CHECKED : BST_UNCHECKED);
    // The limits are written back into the parameters, not just shown: a preset with size 5
    // becomes 10, one with 300 becomes 200.
    p.LineSpacing = std::max(0, std::min(100, static_cast<int>(p.LineSpacing)));
    p.LetterSpacing = std::max(0, std::min(100, static_cast<int>(p.LetterSpacing)));
    p.Size = std::max(10, std::min(200, static_cast<int>(p.Size)));
    // limit is the number of characters the edit accepts; low and high are the range of its spin
    // control.
    const struct {
        CEdit& edit;
        CSpinButtonCtrl& spin;
        int value, limit, low, high;
    } numbers[] = {
        {LineSpacingEdit, LineSpacingSpin, p.LineSpacing, 3, 0, 100},
        {LetterSpacingEdit, LetterSpacingSpin, p.LetterSpacing, 3, 0, 100},
        {SizeEdit, SizeSpin, p.Size, 4, 10, 200},
    };
    for (const auto& n : numbers) {
        if (n.edit.m_hWnd) {
            n.edit.SetLimitText(static_cast<UINT>(n.limit));
            n.edit.SetWindowText(Number(n.value));
        }
        if (n.spin.m_hWnd) {
            n.spin.SetRange32(n.low, n.high);
            n.spin.SetPos32(n.value);
        }
    }
    // Follows the clamping above, so the choice is looked up for the size that is now stored.
    SelectSizeChoice();
    if (FontCombo.m_hWnd) {
        if (FontCombo.FindStringExact(-1, p.FontName) < 0)
            p.FontName = kHintFace;  // a face this machine does not list
        else
            FontCombo.SelectString(0, p.FontName);
    }
    --refreshing_;
}

void presetTextDlg::SelectSizeChoice() {
    if (SizeCombo.m_hWnd && Owner) SizeCombo.SetCurSel(FindChoiceValue(TextSizeChoices, TextSizeCount(), Owner->Param.Size));
}

// ---- The text edit ----

bool presetTextDlg::IsSendKeystroke(const WString& newText) const {
    // Compares the stored text with the new one, so it is only meaningful before the new text is
    // stored. The leading :: picks the free function, as this member hides it.
    return Owner && ::IsSendKeystroke(Owner->Param.Text, newText, ModifierDown());
}

void presetTextDlg::OnTextChange() {
    if (!Owner) return;
    const WString text = TextEdit.GetWindowText();
    if (IsSendKeystroke(text)) {
        Owner->OnOK();  // the line break the key typed never reaches the parameters
        return;
    }
    // Stored before the updates below, because UpdateAlignmentEnable counts the lines of the
    // parameters' text and not those of the edit.
    Owner->Param.Text = text;
    UpdateSendEnable();
    UpdateAlignmentEnable();
    LayoutTextEdit();
    // The typed character shows now, not once the queue is next empty.
    TextEdit.UpdateWindow();
}

// Text made only of blanks counts as none, which keeps sending disabled for it.
bool presetTextDlg::HasText() const {
    if (!TextEdit.m_hWnd) return false;
    const WString text = TextEdit.GetWindowText();
    return !text.IsEmpty() && !IsBlankText(text);
}

void presetTextDlg::UpdateSendEnable() {
    const BOOL enable = HasText();
    if (Owner) {
        // These ids are looked up in the main dialog; on this page 11081 is the left alignment
        // button instead.
        for (int id : {IDOK, 11065, 11081}) Owner->EnableDlgItem(id, enable);
    }
    // The negations reduce both values to 0 or 1, so two different non-zero values count as equal
    // and the button is switched only on a real change.
    if (SendButton.m_hWnd && !SendButton.IsWindowEnabled() != !enable) SendButton.EnableWindow(enable);
}

void presetTextDlg::UpdateAlignmentEnable() {
    // Alignment and line spacing only matter between lines, so their controls need at least two
    // lines and a text that is not blank.
    const BOOL enable = Owner && Owner->m_hWnd && CountLayoutLines(Owner->Param) >= 2 && !IsBlankText(Owner->Param.Text);
    for (int id : {11061, 11062, 11063, 11058, 1117, 11081, 11090, 11091}) EnableDlgItem(id, enable);
}

void presetTextDlg::UpdateAlignmentButtons() {
    // -1 matches no button, so without a main dialog all three are unchecked.
    const int alignment = Owner ? Owner->Param.Alignment : -1;
    for (int i = 0; i < 3; ++i) {
        if (alignment == i)
            AlignButtons[i].SetCheck(1);
        else
            AlignButtons[i].ClearCheck(1);
    }
}

void presetTextDlg::LayoutTextEdit() {
    if (!TextEdit.m_hWnd) return;
    const UINT sizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    const bool empty = ::GetWindowTextLengthW(TextEdit.m_hWnd) == 0;
    RECT before;
    TextEdit.GetWindowRect(&before);
    if (empty) {
        // One pixel high rather than hidden: the edit can keep the focus and receive the first
        // character while the page's hint shows around it.
        TextEdit.SetWindowPos(nullptr, 0, 0, before.right - before.left, 1, sizeOnly);
        if (BlinkTimer) KillTimer(kBlinkTimerId);
        // The blink starts over with the caret visible. When no timer can be had BlinkTimer is 0,
        // and the caret simply stays on.
        BlinkTimer = SetTimer(kBlinkTimerId, kBlinkMs) ? static_cast<int>(kBlinkTimerId) : 0;
        BlinkOn = 1;
    } else {
        TextEdit.SetWindowPos(nullptr, 0, 0, TextRect.right - TextRect.left, TextRect.bottom - TextRect.top, sizeOnly);
        // Only the hint has a caret to blink.
        if (BlinkTimer) KillTimer(kBlinkTimerId);
        BlinkTimer = 0;
    }
    RECT after;
    TextEdit.GetWindowRect(&after);
    // A text that was and stays there is the edit's own to paint: the page shows nothing new.
    const bool resized = after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top;
    // hintShown_ still holds the state of the previous call. It covers the first typed character,
    // when the old hint has to be painted over.
    if (empty || hintShown_ || resized) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    hintShown_ = empty;
}

void presetTextDlg::OnTextFocus() {
    // The hint is darker and has a caret while the edit has the focus, so an empty page is painted
    // again when it gains it.
    if (Owner && Owner->Param.Text.IsEmpty()) LayoutTextEdit();
}

// With an empty text this repaints the hint in its paler colour and without the caret.
void presetTextDlg::OnTextKillFocus() { LayoutTextEdit(); }

// ---- Size, region and painting ----

void presetTextDlg::OnSize(UINT, int cx, int cy) {
    Default();
    // Size messages can arrive before the controls are attached, and there is nothing to lay out
    // then.
    if (!TextEdit.m_hWnd) return;
    RECT send{}, close{};
    if (SendButton.m_hWnd) SendButton.GetWindowRect(&send);
    if (CloseButton.m_hWnd) CloseButton.GetWindowRect(&close);
    const TextPageLayout l = LayoutTextPage(cx, cy, send.right - send.left, send.bottom - send.top,
                                            close.right - close.left, close.bottom - close.top,
                                            TextEdit.GetWindowText().IsEmpty());
    const UINT moveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (SendButton.m_hWnd) SendButton.SetWindowPos(nullptr, l.Send.left, l.Send.top, 0, 0, moveOnly);
    TextEdit.MoveWindow(l.Edit.left, l.Edit.top, l.Edit.width(), l.Edit.height());
    // Kept for later: LayoutTextEdit restores the edit to this size, the region starts from it,
    // and the mouse handlers test against it.
    TextRect = RECT{l.TextRect.left, l.TextRect.top, l.TextRect.right, l.TextRect.bottom};
    if (CloseButton.m_hWnd) CloseButton.SetWindowPos(nullptr, l.Close.left, l.Close.top, 0, 0, moveOnly);
    // Comes after all the moves, because the region is read from the buttons' current positions.
    UpdateRegion();
}

void presetTextDlg::UpdateRegion() {
    HRGN region = CreateRectRgnIndirect(&TextRect);
    if (!region) return;
    // A control missing from this list would be clipped away, as the page shows only inside the
    // region.
    for (HWND h : {FontSelect.m_hWnd, ColorButton.m_hWnd, AlignButtons[0].m_hWnd, AlignButtons[1].m_hWnd,
                   AlignButtons[2].m_hWnd, CloseButton.m_hWnd, SendButton.m_hWnd}) {
        if (!h) continue;
        const RECT r = ChildRect(*this, h);
        HRGN part = CreateRectRgnIndirect(&r);
        if (!part) continue;
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    if (!SetWindowRgn(region, TRUE)) DeleteObject(region);  // the window owns it once set
    Invalidate(TRUE);
    UpdateWindow();
}

BOOL presetTextDlg::OnEraseBkgnd(HDC dc) {
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // With text in the edit, or without GDI+, the white background is all the page paints here.
    if (TextEdit.m_hWnd && ::GetWindowTextLengthW(TextEdit.m_hWnd) == 0 && GdiplusReady()) {
        const RECT edit = ChildRect(*this, TextEdit.m_hWnd);
        const bool focused = ::GetFocus() == TextEdit.m_hWnd;
        // Hint and caret are as large as the edit's font, which follows the screen's DPI.
        const int hintWidth = ScaleDpi(kHintWidth), hintHeight = ScaleDpi(kHintHeight), line = ScaleDpi(kHintSize);
        // The image is drawn at the client's origin, so client coordinates serve unchanged as
        // positions inside it, both for the text and for the caret.
        Image32 hint(hintWidth, hintHeight, 0xFFFFFFFFu);
        {
            WrappedBitmap target(hint);
            GraphicsOn g(target.image());
            QxMyFontData request;
            request.Text = LoadResourceString(5015);
            request.FaceName = kHintFace;
            request.Size = line;
            request.Color = focused ? Argb(255, 140, 140, 140) : Argb(255, 210, 210, 210);
            request.LayoutRect = TextBox{float(edit.left), float(edit.top), float(client.right), float(client.bottom)};
            if (g.get()) DrawTextRequest(g.get(), request);
        }
        // The block above has closed its GDI+ objects before the caret is written straight into
        // the pixels. The caret is one column, 4 pixels right of the edit's left edge; the bounds
        // test keeps it inside the image when the edit lies further out.
        if (BlinkOn && focused)
            for (int y = edit.top; y < edit.top + line; ++y)
                if (edit.left + 4 >= 0 && edit.left + 4 < hintWidth && y >= 0 && y < hintHeight)
                    hint.At(edit.left + 4, y) = 0xFF000000u;
        GraphicsOn g(dc);
        if (g.get()) DrawImageAt(g.get(), hint, 0, 0);
    }
    // The selector is drawn again where this paint reaches it.
    RECT clip{}, selector{}, both{};
    if (FontSelect.m_hWnd) selector = ChildRect(*this, FontSelect.m_hWnd);
    // When the clip box cannot be read the selector is drawn anyway, since the overlap is then
    // unknown.
    if (GetClipBox(dc, &clip) == ERROR || IntersectRect(&both, &clip, &selector)) FontSelect.Refresh();
    return TRUE;
}

// ---- Timers and debounced edits ----

void presetTextDlg::OnTimer(UINT_PTR id) {
    // While a render is busy the timer is left running, so the preview is tried again at the next
    // tick instead of being dropped.
    if (id == kDebounceTimerId && DebounceTimer && !RenderBusy) {
        KillTimers();
        // Reset before the preview is requested, because a pending edit stops a render.
        EditPending = 0;
        if (Owner) Owner->UpdatePreview(1);
    } else if (id == kBlinkTimerId && BlinkTimer) {
        BlinkOn = !BlinkOn;
        // Only the hint has a caret, and only the caret's column changes.
        if (TextEdit.m_hWnd && ::GetWindowTextLengthW(TextEdit.m_hWnd) == 0) {
            const RECT edit = ChildRect(*this, TextEdit.m_hWnd);
            // Must match the column OnEraseBkgnd draws: with the edit's left edge at 10 it covers
            // x 14 up to, but not including, 15.
            const RECT caret{edit.left + 4, edit.top, edit.left + 5, edit.top + ScaleDpi(kHintSize)};
            InvalidateRect(&caret, TRUE);
        }
    }
    Default();
}

void presetTextDlg::KillTimers() {
    if (m_hWnd) {
        KillTimer(kDebounceTimerId);
        KillTimer(kBlinkTimerId);
    }
    // The fields are reset as well because a timer message already in the queue survives
    // KillTimer; OnTimer ignores it once they are 0.
    DebounceTimer = 0;
    BlinkTimer = 0;
}

// Each edit restarts the wait, so typing 1, 2, 0 in quick succession leads to one preview and not
// three.
void presetTextDlg::Debounce(UINT ms) {
    if (Owner) Owner->SetPresetMark(0);
    KillTimers();
    DebounceTimer = SetTimer(kDebounceTimerId, ms) ? static_cast<int>(kDebounceTimerId) : 0;
    EditPending = 1;  // also stops a render in progress
}

void presetTextDlg::OnNumberEdit(int id) {
    if (refreshing_ || !Owner) return;
    const NumberEditField* field = NumberEditOf(id);
    if (!field) return;
    // The stored value goes to the spin control only. The edit is left as typed, so that a
    // half-entered number is not changed under the user's hands; OnNumberKillFocus brings it into
    // line later.
    const int v = StoreNumberEdit(Owner->Param, *field, GetDlgItemText(id));
    if (HWND spin = GetDlgItem(field->SpinId))
        if (static_cast<int>(::SendMessageW(spin, UDM_GETPOS32, 0, 0)) != v) ::SendMessageW(spin, UDM_SETPOS32, 0, v);
    if (id == kSizeEdit) SelectSizeChoice();
    Debounce(kDebounceMs);
}

void presetTextDlg::OnLetterSpacingChange() { OnNumberEdit(kLetterSpacingEdit); }
void presetTextDlg::OnLineSpacingChange() { OnNumberEdit(kLineSpacingEdit); }
void presetTextDlg::OnSizeEditChange() { OnNumberEdit(kSizeEdit); }

void presetTextDlg::OnNumberKillFocus(UINT id) {
    const NumberEditField* field = NumberEditOf(static_cast<int>(id));
    if (!field || !Owner) return;
    const int stored = Owner->Param.*field->Field;
    // Read with the widest limits so that the number as typed is compared: if the edit shows 500
    // while 200 is stored, it is set back to 200.
    if (ClampedEditNumber(GetDlgItemText(static_cast<int>(id)), INT32_MIN, INT32_MAX) != stored) {
        ++refreshing_;
        SetDlgItemText(static_cast<int>(id), Number(stored));
        --refreshing_;
    }
}

void presetTextDlg::OnVScroll(UINT code, UINT pos, HWND bar) {
    // An up-down's new position goes into its buddy edit, whose change handler stores it.
    const int id = bar ? ::GetDlgCtrlID(bar) : 0;
    const int buddy = id == 1116 ? kSizeEdit : id == 1117 ? kLineSpacingEdit : id == 1118 ? kLetterSpacingEdit : 0;
    if (buddy && code == SB_THUMBPOSITION) {
        // The position arrives as 16 bits, and the cast to short keeps its sign. refreshing_ is
        // not raised here, because OnNumberEdit has to run and store the value.
        SetDlgItemText(buddy, Number(static_cast<short>(pos)));
        ::SetFocus(bar);
    }
    Default();
}

void presetTextDlg::OnFaceChange() {
    if (refreshing_ || !Owner || !FontCombo.m_hWnd) return;
    // Picking the same face again may update the character set but starts no preview.
    const WString before = Owner->Param.FontName;
    Owner->Param.FontName = FontCombo.GetWindowText();
    const int row = FontCombo.GetCurSel();
    if (row >= 0) Owner->Param.CharSet = static_cast<int32_t>(FontCombo.GetItemData(row));
    if (Owner->Param.FontName != before) Debounce(kFaceDebounceMs);
}

void presetTextDlg::OnSizeChange() {
    if (refreshing_ || !Owner) return;
    const int row = SizeCombo.GetCurSel();
    if (row < 0 || row >= TextSizeCount()) return;
    Owner->Param.Size = TextSizeChoices[row].Value;
    // Without the raised counter the new text would count as a typed size and start a delayed
    // preview on top of the immediate one below.
    ++refreshing_;
    SizeEdit.SetWindowText(Number(Owner->Param.Size));
    --refreshing_;
    Owner->UpdatePreview(0);
    Owner->SetPresetMark(0);
}

void presetTextDlg::OnItalic() {
    if (!Owner) return;
    Owner->Param.Italic = ItalicCheck.GetCheck() == BST_CHECKED;
    Owner->UpdatePreview(0);
}

void presetTextDlg::OnBold() {
    if (!Owner) return;
    Owner->Param.Bold = BoldCheck.GetCheck() == BST_CHECKED;
    Owner->UpdatePreview(0);
}

void presetTextDlg::OnAlignmentRadio(UINT id) {
    if (!Owner) return;
    // The ids are consecutive: 11062 - 11061 gives 1, centre.
    Owner->Param.Alignment = static_cast<int32_t>(id - 11061);
    Owner->UpdatePreview(0);
}

// ---- The colour ----

void presetTextDlg::OnColorButton() {
    if (!Owner) return;
    // Choosing a colour runs a message loop of its own, in which this page can be destroyed. The
    // flag is shared and outlives the page, so it is tested before any member is used again.
    const std::shared_ptr<const bool> alive = AliveFlag();
    // The fill page's colour pane is the text colour's chooser; only without it the page asks.
    presetColDlg* fill = Owner->FillPage();
    if (fill && fill->ColorPane && fill->ColorPane->m_hWnd) {
        fill->ColorPane->OnColor();
    } else {
        COLORREF colour = Owner->Param.TextColor;
        // A cancelled choice leaves both the colour and the preview as they were.
        if (ChooseColour(Owner->HostRecord, this, colour)) {
            if (!*alive) return;
            Owner->Param.TextColor = colour;
            Owner->UpdatePreview(0);
        }
    }
    if (*alive) SetColorSwatch(Owner->Param.TextColor);
}

void presetTextDlg::SetColorSwatch(COLORREF colour) { Swatch.Show(ColorButton, colour); }

// ---- Buttons, keys and the mouse ----

void presetTextDlg::SendToOwner(int id) {
    HWND parent = GetParent();
    if (!parent) return;
    // The header may live on the stack because SendMessage returns only after the parent has
    // handled it.
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(id), 0};
    ::SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
}

BOOL presetTextDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (wp) {
    case 11081:
    case 11090:
    case 11091:
        if (Owner) {
            Owner->Param.Alignment = wp == 11081 ? 0 : wp == 11090 ? 1 : 2;
            Owner->UpdatePreview(0);
            // Follows the change of Param.Alignment, from which the checked button is derived.
            UpdateAlignmentButtons();
        }
        *result = 1;
        return TRUE;
    case 11093:
        if (Owner) Owner->OnCancelButton();
        *result = 1;
        return TRUE;
    case 11099:
        // The page's send button is 11099, but the main dialog is told 11081, the same id that
        // Enter sends from the other controls.
        SendToOwner(11081);
        *result = 1;
        return TRUE;
    default:
        return PresetPage::OnNotify(wp, lp, result);
    }
}

BOOL presetTextDlg::PreTranslateMessage(MSG* msg) {
    // Enter is sorted by focus before PageKeys sees it: the colour button opens its choice, the
    // close button cancels, and any other place but the text edit sends.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        HWND focus = ::GetFocus();
        if (focus && focus == ColorButton.m_hWnd) {
            OnColorButton();
            return TRUE;
        }
        if (focus && focus == CloseButton.m_hWnd) {
            // Enter on the close button closes, as a click would; it never sends.
            if (Owner) Owner->OnCancelButton();
            return TRUE;
        }
        if (focus != TextEdit.m_hWnd) {
            SendToOwner(11081);
            return TRUE;
        }
    }
    // Enter in the text edit is the edit's own: a line break.
    if (PageKeys(*msg, true)) return TRUE;
    // Goes to CDialog directly: PresetPage's version would run PageKeys again without enterPasses
    // and swallow the Enter meant for the text edit.
    return CDialog::PreTranslateMessage(msg);
}

bool presetTextDlg::InTextRect(POINT p) const { return PtInRect(&TextRect, p) != FALSE; }

void presetTextDlg::OnMouseMove(UINT, POINT p) {
    if (InTextRect(p)) ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    Default();
}

void presetTextDlg::OnLButtonDown(UINT, POINT p) {
    // With the capture the button's release reaches this page even when the mouse has left it;
    // OnLButtonUp gives the capture back.
    SetCapture();
    if (InTextRect(p)) TextEdit.SetFocus();  // a click on the hint starts typing
    Default();
}

void presetTextDlg::OnLButtonUp(UINT, POINT) {
    // Another window may have taken the capture since, so it is released only when it is still the
    // page's.
    if (HasCapture()) ReleaseCapture();
    Default();
}

void presetTextDlg::OnDestroy() {
    // Done while the window still exists, as the timers belong to it.
    KillTimers();
    if (Owner && Owner->FontSelector == &FontSelect) Owner->FontSelector = nullptr;
    if (EditFont) {
        // The edit gives up the font before it is deleted, since it would otherwise go on drawing
        // with a freed handle.
        if (TextEdit.m_hWnd) TextEdit.SetFont(nullptr, FALSE);
        DeleteObject(EditFont);
        EditFont = nullptr;
    }
    Swatch.Free(ColorButton);
    Default();
}
