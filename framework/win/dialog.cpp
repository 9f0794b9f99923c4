#include "framework/win/dialog.h"

#include <cstring>

namespace {

// The style word of a DLGTEMPLATE or DLGTEMPLATEEX.
DWORD* TemplateStyle(std::vector<BYTE>& bytes) {
    if (bytes.size() < 16) return nullptr;
    WORD head[2];
    std::memcpy(head, bytes.data(), sizeof head);
    // The extended template opens with the words 1 and 0xFFFF, and its style follows the 4-byte
    // header, help id and extended style: 4 + 4 + 4 = 12. The plain template opens with the style.
    const size_t offset = (head[0] == 1 && head[1] == 0xFFFF) ? 12 : 0;
    return reinterpret_cast<DWORD*>(bytes.data() + offset);
}

HWND OwnerFor(CWnd* parent) {
    HWND owner = parent ? parent->m_hWnd : GetActiveWindow();
    // A control or page can't own a dialog, so its top-level window is taken and is the one
    // disabled.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    return owner;
}

}  // namespace

bool IsFrameworkDialog(CWnd* wnd) { return dynamic_cast<CDialog*>(wnd) != nullptr; }

void DDX_Control(DataExchange* dx, int id, CWnd& control) {
    // A bound control stays as it is. When its window is destroyed the binding is dropped, so a
    // later run of the dialog can bind it again.
    if (control.m_hWnd || !dx || !dx->Dialog) return;
    if (HWND h = dx->Dialog->GetDlgItem(id)) control.SubclassWindow(h);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : parent_(parent), templateId_(templateId) {}

CDialog::CDialog(const void* templateBytes, size_t size, CWnd* parent)
    : parent_(parent),
      memoryTemplate_(static_cast<const BYTE*>(templateBytes), static_cast<const BYTE*>(templateBytes) + size) {}

CDialog::~CDialog() = default;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

bool CDialog::LoadTemplate(std::vector<BYTE>& bytes) const {
    // A template in memory wins over the resource id.
    if (!memoryTemplate_.empty()) {
        bytes = memoryTemplate_;
        return true;
    }
    HINSTANCE instance = FrameworkInstance();
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(templateId_), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!res) return false;
    HGLOBAL handle = LoadResource(instance, res);
    const BYTE* data = handle ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
    const DWORD size = SizeofResource(instance, res);
    if (!data || size == 0) return false;
    bytes.assign(data, data + size);
    return true;
}

HWND CDialog::CreateFromTemplate(std::vector<BYTE>& bytes, HWND owner) {
    // DWORD alignment for the system's template parser.
    std::vector<DWORD> aligned((bytes.size() + 3) / 4);
    // The size is rounded up to whole DWORDs: 30 bytes give (30 + 3) / 4 = 8 DWORDs, or 32 bytes,
    // the spare ones zero.
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    return CreateDialogIndirectParamW(FrameworkInstance(), reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), owner,
                                      &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lp);
    if (!dialog || FromHandlePermanent(hwnd)) return FALSE;
    // From here on every message of the dialog goes through its object first; the system's dialog
    // procedure (which calls this one) is its default processing.
    try {
        dialog->SubclassWindow(hwnd);
    } catch (...) {
        return FALSE;  // no room to bind it: the dialog runs on the system's procedure alone
    }
    dialog->owns_ = true;
    return dialog->Dispatch(WM_INITDIALOG, wp, lp);
}

bool CDialog::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return true;
    }
    return CWnd::OnWndMsg(message, wp, lp, result);
}

INT_PTR CDialog::DoModal() {
    std::vector<BYTE> bytes;
    // A second run while the window exists is refused.
    if (m_hWnd || !LoadTemplate(bytes)) return -1;
    if (DWORD* style = TemplateStyle(bytes)) *style &= ~static_cast<DWORD>(WS_VISIBLE);  // shown below, if still running

    HWND owner = OwnerFor(parent_);
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);

    // A handler may delete this dialog while it runs. The shared flag outlives the object, so it
    // is tested before any member is read.
    const std::shared_ptr<bool> alive = alive_;
    modal_ = true;
    // Reset before creation: EndDialog called from OnInitDialog must not be undone afterwards.
    ended_ = false;
    result_ = -1;
    HWND hwnd = CreateFromTemplate(bytes, owner);
    bool quit = false;
    WPARAM quitCode = 0;
    if (hwnd && *alive && !ended_) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        ::UpdateWindow(hwnd);
        MSG msg;
        while (*alive && !ended_ && IsWindow(hwnd)) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            if (got < 0) break;
            ProcessFrameworkMessage(msg);
        }
    }
    // The owner is enabled before the dialog is destroyed; otherwise Windows would pass activation
    // to some other window.
    if (disableOwner) ::EnableWindow(owner, TRUE);
    INT_PTR result = -1;
    if (*alive) {
        if (!ended_ && hwnd) result_ = IDCANCEL;  // quit, or the window went without EndDialog
        result = hwnd ? result_ : -1;
        modal_ = false;
        if (m_hWnd) {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::DestroyWindow(m_hWnd);
        }
    } else if (hwnd && IsWindow(hwnd)) {
        ::DestroyWindow(hwnd);
    }
    if (owner && IsWindow(owner) && GetActiveWindow() == nullptr) SetActiveWindow(owner);
    // The inner loop has taken the WM_QUIT, so it is posted again for the outer loop to end too.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    templateId_ = templateId;
    memoryTemplate_.clear();
    parent_ = parent;
    std::vector<BYTE> bytes;
    if (m_hWnd || !LoadTemplate(bytes)) return FALSE;
    modal_ = false;
    return CreateFromTemplate(bytes, parent ? parent->m_hWnd : nullptr) != nullptr;
}

BOOL CDialog::CreateIndirect(const void* templateBytes, size_t size, CWnd* parent) {
    memoryTemplate_.assign(static_cast<const BYTE*>(templateBytes), static_cast<const BYTE*>(templateBytes) + size);
    parent_ = parent;
    // Creation works on a copy, and memoryTemplate_ keeps the bytes for a later DoModal.
    std::vector<BYTE> bytes = memoryTemplate_;
    if (m_hWnd) return FALSE;
    modal_ = false;
    return CreateFromTemplate(bytes, parent ? parent->m_hWnd : nullptr) != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
    if (modal_) {
        result_ = result;
        // The window stays until the current handler returns; DoModal then sees the flag and
        // destroys it.
        ended_ = true;
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop
    } else {
        DestroyWindow();
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Top-level dialogs are left to ProcessFrameworkMessage; this is for dialogs with the child
    // style.
    if (!m_hWnd || !(GetStyle() & WS_CHILD)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_CHAR) return FALSE;
    // Keys for windows outside this page are not its business.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::UpdateData(BOOL save) {
    DataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Values are read from the controls while the window still exists, since EndDialog may destroy
    // it.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
