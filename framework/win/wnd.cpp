#include "framework/win/wnd.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/win/app.h"
#include "framework/win/wtext.h"

namespace {

// Built on first use, so it is ready even for objects created during static initialisation.
std::unordered_map<HWND, CWnd*>& HandleMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// The object whose window of a framework class is being created: its first message binds it.
CWnd* g_creating = nullptr;

struct RegisteredClass {
    std::wstring name;
    HINSTANCE instance;
};
std::vector<RegisteredClass>& RegisteredClasses() {
    static std::vector<RegisteredClass> classes;
    return classes;
}

bool IsCommandOrNotify(UINT message) {
    // Reflected messages are shifted by kReflectBase; taking it off lets both forms be matched by
    // code and id.
    const UINT m = message >= kReflectBase ? message - kReflectBase : message;
    return m == WM_COMMAND || m == WM_NOTIFY;
}

// The color messages have consecutive numbers, so one range test covers them.
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

}  // namespace

HINSTANCE FrameworkInstance() {
    // A resource module set in the library's state wins. Otherwise the address of this function
    // tells which module holds the code, be it a program or a DLL, without raising its reference
    // count.
    if (HINSTANCE library = LibraryModuleState().ResourceInstance) return library;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&FrameworkInstance), &self);
    return self;
}

const wchar_t* RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                                   HICON icon) {
    HINSTANCE instance = FrameworkInstance();
    // A name already registered for this module is reused as it is; a different style, cursor,
    // brush or icon passed later has no effect.
    for (const RegisteredClass& c : RegisteredClasses())
        if (c.instance == instance && c.name == name) return c.name.c_str();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = FrameworkWndProc;
    wc.hInstance = instance;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (!RegisterClassExW(&wc)) {
        // A class left behind by an earlier load of this module points into code that is gone.
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
        UnregisterClassW(name, instance);
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    RegisteredClasses().push_back({name, instance});
    return RegisteredClasses().back().name.c_str();
}

// Windows of these classes must be gone first, because the system refuses to unregister a class
// still in use.
void UnregisterWindowClasses() {
    for (const RegisteredClass& c : RegisteredClasses()) UnregisterClassW(c.name.c_str(), c.instance);
    RegisteredClasses().clear();
}

// ---- CWnd ----

CWnd::CWnd() : alive_(std::make_shared<bool>(true)) {}

CWnd::~CWnd() {
    *alive_ = false;
    if (!m_hWnd) return;
    const HWND hwnd = m_hWnd;
    const bool owns = owns_;
    // Destroying the window sends more messages. Unbinding first keeps them from calling virtual
    // functions of an object whose derived part is already gone.
    UnsubclassWindow();  // from here on no message reaches this object
    // Attached or subclassed windows belong to someone else and stay open.
    if (owns && IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = HandleMap().find(hwnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

void CWnd::Bind(HWND hwnd) {
    m_hWnd = hwnd;
    HandleMap()[hwnd] = this;
}

void CWnd::ForgetWindow() {
    if (m_hWnd) {
        auto it = HandleMap().find(m_hWnd);
        // The entry is erased just when it is still this object's, so another object bound to the
        // same handle keeps its own.
        if (it != HandleMap().end() && it->second == this) HandleMap().erase(it);
    }
    m_hWnd = nullptr;
    previous_ = nullptr;
    owns_ = false;
}

BOOL CWnd::Attach(HWND hwnd) {
    // One object holds one window and one window has one object; a second binding on either side
    // is refused.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
    Bind(hwnd);
    return TRUE;
}

// The handle leaves the map but the window procedure is not put back; UnsubclassWindow does both.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    ForgetWindow();
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // The object is in the map before the procedure changes, so the first message through the new
    // procedure finds it.
    if (!Attach(hwnd)) return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameworkWndProc)));
    // A window of a framework class already has this procedure. Keeping it as the previous one
    // would make default processing call itself without end.
    previous_ = old == &FrameworkWndProc ? nullptr : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    // The old procedure goes back just when ours is still the outermost. If someone subclassed the
    // window later, writing it back would cut them out.
    if (hwnd && previous_ && IsWindow(hwnd) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &FrameworkWndProc)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    ForgetWindow();
    return hwnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                    const RECT& rect, HWND parent, UINT id) {
    if (m_hWnd || !className) return FALSE;
    // Creation can nest, as when a handler creates a child, so the pending object is remembered.
    CWnd* outer = g_creating;
    g_creating = this;
    // For a child window the menu argument carries the control id; other windows get no menu and
    // the id is ignored.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND hwnd = CreateWindowExW(exStyle, className, title ? title : L"", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                                FrameworkInstance(), nullptr);
    // A framework class takes g_creating with its first message. A system class leaves it set, and
    // it must not catch the next window by mistake.
    if (g_creating == this) g_creating = outer;
    if (!hwnd) {
        // Creation can fail after the first message has bound the object; this drops the dead
        // handle.
        if (m_hWnd) ForgetWindow();
        return FALSE;
    }
    if (!m_hWnd) SubclassWindow(hwnd);  // a system class: its procedure stays behind ours
    owns_ = true;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    // The members are cleaned up by the WM_NCDESTROY that the system sends, not here.
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

const MessageMap* CWnd::ThisMessageMap() {
    // The entry with a null call ends the list, and the null base ends the chain of maps.
    static const MessageEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return ThisMessageMap(); }

LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && g_creating) {
        wnd = g_creating;
        g_creating = nullptr;
        try {
            wnd->Bind(hwnd);
        } catch (...) {
            wnd->m_hWnd = nullptr;  // no room in the handle map: the window stays unbound
            return DefWindowProcW(hwnd, message, wp, lp);
        }
    }
    if (!wnd) return DefWindowProcW(hwnd, message, wp, lp);
    return wnd->Dispatch(message, wp, lp);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wp, LPARAM lp) {
    const std::shared_ptr<bool> alive = alive_;
    const HWND hwnd = m_hWnd;
    const WNDPROC previous = previous_;
    const MSG outer = current_;
    current_ = MSG{m_hWnd, message, wp, lp, 0, {0, 0}};
    LRESULT result = 0;
    try {
        result = WindowProc(message, wp, lp);
    } catch (...) {
        // An exception must not unwind through the system's callbacks, where it ends the process
        // or vanishes: the message gets the answer its default processing gives.
        result = DefaultAfterThrow(*alive ? this : nullptr, hwnd, previous, message, wp, lp);
    }
    if (!*alive) return result;  // the handler deleted this object: touch nothing
    current_ = outer;
    if (message == WM_NCDESTROY) {
        ForgetWindow();
        PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    // An unhandled message takes its result from default processing, whatever a handler may have
    // stored.
    if (!OnWndMsg(message, wp, lp, &result)) result = DefWindowProc(message, wp, lp);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wp, LPARAM lp) {
    // A handler may have detached or destroyed the window, which leaves nothing to pass the
    // message to.
    if (!m_hWnd) return 0;
    if (previous_) return CallWindowProcW(previous_, m_hWnd, message, wp, lp);
    return ::DefWindowProcW(m_hWnd, message, wp, lp);
}

LRESULT CWnd::DefaultAfterThrow(CWnd* wnd, HWND hwnd, WNDPROC previous, UINT message, WPARAM wp, LPARAM lp) noexcept {
    try {
        if (wnd) return wnd->DefWindowProc(message, wp, lp);
        // The object went during the handler: the window's own procedure, as it was bound.
        if (!IsWindow(hwnd)) return 0;
        return previous ? CallWindowProcW(previous, hwnd, message, wp, lp) : ::DefWindowProcW(hwnd, message, wp, lp);
    } catch (...) {
        return 0;
    }
}

LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

// Walks from the most derived map to the base maps, so a derived class's entry hides a base entry
// for the same message.
bool CWnd::FindAndCall(UINT message, UINT code, UINT id, WPARAM wp, LPARAM lp, LRESULT* result) {
    const bool routed = IsCommandOrNotify(message);
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageEntry* e = map->entries; e->call; ++e) {
            if (e->message != message) continue;
            // An entry for ids 10 to 20 takes 10, 15 and 20 but not 21, and its notification code
            // must match too. Other messages match by number alone.
            if (routed && (e->code != code || id < e->firstId || id > e->lastId)) continue;
            // The first match decides: if its call returns false, no later entry or base map is
            // tried.
            return e->call(this, wp, lp, result);
        }
    }
    return false;
}

bool CWnd::ReflectToChild(HWND child, UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    CWnd* control = FromHandlePermanent(child);
    // A window naming itself as the sender is not reflected, which avoids handling the notice
    // twice.
    if (!control || control == this) return false;
    return control->OnChildNotify(message, wp, lp, result);
}

bool CWnd::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    UINT code = 0, id = 0;
    if (message == WM_COMMAND) {
        code = HIWORD(wp);
        id = LOWORD(wp);
    } else if (message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        code = hdr->code;
        id = static_cast<UINT>(hdr->idFrom);
    }
    // The shifted number keeps a control's own notices apart from those its children send it: the
    // two use different map entries.
    return FindAndCall(kReflectBase + message, code, id, wp, lp, result);
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp) {
    HWND control = reinterpret_cast<HWND>(lp);
    LRESULT result = 0;
    // The control's object goes first, and the parent's map sees what it leaves.
    if (control && ReflectToChild(control, WM_COMMAND, wp, lp, &result)) return TRUE;
    // An accelerator has 1 in the high word and a menu 0; both become 0, so one map entry serves
    // both.
    const UINT code = control ? HIWORD(wp) : 0;  // menus and accelerators alike
    return FindAndCall(WM_COMMAND, code, LOWORD(wp), wp, lp, &result) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (!hdr) return FALSE;
    if (hdr->hwndFrom && ReflectToChild(hdr->hwndFrom, WM_NOTIFY, wp, lp, result)) return TRUE;
    return FindAndCall(WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom), wp, lp, result) ? TRUE : FALSE;
}

bool CWnd::RouteMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (message) {
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // For a menu hwndItem is a menu handle, not a window, so it must not be looked up.
        if (dis && dis->CtlType != ODT_MENU && ReflectToChild(dis->hwndItem, message, wp, lp, result)) {
            *result = TRUE;
            return true;
        }
        return false;
    }
    case WM_MEASUREITEM: {
        const MEASUREITEMSTRUCT* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
        if (!mis || mis->CtlType == ODT_MENU) return false;
        // This structure carries no window handle, so the control is found by its id.
        if (ReflectToChild(::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)), message, wp, lp, result)) {
            *result = TRUE;
            return true;
        }
        return false;
    }
    case WM_COMPAREITEM: {
        const COMPAREITEMSTRUCT* cis = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
        // The result is the sort order, so it is not replaced by TRUE.
        return cis && ReflectToChild(cis->hwndItem, message, wp, lp, result);
    }
    case WM_DELETEITEM: {
        const DELETEITEMSTRUCT* dis = reinterpret_cast<const DELETEITEMSTRUCT*>(lp);
        if (dis && ReflectToChild(dis->hwndItem, message, wp, lp, result)) {
            *result = TRUE;
            return true;
        }
        return false;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A zero lp means the window's own scroll bar, with no control to ask.
        return lp && ReflectToChild(reinterpret_cast<HWND>(lp), message, wp, lp, result);
    default:
        // The result is the brush for the background, so it goes back as the control gave it.
        if (IsCtlColor(message)) return ReflectToChild(reinterpret_cast<HWND>(lp), message, wp, lp, result);
        return false;
    }
}

bool CWnd::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    *result = 0;
    if (message == WM_COMMAND) return OnCommand(wp, lp) != FALSE;
    if (message == WM_NOTIFY) return OnNotify(wp, lp, result) != FALSE;
    // The parent's own handler comes first, then the control that sent the notice.
    if (FindAndCall(message, 0, 0, wp, lp, result)) return true;
    // Reached when the maps have no handler or theirs returned false.
    return RouteMessage(message, wp, lp, result);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::ShowDlgItem(int id, int cmd) const {
    if (HWND h = GetDlgItem(id)) ::ShowWindow(h, cmd);
}

void CWnd::EnableDlgItem(int id, BOOL enable) const {
    // Only a change goes to the system: a control already so is left alone.
    if (HWND h = GetDlgItem(id))
        if (!::IsWindowEnabled(h) != !enable) ::EnableWindow(h, enable);
}

void CWnd::SetDlgItemText(int id, const WString& text) const { ::SetDlgItemTextW(m_hWnd, id, W(text)); }

WString CWnd::GetDlgItemText(int id) const {
    HWND h = GetDlgItem(id);
    if (!h) return WString();
    const int n = ::GetWindowTextLengthW(h);
    if (n <= 0) return WString();
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    // The size passed includes the null: for a length of 5 it is 6. The reported length can be too
    // high, so the count copied decides the string's end.
    const int got = ::GetWindowTextW(h, &buf[0], n + 1);
    return FromW(buf.c_str(), static_cast<size_t>(got > 0 ? got : 0));
}

void CWnd::SetWindowText(const WString& text) const { ::SetWindowTextW(m_hWnd, W(text)); }

WString CWnd::GetWindowText() const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n <= 0) return WString();
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, &buf[0], n + 1);
    return FromW(buf.c_str(), static_cast<size_t>(got > 0 ? got : 0));
}

// A RECT is passed as two points, its corners. With exactly two points the system also keeps left
// and right in order for mirrored windows.
void CWnd::ScreenToClient(RECT* r) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::ClientToScreen(RECT* r) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

// ---- The framework's message loop step ----

bool PreTranslateFrameworkMessage(MSG* msg) {
    // Starts at the window the message is for and climbs, so the innermost object gets the first
    // chance. Messages without a window skip the loop.
    for (HWND h = msg->hwnd; h;) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(h))
            if (wnd->PreTranslateMessage(msg)) return true;
        // Stops at the first window without the child style. For a pop-up GetParent would return
        // its owner, and the owner's object would see keys that aren't its own.
        if (!IsWindow(h) || !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
        h = ::GetParent(h);
    }
    return false;
}

bool IsFrameworkDialog(CWnd* wnd);  // dialog.cpp

// Returns false when the message was used up here, true when it was dispatched.
bool ProcessFrameworkMessage(MSG& msg) {
    if (PreTranslateFrameworkMessage(&msg)) return false;
    // The top-level dialog gets just keyboard messages for its Tab, Enter and arrow handling;
    // others go straight to dispatch.
    if (msg.hwnd && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        HWND top = GetAncestor(msg.hwnd, GA_ROOT);
        // IsDialogMessageW translates and dispatches what it accepts, so going on would deliver
        // the key twice.
        if (IsFrameworkDialog(CWnd::FromHandlePermanent(top)) && IsDialogMessageW(top, &msg)) return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}
