/*
 * Draws each row of a font-name list by writing the name large on a scratch bitmap, reading the
 * pixels back to find the ink, and stretching just that part into the row. DrawItem drives it all:
 * EnsureWorkSurface makes the surface, WriteName fills it, and FindInk and StretchInk work out the
 * source and target sizes. The bitmap, the pixel buffer and InkRect are reused, so they describe
 * only the last row drawn.
 */
#include "controls/my_combo_box_win.h"
#include "framework/win/gdi.h"

#include <string>

#include "framework/win/wtext.h"

MyComboBox::MyComboBox() = default;

bool MyComboBox::EnsureWorkSurface() {
    // Made at the first row drawn: a combo box that never draws (a window-less dialog's) costs
    // no screen bitmap and no buffer.
    if (!WorkBitmap) {
        HDC screen = GetDC(nullptr);
        WorkBitmap = CreateCompatibleBitmap(screen, kWorkWidth, kWorkHeight);
        ReleaseDC(nullptr, screen);
    }
    if (WorkBitmap && WorkPixels.empty()) WorkPixels.resize(size_t(kWorkWidth) * kWorkHeight * 3);
    return WorkBitmap != nullptr;
}

MyComboBox::~MyComboBox() {
    if (WorkBitmap) DeleteObject(WorkBitmap);
}

void MyComboBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
    // Without a window the rectangle stays zero and the width is reported as 0.
    RECT r{};
    if (m_hWnd) GetClientRect(&r);
    mis->itemHeight = 18;
    mis->itemWidth = static_cast<UINT>(r.right - r.left);
}

// Repaints the whole surface, so nothing of the previous name remains. With plainWhite, back and
// ink are ignored and the text keeps a new DC's default black.
void MyComboBox::WriteName(HFONT font, const wchar_t* text, COLORREF back, COLORREF ink, bool plainWhite) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ oldBitmap = SelectObject(mem, WorkBitmap);
    HGDIOBJ oldFont = SelectObject(mem, font);
    if (plainWhite) {
        PatBlt(mem, 0, 0, kWorkWidth, kWorkHeight, WHITENESS);
    } else {
        HBRUSH brush = CreateSolidBrush(back);
        RECT all{0, 0, kWorkWidth, kWorkHeight};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        SetTextColor(mem, ink);
    }
    SetBkMode(mem, TRANSPARENT);
    TextOutW(mem, 0, 0, text, static_cast<int>(wcslen(text)));
    // The bitmap must leave this DC: GetDIBits needs it unselected, and it can be selected into
    // only one DC at a time.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

void MyComboBox::DrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis || dis->CtlType != ODT_COMBOBOX || dis->CtlID != 11001) return;
    const RECT r = dis->rcItem;
    HDC dc = dis->hDC;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    }
    // An empty box is drawn with itemID -1; it gets the background alone.
    if (static_cast<int>(dis->itemID) >= 0 && EnsureWorkSurface()) {
        const WString face = GetLBText(static_cast<int>(dis->itemID));
        const int charset = static_cast<int>(GetItemData(static_cast<int>(dis->itemID)));
        // A symbol face draws pictures: its name is written in the fallback face instead.
        const bool symbol = charset == SYMBOL_CHARSET;
        std::wstring text = W(face);
        if (symbol) text += L" (SYMBOL)";
        // A negative height asks for the character height, not the cell height with its internal
        // leading.
        HFONT font = CreateFontW(-50, 0, 0, 0, 400, FALSE, FALSE, FALSE,
                                 symbol ? DEFAULT_CHARSET : static_cast<BYTE>(charset), 0, 0, DRAFT_QUALITY, 0,
                                 symbol ? L"ＭＳ Ｐゴシック" : W(face));
        // Measured in black on white even for a selected row, since a highlight background would
        // itself count as ink.
        WriteName(font, text.c_str(), 0, 0, true);

        std::fill(WorkPixels.begin(), WorkPixels.end(), 0);
        BITMAPINFO bi = TopDownDib(kWorkWidth, kWorkHeight, 24);
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, WorkBitmap, 0, kWorkHeight, WorkPixels.data(), &bi, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // 24-bit DIB rows are padded to a multiple of 4 bytes; 1000 x 3 = 3000 already is one, so
        // the stride has no padding.
        InkRect = FindInk(WorkPixels.data(), kWorkWidth, kWorkHeight, kWorkWidth * 3, InkRule::NotWhite);

        // The same text and font at the same origin, so InkRect still fits this recoloured copy.
        if (selected)
            WriteName(font, text.c_str(), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), false);

        // No ink, or ink of one row or column, has no size to stretch: the row stays plain.
        const InkStretch stretch = StretchInk(InkRect, ItemDrawHeight - 4);
        // With ItemDrawHeight 14 the picture is 10 rows high, starting 2 pixels down the 18-pixel
        // row.
        if (stretch.drawable) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, WorkBitmap);
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);  // the picture stays in its item
            // HALFTONE averages source pixels when shrinking and needs the brush origin set again
            // afterwards; RestoreDC undoes both, along with the clip.
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            // InkRect's right and bottom are inclusive, hence the + 1: ink in columns 3 to 42 is
            // 40 wide.
            StretchBlt(dc, r.left + 4, r.top + 2, stretch.width, stretch.height, mem, InkRect.left, InkRect.top,
                       InkRect.right - InkRect.left + 1, InkRect.bottom - InkRect.top + 1, SRCCOPY);
            RestoreDC(dc, saved);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        DeleteObject(font);
    }
    if (selected) DrawFocusRect(dc, &r);
}
