// The font selector: a skinned button, 250 pixels wide, whose face shows the current face's name
// written in that face with a drop-down mark at its right end; and its popup font list, a
// borderless 260 x 300 list (scaled to the screen's DPI) of every listed face, each row its name
// in its own face, with a skinned scroll bar. A click or, with the focus, Space, F4 or Alt+Down
// opens the list.
//
// The popup tells its owner (the selector's top-level window, the main dialog) about a pick with
// WM_NOTIFY 1002 (sent; PickedFontIndex holds the row) and asks to be closed with 1005 (posted);
// the main dialog answers 1005 with MyFontSelect::TogglePopup through FontPopupCloser. Receivers
// tell both apart by wParam: the header of a posted 1005 may belong to a popup that is gone.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/my_scrollbar_win.h"
#include "framework/image32.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "host/choice_item.h"
#include "host/effect_param.h"

constexpr int kFontPickedNotify = 1002;
constexpr int kFontPopupCloseNotify = 1005;

// What a main dialog reaches of the selector on its text page, to answer the popup's close
// request; the page sets it and clears it when the selector goes.
class FontPopupCloser {
public:
    virtual ~FontPopupCloser() = default;
    virtual void TogglePopup() = 0;
};

class fontListDlg : public CDialog {
public:
    enum { IDD = 11032, kListArea = 11097, kScrollBarPlace = 11096 };

    explicit fontListDlg(CWnd* parent);
    ~fontListDlg() override;

    int ScrollOffset = 0;                           // y of row 0 in the list area: 0 or negative
    const std::vector<ChoiceItem*>* Items = nullptr;  // not owned
    EffectParam* Param = nullptr;                   // the main dialog's, not owned
    POINT MousePoint{};
    int HoverIndex = -1;
    MyScrollbarV ScrollBar;
    int CloseOnDeactivate = 1;
    std::unique_ptr<Image32> ListBuffer;  // the list area's picture
    int SavedIndex = -1;
    std::unique_ptr<ChoiceItem> SavedItem;  // a copy of the entry at SavedIndex

    void ScrollToCurrentFont();
    void SaveSelection();
    int HitTest(POINT client) const;
    void EnsureVisible();
    void UpdateScrollBar();
    void DrawItems();
    void ScrollByWheel(short delta, POINT screen);
    int ItemCount() const { return Items ? static_cast<int>(Items->size()) : 0; }
    int ListHeight() const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnOK() override {}
    void OnCancel() override {}

    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnMouseMove(UINT flags, POINT p);
    BOOL OnMouseWheel(UINT flags, short delta, POINT screen);
    void OnActivate(UINT state, HWND other, BOOL minimized);

    DECLARE_MESSAGE_MAP()

private:
    // The thumb from -ScrollOffset, kept on its track.
    void SetThumbFromOffset();
    // Sends 1002 then posts 1005; false when the popup went away while its owner took the pick.
    bool NotifyPick();
    void PostClose();
};

class MyFontSelect : public CButton, public FontPopupCloser {
public:
    MyFontSelect() = default;
    ~MyFontSelect() override;

    int Hover = 0;
    std::unique_ptr<Image32> Skin;  // 5 frames, loaded by the page before InitSkin
    std::unique_ptr<Image32> FrameBitmap;  // FaceWidth x skin height
    int ToggleMode = 0;
    int NotifyId = 0;
    int NotifyCode = 0;
    int FaceWidth = 250;
    uint32_t BackgroundColor = 0xFFF5F5F5u;  // ARGB
    std::unique_ptr<fontListDlg> Popup;
    int PopupOpen = 0;
    EffectParam* Param = nullptr;  // the main dialog's, handed over by the page

    // Frames from the skin (width / 5, or / 7 in toggle mode); the window becomes FaceWidth x skin
    // height. 0 without a skin, when already done or when GDI+ fails.
    int InitSkin(int toggle);
    void SetBackgroundColor(uint32_t argb) { BackgroundColor = argb; }
    void SetNotifyId(int id) { NotifyId = id; }
    void SetParam(EffectParam* param) { Param = param; }
    void Refresh();
    // Hides a shown popup; a request that finds the popup closed leaves it so.
    void TogglePopup() override;

    void DrawItem(DRAWITEMSTRUCT* dis) override;
    void PaintFace(HDC dc, int frame);
    void DrawFace(int frame);
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;

    void OnMouseMove(UINT flags, POINT p);
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnLButtonDblClk(UINT flags, POINT p);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    // Space, F4 and Alt+Down open the list, as on a drop-down list.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);

    // The face's sample, kept while the face, its character set and the background stay.
    std::shared_ptr<const Image32> FaceSample;

    DECLARE_MESSAGE_MAP()

private:
    // Opens the popup from a key; a popup already shown stays as it is.
    void OpenPopupByKey();
    WString sampleFace_;
    int sampleCharset_ = 0;
    uint32_t sampleBack_ = 0;
    void OpenPopup();
    void PlacePopup(int height, UINT flags);
};
