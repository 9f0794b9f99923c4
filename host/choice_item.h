// A label with an integer value: one row of a static choice table, or one entry of a font list
// (face name and character set). The logo kind table lives here rather than with the other
// choice tables of the dialogs because the settings file's "type" is matched against it.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/wstring.h"

struct ChoiceItem {
    WString Label;
    int32_t Value = 0;

    ChoiceItem() = default;
    ChoiceItem(const WString& label, int32_t value) : Label(label), Value(value) {}
    ChoiceItem(const ChoiceItem&) = default;
    ChoiceItem& operator=(const ChoiceItem&) = default;
};

// Destroys and frees one heap item; null is ignored.
void DeleteChoiceItem(ChoiceItem* item);
// Deletes every item of the list and empties it.
void ClearChoiceList(std::vector<ChoiceItem*>& list);

// The first row (from row 0) whose value, or whose label (exact, case-sensitive), matches;
// -1 when none does.
int FindChoiceValue(const ChoiceItem* table, int count, int32_t value);
int FindChoiceLabel(const ChoiceItem* table, int count, const WString& label);

// The logo kinds a user may choose, in display order; the value is EffectParam::Kind. Emboss,
// stained glass, neon and many steps have no row: only presets and stored data reach them.
extern const ChoiceItem LogoKindChoices[8];
int LogoKindCount();
