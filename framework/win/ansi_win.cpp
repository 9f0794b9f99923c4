// The system ANSI code page for every ANSI string the library reads or writes.
#include <windows.h>

#include <string>

#include "framework/wstring.h"

namespace {

// Converts in two passes: the first call only measures, the second fills. The explicit length
// means no terminator is counted, and an empty input returns early because the system call rejects
// a length of 0.
WString DecodeAcp(const char* bytes, size_t n) {
    if (n == 0) return WString();
    int len = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), nullptr, 0);
    if (len <= 0) return WString();
    std::u16string out(static_cast<size_t>(len), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(n), reinterpret_cast<wchar_t*>(&out[0]), len);
    return WString(std::move(out));
}

// The reverse conversion, also measured first. Characters the code page lacks become the system's
// default character, so the text may not survive a round trip.
std::string EncodeAcp(const WString& text) {
    if (text.IsEmpty()) return std::string();
    const wchar_t* w = reinterpret_cast<const wchar_t*>(text.c_str());
    int n = static_cast<int>(text.Length());
    int len = WideCharToMultiByte(CP_ACP, 0, w, n, nullptr, 0, nullptr, nullptr);
    if (len <= 0) return std::string();
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, n, &out[0], len, nullptr, nullptr);
    return out;
}

}  // namespace

void InstallSystemAnsiCodec() { SetAnsiCodec(DecodeAcp, EncodeAcp); }
