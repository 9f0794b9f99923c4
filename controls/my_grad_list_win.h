// MyGradList: the swatch strip. One row of cells, each a swatch with a caption under it, shows
// either a gradient group (each swatch painted from its gradient) or rock textures (each image
// scaled into the swatch), scrolled with the window's own horizontal bar. A click or an arrow key
// selects a cell and tells the parent through WM_NOTIFY 1001 with the cell's index as code.
//
// The row's arithmetic is SwatchStripCore; this class is its window. Swatch is an Image32 drawn
// one pixel to one pixel.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/rock_texture_item.h"
#include "controls/swatch_strip_core.h"
#include "framework/image32.h"
#include "framework/win/wnd.h"
#include "host/gradation.h"

class MyGradList : public CWnd, public SwatchStripCore {
public:
    MyGradList() = default;
    ~MyGradList() override;

    std::unique_ptr<Image32> Swatch;  // ScaleDpi(50) square, made by CreateFromPlaceholder
    int ClientEdge = 0;
    uint32_t BackgroundColor = 0xFF000000u;  // GDI+ ARGB; opaque white once created

    // Takes the placeholder control's place (id, parent, rectangle, tab order). 0 without one or
    // when creation fails.
    int CreateFromPlaceholder(HWND placeholder);
    int CreateFromPlaceholder(CWnd* placeholder) { return CreateFromPlaceholder(placeholder ? placeholder->m_hWnd : nullptr); }
    // Cells from the window's height as it is now; a later resize keeps them.
    void UpdateItemSize();
    // The lists belong to the owner and must outlive the window.
    void SetGradientGroup(GradationGroup* group);
    void SetImageItems(std::vector<RockTextureItem*>* items);
    int GetCurSel() const { return CurSel; }
    void SetBackgroundColor(COLORREF color);

    // The strip's picture on dc (the window's size), as a paint draws it.
    void PaintContent(HDC dc);

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()

protected:
    int WindowWidth() const override;
    void ShowBar(bool show) override;
    void SetBar(int max, int page, int position) override;
    bool NotifySelection(int index) override;
    void RepaintNow() override;

private:
    void DrawItems(Gdiplus::GpGraphics* g, int width);
    void DrawGradientItem(Gdiplus::GpGraphics* g, int x, int y, int index);
    void DrawImageItem(Gdiplus::GpGraphics* g, int x, int y, int index);
    // Highlight, swatch (when it holds this cell's picture) and caption of a cell.
    void DrawCell(Gdiplus::GpGraphics* g, int x, int y, int index, bool swatchPainted, const WString& caption);
};
