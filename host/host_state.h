// Process-wide values the exports keep between calls.
#pragma once
#include <cstdint>

extern int32_t ErrorCode;   // 0, or -100 after a block that could not be decoded
extern int32_t DialogMode;  // non-zero: a decoding failure is also shown in a message box
extern int32_t AutoAccept;  // non-zero: the dialog closes itself as if OK had been pressed

constexpr int32_t kErrorUndecodable = -100;
