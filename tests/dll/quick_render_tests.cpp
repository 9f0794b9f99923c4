#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/image_helpers.h"
#include "tests/dll/host_fixture.h"

namespace {

struct QuickCase {
    LogoRecord record{};
    QuickParam quick{};
    std::wstring text;
    std::wstring font = L"DejaVu Sans";

    QuickCase(int boxW, int boxH, const wchar_t* t = nullptr) {
        record.BoxWidth = boxW;
        record.BoxHeight = boxH;
        if (t) {
            text = t;
            quick.Init.UseText = 1;
            quick.Init.Text = text.c_str();
        }
        quick.Init.FontName = font.c_str();
        quick.Init.Color = 0x0000FF;  // red text
        quick.UseEdgeColor = 1;
        quick.EdgeColor = 0xFF0000;   // blue edge
        quick.UseEdgeWidth = 1;
        quick.EdgeWidth = 2.0f;
        quick.DefaultWidth = 400;
        quick.DefaultHeight = 100;
    }
    int Run() { return VelmoraDll::Get().PropertyDialog4(&record, &quick, 1); }
};

// What quick_probe.exe printed (its line without the line end) for one quick render in a process
// of its own, and how the process ended (0 when the call returned to it).
struct ProbeRun {
    DWORD ExitCode = 0;
    std::string Output;
};

ProbeRun RunProbe(const std::wstring& args) {
    ProbeRun run;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return {~0u, "no pipe"};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"quick_probe.exe";
    std::wstring command = L"\"" + path + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = write;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(read);
        CloseHandle(write);
        return {~0u, "not started"};
    }
    CloseHandle(write);
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0) run.Output.append(buffer, n);
    while (!run.Output.empty() && (run.Output.back() == '\n' || run.Output.back() == '\r')) run.Output.pop_back();
    if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        run.Output += " (watchdog)";
    }
    GetExitCodeProcess(pi.hProcess, &run.ExitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(read);
    return run;
}

Image32 Result(const QuickParam& q) {
    Image32 img(q.Width, q.Height);
    std::memcpy(img.Pixels.data(), q.Pixels, img.Pixels.size() * 4);
    return img;
}

int CountColor(const Image32& img, uint8_t r, uint8_t g, uint8_t b) {
    int n = 0;
    for (uint32_t p : img.Pixels)
        if (PixelA(p) == 255 && PixelR(p) == r && PixelG(p) == g && PixelB(p) == b) ++n;
    return n;
}

}  // namespace

TEST(QuickRender, FitsTheBoxAndShowsFillAndEdge) {
    ASSERT_TRUE(VelmoraDll::Get().Loaded());
    QuickCase c(400, 100);
    ASSERT_EQ(c.Run(), 1);
    ASSERT_NE(c.quick.Pixels, nullptr);
    EXPECT_LE(c.quick.Width, 400);
    EXPECT_LE(c.quick.Height, 100);
    // The scaling works the fit out again, which may give a pixel less than the box's side.
    EXPECT_TRUE(c.quick.Width >= 399 || c.quick.Height >= 99) << c.quick.Width << "x" << c.quick.Height;
    Image32 img = Result(c.quick);
    EXPECT_GT(CountColor(img, 255, 0, 0), 200);  // the red fill
    EXPECT_GT(CountColor(img, 0, 0, 255), 200);  // the blue edge around it
    SavePng(img, WString(u"quick_abc.png"));
}

TEST(QuickRender, EmptyBoxTakesTheDefaultSize) {
    QuickCase c(0, 0, L"Hello");
    ASSERT_EQ(c.Run(), 1);
    EXPECT_EQ(c.record.BoxWidth, 400);
    EXPECT_EQ(c.record.BoxHeight, 100);
    EXPECT_LE(c.quick.Width, 400);
    EXPECT_LE(c.quick.Height, 100);
}

TEST(QuickRender, NarrowFitKeepsACropThatFits) {
    QuickCase c(2000, 50, L"Hi");
    c.quick.FitMode = 0.05f;  // font size 400 x 0.05 = 20
    ASSERT_EQ(c.Run(), 1);
    EXPECT_LE(c.quick.Width, 1800);
    EXPECT_GT(c.quick.Height, 0);
}

TEST(QuickRender, SecondRenderReplacesTheFirstBuffer) {
    QuickCase a(300, 300, L"A");
    ASSERT_EQ(a.Run(), 1);
    QuickCase b(200, 80, L"BB");
    ASSERT_EQ(b.Run(), 1);
    EXPECT_LE(b.quick.Width, 200);
    EXPECT_LE(b.quick.Height, 80);
    // The new buffer is readable to its last byte.
    Image32 img = Result(b.quick);
    EXPECT_GT(CountColor(img, 255, 0, 0), 0);
}

TEST(QuickRender, UnknownFaceOrBlankTextLeavesNothing) {
    QuickCase c(300, 100, L"   ");
    EXPECT_EQ(c.Run(), 0);
    EXPECT_EQ(c.quick.Pixels, nullptr);
    EXPECT_EQ(c.quick.Width, 0);
    EXPECT_EQ(c.quick.Height, 0);
}

// "ABC" (the default text) in DejaVu Sans from a host's default record: the crop is scaled to the
// width the height allows (260 of 400), and that width at the crop's aspect is 99 high, not 100.
TEST(QuickRender, ResultSizesFollowTheScalingsOwnFit) {
    const struct { const wchar_t* box; const char* result; } cases[] = {
        {L"400 100", "1 260 99 1"},
        {L"500 120", "1 312 119 1"},
        {L"200 50", "1 130 49 1"},
        {L"100 2147483647", "1 100 38 1"},
    };
    for (const auto& c : cases) {
        ProbeRun run = RunProbe(c.box);
        EXPECT_EQ(run.ExitCode, 0u);
        EXPECT_EQ(run.Output, c.result) << c.box;
    }
}

// Boxes a host may hand in by mistake: each ends with the call returning, with a real image or
// with no buffer and no size, never with the process gone.
TEST(QuickRender, ExtremeBoxesNeverEndTheHost) {
    const struct { const wchar_t* box; const char* result; } cases[] = {
        {L"2147483647 100", "0 0 0 0"},   // a canvas 2147483647 wide
        {L"200000000 2", "0 0 0 0"},
        {L"-2147483647 100", "0 0 0 0"},  // a negative font size
        {L"100 2147483647", "1 100 38 1"},
        {L"2000000 2000000", "0 0 0 0"},  // 16 GB of canvas
    };
    for (const auto& c : cases) {
        ProbeRun run = RunProbe(c.box);
        EXPECT_EQ(run.ExitCode, 0u) << c.box;
        EXPECT_EQ(run.Output, c.result) << c.box;
    }
    // A narrow-fit factor asking for a font thousands of times the canvas (or an infinite one).
    for (const wchar_t* args : {L"400 100 ABC 10000 400", L"400 100 ABC inf 400", L"400 100 ABC 1e30 2147483647"}) {
        ProbeRun run = RunProbe(args);
        EXPECT_EQ(run.ExitCode, 0u) << args;
        EXPECT_TRUE(run.Output == "0 0 0 0" || run.Output.rfind("1 ", 0) == 0) << run.Output;
    }
}
