// WString and the platform's 16-bit text are the same code units; these only change the type.
#pragma once
#include <windows.h>

#include "framework/wstring.h"

inline const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline WString FromW(const wchar_t* s) { return WString::FromZ(reinterpret_cast<const char16*>(s)); }
inline WString FromW(const wchar_t* s, size_t n) { return WString(reinterpret_cast<const char16*>(s), n); }
