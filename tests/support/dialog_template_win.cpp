/*
 * Serialises a dialog template in the extended layout into a byte vector, low byte first. The
 * constructor writes the header and the font; Add then appends a control record and updates the
 * count in the header, so the bytes form a complete template after either.
 */
#include "tests/support/dialog_template_win.h"

#include <cstring>

namespace wintest {

void DialogTemplate::Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
}

void DialogTemplate::DWord(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
}

void DialogTemplate::Text(const std::wstring& s) {
    for (wchar_t c : s) Word(static_cast<WORD>(c));
    Word(0);
}

// A control record must start on a 4-byte boundary: after 62 bytes, two zeros follow.
void DialogTemplate::Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
}

DialogTemplate::DialogTemplate(DWORD style, short x, short y, short cx, short cy, const std::wstring& caption,
                               DWORD exStyle) {
    Word(1);       // version
    Word(0xFFFF);  // extended form
    DWord(0);      // help id
    DWord(exStyle);
    // The font fields below are written in any case, and this flag tells the system to expect
    // them.
    DWord(style | DS_SETFONT);
    // An offset, not a pointer, because the vector moves as it grows.
    countOffset_ = bytes_.size();
    Word(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(8);    // point size
    Word(400);  // weight
    bytes_.push_back(0);  // italic
    bytes_.push_back(1);  // DEFAULT_CHARSET
    Text(L"MS Shell Dlg");
}

DialogTemplate& DialogTemplate::Add(WORD id, const std::wstring& className, const std::wstring& text, DWORD style,
                                    short x, short y, short cx, short cy, DWORD exStyle) {
    Align();
    DWord(0);  // help id
    DWord(exStyle);
    DWord(style | WS_CHILD | WS_VISIBLE);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    DWord(id);
    Text(className);
    Text(text);
    Word(0);  // no creation data
    ++count_;
    std::memcpy(bytes_.data() + countOffset_, &count_, sizeof count_);
    return *this;
}

}  // namespace wintest
