#include "controls/my_grad_list_win.h"

#include "controls/control_window_win.h"
#include "controls/font_sample_win.h"
#include "controls/screen_scale.h"
#include "effects/tool_gradation.h"
#include "framework/win/gdi.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// WM_SIZE, WM_MOUSEMOVE, WM_VSCROLL, WM_TIMER and WM_RBUTTONUP take the default processing.
BEGIN_MESSAGE_MAP(MyGradList, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

MyGradList::~MyGradList() = default;

int MyGradList::CreateFromPlaceholder(HWND placeholder) {
    if (!ReplacePlaceholder(*this, placeholder, ClientEdge ? WS_EX_CLIENTEDGE : 0, WS_CHILD | WS_VISIBLE | WS_GROUP))
        return 0;
    UpdateItemSize();
    Swatch = NewImage(ScaleDpi(50), ScaleDpi(50));
    SetBackgroundColor(RGB(255, 255, 255));
    return 1;
}

void MyGradList::UpdateItemSize() {
    if (!m_hWnd) return;
    RECT r;
    GetWindowRect(&r);
    SwatchStripCore::UpdateItemSize(r.bottom - r.top, GetSystemMetrics(SM_CYHSCROLL));
}

void MyGradList::SetGradientGroup(GradationGroup* group) {
    Gradients = group;
    UpdateScrollBarVisibility();
}

void MyGradList::SetImageItems(std::vector<RockTextureItem*>* items) {
    Images = items;
    UpdateScrollBarVisibility();
}

void MyGradList::SetBackgroundColor(COLORREF color) { BackgroundColor = OpaqueArgb(color); }

// ---- Hooks of the core ----

int MyGradList::WindowWidth() const {
    if (!m_hWnd) return 0;
    RECT r;
    GetWindowRect(&r);
    return r.right - r.left;
}

void MyGradList::ShowBar(bool show) {
    if (m_hWnd) ::ShowScrollBar(m_hWnd, SB_HORZ, show ? TRUE : FALSE);
}

void MyGradList::SetBar(int max, int page, int position) {
    if (!m_hWnd) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page > 0 ? page : 0);
    si.nPos = position;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
}

bool MyGradList::NotifySelection(int index) {
    if (!m_hWnd) return true;
    const std::shared_ptr<const bool> alive = AliveFlag();
    NMHDR hdr{};
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = kStripSelectNotify;
    hdr.code = static_cast<UINT>(index);
    ::SendMessageW(GetParent(), WM_NOTIFY, kStripSelectNotify, reinterpret_cast<LPARAM>(&hdr));
    return *alive && m_hWnd;
}

void MyGradList::RepaintNow() {
    if (!m_hWnd) return;
    Invalidate(FALSE);
    UpdateWindow();
}

// ---- Messages ----

BOOL MyGradList::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && OnKeyDown(static_cast<int>(msg->wParam))) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL MyGradList::OnEraseBkgnd(HDC) { return TRUE; }  // the paint covers the whole window

void MyGradList::OnPaint() {
    PaintDC paint(m_hWnd);
    RECT r;
    GetWindowRect(&r);
    MemoryDC mem(paint.dc(), r.right - r.left, r.bottom - r.top);
    if (!mem.ok()) return;
    PaintContent(mem.dc());
    mem.CopyTo(paint.dc());
}

void MyGradList::OnLButtonDown(UINT, POINT p) {
    SetCapture();
    SetFocus();
    OnPress(p.x);
    Default();
}

void MyGradList::OnLButtonUp(UINT, POINT p) {
    ReleaseCapture();
    if (!OnRelease(p.x)) return;
    Default();
}

void MyGradList::OnHScroll(UINT code, UINT pos, HWND) {
    Scroll(static_cast<int>(code), static_cast<int>(pos));
    Invalidate(FALSE);
    Default();
}

// ---- Painting ----

void MyGradList::PaintContent(HDC dc) {
    if (!GdiplusReady()) return;
    GraphicsOn g(dc);
    if (!g.get()) return;
    GdipSetInterpolationMode(g.get(), InterpolationModeHighQuality);
    GdipSetSmoothingMode(g.get(), SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(g.get(), PixelOffsetModeHighQuality);
    GdipGraphicsClear(g.get(), BackgroundColor);
    DrawItems(g.get(), WindowWidth());
}

void MyGradList::DrawItems(GpGraphics* g, int width) {
    for (const StripCell& cell : VisibleCells(width)) {
        if (Gradients) DrawGradientItem(g, cell.x, 0, cell.index);
        if (Images) DrawImageItem(g, cell.x, 0, cell.index);
    }
}

void MyGradList::DrawGradientItem(GpGraphics* g, int x, int y, int index) {
    if (!Gradients || index < 0 || index >= Gradients->Count() || !Swatch) return;
    const GradationItem& item = (*Gradients)[index];
    WString caption = item.Name;
    if (item.Modified) caption += u"*";
    const bool painted = PaintGradation(&item, Swatch.get());
    DrawCell(g, x, y, index, painted, caption);
}

void MyGradList::DrawImageItem(GpGraphics* g, int x, int y, int index) {
    if (!Images || index < 0 || index >= static_cast<int>(Images->size()) || !Swatch) return;
    RockTextureItem* item = (*Images)[static_cast<size_t>(index)];
    if (!item) return;
    // A texture that does not load is tried again at the next paint.
    if (!item->Image) LoadImageWithAlpha(item->Path, item->Image, nullptr, ImageUse::Texture);
    bool painted = false;
    if (item->Image && !item->Image->Empty()) {
        // Cleared first, so a texture's transparent parts do not show the cell before it.
        Swatch->Clear(0);
        WrappedBitmap target(*Swatch);
        GraphicsOn sg(target.image());
        painted = sg.get() && DrawImageRect(sg.get(), *item->Image, 0, 0, float(Swatch->Width), float(Swatch->Height));
    }
    DrawCell(g, x, y, index, painted, item->Name);
}

void MyGradList::DrawCell(GpGraphics* g, int x, int y, int index, bool swatchPainted, const WString& caption) {
    const bool selected = index == CurSel;
    if (selected) FillRectArgb(g, OpaqueArgb(GetSysColor(COLOR_HIGHLIGHT)), float(x), float(y), float(ItemWidth), float(ItemHeight));
    if (swatchPainted) DrawImageAt(g, *Swatch, x + (ItemWidth - Swatch->Width) / 2, y + ScaleDpi(2));
    QxMyFontData text;
    text.Text = caption;
    text.FaceName = u"MS Shell Dlg";
    text.Size = ScaleDpi(12);
    text.Color = selected ? OpaqueArgb(GetSysColor(COLOR_HIGHLIGHTTEXT)) : 0xFF000000u;
    text.LayoutRect = TextBox{float(x), float(ItemHeight - ScaleDpi(4) - ScaleDpi(12)), float(ItemWidth), float(ItemHeight)};
    text.CenterFlags = kCenterHorizontally;
    DrawTextRequest(g, text);
}
