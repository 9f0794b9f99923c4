// MyScrollbar: a scroll bar drawn from skins (two arrows, a track and a thumb, each a PNG of the
// data folder) over a placeholder control. It keeps its thumb in pixels (ScrollbarCore), steps
// while a part is held, and tells its parent through WM_NOTIFY 1003 (the part held; the parent
// reads GetScrollPos) and, with CaptureNotify, 1004. MyScrollbarV is the vertical form.
//
// The skins and BackBuffer are Image32 pictures; GDI+ draws them through bitmaps made over their
// memory, one pixel to one pixel.
#pragma once
#include <windows.h>

#include <memory>

#include "controls/scrollbar_core.h"
#include "framework/image32.h"
#include "framework/win/wnd.h"
#include "framework/wstring.h"

class MyScrollbar : public CWnd, public ScrollbarCore {
public:
    MyScrollbar() = default;
    ~MyScrollbar() override;

    std::unique_ptr<Image32> BackBuffer;   // the control's picture, client size
    std::unique_ptr<Image32> Arrow1Image;  // 4 frames side by side
    std::unique_ptr<Image32> Arrow2Image;
    std::unique_ptr<Image32> ThumbImage;
    std::unique_ptr<Image32> TrackImage;   // stacked to its tiled length at load
    int ClientEdge = 0;
    WString SkinFolder;

    // Takes the placeholder control's place (id, parent, rectangle, tab order). 0 without one or
    // when creation fails.
    int CreateFromPlaceholder(HWND placeholder);
    // Loads the skins of the form and makes the window one arrow frame wide (tall).
    void LoadSkin();
    void LoadVerticalSkin();
    void LoadHorizontalSkin();
    void PreTileTrack();
    void Resize(int cx, int cy);
    // Track, arrows and thumb into BackBuffer.
    void PaintParts();

    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnLButtonDblClk(UINT flags, POINT p);
    void OnMouseMove(UINT flags, POINT p);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

protected:
    uint32_t TickCount() override;
    bool Notify(int number, int value) override;
    void StartTimer(int id) override;
    void StopTimer(int id) override;
    void RepaintNow() override;

private:
    void LoadParts(const char16* top, const char16* bottom, const char16* thumb, const char16* track);
    int ClientLength() const;
};

class MyScrollbarV : public MyScrollbar {
public:
    MyScrollbarV() { Vertical = 1; }
    void LoadSkin() { MyScrollbar::LoadSkin(); }
};
