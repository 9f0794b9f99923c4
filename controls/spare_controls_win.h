// Controls the library carries for its own use later: an edit box and a list view without
// behaviour of their own, a size grip for a parent's bottom-right corner, and a picture control
// that shows one image, fitted or at its size, on a background colour.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/image32.h"
#include "framework/win/controls.h"

// Their message maps are their bases'.
class MyEdit : public CEdit {};
class MyListCtrl : public CListCtrl {};

class FSizeBox : public CScrollBar {
public:
    // A size grip over the parent's bottom-right corner, last among the parent's children (so
    // nothing covers it); 0 without a parent or when the window cannot be made.
    // A size grip over the parent's bottom-right corner, last among the parent's children; 0
    // without a parent or when the window cannot be made.
    int Create(CWnd* parent, UINT id);
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT message);
    DECLARE_MESSAGE_MAP()
};

class QxMyMark : public CWnd {
public:
    std::unique_ptr<Image32> Image;
    uint32_t BackgroundColor = 0xFFFFFFFFu;  // ARGB
    int FitMode = 0;  // 1: scaled into the window keeping its ratio and centred; 0: at (0, 0), its own size

    // The control's own window in rect of parent; 1 on success.
    int Create(const RECT& rect, HWND parent, UINT id);
    void SetImage(std::unique_ptr<Image32> image);
    void SetFitMode(int fit);
    void SetBackgroundColor(uint32_t argb);

    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
