// The window framework driven through real windows, from inside their message loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "framework/win/common_dialogs.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "framework/win/wnd.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(30);

// Numbers from WM_APP up belong to the application, so DefWindowProc has no meaning for them and
// answers 0. The tests lean on that 0 as the sign that no handler answered.
constexpr UINT kPing = WM_APP + 1, kPong = WM_APP + 2, kOnlyBase = WM_APP + 3;

// ---- Message maps ----

class BaseWnd : public CWnd {
public:
    std::vector<std::string> seen;
    LRESULT OnPing(WPARAM, LPARAM) { seen.push_back("base ping"); return 1; }
    LRESULT OnOnlyBase(WPARAM, LPARAM) { seen.push_back("base only"); return 3; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(kPing, OnPing)
    ON_MESSAGE(kOnlyBase, OnOnlyBase)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
public:
    // Default() goes to the system's default processing, not up to BaseWnd's handler. A ping
    // therefore gives 10 + 0 = 10 and leaves no "base ping" in seen; reaching the base handler
    // would have made it 11.
    LRESULT OnPing(WPARAM, LPARAM) { seen.push_back("derived ping"); return 10 + static_cast<LRESULT>(Default()); }
    // Doubling wParam shows that the argument arrives and the result travels back: 21 gives 42.
    LRESULT OnPong(WPARAM wp, LPARAM) { seen.push_back("derived pong"); return static_cast<LRESULT>(wp) * 2; }
    DECLARE_MESSAGE_MAP()
};
// kPing has a row here and in BaseWnd's map, and this one must win. kOnlyBase has no row here, so
// it is found only by going on to the map of the base class named in this line.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(kPing, OnPing)
    ON_MESSAGE(kPong, OnPong)
END_MESSAGE_MAP()

TEST(MessageMaps, DerivedRowsWinBaseRowsFillInAndTheRestIsDefault) {
    DerivedWnd w;
    const wchar_t* cls = RegisterWindowClass(L"VelmoraTestMaps", 0, nullptr, nullptr);
    ASSERT_TRUE(w.CreateEx(0, cls, L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    EXPECT_EQ(w.SendMessage(kPing), 10);  // derived handler; its Default() is DefWindowProc's 0
    EXPECT_EQ(w.SendMessage(kPong, 21), 42);
    EXPECT_EQ(w.SendMessage(kOnlyBase), 3);
    // No row in either map has this number, so the answer is the default 0 and seen gains nothing.
    EXPECT_EQ(w.SendMessage(WM_APP + 9), 0);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"derived ping", "derived pong", "base only"}));
}

// ---- A dialog with controls ----

constexpr WORD kOwnerDrawButton = 100, kCombo = 101, kEdit = 102, kPlainButton = 103;

// The template has no WS_VISIBLE, so creating the window does not by itself show it. The first
// three controls are bound to member objects in TestDialog::DoDataExchange; the plain button is
// reached only by its id.
DialogTemplate TestTemplate() {
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 200, 120, L"test");
    t.Add(kOwnerDrawButton, L"BUTTON", L"draw", BS_OWNERDRAW | WS_TABSTOP, 10, 10, 50, 14)
        .Add(kCombo, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 30, 80, 60)
        .Add(kEdit, L"EDIT", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 50, 80, 14)
        .Add(kPlainButton, L"BUTTON", L"plain", BS_PUSHBUTTON | WS_TABSTOP, 100, 10, 50, 14)
        .Add(IDOK, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 90, 40, 14)
        .Add(IDCANCEL, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 150, 90, 40, 14);
    return t;
}

// Windows sends WM_DRAWITEM to a button's parent, not to the button. The count rises only when the
// dialog passes the message on to this object.
class DrawnButton : public CButton {
public:
    int draws = 0;
    void DrawItem(DRAWITEMSTRUCT* dis) override {
        ++draws;
        // A stock brush belongs to the system, so nothing has to be deleted after the fill.
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
};

// CBN_SELCHANGE also goes to the parent, as a WM_COMMAND. The reflect row lets the combo box
// object handle its own notification, with no row for it in the dialog's map.
class ReflectingCombo : public CComboBox {
public:
    int selChanges = 0;
    void OnSelChange() { ++selChanges; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

class KeyEdit : public CEdit {
public:
    // Points at the owning dialog's order list, so that both write to one sequence.
    // TestDialog::OnInitDialog sets it; it has to be set before a key message arrives, because
    // PreTranslateMessage uses it unchecked.
    std::vector<std::string>* order = nullptr;
    // Returning FALSE leaves the message unclaimed, so the dialog's own PreTranslateMessage sees
    // it next.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) order->push_back("edit");
        return FALSE;
    }
};

// A test sets the switches before DoModal and reads the counters after it, when the window is gone
// but the object still lives.
class TestDialog : public CDialog {
public:
    explicit TestDialog(const DialogTemplate& t, CWnd* parent = nullptr) : CDialog(t.data(), t.size(), parent) {}
    DrawnButton drawn;
    ReflectingCombo combo;
    KeyEdit edit;
    std::vector<std::string> order;
    int plainClicks = 0;
    int notifyCount = 0;
    // Makes OnInitDialog end the dialog from within itself, before any step in the message loop
    // could do so.
    bool endInInit = false;
    bool wasShownAtEnd = false;
    std::function<void(TestDialog&)> onInit;

    // Ties each member object to the control with that id. OnInitDialog fills the combo box right
    // after the base class call, so the binding has to be done by then.
    void DoDataExchange(DataExchange* dx) override {
        DDX_Control(dx, kOwnerDrawButton, drawn);
        DDX_Control(dx, kCombo, combo);
        DDX_Control(dx, kEdit, edit);
    }
    BOOL OnInitDialog() override {
        // Has to come first: the combo box can take strings only once its object has a window.
        CDialog::OnInitDialog();
        edit.order = &order;
        combo.AddString(u"one");
        combo.AddString(u"two");
        if (onInit) onInit(*this);
        if (endInInit) EndDialog(IDOK);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) {
            order.push_back("dialog");
            // TRUE claims the message, so dialog key handling never turns Enter into IDOK or Esc
            // into IDCANCEL. Other keys are recorded and go on to their control.
            if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;  // never close by key
        }
        return FALSE;
    }
    void OnPlain() { ++plainClicks; }
    // The answer goes out through result, not as a return value. Code 7 makes it 4242 + 7 = 4249,
    // a number that default processing would not give by chance.
    void OnTestNotify(NMHDR* hdr, LRESULT* result) {
        ++notifyCount;
        *result = 4242 + static_cast<LRESULT>(hdr->code);
    }
    void OnDestroy() {
        wasShownAtEnd = IsWindowVisible() != FALSE;
        Default();
    }
    DECLARE_MESSAGE_MAP()
};
// ON_NOTIFY takes the code first and the control id second, here 7 and 555. NMHDR holds them the
// other way round, idFrom before code, so the test fills it with 555, 7.
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_BN_CLICKED(kPlainButton, OnPlain)
    ON_NOTIFY(7, 555, OnTestNotify)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(Dialogs, ModalRunBindsControlsReflectsAndAnswersNotifications) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    TestDialog dlg(t);
    bool ownerDisabled = false;
    LRESULT notifyResult = 0;
    // Handed over before DoModal, because DoModal does not return until the dialog ends; the steps
    // run inside its loop. They capture locals by reference, which stay alive as DoModal is called
    // from this same scope.
    RunInLoop([&] {
        Step("modal run");
        // Noted here because the host is enabled again by the time DoModal returns.
        ownerDisabled = !::IsWindowEnabled(host.hwnd);
        // For a popup window GetParent returns the owner. The dialog was given no parent, so it
        // had to find this one itself.
        EXPECT_EQ(::GetParent(dlg.m_hWnd), host.hwnd);  // the active window owns it
        EXPECT_GT(dlg.drawn.draws, 0);                   // owner drawing reflected to the button
        // A selection change reaches the combo box's own handler.
        dlg.combo.SetCurSel(1);
        // SetCurSel changes the selection without sending CBN_SELCHANGE, so the notification is
        // sent by hand. That is why exactly one change is expected below.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(dlg.combo.m_hWnd));
        // A plain button's click reaches the dialog's command row.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kPlainButton, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(kPlainButton)));
        // A notification's result reaches its sender.
        NMHDR hdr{dlg.GetDlgItem(kPlainButton), 555, 7};
        notifyResult = dlg.SendMessage(WM_NOTIFY, 555, reinterpret_cast<LPARAM>(&hdr));
        // Posted keys: the edit's PreTranslateMessage first, then the dialog's; Enter and Esc do not end it.
        dlg.edit.SetFocus();
        // Keys have to be posted, since PreTranslateMessage works on messages taken from the
        // queue; a sent message would go straight to the window procedure.
        PostKey(dlg.edit.m_hWnd, 'A');
        PostKey(dlg.edit.m_hWnd, VK_RETURN);
        PostKey(dlg.edit.m_hWnd, VK_ESCAPE);
        EXPECT_TRUE(dlg.IsModalRunning());
        CaptureWindowPng(dlg.m_hWnd, "framework-test-dialog.png");
        // Without this the loop would go on and DoModal would not return.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(host.hwnd));
    EXPECT_EQ(dlg.combo.selChanges, 1);
    EXPECT_EQ(dlg.plainClicks, 1);
    EXPECT_EQ(dlg.notifyCount, 1);
    EXPECT_EQ(notifyResult, 4242 + 7);
    // Three keys, each seen by the edit and then by the dialog, make six entries. Enter and Esc
    // are among them because the dialog records a key before claiming it.
    EXPECT_EQ(dlg.order, (std::vector<std::string>{"edit", "dialog", "edit", "dialog", "edit", "dialog"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.edit.m_hWnd, nullptr);  // the controls let go of their windows with the dialog
}

// A dialog inside the test dialog, as the main dialog holds its pages; a page never ends itself.
class PageDialog : public CDialog {
public:
    // No template resource is named here; the test creates the page from a template in memory with
    // CreateIndirect.
    PageDialog() : CDialog(0u) {}
    void OnOK() override {}
    void OnCancel() override {}
};

// Claims system keys and leaves the rest to TestDialog, which records each WM_KEYDOWN it sees. An
// empty order list therefore proves that no ordinary key got this far.
class SysKeyDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int sysKeys = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_SYSKEYDOWN) {
            ++sysKeys;
            return TRUE;
        }
        return TestDialog::PreTranslateMessage(msg);
    }
};

TEST(Dialogs, APageGivesItsControlsTheirKeysBeforeTheDialogAboveAndSystemKeysGoOn) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    SysKeyDialog dlg(t);
    DialogTemplate pageTemplate(DS_CONTROL | WS_CHILD | WS_VISIBLE, 0, 70, 100, 40);
    // ES_WANTRETURN lets a multiline edit in a dialog take Enter as a line break instead of
    // leaving it to the default button.
    pageTemplate.Add(200, L"EDIT", L"", ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_TABSTOP, 0, 0, 90, 30);
    PageDialog page;
    std::wstring text;
    RunInLoop([&] {
        Step("page keys");
        ASSERT_TRUE(page.CreateIndirect(pageTemplate.data(), pageTemplate.size(), &dlg));
        HWND edit = page.GetDlgItem(200);
        ::SetFocus(edit);
        PostKey(edit, 'A');
        PostKey(edit, VK_RETURN);  // the dialog above swallows Enter; the page's edit wants it first
        PostKey(edit, 'B');
        // The last argument makes this a system key. It must pass the page and be counted once by
        // the dialog above, and it adds no text.
        PostKey(edit, 'X', true);
        // Read before the page is destroyed, as the edit goes with it. This also relies on the
        // posted keys having been handled by now.
        text = WindowText(edit);
        page.DestroyWindow();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The virtual keys 'A' and 'B' come out in lower case without Shift, and Enter adds the edit's
    // two-character line break.
    EXPECT_EQ(text, L"a\r\nb");
    EXPECT_TRUE(dlg.order.empty());  // the page took them all
    EXPECT_EQ(dlg.sysKeys, 1);
}

TEST(Dialogs, EndDialogInOnInitDialogEndsUnshown) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    TestDialog dlg(t);
    dlg.endInInit = true;
    // No step is queued, so only the EndDialog call in OnInitDialog can end this run, and its IDOK
    // must still be what DoModal returns.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.wasShownAtEnd);
    EXPECT_TRUE(::IsWindowEnabled(host.hwnd));
}

TEST(Dialogs, NestedModalRunsAreOwnedByTheDialogAbove) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    TestDialog outer(t);
    INT_PTR innerResult = 0;
    bool outerDisabled = false, innerOwnedByOuter = false;
    // The outer step queues the inner one and then blocks in inner.DoModal, so the inner loop runs
    // on top of the outer one. The inner dialog is given no parent, yet must end up owned by the
    // outer.
    RunInLoop([&] {
        Step("outer");
        TestDialog inner(t);
        RunInLoop([&] {
            Step("inner");
            outerDisabled = !outer.IsWindowEnabled();
            innerOwnedByOuter = ::GetParent(inner.m_hWnd) == outer.m_hWnd;
            // Differs from the outer dialog's IDOK, so a result handed to the wrong run would
            // show.
            inner.EndDialog(IDCANCEL);
        });
        innerResult = inner.DoModal();
        // The outer dialog has to be usable again as soon as the inner run returns, while its own
        // run is still going.
        EXPECT_TRUE(outer.IsWindowEnabled());
        outer.EndDialog(IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_TRUE(outerDisabled);
    EXPECT_TRUE(innerOwnedByOuter);
}

TEST(Dialogs, QuitEndsTheRunAsCancelAndIsPostedAgain) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    TestDialog dlg(t);
    // The modal loop takes WM_QUIT off the queue to end itself. Unless it posts the message again,
    // a loop further out would never learn that the program is to quit.
    RunInLoop([&] { PostQuitMessage(7); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    MSG msg;
    // Checks that the quit message is back with its exit code, and removes it so that it cannot
    // end the loop of a later test.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_TRUE(::IsWindowEnabled(host.hwnd));
}

// A dialog whose handlers throw on request, as one does when an allocation fails mid-message.
class ThrowingDialog : public CDialog {
public:
    explicit ThrowingDialog(const DialogTemplate& t) : CDialog(t.data(), t.size()) {}
    // The message whose handler is to throw. 0 means none, as no handler here passes 0 to Maybe.
    UINT throwOn = 0;
    int calls = 0;
    std::function<void(ThrowingDialog&)> script;

    // Counts before throwing, so a call that throws is counted too.
    void Maybe(UINT message) {
        ++calls;
        if (message == throwOn) throw std::bad_alloc();
    }
    // The script is queued, not run here, so that it works on a dialog whose loop is running. It
    // must be set before DoModal, and the dialog ends itself once the script is done.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        RunInLoop([this] {
            script(*this);
            EndDialog(IDOK);
        });
        return TRUE;
    }
    // Maybe comes before Default, so a throw skips the default processing and the framework has to
    // supply that answer itself.
    LRESULT OnNcHitTest(POINT) {
        Maybe(WM_NCHITTEST);
        return Default();
    }
    void OnSize(UINT, int, int) {
        Maybe(WM_SIZE);
        Default();
    }
    // 77 differs from the default 0, so a handled ping can be told from one whose handler threw.
    LRESULT OnPing(WPARAM, LPARAM) {
        Maybe(kPing);
        return 77;
    }
    void OnPlain() { Maybe(WM_COMMAND); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ThrowingDialog, CDialog)
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
    ON_MESSAGE(kPing, OnPing)
    ON_BN_CLICKED(kPlainButton, OnPlain)
END_MESSAGE_MAP()

TEST(Dialogs, AHandlerThatThrowsGetsTheDefaultAnswerAndTheDialogRunsOn) {
    HostWindow host;
    DialogTemplate t = TestTemplate();
    ThrowingDialog dlg(t);
    struct Case {
        const char* what;
        UINT message;
        std::function<LRESULT(HWND)> send;
        bool sameAsHandled;  // the handler itself answers as the default does
    };
    // The size case sends only the message; the window keeps its size. The order matters, because
    // the last check picks "own message" by its index 2.
    const std::vector<Case> cases = {
        {"hit test", WM_NCHITTEST,
         [](HWND d) {
             RECT r;
             GetWindowRect(d, &r);
             return SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(r.left + 30, r.top + 40));
         },
         true},
        {"size", WM_SIZE, [](HWND d) { return SendMessageW(d, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)); }, true},
        {"own message", kPing, [](HWND d) { return SendMessageW(d, kPing, 0, 0); }, false},
        {"button click", WM_COMMAND,
         [](HWND d) {
             return SendMessageW(d, WM_COMMAND, MAKEWPARAM(kPlainButton, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(d, kPlainButton)));
         },
         true},
    };
    // A case that never ran keeps two equal answers of -1, but its calls stay 0 and fail the check
    // for 1.
    struct Seen {
        LRESULT handled = -1, thrown = -1;
        int calls = 0;
    };
    std::vector<Seen> seen(cases.size());
    bool aliveAfter = false;
    // Sends each message twice, first with throwing off to learn the normal answer, then with it
    // on. The dialog must survive each throw for the next case to run at all.
    dlg.script = [&](ThrowingDialog& d) {
        for (size_t i = 0; i < cases.size(); ++i) {
            Step(cases[i].what);
            d.throwOn = 0;
            seen[i].handled = cases[i].send(d.m_hWnd);
            // Taken after the first send, so the difference counts only the send that throws.
            const int before = d.calls;
            d.throwOn = cases[i].message;
            seen[i].thrown = cases[i].send(d.m_hWnd);
            seen[i].calls = d.calls - before;
            d.throwOn = 0;
        }
        // The same through the message loop: a posted message whose handler throws.
        d.throwOn = WM_COMMAND;
        PostMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(kPlainButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(d.m_hWnd, kPlainButton)));
        // PostMessageW returns at once. The queue must be worked off while throwOn is still set,
        // or the handler would run later without throwing.
        Pump(50);
        d.throwOn = 0;
        aliveAfter = IsWindow(d.m_hWnd) && IsWindowVisible(d.m_hWnd);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(aliveAfter);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(seen[i].calls, 1);  // the handler ran and threw
        if (cases[i].sameAsHandled)
            EXPECT_EQ(seen[i].thrown, seen[i].handled);
        else
            EXPECT_NE(seen[i].thrown, seen[i].handled);
    }
    // The ping answers 77 when handled and 0 when its handler throws.
    EXPECT_EQ(seen[2].thrown, 0);  // a message the system does not know: its default answer
}

// A child that deletes itself in a handler: nothing touches it afterwards, and later messages
// reach only the window's default processing.
class SelfDeleting : public CWnd {
public:
    // Static, so the count can still be read after the object is gone.
    static int destroyed;
    ~SelfDeleting() override { ++destroyed; }
    LRESULT OnBye(WPARAM, LPARAM) {
        // Only a constant is returned after this; using a member or calling Default() would touch
        // freed memory. The object must come from new, as it does in the test.
        delete this;
        return 5;
    }
    DECLARE_MESSAGE_MAP()
};
int SelfDeleting::destroyed = 0;
BEGIN_MESSAGE_MAP(SelfDeleting, CWnd)
    ON_MESSAGE(kPing, OnBye)
END_MESSAGE_MAP()

TEST(Windows, AnObjectDeletedInItsHandlerIsNotTouchedAgain) {
    auto* w = new SelfDeleting;
    const wchar_t* cls = RegisterWindowClass(L"VelmoraTestSelfDelete", 0, nullptr, nullptr);
    ASSERT_TRUE(w->CreateEx(0, cls, L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    // Kept apart because w is left dangling by the ping. From here on the test uses only the
    // handle.
    HWND hwnd = w->m_hWnd;
    // The 5 has to reach the sender even though the object that returned it no longer exists.
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 5);
    EXPECT_EQ(SelfDeleting::destroyed, 1);
    EXPECT_FALSE(IsWindow(hwnd));  // the object owned its window
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(Windows, ASubclassedWindowOutlivesItsObjectWithItsOwnProcedure) {
    // Made directly through Windows, so no framework object is tied to it until SubclassWindow.
    HWND edit = CreateWindowExW(0, L"EDIT", L"x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    {
        // The block ends the object's life while the window goes on.
        CEdit e;
        ASSERT_TRUE(e.SubclassWindow(edit));
        EXPECT_EQ(CWnd::FromHandlePermanent(edit), &e);
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    // Goes through the window procedure after the object's end; it works only if the edit's own
    // procedure is back in place.
    SetWindowTextW(edit, L"still works");
    EXPECT_EQ(WindowText(edit), L"still works");
    // The object did not take the window with it, so the test has to destroy it.
    DestroyWindow(edit);
}

TEST(Windows, ClassesRegisterAgainAfterTheyWentAtUnload) {
    // Also drops classes left by earlier tests, so the registration below starts afresh.
    UnregisterWindowClasses();  // what the library's unload does
    const wchar_t* cls = RegisterWindowClass(L"VelmoraTestAgain", CS_DBLCLKS, nullptr, nullptr);
    ASSERT_NE(cls, nullptr);
    // GetClassInfoExW needs cbSize filled in beforehand.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    EXPECT_TRUE(GetClassInfoExW(FrameworkInstance(), cls, &wc));
    UnregisterWindowClasses();
    EXPECT_FALSE(GetClassInfoExW(FrameworkInstance(), L"VelmoraTestAgain", &wc));
    // Its window is created only after the last unregistering, because Windows refuses to
    // unregister a class that still has windows.
    CWnd w;
    cls = RegisterWindowClass(L"VelmoraTestAgain", CS_DBLCLKS, nullptr, nullptr);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(w.CreateEx(0, cls, L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
}

// ---- The system's choosers, answered ----

TEST(CommonDialogs, ColourAndFileChoosersReturnWhatWasPicked) {
    HostWindow host;
    CColorDialog colour(RGB(1, 2, 3), 0, nullptr);
    // The answer is set up first, since DoModal blocks until the chooser closes. It differs from
    // the starting colour, so returning the start value would fail.
    AnswerColorDialog(RGB(10, 200, 30));
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(10, 200, 30));

    CancelNextDialog();
    CColorDialog cancelled(RGB(1, 2, 3), 0, nullptr);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Cancelling leaves the colour given at construction.
    EXPECT_EQ(cancelled.GetColor(), RGB(1, 2, 3));

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"velmora-chooser.png";
    // The file must exist because OFN_FILEMUSTEXIST refuses a missing name. The handle was opened
    // without sharing, so it is closed before the chooser looks at the file.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    CFileDialog files(TRUE, u"", u"", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, u"JPEG|*.jpg|PNG|*.png|All|*.*|", nullptr);
    // Filters count from 1, so 1 is JPEG and 2 is PNG. Starting on 1 and answering with 2 shows
    // that the user's choice is read back.
    files.SetFilterIndex(1);
    AnswerFileDialog(path, 2);
    ASSERT_EQ(files.DoModal(), IDOK);
    EXPECT_EQ(files.GetFilterIndex(), 2u);
    EXPECT_EQ(files.GetFileName().ToUtf8(), "velmora-chooser.png");
    EXPECT_EQ(files.GetFileExt().ToUtf8(), "png");
    DeleteFileW(path.c_str());
    EXPECT_EQ(UnexpectedDialogs(), 0);
    EXPECT_EQ(PendingAnswers(), 0);
}

TEST(FileFind, VisitsEveryMatchWithDotsAndFoldersTold) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"velmora-find";
    CreateDirectoryW(dir.c_str(), nullptr);
    // A folder whose name fits the pattern as well, so the search returns it and IsDirectory has
    // to tell it from the files.
    CreateDirectoryW((dir + L"\\sub.KPW").c_str(), nullptr);
    for (const wchar_t* name : {L"\\a.KPW", L"\\b.KPW", L"\\c.txt"}) {
        HANDLE f = CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
    }
    CFileFind find;
    std::vector<std::string> files;
    int folders = 0;
    // FindFile starts the search; each FindNextFile then loads one entry and tells whether another
    // follows. The last entry is therefore still handled after more has become FALSE.
    BOOL more = find.FindFile(FromW((dir + L"\\*.KPW").c_str()));
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        if (find.IsDirectory()) {
            ++folders;
            continue;
        }
        files.push_back(find.GetFileTitle().ToUtf8());
        EXPECT_EQ(find.GetFilePath(), FromW((dir + L"\\").c_str()) + find.GetFileName());
    }
    // The order in which a search returns names depends on the file system, so they are sorted
    // before comparing.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(folders, 1);
    EXPECT_FALSE(find.FindFile(FromW((dir + L"\\*.none").c_str())));
    // The files and the inner folder go first, because RemoveDirectoryW removes only empty
    // folders.
    for (const wchar_t* name : {L"\\a.KPW", L"\\b.KPW", L"\\c.txt"}) DeleteFileW((dir + name).c_str());
    RemoveDirectoryW((dir + L"\\sub.KPW").c_str());
    RemoveDirectoryW(dir.c_str());
}

}  // namespace
