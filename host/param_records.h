// Conversions between EffectParam and the hosts' parameter records.
#pragma once
#include "host/effect_param.h"
#include "host/velmora2.h"

// ANSI record: strings through the system code page, cut to their fields.
void FillParamA(const EffectParam& p, ParamA* out);
void ApplyParamA(const ParamA& in, EffectParam& p);

// UTF-16 record. With a null Text only TextLength is written; otherwise the buffer must hold the
// text length + 1 characters (what the length query reports).
void FillParamW(const EffectParam& p, ParamW* out);
// Applies the fields that Flags selects.
void ApplyParamW(const ParamW& in, EffectParam& p);

// Text from a host pointer to zero-terminated UTF-16; null is empty.
WString HostText(const VmChar* s);
