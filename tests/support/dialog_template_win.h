// Dialog templates built in memory, so a test names its controls where it uses them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

class DialogTemplate {
public:
    // Dialog units; the font is "MS Shell Dlg" 8 as the library's own templates use.
    DialogTemplate(DWORD style, short x, short y, short cx, short cy, const std::wstring& caption = L"",
                   DWORD exStyle = 0);
    // A control of a system class ("BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX",
    // "msctls_updown32", "msctls_trackbar32", ...). WS_CHILD | WS_VISIBLE are added.
    DialogTemplate& Add(WORD id, const std::wstring& className, const std::wstring& text, DWORD style, short x,
                        short y, short cx, short cy, DWORD exStyle = 0);
    const void* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    void Word(WORD w);
    void DWord(DWORD d);
    void Text(const std::wstring& s);
    void Align();
    std::vector<BYTE> bytes_;
    size_t countOffset_ = 0;
    WORD count_ = 0;
};

}  // namespace wintest
