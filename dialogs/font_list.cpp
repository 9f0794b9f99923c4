/*
 * Holds one process-wide list of face items and the rules for tidying such lists.
 * DropDuplicateFaces compares neighbours only, so SortFaces has to run first.
 */
#include "dialogs/font_list.h"

#include <algorithm>

std::vector<ChoiceItem*>& FontList() {
    static std::vector<ChoiceItem*> list;
    return list;
}

void ClearFontList() { ClearChoiceList(FontList()); }

int IsAllowedCharset(int charset) { return charset == 0 || charset == 1 || charset == 128 ? 1 : 0; }

bool KeepListedFace(const WString& face, bool trueType, int charset, bool filterCharsets) {
    return trueType && !(face.Length() > 0 && face[0] == u'@') && (!filterCharsets || IsAllowedCharset(charset));
}

void SortFaces(std::vector<ChoiceItem*>& faces) {
    std::stable_sort(faces.begin(), faces.end(),
                     [](const ChoiceItem* a, const ChoiceItem* b) { return a->Label.str() < b->Label.str(); });
}

void DropDuplicateFaces(std::vector<ChoiceItem*>& faces) {
    size_t kept = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        // The sort is stable, so the item kept is the one reported first; the list owns its items,
        // and resize alone would only forget the pointer.
        if (kept > 0 && faces[kept - 1]->Label == faces[i]->Label) {
            DeleteChoiceItem(faces[i]);
            continue;
        }
        faces[kept++] = faces[i];
    }
    faces.resize(kept);
}
