// The effect kind table of the dispatcher (ExecEffect2::RunEffect).
//
// A kind is registered by one line in effects/effect_kinds.def naming its runner, a function
// that builds the effect object on its stack, loads the parameters and renders:
//     void RunTextFoo(ExecEffect2& exec) { RunEffectObject<TextFoo>(exec); }
// A kind with its own load step (the edge kind's quick-render extras) writes the runner out.
#pragma once

#include "host/exec_effect.h"

using EffectRunner = void (*)(ExecEffect2& exec);

// The runner of a kind, or null for a kind that draws nothing.
EffectRunner FindEffectRunner(int kind);
// Kinds that need the platform (none today; the edge kind takes only its path text from GDI+)
// register their runners when the Win32 library is installed.
void RegisterEffectRunner(int kind, EffectRunner run);

// Construct, load (the class's own LoadParam, called directly), render; the object is
// destroyed on every way out.
template <class Effect>
void RunEffectObject(ExecEffect2& exec) {
    Effect effect;
    effect.Effect::LoadParam(exec.Param);
    effect.Render();
}

#define EFFECT_KIND(kind, runner) void runner(ExecEffect2& exec);
#include "effects/effect_kinds.def"
#undef EFFECT_KIND
