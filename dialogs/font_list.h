// The faces the dialogs offer: the process-wide FontList the popup font list shows (its picks are
// indices into it), and the rules both it and the text page's face list follow.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/wstring.h"
#include "host/choice_item.h"

// Face name in Label, character set in Value, sorted by face name; owned.
std::vector<ChoiceItem*>& FontList();
void ClearFontList();

// 1 for the character sets ANSI (0), default (1) and Shift-JIS (128).
int IsAllowedCharset(int charset);
// A face the font list keeps: TrueType, not a vertical-writing face (a name beginning with '@'),
// of an allowed character set unless the character sets are not filtered (the wizard's list).
bool KeepListedFace(const WString& face, bool trueType, int charset, bool filterCharsets = true);
// Ascending by face name, comparing UTF-16 code units (case-sensitive); faces of one name keep
// the order they came in.
void SortFaces(std::vector<ChoiceItem*>& faces);
// A face the system reports more than once (once per character set, under Wine) is listed once,
// with the character set it came with first; the list is sorted.
void DropDuplicateFaces(std::vector<ChoiceItem*>& faces);

#ifdef _WIN32
// Adds the installed families of the screen that KeepListedFace takes to `faces`, sorted, each
// face once.
void EnumListedFaces(std::vector<ChoiceItem*>& faces, bool filterCharsets);
// Fills FontList afresh with them, character sets filtered.
void EnumFontList();
#endif
