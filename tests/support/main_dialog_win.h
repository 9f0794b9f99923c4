// The main dialog linked into a test program, opened over a host window: a script runs inside its
// modal loop and the dialog is cancelled afterwards. Shared by the tests of its pages.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/preset_dlg_win.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

namespace wintest {

// Opens a PresetDlg on `record` (an empty one when none is given) over a host window, runs
// `script` from its loop, then cancels it; expects the dialog to end with IDCANCEL.
inline void WithMainDialog(const std::function<void(PresetDlg&)>& script, LogoRecord* record = nullptr) {
    ASSERT_TRUE(GdiplusReady());
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord empty{};
    PresetDlg dlg;
    dlg.SetHostRecord(record ? record : &empty);
    RunInLoop([&] {
        Step("main dialog");
        script(dlg);
        dlg.OnCancelButton();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace wintest
