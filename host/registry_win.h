// The per-user registry values under HKEY_CURRENT_USER\SOFTWARE\Brelton\Tessvane.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/wstring.h"
#include "host/registry_rules.h"

class EffectParam;

extern const wchar_t kRegistryKeyPath[];  // "SOFTWARE\Brelton\Tessvane\"

// Holds one open registry key; every operation returns 1 for success, 0 for failure.
class DSCtrlRegist {
public:
    DSCtrlRegist() = default;
    virtual ~DSCtrlRegist() { Close(); }
    DSCtrlRegist(const DSCtrlRegist&) = delete;
    DSCtrlRegist& operator=(const DSCtrlRegist&) = delete;

    // Opens the key with the access asked for; a key that does not exist is created (with its
    // missing parents), so opening for reading also creates it.
    int Open(HKEY root, const wchar_t* subKey, REGSAM access);
    int Create(HKEY root, const wchar_t* subKey);
    // A string value into the caller's buffer; *returnedBytes (optional) gets the data's length.
    // Fails for an absent value, one longer than the buffer, or one that is not a string.
    int ReadString(const wchar_t* name, wchar_t* buffer, DWORD bufferBytes, DWORD* returnedBytes = nullptr);
    // A string value of any length up to kMaxTextChars characters (longer ones fail, as do values
    // that are not strings); the text ends at its first zero character.
    int ReadText(const wchar_t* name, WString& out);
    // A REG_DWORD value; out is untouched unless it succeeds.
    int ReadDword(const wchar_t* name, int32_t& out);
    // REG_SZ of 2 x the character count bytes, without a terminating zero.
    int WriteString(const wchar_t* name, const WString& text);
    int WriteDword(const wchar_t* name, int32_t value);
    int Close();

    HKEY Key() const { return key_; }

    static constexpr DWORD kMaxTextChars = 32768;

private:
    HKEY key_ = nullptr;
};

// The main dialog's stored window state, filter index, show-all box and text size; false when the
// key cannot be opened (the state keeps its defaults). Screen, placement and position are parsed
// as their rules say.
bool ReadDialogRegistry(DialogRegistryState& state);
// "SelectID" and "FontName" only when not cancelled; the rest always.
bool WriteDialogRegistry(const DialogRegistrySave& save, int cancelled);

// The text settings: "UsetText" (non-empty: Text), "LineStyle" (0 to 2: Alignment), "TextColor",
// "FontName2" (non-empty: FontName).
bool ReadTextSettings(EffectParam& param);
bool WriteTextSettings(const EffectParam& param);

// The wizard's window, "Position-Edit" ("x,y,w,h").
bool ReadWizardPosition(int32_t& x, int32_t& y, int32_t& w, int32_t& h);
// The same with "Screen"; false when the key cannot be opened.
bool ReadWizardPosition(WizardRegistryState& state);
bool WriteWizardPosition(int32_t x, int32_t y, int32_t w, int32_t h);
