// Line count of a logo's text as the effects split it (CR ends a line, LF drops the line in
// progress); the text palette enables its alignment controls from it.
#pragma once

class EffectParam;

int CountLayoutLines(const EffectParam& param);
