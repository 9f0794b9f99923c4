/*
 * Finds the strip and its text page by window class, caption and control ids, and moves parameters
 * in and out of a logo's block through the library's exports. Tests fill a Logo, open the dialog
 * on its record and read the block back.
 */
#include "tests/dll/dialog_fixture.h"

#include <gtest/gtest.h>

#include "tests/dll/host_fixture.h"

using namespace wintest;

HWND FindStrip() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            // Message boxes share this class and caption, so the send control decides.
            if (ClassOf(h) == L"#32770" && WindowText(h) == L"riro" && GetDlgItem(h, 11081)) {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindTextPage(HWND strip) {
    for (HWND h = GetWindow(strip, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == L"#32770" && GetDlgItem(h, 11094)) return h;
    return nullptr;
}

void Notify(HWND dialog, UINT id) {
    NMHDR hdr{dialog, id, 0};
    // Sent, not posted, because the header lives on this stack.
    SendMessageW(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
}

Logo::~Logo() {
    if (record.Data) GlobalFree(record.Data);
}

void Logo::Set(const std::wstring& text, int kind, const std::wstring& face) {
    ParamW p{};
    p.Flags = VM_PARAM_KIND | VM_PARAM_TEXT | VM_PARAM_FONT;
    p.Kind = kind;
    std::wstring t = text;
    p.Text = &t[0];
    // The zeroed record supplies the terminator when the name is cut.
    wcsncpy(p.FontName, face.c_str(), sizeof p.FontName / sizeof p.FontName[0] - 1);
    void* block = VelmoraDll::Get().SetParam2(record.Data, &p);
    // Freed only now, as the call above reads the old block.
    if (record.Data) GlobalFree(record.Data);
    record.Data = block;
}

ParamW Read(const void* block, std::wstring* text) {
    ParamW p{};
    // Shared by all calls: the returned record's Text points here until the next Read overwrites
    // it.
    static wchar_t buffer[4096];
    p.Text = buffer;
    p.TextLength = 4096;
    EXPECT_EQ(VelmoraDll::Get().GetParam2(block, &p), 1);
    if (text) *text = buffer;
    return p;
}
