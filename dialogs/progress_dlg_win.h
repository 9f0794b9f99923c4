// A progress dialog: a bar and a cancel button. Nothing in the library opens it.
#pragma once
#include "framework/win/dialog.h"

class ProgressDlg : public CDialog {
public:
    enum { IDD = 11031 };
    explicit ProgressDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    CWnd Progress;

protected:
    void DoDataExchange(DataExchange* dx) override { DDX_Control(dx, 11077, Progress); }
};
