// Window objects: a C++ object per window handle, message maps chained from a class to its base,
// default processing through the window's previous procedure, and reflection of the notices a
// control sends its parent (commands, notifications, owner drawing, control colours) back to the
// control's own object.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/wstring.h"

class CWnd;

// One row of a message map. For WM_COMMAND and WM_NOTIFY rows `code` is the notification code and
// [firstId, lastId] the control ids they take; other rows match on `message` alone. Reflected
// rows (a control's own handlers for what it sent its parent) carry kReflectBase + message.
struct MessageEntry {
    UINT message;
    UINT code;
    UINT firstId;
    UINT lastId;
    bool (*call)(CWnd* wnd, WPARAM wp, LPARAM lp, LRESULT* result);
};

struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;  // ended by a row whose call is null
};

constexpr UINT kReflectBase = 0xBC00;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object of a window this framework created or subclassed; null for any other window.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // ---- Creation, attachment ----
    // Creates a window of a class registered with RegisterWindowClass (or of a system class, which
    // is then subclassed). The object owns the window: deleting it destroys the window.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                  const RECT& rect, HWND parent, UINT id);
    // Routes an existing window's messages through this object (a control of a dialog template).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window back its own procedure and forgets it.
    HWND UnsubclassWindow();
    // Associates a window without routing its messages here.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    virtual BOOL DestroyWindow();

    // ---- Messages ----
    virtual const MessageMap* GetMessageMap() const;
    static const MessageMap* ThisMessageMap();
    virtual LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp);
    // Looks the message up in the maps (with the framework's own routing for commands,
    // notifications, owner drawing and colours); true when a handler took it.
    virtual bool OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
    virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
    // A control's chance to handle what it sent its parent; true when handled.
    virtual bool OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    // Keyboard and mouse messages on their way to any window inside this one; TRUE consumes.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called after the last message (WM_NCDESTROY) once the object has let go of its window.
    virtual void PostNcDestroy() {}

    // The window's previous procedure (or the class default) with the message being handled.
    LRESULT Default();
    LRESULT DefWindowProc(UINT message, WPARAM wp, LPARAM lp);
    // Stays true while the object lives: a handler that calls out (a notice sent to its parent)
    // checks it before touching the object again.
    std::shared_ptr<const bool> AliveFlag() const { return alive_; }
    // The message being handled, as it arrived.
    const MSG* GetCurrentMessage() const { return &current_; }

    LRESULT SendMessage(UINT message, WPARAM wp = 0, LPARAM lp = 0) const {
        return ::SendMessageW(m_hWnd, message, wp, lp);
    }
    BOOL PostMessage(UINT message, WPARAM wp = 0, LPARAM lp = 0) const {
        return ::PostMessageW(m_hWnd, message, wp, lp);
    }

    // ---- Thin window operations ----
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    CWnd* GetParentWnd() const { return FromHandlePermanent(::GetParent(m_hWnd)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void ShowDlgItem(int id, int cmd) const;
    void EnableDlgItem(int id, BOOL enable) const;
    void SetDlgItemText(int id, const WString& text) const;
    WString GetDlgItemText(int id) const;
    void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) const {
        ::MoveWindow(m_hWnd, x, y, w, h, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) const {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, r, erase); }
    BOOL UpdateWindow() const { return ::UpdateWindow(m_hWnd); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    void SetWindowText(const WString& text) const;
    WString GetWindowText() const;
    void SetFont(HFONT font, BOOL redraw = TRUE) const {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    UINT_PTR SetTimer(UINT_PTR id, UINT ms) const { return ::SetTimer(m_hWnd, id, ms, nullptr); }
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
    HWND SetCapture() const { return ::SetCapture(m_hWnd); }
    bool HasCapture() const { return m_hWnd && ::GetCapture() == m_hWnd; }
    int SetWindowRgn(HRGN region, BOOL redraw) const { return ::SetWindowRgn(m_hWnd, region, redraw); }

protected:
    // The object's window went away (WM_NCDESTROY seen, or a detach): forget it.
    void ForgetWindow();

private:
    friend LRESULT CALLBACK FrameworkWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
    LRESULT Dispatch(UINT message, WPARAM wp, LPARAM lp);
    // The default processing of a message whose handler threw; wnd is null when the handler
    // deleted the object.
    static LRESULT DefaultAfterThrow(CWnd* wnd, HWND hwnd, WNDPROC previous, UINT message, WPARAM wp, LPARAM lp) noexcept;
    bool RouteMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    bool FindAndCall(UINT message, UINT code, UINT id, WPARAM wp, LPARAM lp, LRESULT* result);
    bool ReflectToChild(HWND child, UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    void Bind(HWND hwnd);

    WNDPROC previous_ = nullptr;  // the window's own procedure while subclassed; null: DefWindowProc
    bool owns_ = false;           // made by CreateEx or a dialog: deleting the object destroys it
    MSG current_{};
    std::shared_ptr<bool> alive_;  // false once the object is gone; a handler's caller checks it
};

// The procedure of every window class this framework registers.
LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// Registers (once per module) a window class whose messages reach CWnd objects; returns its name.
// Classes go at UnregisterWindowClasses, which the library's unload calls.
const wchar_t* RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                                   HICON icon = nullptr);
void UnregisterWindowClasses();

// The module whose resources and window classes the framework uses: the library while a call runs
// in its module state, else the module this code is linked into.
HINSTANCE FrameworkInstance();

// One message of a loop the framework runs: the PreTranslateMessage walk from the message's window
// up to its top-level window, then the dialog keys of a framework dialog at the top; false when
// one of them consumed it, else it has been translated and dispatched.
bool ProcessFrameworkMessage(MSG& msg);
// The walk alone; true when a window consumed the message.
bool PreTranslateFrameworkMessage(MSG* msg);

// ---- Message map declarations ----
// In the class:     DECLARE_MESSAGE_MAP()
// In its source:    BEGIN_MESSAGE_MAP(MyClass, BaseClass) ... rows ... END_MESSAGE_MAP()

#define DECLARE_MESSAGE_MAP()                          \
public:                                                \
    static const MessageMap* ThisMessageMap();         \
    const MessageMap* GetMessageMap() const override;  \
                                                       \
private:

#define BEGIN_MESSAGE_MAP(Class, Base)                                                     \
    const MessageMap* Class::GetMessageMap() const { return ThisMessageMap(); }           \
    const MessageMap* Class::ThisMessageMap() {                                            \
        using ThisClass = Class;                                                           \
        using BaseClass = Base;                                                            \
        static const MessageEntry entries[] = {
#define END_MESSAGE_MAP()                                        \
    {0, 0, 0, 0, nullptr}};                                      \
    static const MessageMap map{BaseClass::ThisMessageMap(), entries}; \
    return &map;                                                 \
    }

namespace msgmap {

template <class M>
struct MemberOf;
template <class R, class C, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::Class;
template <auto F>
ClassOf<F>* Self(CWnd* w) {
    return static_cast<ClassOf<F>*>(w);
}

inline POINT PointOf(LPARAM lp) {
    return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

// Each thunk unpacks one message form into a typed handler.
template <auto F> bool Void(CWnd* w, WPARAM, LPARAM, LRESULT* r) { (Self<F>(w)->*F)(); *r = 0; return true; }
template <auto F> bool Generic(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) { *r = (Self<F>(w)->*F)(wp, lp); return true; }
template <auto F> bool EraseBkgnd(CWnd* w, WPARAM wp, LPARAM, LRESULT* r) {
    *r = (Self<F>(w)->*F)(reinterpret_cast<HDC>(wp)); return true;
}
template <auto F> bool Size(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<UINT>(wp), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
    *r = 0; return true;
}
template <auto F> bool Move(CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); *r = 0; return true;
}
template <auto F> bool Mouse(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<UINT>(wp), PointOf(lp)); *r = 0; return true;
}
template <auto F> bool Wheel(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    *r = (Self<F>(w)->*F)(GET_KEYSTATE_WPARAM(wp), GET_WHEEL_DELTA_WPARAM(wp), PointOf(lp)); return true;
}
template <auto F> bool Timer(CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { (Self<F>(w)->*F)(static_cast<UINT_PTR>(wp)); *r = 0; return true; }
template <auto F> bool Scroll(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); *r = 0; return true;
}
template <auto F, UINT kType> bool CtlColor(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    *r = reinterpret_cast<LRESULT>((Self<F>(w)->*F)(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), kType));
    return true;
}
template <auto F> bool NcHitTest(CWnd* w, WPARAM, LPARAM lp, LRESULT* r) { *r = (Self<F>(w)->*F)(PointOf(lp)); return true; }
template <auto F> bool SetCursor(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    *r = (Self<F>(w)->*F)(reinterpret_cast<HWND>(wp), LOWORD(lp), HIWORD(lp)); return true;
}
template <auto F> bool MinMax(CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(reinterpret_cast<MINMAXINFO*>(lp)); *r = 0; return true;
}
template <auto F> bool Activate(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(LOWORD(wp), reinterpret_cast<HWND>(lp), HIWORD(wp) != 0); *r = 0; return true;
}
template <auto F> bool Key(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); *r = 0; return true;
}
template <auto F> bool Focus(CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { (Self<F>(w)->*F)(reinterpret_cast<HWND>(wp)); *r = 0; return true; }
template <auto F> bool Create(CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    *r = (Self<F>(w)->*F)(reinterpret_cast<CREATESTRUCTW*>(lp)); return true;
}
template <auto F> bool ShowWnd(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<BOOL>(wp), static_cast<UINT>(lp)); *r = 0; return true;
}
template <auto F> bool ContextMenu(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(reinterpret_cast<HWND>(wp), PointOf(lp)); *r = 0; return true;
}
template <auto F> bool Notify(CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    *r = 0; (Self<F>(w)->*F)(reinterpret_cast<NMHDR*>(lp), r); return true;
}
template <auto F> bool CommandRange(CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { (Self<F>(w)->*F)(LOWORD(wp)); *r = 0; return true; }
template <auto F> bool DrawItem(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<int>(wp), reinterpret_cast<DRAWITEMSTRUCT*>(lp)); *r = TRUE; return true;
}
template <auto F> bool MeasureItem(CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<F>(w)->*F)(static_cast<int>(wp), reinterpret_cast<MEASUREITEMSTRUCT*>(lp)); *r = TRUE; return true;
}

}  // namespace msgmap

// Window messages with their usual handler forms.
#define ON_MESSAGE(msg, fn) {msg, 0, 0, 0, &msgmap::Generic<&ThisClass::fn>},  // LRESULT fn(WPARAM, LPARAM)
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &msgmap::Void<&ThisClass::OnPaint>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &msgmap::Void<&ThisClass::OnDestroy>},
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, &msgmap::Void<&ThisClass::OnMouseLeave>},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, &msgmap::EraseBkgnd<&ThisClass::OnEraseBkgnd>},  // BOOL (HDC)
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, &msgmap::Size<&ThisClass::OnSize>},  // void (UINT type, int cx, int cy)
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, &msgmap::Move<&ThisClass::OnMove>},  // void (int x, int y)
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnMouseMove>},  // void (UINT flags, POINT)
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnLButtonUp>},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnLButtonDblClk>},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnRButtonDown>},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, &msgmap::Mouse<&ThisClass::OnRButtonUp>},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, &msgmap::Wheel<&ThisClass::OnMouseWheel>},  // BOOL (UINT, short delta, POINT screen)
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &msgmap::Timer<&ThisClass::OnTimer>},  // void (UINT_PTR id)
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, &msgmap::Scroll<&ThisClass::OnHScroll>},  // void (UINT code, UINT pos, HWND bar)
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, &msgmap::Scroll<&ThisClass::OnVScroll>},
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, &msgmap::NcHitTest<&ThisClass::OnNcHitTest>},  // LRESULT (POINT screen)
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, &msgmap::SetCursor<&ThisClass::OnSetCursor>},  // BOOL (HWND, UINT hit, UINT msg)
#define ON_WM_GETMINMAXINFO() {WM_GETMINMAXINFO, 0, 0, 0, &msgmap::MinMax<&ThisClass::OnGetMinMaxInfo>},
#define ON_WM_ACTIVATE() {WM_ACTIVATE, 0, 0, 0, &msgmap::Activate<&ThisClass::OnActivate>},  // void (UINT state, HWND other, BOOL minimized)
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, &msgmap::Key<&ThisClass::OnKeyDown>},  // void (UINT key, UINT repeat, UINT flags)
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, &msgmap::Key<&ThisClass::OnKeyUp>},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, &msgmap::Key<&ThisClass::OnChar>},
#define ON_WM_SYSKEYDOWN() {WM_SYSKEYDOWN, 0, 0, 0, &msgmap::Key<&ThisClass::OnSysKeyDown>},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, &msgmap::Focus<&ThisClass::OnSetFocus>},  // void (HWND old)
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, &msgmap::Focus<&ThisClass::OnKillFocus>},  // void (HWND next)
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, &msgmap::Create<&ThisClass::OnCreate>},  // int (CREATESTRUCTW*)
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, &msgmap::ShowWnd<&ThisClass::OnShowWindow>},  // void (BOOL, UINT)
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, &msgmap::ContextMenu<&ThisClass::OnContextMenu>},  // void (HWND, POINT)
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, &msgmap::DrawItem<&ThisClass::OnDrawItem>},  // void (int id, DRAWITEMSTRUCT*)
#define ON_WM_MEASUREITEM() {WM_MEASUREITEM, 0, 0, 0, &msgmap::MeasureItem<&ThisClass::OnMeasureItem>},
// Every WM_CTLCOLOR* message: HBRUSH fn(HDC, HWND control, UINT CTLCOLOR_* type).
#define ON_WM_CTLCOLOR()                                                                    \
    {WM_CTLCOLORMSGBOX, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_MSGBOX>},    \
    {WM_CTLCOLOREDIT, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_EDIT>},        \
    {WM_CTLCOLORLISTBOX, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_LISTBOX>},  \
    {WM_CTLCOLORBTN, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_BTN>},          \
    {WM_CTLCOLORDLG, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_DLG>},          \
    {WM_CTLCOLORSCROLLBAR, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_SCROLLBAR>}, \
    {WM_CTLCOLORSTATIC, 0, 0, 0, &msgmap::CtlColor<&ThisClass::OnCtlColor, CTLCOLOR_STATIC>},

// Commands and notifications from child controls, by control id and code.
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, id, id, &msgmap::Void<&ThisClass::fn>},  // void fn()
#define ON_CONTROL(code, id, fn) {WM_COMMAND, code, id, id, &msgmap::Void<&ThisClass::fn>},
#define ON_COMMAND_RANGE(first, last, fn) {WM_COMMAND, 0, first, last, &msgmap::CommandRange<&ThisClass::fn>},  // void fn(UINT id)
#define ON_CONTROL_RANGE(code, first, last, fn) {WM_COMMAND, code, first, last, &msgmap::CommandRange<&ThisClass::fn>},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, static_cast<UINT>(code), id, id, &msgmap::Notify<&ThisClass::fn>},  // void fn(NMHDR*, LRESULT*)
// A control's own handlers for the notices it sends its parent.
#define ON_CONTROL_REFLECT(code, fn) {kReflectBase + WM_COMMAND, code, 0, 0xFFFF, &msgmap::Void<&ThisClass::fn>},
#define ON_NOTIFY_REFLECT(code, fn) {kReflectBase + WM_NOTIFY, static_cast<UINT>(code), 0, 0xFFFFFFFF, &msgmap::Notify<&ThisClass::fn>},
