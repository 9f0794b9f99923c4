// Dialogs from templates: modal runs with the framework's own loop, modeless child dialogs (pages),
// and control binding by dialog data exchange.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/win/wnd.h"

class CDialog;

// Control binding: each control member of a dialog is attached to its template control by id.
class DataExchange {
public:
    DataExchange(CDialog* dialog, BOOL save) : Dialog(dialog), SaveAndValidate(save) {}
    CDialog* Dialog;
    BOOL SaveAndValidate;
};

// Subclasses the dialog's control `id` into `control` the first time; later exchanges keep it.
void DDX_Control(DataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    // A template of the framework's module, or one in memory (the bytes are copied).
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    CDialog(const void* templateBytes, size_t size, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally. The owner is the parent's top-level window, else the active window;
    // it stays disabled while the dialog runs. A WM_QUIT ends the run with IDCANCEL and is posted
    // again. A dialog ended in OnInitDialog is never shown. -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();
    // A modeless dialog (a page) as a child or pop-up of parent.
    BOOL Create(UINT templateId, CWnd* parent);
    BOOL CreateIndirect(const void* templateBytes, size_t size, CWnd* parent);

    // Modal: ends the run with result once the current message returns. Modeless: destroys.
    void EndDialog(INT_PTR result);
    bool IsModalRunning() const { return modal_ && !ended_; }
    UINT TemplateId() const { return templateId_; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange*) {}
    BOOL UpdateData(BOOL save = TRUE);

    bool OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    // A dialog inside another (a page) hands the keys of its own controls to the dialog manager
    // before the dialog above sees them, so its edits and buttons get Enter, Tab and the arrows as
    // their dialog codes ask. System keys go on up to the top-level dialog.
    BOOL PreTranslateMessage(MSG* msg) override;

    DECLARE_MESSAGE_MAP()

protected:
    CWnd* parent_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
    bool LoadTemplate(std::vector<BYTE>& bytes) const;
    HWND CreateFromTemplate(std::vector<BYTE>& bytes, HWND owner);

    UINT templateId_ = 0;
    std::vector<BYTE> memoryTemplate_;
    bool modal_ = false;
    bool ended_ = false;
    INT_PTR result_ = -1;
};
