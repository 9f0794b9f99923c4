/*
 * Turns mouse, slider and button input into changes of one gradient and draws the result. Stop
 * handling runs through SelectedStop and PressState: a move without a press picks the stop under
 * the pointer, a press arms it, a drag moves it, and a release without a drag opens the colour
 * dialog. The arithmetic on stops, angles and markers comes from grad_editor. Finished edits end
 * in Refresh, which rebuilds both images and invalidates the dialog, so that OnPaint puts the
 * markers back. Handlers that index a stop check it with ValidStop first.
 */
#include "dialogs/edit_grad_dlg_win.h"

#include <imm.h>

#include <algorithm>
#include <string>

#include "controls/redraw_win.h"
#include "controls/screen_scale.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/tool_gradation.h"
#include "framework/win/app.h"
#include "framework/win/common_dialogs.h"
#include "framework/win/gdi.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gradation_files.h"

using namespace grad_editor;

namespace {

WString Number(int v) {
    // The digits and the minus sign are plain ASCII, so copying char by char into UTF-16 loses
    // nothing.
    const std::string s = std::to_string(v);
    return WString(std::u16string(s.begin(), s.end()));
}

// The stop index matters for Paint::Stop alone; the other paints are fixed or system colours. An
// index outside the list gives 0, which is black, instead of reading past the end.
COLORREF PaintColour(Paint paint, const std::vector<GradationPoint>& stops, int stop) {
    switch (paint) {
        case Paint::Face: return GetSysColor(COLOR_BTNFACE);
        case Paint::Shadow: return RGB(128, 128, 128);
        case Paint::Light: return RGB(255, 255, 255);
        case Paint::Dark: return RGB(0, 0, 0);
        case Paint::Stop: break;
    }
    return stop >= 0 && static_cast<size_t>(stop) < stops.size() ? stops[static_cast<size_t>(stop)].Color.ToColorRef() : 0;
}

// The length whose ScaleDpi is at least v (v itself at 96 dpi).
int UnscaledLength(int v) {
    // Rounds up: at 120 dpi a length of 101 is 80.8 unscaled and becomes (101 * 96 + 119) / 120 =
    // 81. Rounding down to 80 would scale back to 100, one pixel short. The product is taken in 64
    // bits so that it cannot overflow an int.
    if (ScreenDpiX == 96 || ScreenDpiX <= 0 || v <= 0) return v;
    return static_cast<int>((static_cast<long long>(v) * 96 + ScreenDpiX - 1) / ScreenDpiX);
}

// With ETO_OPAQUE and no text, ExtTextOutW just fills the rectangle with the background colour, so
// no brush has to be made or freed. The DC keeps that background colour afterwards.
void FillSolidRect(HDC dc, const Box& b, COLORREF colour) {
    const RECT r{b.Left, b.Top, b.Right, b.Bottom};
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

}  // namespace

BEGIN_MESSAGE_MAP(EditGradDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
    ON_EN_CHANGE(IDC_ANGLE_EDIT, OnAngleEdit)
    ON_BN_CLICKED(IDC_REVERSE, OnReverseColors)
    ON_BN_CLICKED(IDC_SHIFT_BACK, OnShiftColorsBack)
    ON_BN_CLICKED(IDC_SHIFT_FORWARD, OnShiftColorsForward)
    ON_BN_CLICKED(IDC_EVEN, OnEvenSpacing)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_COMMAND(ID_DELETE_STOP, OnDeleteStop)
END_MESSAGE_MAP()

EditGradDlg::EditGradDlg(CWnd* parent) : CDialog(IDD, parent) {}

EditGradDlg::~EditGradDlg() {
    // The pictures are members: they go with the window, before the members do.
    if (m_hWnd) DestroyWindow();
    // The buttons that showed these icons are gone by now, so no window still refers to a handle
    // destroyed here.
    for (HICON& icon : icons_) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
}

void EditGradDlg::DoDataExchange(DataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ANGLE_EDIT, AngleEdit);
    DDX_Control(dx, IDC_ANGLE_SLIDER, AngleSlider);
}

BOOL EditGradDlg::PreTranslateMessage(MSG* msg) {
    // Neither Enter nor Esc closes the editor: only its buttons and the caption's close box do.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// The order matters: the picture windows must exist before the images can take their sizes, and
// the images before Refresh can draw into them.
BOOL EditGradDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Detaches the input method from the angle box, so typed keys arrive as plain characters and
    // not through a composition window.
    if (AngleEdit.m_hWnd) ImmAssociateContext(AngleEdit.m_hWnd, nullptr);

    PreviewPicture.CreateFromPlaceholder(GetDlgItem(IDC_PREVIEW));
    StripPicture.CreateFromPlaceholder(GetDlgItem(IDC_STRIP));
    StripPicture.SetStaticView(0);
    PreviewPicture.SetStaticView(1);

    RECT r{};
    // Only the differences of the screen coordinates are used, so the rectangle needs no
    // conversion to client coordinates.
    if (PreviewPicture.m_hWnd) {
        PreviewPicture.GetWindowRect(&r);
        PreviewImage = std::make_unique<Image32>(r.right - r.left, r.bottom - r.top);
    }
    if (StripPicture.m_hWnd) {
        // The strip is shown at its size, which the picture scales by the DPI: the image is the
        // window's size before that scaling, so the whole gradient fits the window.
        StripPicture.GetWindowRect(&r);
        StripImage = std::make_unique<Image32>(UnscaledLength(r.right - r.left), UnscaledLength(r.bottom - r.top));
    }

    // The range comes before the position, because a slider forces a position into the range it
    // has at that moment.
    AngleSlider.SetRange(kMinAngle, kMaxAngle, TRUE);
    ShowAngle();

    SetButtonIcon(IDC_REVERSE, 11008);
    SetButtonIcon(IDC_SHIFT_BACK, 11009);
    SetButtonIcon(IDC_SHIFT_FORWARD, 11010);
    SetButtonIcon(IDC_EVEN, 11011);

    Refresh(0);
    PressState = 0;
    // OnReset restores from this copy. Without a gradient it stays empty and OnReset does nothing.
    Backup.reset();
    if (Gradient) {
        Backup = std::make_unique<GradationItem>();
        Backup->Assign(*Gradient);
    }
    return TRUE;
}

void EditGradDlg::OnOK() { CDialog::OnOK(); }

void EditGradDlg::SetButtonIcon(int id, int icon) {
    HWND button = GetDlgItem(id);
    // The icon's number picks its slot: 11010 - 11008 = 2. Numbers outside the four slots are
    // ignored, since they would index past icons_.
    const int slot = icon - kFirstIcon;
    if (!button || slot < 0 || slot >= kIcons) return;
    const int side = ScaleDpi(32);
    HICON image = static_cast<HICON>(
        LoadImageW(FrameworkInstance(), MAKEINTRESOURCEW(icon), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
    // A failed load leaves the button and the slot as they were.
    if (!image) return;
    ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
    // A button does not own its image: the dialog keeps each one until it goes.
    if (icons_[slot]) DestroyIcon(icons_[slot]);
    icons_[slot] = image;
}

// Setting the text can raise EN_CHANGE. OnAngleEdit then reads back the angle already stored and
// returns, so showing the angle does not count as an edit.
void EditGradDlg::ShowAngle() {
    if (!Gradient) return;
    AngleSlider.SetPos(Gradient->Angle);
    AngleEdit.SetWindowText(Number(Gradient->Angle));
}

// ---- Drawing ----

Scaled EditGradDlg::ScaledLengths() const {
    // Painting and hit testing both take their lengths from here, so a marker is hit where it is
    // drawn. A change to one of these values moves both together.
    Scaled s;
    s.BandReach = ScaleDpi(7);
    s.BandLift = ScaleDpi(22);
    s.Marker = ScaleDpi(12);
    s.MarkerLift = ScaleDpi(20);
    s.Inset = ScaleDpi(5);
    s.SelectedInset = ScaleDpi(4);
    s.Line = ScaleDpi(1);
    return s;
}

// An empty strip at 0,0 stands for a missing picture window; AddStop checks the width before it
// divides by it.
Strip EditGradDlg::StripRect() const {
    RECT r{};
    if (StripPicture.m_hWnd) {
        StripPicture.GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return Strip{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The qualifier is needed: inside the class, the plain name finds this member and hides the free
// function.
Box EditGradDlg::StopBand() const { return grad_editor::StopBand(StripRect(), ScaledLengths()); }

// Draws straight into the window's DC, so hovering and dragging show at once without waiting for
// WM_PAINT. The fills are painted in the order StopMarkers returns them, later ones over earlier
// ones.
void EditGradDlg::PaintStops() {
    if (!m_hWnd || !Gradient) return;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    const auto& stops = Gradient->Points;
    for (const MarkerFill& fill : StopMarkers(stops, StripRect(), ScaledLengths(), ValidStop(*Gradient, SelectedStop)))
        FillSolidRect(dc, fill.Rect, PaintColour(fill.Colour, stops, fill.StopIndex));
    ::ReleaseDC(m_hWnd, dc);
}

void EditGradDlg::PaintPreview() {
    // With fewer than two stops there is no gradient to draw, and the picture keeps what it last
    // showed.
    if (!Gradient || Gradient->Points.size() < 2 || !PreviewImage) return;
    PaintGradation(Gradient, PreviewImage.get());
    PreviewPicture.SetImage(PreviewImage.get());
}

// The colour depends on the column alone, so it is worked out once per column and copied down: a
// strip of 300 x 20 asks for 300 colours, not 6000. The gradient's angle is not passed on, so the
// strip looks the same whatever the angle.
void EditGradDlg::PaintStrip() {
    if (!Gradient || Gradient->Points.size() < 2 || !StripImage || StripImage->Empty()) return;
    ToolGradation tool;
    tool.Set(Gradient->Points, ToolGradation::kLinear, 0, 0, StripImage->Width, 1);
    for (int x = 0; x < StripImage->Width; ++x) {
        ColorRGB c;
        tool.ColorAt(c, x, 0);
        const uint32_t pixel = PackBGRA(c.B, c.G, c.R, 255);
        for (int y = 0; y < StripImage->Height; ++y) StripImage->At(x, y) = pixel;
    }
    StripPicture.SetImage(StripImage.get());
}

// With redraw 0 the images are rebuilt but the pictures are not asked to redraw, as during
// OnInitDialog. The dialog is invalidated either way, since the markers lie on its own surface and
// come back through OnPaint.
void EditGradDlg::Refresh(int redraw) {
    PaintPreview();
    PaintStrip();
    if (redraw) {
        RedrawIfWindow(&PreviewPicture);
        RedrawIfWindow(&StripPicture);
    }
    if (m_hWnd) Invalidate(FALSE);
}

void EditGradDlg::OnPaint() {
    { PaintDC validate(m_hWnd); }
    // Comes after the PaintDC has closed: that DC marks the window as valid, without which
    // WM_PAINT would keep coming, and it would clip the markers to the update region. PaintStops
    // uses a DC of its own.
    PaintStops();
}

// ---- Stops ----

void EditGradDlg::HoverStop(POINT p) {
    if (!Gradient) return;
    const int before = SelectedStop;
    SelectedStop = grad_editor::HoverStop(Gradient->Points, StripRect(), ScaledLengths(), p.x, p.y);
    // Mouse moves come in quick succession, so the markers are repainted only when the highlight
    // really changes.
    if (SelectedStop != before) PaintStops();
}

// PressState becomes 2 only once the stop has really moved, so a press with a slight tremble that
// leaves the position unchanged still counts as a click and opens the colour dialog. Only the
// markers follow the drag; the preview and the strip catch up in OnLButtonUp.
void EditGradDlg::DragStop(POINT p) {
    if (!Gradient || ValidStop(*Gradient, SelectedStop) < 0) return;
    bool moved = false;
    const int index = MoveStop(*Gradient, SelectedStop, PositionAt(StripRect(), p.x), &moved);
    if (!moved) return;
    // MoveStop hands back the index to go on with, which the next move needs if the stop has
    // changed places with a neighbour.
    SelectedStop = index;
    PaintStops();
    PressState = 2;
}

// Hovering is suspended during a press, so the selection stays with the pressed stop even when the
// pointer passes over another one.
void EditGradDlg::OnMouseMove(UINT, POINT p) {
    if (PressState != 0)
        DragStop(p);
    else
        HoverStop(p);
    Default();
}

// Does not test the point itself: the stop is the one the last mouse move highlighted. The mouse
// is captured even when no stop was hit, so the release arrives here wherever the pointer is by
// then.
void EditGradDlg::OnLButtonDown(UINT, POINT) {
    PressState = 0;
    if (Gradient && ValidStop(*Gradient, SelectedStop) >= 0) {
        PressState = 1;
        PressColor = Gradient->Points[static_cast<size_t>(SelectedStop)].Color.ToColorRef();
    }
    SetCapture();
    Default();
}

void EditGradDlg::OnLButtonUp(UINT, POINT) {
    // The press is over: the colour dialog must get the mouse.
    if (HasCapture()) ReleaseCapture();
    if (PressState == 1 && Gradient && ValidStop(*Gradient, SelectedStop) >= 0) {
        // The index is copied before the modal dialog runs and checked again after it, so a list
        // that changed meanwhile is not indexed past its end.
        const int index = SelectedStop;
        CColorDialog dialog(PressColor, 0, this);
        if (dialog.DoModal() == IDOK && ValidStop(*Gradient, index) >= 0)
            Gradient->Points[static_cast<size_t>(index)].Color = ColorRGB::FromColorRef(dialog.GetColor());
    }
    PressState = 0;
    // Runs after a drag as well as a click, and this is where a moved stop first reaches the
    // preview and the strip.
    Refresh(1);
    Default();
}

void EditGradDlg::OnRButtonUp(UINT, POINT p) {
    if (Gradient && ValidStop(*Gradient, SelectedStop) >= 0) {
        // The menu is placed in screen coordinates, while the message gave client ones.
        ClientToScreen(&p);
        const OwnedMenu menu(FrameworkInstance(), IDM_GRADIENT);
        // At least two stops stay.
        menu.Enable(ID_DELETE_STOP, Gradient->Points.size() >= 3);
        menu.Track(0, POINT{p.x + 2, p.y + 2}, m_hWnd);
    }
    Default();
}

// The strip picture packs the click position into the notification code, and DecodeStripClick
// unpacks it with the strip's size. Both the id and the window handle must match; anything else
// goes to the base class.
BOOL EditGradDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr && hdr->idFrom == IDC_STRIP && StripPicture.m_hWnd && hdr->hwndFrom == StripPicture.m_hWnd) {
        const Strip strip = StripRect();
        const StripClick click = DecodeStripClick(hdr->code, strip.Width, strip.Height);
        AddStop(click.X, click.Y);
        if (m_hWnd) Invalidate(TRUE);
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wp, lp, result);
}

void EditGradDlg::AddStop(int x, int) {
    if (!Gradient) return;
    const Strip strip = StripRect();
    // Guards the division below and also the clamp, whose upper bound would otherwise fall under
    // its lower one.
    if (strip.Width <= 0) return;
    const int column = std::clamp(x, 0, strip.Width - 1);
    ToolGradation tool;
    tool.Set(Gradient->Points, ToolGradation::kLinear, 0, 0, strip.Width, strip.Height);
    ColorRGB start;
    // The colour dialog opens on the colour the gradient already has at that column, so accepting
    // it unchanged adds a stop that blends in.
    tool.ColorAt(start, column, 0);
    CColorDialog dialog(start.ToColorRef(), 0, this);
    if (dialog.DoModal() != IDOK) return;
    GradationPoint stop;
    stop.Color = ColorRGB::FromColorRef(dialog.GetColor());
    stop.Reserved = 255;
    // Turns the column into thousandths of the width: column 100 of 400 gives 250. The last
    // column, 399, gives 997, so a click never quite reaches 1000.
    stop.Position = std::clamp(column * 1000 / strip.Width, 0, 1000);
    Gradient->Points.push_back(stop);
    Gradient->SortPoints();
    SelectedStop = -1;  // the indexes moved
    Refresh(1);
}

void EditGradDlg::OnDeleteStop() {
    if (!Gradient || ValidStop(*Gradient, SelectedStop) < 0 || Gradient->Points.size() < 3) return;
    const int index = SelectedStop;
    if (AppMessageBox(m_hWnd, LoadResourceString(5006), MB_YESNO | MB_ICONEXCLAMATION) == IDNO) return;
    // The question runs its own message loop, so the index and the minimum of two remaining stops
    // are checked again before erasing.
    if (ValidStop(*Gradient, index) < 0 || Gradient->Points.size() < 3) return;
    Gradient->Points.erase(Gradient->Points.begin() + index);
    SelectedStop = -1;
    Refresh(1);
}

// ---- Buttons and the angle ----

void EditGradDlg::AfterColourChange() {
    Refresh(1);
    // Refresh invalidates without erasing; this call asks for the background to be erased as well.
    if (m_hWnd) Invalidate(TRUE);
}

void EditGradDlg::OnReverseColors() {
    if (Gradient) ReverseColors(*Gradient);
    AfterColourChange();
}

void EditGradDlg::OnShiftColorsBack() {
    if (!Gradient || Gradient->Points.size() < 2) return;
    ShiftColorsBack(*Gradient);
    AfterColourChange();
}

void EditGradDlg::OnShiftColorsForward() {
    if (!Gradient || Gradient->Points.size() < 2) return;
    ShiftColorsForward(*Gradient);
    AfterColourChange();
}

void EditGradDlg::OnEvenSpacing() {
    if (!Gradient || Gradient->Points.size() < 2) return;
    EvenSpacing(*Gradient);
    AfterColourChange();
}

// The comparison ends the round trip between box and slider: a text that means the stored angle
// changes nothing. The box is not rewritten here, so the user's typing is left alone.
void EditGradDlg::OnAngleEdit() {
    if (!Gradient || !AngleEdit.m_hWnd) return;
    const int angle = AngleFromText(AngleEdit.GetWindowText());
    if (angle == Gradient->Angle) return;
    Gradient->Angle = angle;
    Refresh(1);
    AngleSlider.SetPos(angle);
}

// The new angle goes through the box, so OnAngleEdit is the one place that stores it. If the box
// did report the change, the direct call finds the angle equal and returns.
void EditGradDlg::OnAngleSlider(UINT code, UINT pos, HWND bar) {
    if (Gradient && bar && bar == AngleSlider.m_hWnd) {
        const int angle = SliderAngle(Gradient->Angle, code, static_cast<uint16_t>(pos));
        if (angle != Gradient->Angle) {
            AngleEdit.SetWindowText(Number(angle));
            // Repaints the box at once, so the number keeps up while the slider is dragged.
            AngleEdit.UpdateWindow();
            OnAngleEdit();  // stores it where the box does not report a text set by the program
        }
    }
    Default();
}

void EditGradDlg::OnReset() {
    if (!Backup || !Gradient) return;
    if (AppMessageBox(m_hWnd, LoadResourceString(5009), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The gradient is restored before the box is set, so a change report from the box finds equal
    // angles. The backup itself stays, and a reset can be repeated.
    Gradient->Assign(*Backup);
    SelectedStop = -1;  // the backup may have fewer stops
    PressState = 0;
    AngleEdit.SetWindowText(Number(Gradient->Angle));
    AngleSlider.SetPos(Gradient->Angle);
    Refresh(1);
}

// Registers a copy, so later edits of this gradient do not reach the list. The dialog closes with
// IDOK in every case, also without a pane, when nothing is registered.
void EditGradDlg::OnRegister() {
    if (OwnerPane && Gradient) {
        GradationGroup& users = UserGradients();
        auto item = std::make_unique<GradationItem>();
        item->Assign(*Gradient);
        // The number is taken before the item joins the list: with four user gradients the new one
        // gets 5.
        item->Name = WString(kRegisteredGradientPrefix) + Number(users.Count() + 1);
        item->Kind = GradationItem::UserRegistered;
        users.Items.push_back(std::move(item));
        Registered = 1;
        // The gradient stays registered for this session; the user learns that the file kept
        // its older list.
        if (!SaveUserGradations(users, UserFolder()))
            AppMessageBox(m_hWnd, LoadResourceString(5016), MB_OK | MB_ICONEXCLAMATION);
    }
    EndDialog(IDOK);
}

void EditGradDlg::OnDestroy() {
    Default();
    Backup.reset();
}
