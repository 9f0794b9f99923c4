#include "tests/dll/dialog_fixture.h"

#include <gtest/gtest.h>

#include "tests/dll/host_fixture.h"

using namespace wintest;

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
