/*
 * Moves parameters between EffectParam and the two host records, in both directions. The ANSI pair
 * converts strings through the code page and carries its whole set of fields each time; the UTF-16
 * pair copies text unit by unit, and on the way back changes only the fields whose flag is set.
 * Fixed-size strings are cut when written and read no further than their field.
 */
#include "host/param_records.h"

#include <cstring>
#include <string>

namespace {

// The ANSI form of text cut to at most `keep` bytes, never inside a character: in a double-byte
// code page a cut through a character would leave a stray lead byte.
std::string AnsiCut(const WString& text, size_t keep) {
    std::string ansi = WideToAnsiS(text);
    if (ansi.size() <= keep) return ansi;
    std::string out;
    for (size_t i = 0; i < text.Length();) {
        // A surrogate pair converts as one character.
        size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.Length()) ? 2 : 1;
        std::string one = WideToAnsiS(text.Mid(i, n));
        // Stops before the first character that does not fit whole. With keep at 3 and three
        // two-byte characters, the first gives 2 bytes and the second would make 4, so 2 bytes are
        // returned.
        if (out.size() + one.size() > keep) break;
        out += one;
        i += n;
    }
    return out;
}

// Copies at most `keep` bytes of the ANSI form and terminates it inside a field of `field` bytes.
void PutAnsi(char* field, size_t field_size, size_t keep, const WString& text) {
    std::string ansi = AnsiCut(text, keep);
    // Clears whatever the host's record held before, and supplies the terminating zero for text
    // shorter than the field.
    std::memset(field, 0, field_size);
    std::memcpy(field, ansi.data(), ansi.size());
}

WString GetAnsi(const char* field, size_t field_size) {
    size_t n = 0;
    while (n < field_size && field[n]) ++n;  // a field without its zero ends at its size
    return AnsiToWideN(field, n);
}

// Writes up to keep units and then a zero, so the field needs room for keep + 1: the callers pass
// 259 for fields that are read back as 260.
void PutWide(VmChar* field, size_t keep, const WString& text) {
    size_t n = text.Length() < keep ? text.Length() : keep;
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<VmChar>(text[i]);
    field[n] = 0;
}

WString GetWide(const VmChar* field, size_t field_size) {
    std::u16string s;
    for (size_t i = 0; i < field_size && field[i]; ++i) s += static_cast<char16>(field[i]);
    return WString(std::move(s));
}

}  // namespace

WString HostText(const VmChar* s) {
    std::u16string out;
    if (s)
        for (; *s; ++s) out += static_cast<char16>(*s);
    return WString(std::move(out));
}

void FillParamA(const EffectParam& p, ParamA* out) {
    out->Kind = p.Kind;
    PutAnsi(out->Text, sizeof out->Text, 40, p.Text);
    PutAnsi(out->FontName, sizeof out->FontName, 260, p.FontName);
    PutAnsi(out->TexturePath, sizeof out->TexturePath, 259, p.TexturePath);
    out->FillKind = p.FillKind;
    out->Italic = p.Italic;
    out->Size = p.Size;
    out->TextColor = p.TextColor;
    out->Color2 = p.Color2;
}

// This record has no flags, so each field it carries replaces the one in p, empty strings
// included. Bold is not part of it and stays as it was.
void ApplyParamA(const ParamA& in, EffectParam& p) {
    p.Kind = in.Kind;
    p.Text = GetAnsi(in.Text, sizeof in.Text);
    p.FontName = GetAnsi(in.FontName, sizeof in.FontName);
    p.TexturePath = GetAnsi(in.TexturePath, sizeof in.TexturePath);
    p.FillKind = in.FillKind;
    p.Italic = in.Italic;
    p.Size = in.Size;
    p.TextColor = in.TextColor;
    p.Color2 = in.Color2;
}

void FillParamW(const EffectParam& p, ParamW* out) {
    out->Kind = p.Kind;
    if (out->Text) {
        out->Text[0] = 0;
        if (!p.Text.IsEmpty()) PutWide(out->Text, p.Text.Length(), p.Text);
    } else {
        // The count includes the terminator: a text of 5 units reports 6. The fields below are
        // filled in this case too, and TextLength is left alone when a buffer was given.
        out->TextLength = static_cast<int32_t>(p.Text.Length() + 1);
    }
    PutWide(out->FontName, 259, p.FontName);
    PutWide(out->TexturePath, 259, p.TexturePath);
    out->FillKind = p.FillKind;
    out->Size = p.Size;
    out->TextColor = p.TextColor;
    out->Color2 = p.Color2;
    out->Italic = p.Italic;
    out->Bold = p.Bold;
}

void ApplyParamW(const ParamW& in, EffectParam& p) {
    const uint32_t f = in.Flags;
    if (f & VM_PARAM_KIND) p.Kind = in.Kind;
    if (f & VM_PARAM_TEXT) p.Text = HostText(in.Text);
    if (f & VM_PARAM_FONT) p.FontName = GetWide(in.FontName, 260);
    if (f & VM_PARAM_SIZE) p.Size = in.Size;
    if (f & VM_PARAM_TEXTCOLOR) p.TextColor = in.TextColor;
    if (f & VM_PARAM_COLOR2) p.Color2 = in.Color2;
    // Fill kind and texture path share one flag, so selecting the fill also replaces the path,
    // even with an empty one.
    if (f & VM_PARAM_FILL) {
        p.FillKind = in.FillKind;
        p.TexturePath = GetWide(in.TexturePath, 260);
    }
    if (f & VM_PARAM_ITALIC) p.Italic = in.Italic;
    if (f & VM_PARAM_BOLD) p.Bold = in.Bold;
}
