/*
 * Frees heap-allocated items and finds table rows by a linear scan that returns the row's index.
 */
#include "host/choice_item.h"

void DeleteChoiceItem(ChoiceItem* item) { delete item; }

void ClearChoiceList(std::vector<ChoiceItem*>& list) {
    // Items go first, since clear() drops only the pointers.
    for (ChoiceItem* item : list) DeleteChoiceItem(item);
    list.clear();
}

int FindChoiceValue(const ChoiceItem* table, int count, int32_t value) {
    for (int i = 0; i < count; ++i)
        if (table[i].Value == value) return i;
    return -1;
}

int FindChoiceLabel(const ChoiceItem* table, int count, const WString& label) {
    for (int i = 0; i < count; ++i)
        if (table[i].Label == label) return i;
    return -1;
}

const ChoiceItem LogoKindChoices[8] = {
    {u"シンプル", 2}, {u"浮き彫り", 0}, {u"立体", 1},   {u"縁取り", 4},
    {u"二重縁取り", 9}, {u"切り抜き", 3}, {u"金属", 10}, {u"岩", 5},
};

// Must stay equal to the number of rows in LogoKindChoices.
int LogoKindCount() { return 8; }
