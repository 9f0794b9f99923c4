// The library unloaded and loaded again by a host: its window classes went with it, and the
// dialog opens again from the new copy.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

int AutoAcceptOnce() {
    HMODULE dll = LoadLibraryW(L"Velmora2.dll");
    if (!dll) return -1;
    auto dialog = reinterpret_cast<PFN_Qx3DString_PropertyDialog2>(
        reinterpret_cast<void*>(GetProcAddress(dll, "Qx3DString_PropertyDialog2")));
    LogoRecord record{};
    const int result = dialog ? dialog(&record, 1) : -2;
    if (record.Data) GlobalFree(record.Data);
    FreeLibrary(dll);
    return result;
}

TEST(Library, OpensItsDialogAgainAfterAnUnloadAndReload) {
    HostWindow host;
    for (int round = 0; round < 3; ++round) {
        Step("round");
        EXPECT_EQ(AutoAcceptOnce(), 1) << "round " << round;
        EXPECT_EQ(GetModuleHandleW(L"Velmora2.dll"), nullptr);  // really unloaded
    }
}

}  // namespace
