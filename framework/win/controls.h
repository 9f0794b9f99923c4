// Thin objects over the system's controls: their messages as member functions, and the owner-draw
// notices the parent reflects back to them as virtual functions.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "framework/win/wnd.h"
#include "framework/win/wtext.h"

// Owner-drawn controls get WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM back from
// their parent as these calls.
class OwnerDrawn : public CWnd {
public:
    // OnChildNotify reports the message as handled even when this empty body runs, so an
    // owner-drawn control without an override gets no default drawing.
    virtual void DrawItem(DRAWITEMSTRUCT*) {}
    // Without an override the sizes already in the structure stand.
    virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
    // Overrides return -1, 0 or 1 for before, equal or after. The 0 here makes all items equal, so
    // a sorted owner-drawn list without strings gets no useful order.
    virtual int CompareItem(COMPAREITEMSTRUCT*) { return 0; }
    virtual void DeleteItem(DELETEITEMSTRUCT*) {}
    bool OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class CButton : public OwnerDrawn {
public:
    // 0 is unchecked, 1 checked and 2 the third state of a three-state button.
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // Several facts share this value, so test it with a mask: a checked button with the focus
    // gives 1 | 8 = 9.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes the pressed look without clicking: the parent gets no command.
    void SetState(BOOL pushed) const { SendMessage(BM_SETSTATE, pushed); }
    // Returns the bitmap set before, or null. The button deletes neither one, so both stay the
    // caller's to free.
    HBITMAP SetBitmap(HBITMAP bitmap) const {
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) const { SendMessage(BM_SETSTYLE, style, redraw); }
};

// Results are the raw message results: CB_ERR (-1) for a bad index or no match, CB_ERRSPACE (-2)
// when a string can't be stored. Check for a negative value before using one as an index.
class CComboBox : public OwnerDrawn {
public:
    // In a sorted combo box the new item may land anywhere, so take its index from the result.
    int AddString(const WString& s) const { return Int(SendMessage(CB_ADDSTRING, 0, Text(s))); }
    // Index -1 appends. The item stays where it is put, even in a sorted combo box.
    int InsertString(int index, const WString& s) const { return Int(SendMessage(CB_INSERTSTRING, index, Text(s))); }
    // Returns the number of items left. Later items move down by one, so delete from the end when
    // looping by index.
    int DeleteString(int index) const { return Int(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return Int(SendMessage(CB_GETCURSEL)); }
    // Index -1 clears the selection and also returns -1, which is no failure then. The parent gets
    // no selection-change notice for a change made by this call.
    int SetCurSel(int index) const { return Int(SendMessage(CB_SETCURSEL, index)); }
    int SetItemData(int index, DWORD_PTR data) const { return Int(SendMessage(CB_SETITEMDATA, index, static_cast<LPARAM>(data))); }
    // An error comes back as -1 with all bits set, the same as a stored value of -1.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, index)); }
    WString GetLBText(int index) const;
    // The search starts after `start` and wraps round to the top; -1 searches the whole list.
    int FindStringExact(int start, const WString& s) const { return Int(SendMessage(CB_FINDSTRINGEXACT, start, Text(s))); }
    // Matches the beginning of an item, so "ab" also selects "abc"; FindStringExact wants the
    // whole text.
    int SelectString(int start, const WString& s) const { return Int(SendMessage(CB_SELECTSTRING, start, Text(s))); }
    // index -1: the selection field.
    int SetItemHeight(int index, UINT height) const { return Int(SendMessage(CB_SETITEMHEIGHT, index, height)); }
    int GetItemHeight(int index) const { return Int(SendMessage(CB_GETITEMHEIGHT, index)); }
    void ShowDropDown(BOOL show = TRUE) const { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }

private:
    // Narrowing from 64 bits keeps small indexes and the negative error codes intact: -1 stays -1.
    static int Int(LRESULT r) { return static_cast<int>(r); }
    static LPARAM Text(const WString& s) { return reinterpret_cast<LPARAM>(W(s)); }
};

// Follows the combo box conventions: negative results are errors, searches start after `start` and
// wrap, and inserting at -1 appends.
class CListBox : public OwnerDrawn {
public:
    int AddString(const WString& s) const { return Int(SendMessage(LB_ADDSTRING, 0, Text(s))); }
    int InsertString(int index, const WString& s) const { return Int(SendMessage(LB_INSERTSTRING, index, Text(s))); }
    int DeleteString(int index) const { return Int(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() const { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(LB_GETCOUNT)); }
    // Meant for single-selection lists, where -1 means nothing is selected; with multiple
    // selection the result is the item with the focus.
    int GetCurSel() const { return Int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) const { return Int(SendMessage(LB_SETCURSEL, index)); }
    int SetItemData(int index, DWORD_PTR data) const { return Int(SendMessage(LB_SETITEMDATA, index, static_cast<LPARAM>(data))); }
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, index)); }
    WString GetText(int index) const;
    // Counts characters without the terminating null; GetText adds one for it.
    int GetTextLen(int index) const { return Int(SendMessage(LB_GETTEXTLEN, index)); }
    int FindString(int start, const WString& s) const { return Int(SendMessage(LB_FINDSTRING, start, Text(s))); }
    int FindStringExact(int start, const WString& s) const { return Int(SendMessage(LB_FINDSTRINGEXACT, start, Text(s))); }
    int SelectString(int start, const WString& s) const { return Int(SendMessage(LB_SELECTSTRING, start, Text(s))); }
    // The index counts for lists with variable item heights; with one common height it must be 0.
    int SetItemHeight(int index, UINT height) const { return Int(SendMessage(LB_SETITEMHEIGHT, index, height)); }
    int GetItemHeight(int index) const { return Int(SendMessage(LB_GETITEMHEIGHT, index)); }
    // The rectangle is in the list box's client coordinates.
    int GetItemRect(int index, RECT* r) const { return Int(SendMessage(LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(r))); }
    int GetTopIndex() const { return Int(SendMessage(LB_GETTOPINDEX)); }
    // Near the end the list scrolls as far as it can, so the item may show below the top row.
    int SetTopIndex(int index) const { return Int(SendMessage(LB_SETTOPINDEX, index)); }
    // Width in pixels, for multi-column list boxes.
    void SetColumnWidth(int width) const { SendMessage(LB_SETCOLUMNWIDTH, width); }

private:
    static int Int(LRESULT r) { return static_cast<int>(r); }
    static LPARAM Text(const WString& s) { return reinterpret_cast<LPARAM>(W(s)); }
};

class CEdit : public CWnd {
public:
    void SetSel(int start, int end, BOOL noScroll = FALSE) const {
        // 0 and -1 select all the text; a start of -1 removes the selection.
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        // Setting the selection doesn't scroll by itself, so a caret out of view is brought in
        // here.
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    void GetSel(int& start, int& end) const;
    // With nothing selected the text is inserted at the caret. Unless canUndo is set, the user
    // can't undo the change.
    void ReplaceSel(const WString& s, BOOL canUndo = FALSE) const {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(W(s)));
    }
    // Limits what the user can enter, not text set by the program. 0 stands for the control's
    // largest limit, not for no text.
    void SetLimitText(UINT max) const { SendMessage(EM_SETLIMITTEXT, max); }
    // An empty edit still counts one line, and wrapped lines count separately.
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Left goes into the low word and right into the high word: 4 and 6 pack to 0x00060004.
    void SetMargins(UINT left, UINT right) const { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right)); }
    void SetReadOnly(BOOL readOnly = TRUE) const { SendMessage(EM_SETREADONLY, readOnly); }
};

class CSliderCtrl : public CWnd {
public:
    void SetRange(int min, int max, BOOL redraw = FALSE) const {
        // Separate messages carry full 32-bit limits, where the combined one has 16 bits for each.
        // The first doesn't redraw, so the slider repaints at most once.
        SendMessage(TBM_SETRANGEMIN, FALSE, min);
        SendMessage(TBM_SETRANGEMAX, redraw, max);
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    // The control clamps pos to its range, so set the range first.
    void SetPos(int pos) const { SendMessage(TBM_SETPOS, TRUE, pos); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // Takes effect on sliders with the automatic ticks style.
    void SetTicFreq(int freq) const { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
    void SetPageSize(int size) const { SendMessage(TBM_SETPAGESIZE, 0, size); }
    void SetLineSize(int size) const { SendMessage(TBM_SETLINESIZE, 0, size); }
};

class CSpinButtonCtrl : public CWnd {
public:
    // A lower limit above the upper one reverses the arrows' direction.
    void SetRange32(int lower, int upper) const { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange32(int& lower, int& upper) const {
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    }
    // Returns the position before the call; a value outside the range is clamped.
    int SetPos32(int pos) const { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    // `error` becomes TRUE when the value can't be read, for example when the buddy holds no valid
    // number.
    int GetPos32(BOOL* error = nullptr) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    // Returns the previous buddy window.
    HWND SetBuddy(HWND buddy) const { return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy))); }
};

// Works on a scroll bar that is a window of its own, hence SB_CTL with its handle. The :: prefix
// reaches the system functions, which the members' names would otherwise hide.
class CScrollBar : public CWnd {
public:
    BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE) const {
        // The size is filled in here, but the caller must set fMask to say which fields count. The
        // result is the thumb position, so 0 need not mean failure.
        info->cbSize = sizeof *info;
        return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    }
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const {
        info->cbSize = sizeof *info;
        // Overwrites the caller's fMask; the default asks for every field, including the thumb's
        // position during a drag.
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, info);
    }
    // Returns the previous position, which may rightly be 0.
    int SetScrollPos(int pos, BOOL redraw = TRUE) const { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    void SetScrollRange(int min, int max, BOOL redraw = TRUE) const { ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw); }
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int index, const WString& heading, int format = LVCFMT_LEFT, int width = -1) const;
    int InsertItem(int index, const WString& text) const;
    BOOL SetItemText(int item, int subItem, const WString& text) const;
    WString GetItemText(int item, int subItem) const;
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The search leaves out `start` itself. Begin with -1 and pass each result back in until -1
    // returns, for example to visit all selected items.
    int GetNextItem(int start, UINT flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
    BOOL SetItemState(int item, UINT state, UINT mask) const;
    // The zero mask replaces the whole set of extended styles, so anything missing from `style` is
    // switched off. Returns the old set.
    DWORD SetExtendedStyle(DWORD style) const { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
    BOOL SetItemData(int item, DWORD_PTR data) const;
    DWORD_PTR GetItemData(int item) const;
};
