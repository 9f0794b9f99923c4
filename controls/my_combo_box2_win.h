// MyComboBox2: a skinned drop-down list drawn by itself. The closed box shows its current item's
// label over a two-frame skin (normal, hot); its popup list, a window of its own below the box,
// shows up to 10 rows with a scroll bar beyond that. Every box keeps its own state, and the popup
// runs in whatever message loop is running: the box never loops or quits on its own.
//
// Its creator hands in the pictures (the box's skin and the bar's up arrow, down arrow and thumb);
// without them the box and the bar are drawn with plain frames.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/combo_box2_core.h"
#include "framework/image32.h"
#include "framework/win/wnd.h"
#include "host/choice_item.h"

class MyComboBox2;

// Notices of the popup to its box (WM_NOTIFY, sent): a pick (code: the row) and a moved highlight.
constexpr int kCombo2Picked = 1000, kCombo2Closed = 1001, kCombo2Highlight = 1002;

class MyComboBox2Popup : public CWnd {
public:
    explicit MyComboBox2Popup(MyComboBox2& box) : Box(box) {}
    ~MyComboBox2Popup() override;

    MyComboBox2& Box;
    int HeldPart = kBarNone;
    int DragStartY = 0, DragStartThumb = 0;
    int RowHeight = 20;

    int Create(HWND owner);
    int BarWidth() const;  // 0 when every row shows
    Combo2Bar Bar() const;
    int RowAt(POINT p) const;
    void StepHeld();
    void StopRepeat();

    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    int OnMouseActivate(HWND top, UINT hit, UINT message);
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Notify(int number, int code);
};

class MyComboBox2 : public CWnd {
public:
    MyComboBox2() = default;
    ~MyComboBox2() override;

    std::vector<std::unique_ptr<ChoiceItem>> Items;
    int Current = -1;
    int Highlight = -1;
    int First = 0;  // the popup's first shown row
    int NotifyId = 0;
    int Hover = 0;
    int Held = 0;
    uint32_t BackgroundColor = 0xFFFFFFFFu;
    std::unique_ptr<Image32> Skin;  // two frames side by side: normal, hot
    std::unique_ptr<Image32> UpArrow, DownArrow, Thumb;
    std::unique_ptr<Image32> BackBuffer;
    std::unique_ptr<MyComboBox2Popup> Popup;

    // The face every such box writes in.
    static WString& FaceName();

    int Create(const RECT& rect, HWND parent, UINT id);
    int AddItem(const WString& label, int32_t value);
    int GetCount() const { return static_cast<int>(Items.size()); }
    int GetCurSel() const { return Current; }
    void SetCurSel(int index);
    bool IsPopupOpen() const;
    void OpenPopup();
    void ClosePopup();
    void TogglePopup();
    void Pick(int index);
    void MoveCurrent(int step);
    void MoveHighlight(int step);
    void Paint(HDC dc);

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonDblClk(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnMouseMove(UINT flags, POINT p);
    void OnMouseLeave();
    BOOL OnMouseWheel(UINT flags, short delta, POINT screen);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    DECLARE_MESSAGE_MAP()

private:
    void Press();
};
