// UTF-16 text as the library keeps it internally and in every archive.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using char16 = char16_t;

class WString {
public:
    WString() = default;
    WString(const char16* s) : s_(s ? s : u"") {}
    WString(const char16* s, size_t n) : s_(s, n) {}
    WString(std::u16string s) : s_(std::move(s)) {}
    WString(std::u16string_view s) : s_(s) {}

    // Reads a zero-terminated UTF-16 buffer owned by someone else; null is empty.
    static WString FromZ(const char16* s) { return WString(s); }
    // UTF-8 source text (tests, generated data, Linux paths).
    static WString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    size_t Length() const { return s_.size(); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const char16* c_str() const { return s_.c_str(); }
    const std::u16string& str() const { return s_; }
    std::u16string& str() { return s_; }
    char16 operator[](size_t i) const { return s_[i]; }
    char16 At(size_t i) const { return i < s_.size() ? s_[i] : 0; }
    WString Mid(size_t pos, size_t n = std::u16string::npos) const {
        return pos >= s_.size() ? WString() : WString(s_.substr(pos, n));
    }
    WString& operator+=(const WString& o) { s_ += o.s_; return *this; }
    WString& operator+=(char16 c) { s_ += c; return *this; }
    friend WString operator+(WString a, const WString& b) { a += b; return a; }
    friend bool operator==(const WString& a, const WString& b) { return a.s_ == b.s_; }
    friend bool operator!=(const WString& a, const WString& b) { return a.s_ != b.s_; }
    friend bool operator<(const WString& a, const WString& b) { return a.s_ < b.s_; }

    // Path helpers with '\\' or '/' separators.
    WString FileName() const;   // after the last separator
    WString FileTitle() const;  // file name without its extension

private:
    std::u16string s_;
};

// ANSI (system code page) <-> UTF-16. The Win32 build installs the real code-page converters;
// the portable default treats ANSI as Latin-1 so that pure code and its tests need no system.
using AnsiDecodeFn = WString (*)(const char* bytes, size_t n);
using AnsiEncodeFn = std::string (*)(const WString& text);
void SetAnsiCodec(AnsiDecodeFn decode, AnsiEncodeFn encode);
WString AnsiToWideN(const char* bytes, size_t n);
std::string WideToAnsiS(const WString& text);
