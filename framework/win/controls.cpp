/*
 * Sends window messages for the control calls that need a buffer or a structure, and turns
 * owner-draw messages back into virtual calls. Those messages go to the parent window, whose
 * RouteMessage finds the control's object and calls OnChildNotify on it. Text reads size a buffer,
 * let the control fill it, and convert as many characters as the control says it copied. The
 * objects hold no copy of items or text; each call asks the window again.
 */
#include "framework/win/controls.h"

#include <string>

bool OwnerDrawn::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        *result = TRUE;
        return true;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
        *result = TRUE;
        return true;
    // The sort order itself is the answer here, so it goes back as it is; the other three cases
    // answer TRUE for handled.
    case WM_COMPAREITEM:
        *result = CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lp));
        return true;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lp));
        *result = TRUE;
        return true;
    default:
        return CWnd::OnChildNotify(message, wp, lp, result);
    }
}

WString CComboBox::GetLBText(int index) const {
    const LRESULT n = SendMessage(CB_GETLBTEXTLEN, index);
    // An error (-1) and an empty item both give an empty string, so a caller can't tell them
    // apart.
    if (n == CB_ERR || n <= 0) return WString();
    // The length leaves out the terminating null: 5 characters need a buffer of 6.
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    const LRESULT got = SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&buf[0]));
    return got == CB_ERR ? WString() : FromW(buf.c_str(), static_cast<size_t>(got));
}

WString CListBox::GetText(int index) const {
    const LRESULT n = SendMessage(LB_GETTEXTLEN, index);
    if (n == LB_ERR || n <= 0) return WString();
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    // The length asked for first may exceed the real text, so the string is cut to the count
    // returned here.
    const LRESULT got = SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(&buf[0]));
    return got == LB_ERR ? WString() : FromW(buf.c_str(), static_cast<size_t>(got));
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    // Both ends come through 32-bit out parameters, because the packed return value has just 16
    // bits for each.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

int CListCtrl::InsertColumn(int index, const WString& heading, int format, int width) const {
    LVCOLUMNW col{};
    // A negative width leaves LVCF_WIDTH out, so the control ignores cx.
    col.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
    col.fmt = format;
    col.cx = width;
    col.pszText = const_cast<wchar_t*>(W(heading));
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int index, const WString& text) const {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(W(text));
    // A list that sorts itself may place the item elsewhere, so later calls need the returned
    // index; -1 means failure.
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, const WString& text) const {
    LVITEMW item{};
    // The row travels in wParam and this message needs no mask. Subitem 0 is the item's own label.
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t*>(W(text));
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

WString CListCtrl::GetItemText(int index, int subItem) const {
    // Room for 1023 characters and the null; longer text is cut.
    std::wstring buf(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = &buf[0];
    item.cchTextMax = static_cast<int>(buf.size());
    const LRESULT n = SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return FromW(buf.c_str(), n > 0 ? static_cast<size_t>(n) : 0);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) const {
    LVITEMW item{};
    // Bits outside mask keep their value. Index -1 applies the change to every item.
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // Failure gives 0, the same as an item whose stored value is 0.
    if (!SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<DWORD_PTR>(item.lParam);
}
