/*
 * Keeps the dialogs' window state and the text settings as values under one per-user registry key.
 * DSCtrlRegist owns the key handle and checks the type and size of what it reads; the free
 * functions below each open their own instance, move values between it and a plain struct, and let
 * its destructor close the key. Text passes through the Parse and Format functions of the registry
 * rules, so this code decides only which values are read, written or ignored. Values are handled
 * one by one: a missing or mistyped one doesn't stop the rest.
 */
#include "host/registry_win.h"

#include <vector>

#include "host/effect_param.h"

const wchar_t kRegistryKeyPath[] = L"SOFTWARE\\Brelton\\Tessvane\\";

namespace {

// REG_EXPAND_SZ is accepted as plain text: RegQueryValueExW returns it with its %NAME% references
// unexpanded.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// "Screen", the screen size the main dialog saved its window on.
bool ReadScreenSize(DSCtrlRegist& reg, int32_t& w, int32_t& h) {
    WString text;
    if (!reg.ReadText(L"Screen", text)) return false;
    // True means the value exists, not that it parsed: a text such as "abc" still gives true, with
    // ParseScreenSize's 640 x 480.
    ParseScreenSize(text, w, h);
    return true;
}

}  // namespace

int DSCtrlRegist::Open(HKEY root, const wchar_t* subKey, REGSAM access) {
    Close();
    // Any failure here, not just a missing key, goes on to Create, which doesn't receive the
    // access mask.
    if (RegOpenKeyExW(root, subKey, 0, access, &key_) == ERROR_SUCCESS) return 1;
    key_ = nullptr;
    return Create(root, subKey);
}

int DSCtrlRegist::Create(HKEY root, const wchar_t* subKey) {
    Close();
    if (RegCreateKeyW(root, subKey, &key_) == ERROR_SUCCESS) return 1;
    key_ = nullptr;
    return 0;
}

// Sizes are in bytes, not characters. The registry doesn't guarantee a terminating zero, and
// WriteString stores none, so a caller needs returnedBytes to know where the text ends.
int DSCtrlRegist::ReadString(const wchar_t* name, wchar_t* buffer, DWORD bufferBytes, DWORD* returnedBytes) {
    if (!key_ || !buffer) return 0;
    DWORD type = 0, size = bufferBytes;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        !IsStringType(type) || size > bufferBytes)
        return 0;
    if (returnedBytes) *returnedBytes = size;
    return 1;
}

int DSCtrlRegist::ReadText(const wchar_t* name, WString& out) {
    if (!key_) return 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || !IsStringType(type) ||
        size > kMaxTextChars * sizeof(wchar_t))
        return 0;
    // The value may change between the two calls: read into what the first one reported and
    // trust only what the second one says it wrote.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    // In bytes: 10 reported bytes give 6 characters, so 12 may be written. The variable goes in as
    // the capacity and comes back as the length delivered; a value that has outgrown the buffer
    // meanwhile makes ReadString fail, and out stays as it was.
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (!ReadString(name, buffer.data(), got, &got)) return 0;
    out = RegistryText(reinterpret_cast<const char16*>(buffer.data()), got);
    return 1;
}

int DSCtrlRegist::ReadDword(const wchar_t* name, int32_t& out) {
    if (!key_) return 0;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    // Keeps the bit pattern, so a stored 0xFFFFFFFF reads as -1 and negative numbers survive the
    // trip through WriteDword.
    out = static_cast<int32_t>(value);
    return 1;
}

int DSCtrlRegist::WriteString(const wchar_t* name, const WString& text) {
    if (!key_) return 0;
    DWORD bytes = static_cast<DWORD>(text.Length() * sizeof(wchar_t));
    return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

int DSCtrlRegist::WriteDword(const wchar_t* name, int32_t value) {
    if (!key_) return 0;
    DWORD v = static_cast<DWORD>(value);
    return RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
}

int DSCtrlRegist::Close() {
    // Clearing the handle afterwards makes repeated calls harmless; Open, Create and the
    // destructor all rely on that.
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
    return 1;
}

bool ReadDialogRegistry(DialogRegistryState& s) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ)) return false;
    s.HasSelectId = reg.ReadDword(L"SelectID", s.SelectId);
    WString text;
    s.HasScreen = ReadScreenSize(reg, s.ScreenW, s.ScreenH);
    text.Empty();
    // Any non-empty text counts as a placement, even one where no field parses, which gives all
    // zeros. The position below is stricter: a damaged text leaves HasPosition false.
    if (reg.ReadText(L"DlgWndPlacementOstrel", text) && !text.IsEmpty()) {
        s.HasPlacement = true;
        s.Placement = ParsePlacement(text);
    }
    text.Empty();
    if (reg.ReadText(L"Position", text)) s.HasPosition = ParseWindowPosition(text, s.X, s.Y, s.W, s.H);
    s.HasFilterIndex = reg.ReadDword(L"FilterIndex", s.FilterIndex);
    s.HasAllPreview = reg.ReadDword(L"AllPreview", s.AllPreview);
    s.HasTextSize = reg.ReadDword(L"TextSize", s.TextSize);
    return true;
}

bool WriteDialogRegistry(const DialogRegistrySave& v, int cancelled) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE)) return false;
    bool ok = true;
    if (!cancelled) {
        // The write stands on the right of a non-short-circuiting &=, so one failed value doesn't
        // keep the later ones from being tried; the result is true only if all succeeded.
        ok &= reg.WriteDword(L"SelectID", v.SelectId) != 0;
        ok &= reg.WriteString(L"FontName", v.FontName) != 0;
    }
    ok &= reg.WriteString(L"DlgWndPlacementOstrel", FormatPlacement(v.Placement)) != 0;
    ok &= reg.WriteString(L"Position", FormatWindowPosition(v.X, v.Y, v.W, v.H)) != 0;
    ok &= reg.WriteString(L"Screen", FormatScreenSize(v.ScreenW, v.ScreenH)) != 0;
    ok &= reg.WriteDword(L"FilterIndex", v.FilterIndex) != 0;
    ok &= reg.WriteDword(L"AllPreview", v.AllPreview) != 0;
    ok &= reg.WriteDword(L"TextSize", v.TextSize) != 0;
    return ok;
}

bool ReadTextSettings(EffectParam& p) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ)) return false;
    WString text;
    // Each setting found overwrites its own field of p; the others keep what the caller put there.
    if (reg.ReadText(L"UsetText", text) && !text.IsEmpty()) p.Text = text;
    int32_t v;
    // Only the three alignments exist; the layout indexes by it.
    if (reg.ReadDword(L"LineStyle", v) && v >= 0 && v <= 2) p.Alignment = v;
    if (reg.ReadDword(L"TextColor", v)) p.TextColor = static_cast<COLORREF32>(v);
    text.Empty();
    if (reg.ReadText(L"FontName2", text) && !text.IsEmpty()) p.FontName = text;
    return true;
}

bool WriteTextSettings(const EffectParam& p) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE)) return false;
    // Values are stored unfiltered, but ReadTextSettings skips empty texts and alignments outside
    // 0 to 2, so those don't come back.
    bool ok = reg.WriteString(L"UsetText", p.Text) != 0;
    ok &= reg.WriteDword(L"LineStyle", p.Alignment) != 0;
    ok &= reg.WriteDword(L"TextColor", static_cast<int32_t>(p.TextColor)) != 0;
    ok &= reg.WriteString(L"FontName2", p.FontName) != 0;
    return ok;
}

bool ReadWizardPosition(int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    WizardRegistryState s;
    // Reads into a local state first, so the four outputs are touched only when a complete
    // position was found.
    if (!ReadWizardPosition(s) || !s.HasPosition) return false;
    x = s.X;
    y = s.Y;
    w = s.W;
    h = s.H;
    return true;
}

bool ReadWizardPosition(WizardRegistryState& s) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ)) return false;
    s.HasScreen = ReadScreenSize(reg, s.ScreenW, s.ScreenH);
    WString text;
    if (reg.ReadText(L"Position-Edit", text)) s.HasPosition = ParseWindowPosition(text, s.X, s.Y, s.W, s.H);
    // True says only that the key was opened; HasPosition tells whether a usable position was
    // read.
    return true;
}

bool WriteWizardPosition(int32_t x, int32_t y, int32_t w, int32_t h) {
    DSCtrlRegist reg;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE)) return false;
    // "Screen" isn't updated here. WriteDialogRegistry stores it, so the wizard's position is
    // later paired with the screen size the main dialog last saved.
    return reg.WriteString(L"Position-Edit", FormatWindowPosition(x, y, w, h)) != 0;
}
