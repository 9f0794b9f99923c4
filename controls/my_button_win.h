// MyButton: an owner-drawn push or toggle button whose face is one frame of a skin strip. It
// shows hover, pressed and disabled frames, and reports a click to its parent as WM_NOTIFY
// {idFrom = NotifyId, code = NotifyCode (0)} before the release returns. Space on the focused
// button is its click; the focused button carries a focus mark.
//
// The skin and the frame bitmap are Image32 pictures; GDI+ draws them through bitmaps made over
// their memory, always one pixel to one pixel, so no resolution needs setting.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/image32.h"
#include "framework/win/controls.h"

// The keyboard focus on a skinned face: a dotted rectangle 2 pixels inside its w x h pixels.
void DrawFocusMark(HDC dc, int w, int h);

class MyButton : public CButton {
public:
    MyButton() = default;
    ~MyButton() override;

    int Hover = 0;
    std::unique_ptr<Image32> Skin;         // loaded by the owner before InitSkin
    std::unique_ptr<Image32> FrameBitmap;  // one frame; redrawn on every paint
    int RepeatDelayTimer = 0;
    int RepeatTimer = 0;
    int AutoRepeat = 0;
    int Checked = 0;  // a toggle's on state, set only by its owner
    int ToggleMode = 0;
    int NotifyId = 0;
    int NotifyCode = 0;
    uint32_t RepeatStartTick = 0;
    uint32_t BackgroundColor = 0xFF000000u;  // ARGB, under the frame

    static constexpr UINT_PTR kRepeatDelayTimerId = 1002, kRepeatTimerId = 1003;
    static constexpr UINT kRepeatDelayMs = 500, kRepeatMs = 30;

    // Makes the frame bitmap for a 5-frame push (toggle 0) or 7-frame toggle strip and sizes the
    // window to one frame. 0 without a skin, when already done, or when GDI+ fails.
    int InitSkin(int toggle);
    void SetNotifyId(int id) { NotifyId = id; }
    // The toggle's state; with redraw the button shows it at once.
    void SetCheck(int redraw);
    void ClearCheck(int redraw);
    void Refresh();

    void DrawItem(DRAWITEMSTRUCT* dis) override;
    // The background, then the frame over it, into dc.
    void PaintFrame(HDC dc, int frame);
    // The skin's frame into FrameBitmap; nothing for a frame outside the strip.
    void ExtractFrame(int frame);

    void OnMouseMove(UINT flags, POINT p);
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnLButtonDblClk(UINT flags, POINT p);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    // Space acts as a click: pushed while held, the notice at its release.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnKillFocus(HWND next);

    DECLARE_MESSAGE_MAP()

private:
    int spaceHeld_ = 0;
    // False when the button went away while its parent handled the notice.
    bool SendNotify(int code);
};
