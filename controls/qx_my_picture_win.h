// The preview picture: one 32-bit picture shown fitted into the window or at display size with
// scroll bars and dragging; every left-button release is reported to the parent.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/image32.h"
#include "framework/win/wnd.h"

class QxMyPicture : public CWnd {
public:
    QxMyPicture() = default;
    ~QxMyPicture() override;

    // Takes the place of a template control (it may be this object's own bound window); 0 on failure.
    int CreateFromPlaceholder(HWND placeholder);
    int CreateFromPlaceholder(CWnd* placeholder) { return CreateFromPlaceholder(placeholder ? placeholder->m_hWnd : nullptr); }

    // The image operations do nothing until the window exists and after ReleaseImages.
    void SetImage(const Image32* image);
    void ClearImage();
    void SetBackgroundColor(COLORREF color);
    void FillBackBuffer(COLORREF color);
    void ReleaseImages();
    void SetFitMode(int fit) { FitMode = fit; }
    void SetStaticView(int fit);
    void HideScrollBars(int hide);
    void UpdateHScroll();
    void UpdateVScroll();

    std::unique_ptr<Image32> Image;
    std::unique_ptr<Image32> BackBuffer;
    std::unique_ptr<Image32> DisplayImage;
    int ClientEdge = 1;
    uint32_t BackgroundColor = 0xFF000000u;  // GDI+ ARGB
    uint32_t BufferColor = 0xFF000000u;
    int FitMode = 0;
    int ScrollX = 0, ScrollY = 0;
    int PressScrollX = 0, PressScrollY = 0;
    int Dragging = 0;
    POINT PressPoint{0, 0};
    int NotifyOnClick = 1;
    int ScrollLocked = 0;

    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonUp(UINT flags, POINT p);
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnVScroll(UINT code, UINT pos, HWND bar);
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonDown(UINT flags, POINT p);
    DECLARE_MESSAGE_MAP()

private:
    int VisibleWidth() const;
    int VisibleHeight() const;
    void DrawContent(HDC dc, int width, int height);
};
