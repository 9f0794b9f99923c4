/*
 * Converts text between UTF-16 strings and byte strings, and takes file names out of paths. ANSI
 * conversions go through a replaceable pair of function pointers that start out as the Latin-1
 * routines here, so they work before any codec is installed. The UTF-8 conversions are
 * self-contained and do not consult that pair.
 */
#include "framework/wstring.h"

namespace {

WString Latin1Decode(const char* bytes, size_t n) {
    std::u16string out;
    out.reserve(n);
    // The step through unsigned char stops sign extension where char is signed: byte 0xE9 must
    // become 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < n; ++i) out += static_cast<char16>(static_cast<unsigned char>(bytes[i]));
    return WString(std::move(out));
}

std::string Latin1Encode(const WString& text) {
    std::string out;
    out.reserve(text.Length());
    // Works per code unit, so a surrogate pair becomes two question marks.
    for (char16 c : text.str()) out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

AnsiDecodeFn g_decode = Latin1Decode;
AnsiEncodeFn g_encode = Latin1Encode;

bool IsSeparator(char16 c) { return c == u'\\' || c == u'/'; }

}  // namespace

// A null argument restores the Latin-1 routine for that direction alone, so neither pointer is
// ever null when called.
void SetAnsiCodec(AnsiDecodeFn decode, AnsiEncodeFn encode) {
    g_decode = decode ? decode : Latin1Decode;
    g_encode = encode ? encode : Latin1Encode;
}

WString AnsiToWideN(const char* bytes, size_t n) { return g_decode(bytes, n); }
std::string WideToAnsiS(const WString& text) { return g_encode(text); }

WString WString::FromUtf8(std::string_view u) {
    std::u16string out;
    out.reserve(u.size());
    size_t i = 0;
    while (i < u.size()) {
        unsigned char c = static_cast<unsigned char>(u[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
        else { out += u'\uFFFD'; ++i; continue; }
        if (i + extra >= u.size()) {  // truncated sequence
            out += u'\uFFFD';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(u[i + k]);
            if ((d >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is skipped, so C3 41 yields U+FFFD and then 'A'.
        if (!ok) { out += u'\uFFFD'; ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16>(0xD800 + (cp >> 10));
            out += static_cast<char16>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16>(cp);
        }
    }
    return WString(std::move(out));
}

std::string WString::ToUtf8() const {
    std::string out;
    out.reserve(s_.size());
    for (size_t i = 0; i < s_.size(); ++i) {
        uint32_t cp = s_[i];
        // An unpaired surrogate fails this test and is written below as a three-byte sequence.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s_.size() && s_[i + 1] >= 0xDC00 && s_[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s_[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// A path ending in a separator gives an empty name; one without separators comes back whole.
WString WString::FileName() const {
    size_t i = s_.size();
    while (i > 0 && !IsSeparator(s_[i - 1])) --i;
    return WString(s_.substr(i));
}

WString WString::FileTitle() const {
    WString name = FileName();
    // Searching the name alone keeps dots in folders out of it. Only the last extension goes:
    // "a.tar.gz" gives "a.tar", and ".cfg" gives an empty title.
    size_t dot = name.s_.rfind(u'.');
    return dot == std::u16string::npos ? name : WString(name.s_.substr(0, dot));
}
