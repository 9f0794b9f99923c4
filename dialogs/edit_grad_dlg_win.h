// The gradient editor: a modal dialog over one gradient, edited in place. Its stops are moved,
// recoloured, added and deleted with the mouse on the band of markers above the gradient strip;
// its angle with a box and a slider; four buttons reverse, shift or space the colours. The
// gradient can be reset to its state at opening, or registered as a new user gradient.
//
// The gradient pane makes it on a copy of its chosen gradient (SetGradient, SetOwnerPane), runs
// it, takes the copy on IDOK and reads Registered afterwards.
#pragma once
#include <windows.h>

#include <memory>

#include "controls/qx_my_picture_win.h"
#include "dialogs/grad_editor.h"
#include "framework/image32.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "host/gradation.h"

class paramGradDlg;

class EditGradDlg : public CDialog {
public:
    enum { IDD = 11007 };
    enum {
        IDC_REVERSE = 3957,
        IDC_SHIFT_BACK = 3962,
        IDC_SHIFT_FORWARD = 3963,
        IDC_EVEN = 3964,
        IDC_ANGLE_LABEL = 3959,
        IDC_ANGLE_EDIT = 3960,
        IDC_ANGLE_SLIDER = 3961,
        IDC_RESET = 3381,
        IDC_REGISTER = 11071,
        IDC_STRIP = 11076,
        IDC_PREVIEW = 3385,
        IDM_GRADIENT = 11016,
        ID_DELETE_STOP = 32771,
    };

    explicit EditGradDlg(CWnd* parent = nullptr);
    ~EditGradDlg() override;

    // A gradient is always given before the dialog runs; the pane may be left out (no register).
    void SetGradient(GradationItem* gradient) { Gradient = gradient; }
    void SetOwnerPane(paramGradDlg* pane) { OwnerPane = pane; }

    GradationItem* Gradient = nullptr;          // edited in place; not owned
    paramGradDlg* OwnerPane = nullptr;          // not owned
    std::unique_ptr<GradationItem> Backup;      // the gradient at opening, from OnInitDialog to WM_DESTROY
    int Registered = 0;                         // 1 once the register button added it to the user gradients
    int SelectedStop = -1;                      // the highlighted stop, -1 for none
    int PressState = 0;                         // 0 idle, 1 pressed on a stop, 2 that stop dragged
    COLORREF PressColor = 0;                    // the pressed stop's colour
    QxMyPicture PreviewPicture;
    QxMyPicture StripPicture;
    std::unique_ptr<Image32> PreviewImage;
    std::unique_ptr<Image32> StripImage;
    CEdit AngleEdit;
    CSliderCtrl AngleSlider;

    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    void DoDataExchange(DataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // ---- Drawing ----
    // The strip picture's window in the dialog's client coordinates.
    grad_editor::Strip StripRect() const;
    grad_editor::Box StopBand() const;
    void PaintStops();
    void PaintPreview();
    void PaintStrip();
    void Refresh(int redraw);

    // ---- Stops ----
    void HoverStop(POINT p);
    void DragStop(POINT p);
    void AddStop(int x, int y);
    void OnDeleteStop();

    // ---- Buttons and the angle ----
    void OnReverseColors();
    void OnShiftColorsBack();
    void OnShiftColorsForward();
    void OnEvenSpacing();
    void OnAngleEdit();
    void OnAngleSlider(UINT code, UINT pos, HWND bar);
    void OnReset();
    void OnRegister();
    void SetButtonIcon(int id, int icon);

    // ---- Messages ----
    void OnPaint();
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnRButtonUp(UINT flags, POINT p);
    void OnHScroll(UINT code, UINT pos, HWND bar) { OnAngleSlider(code, pos, bar); }
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    grad_editor::Scaled ScaledLengths() const;
    void ShowAngle();
    void AfterColourChange();
    static constexpr int kFirstIcon = 11008;  // the four buttons' icons, 11008 to 11011
    static constexpr int kIcons = 4;
    HICON icons_[kIcons] = {};
};
