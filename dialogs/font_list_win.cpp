/*
 * Asks GDI for the screen's font families, turns those KeepListedFace accepts into new items, then
 * sorts them and drops repeats.
 */
#include <windows.h>

#include "dialogs/font_list.h"
#include "framework/win/wtext.h"

namespace {

struct EnumTarget {
    std::vector<ChoiceItem*>* faces;
    bool filterCharsets;
};

int CALLBACK FontListEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lp) {
    const EnumTarget& target = *reinterpret_cast<const EnumTarget*>(lp);
    const WString face = FromW(font->lfFaceName);
    if (KeepListedFace(face, (type & TRUETYPE_FONTTYPE) != 0, font->lfCharSet, target.filterCharsets))
        target.faces->push_back(new ChoiceItem(face, font->lfCharSet));
    return 1;  // every family
}

}  // namespace

void EnumListedFaces(std::vector<ChoiceItem*>& faces, bool filterCharsets) {
    EnumTarget target{&faces, filterCharsets};
    HDC screen = GetDC(nullptr);
    // The callback runs before this call returns, so target may live on the stack.
    EnumFontFamiliesW(screen, nullptr, &FontListEnumProc, reinterpret_cast<LPARAM>(&target));
    ReleaseDC(nullptr, screen);
    SortFaces(faces);
    DropDuplicateFaces(faces);  // one row per face
}

void EnumFontList() {
    // Without this, faces uninstalled since the last run would stay listed.
    ClearFontList();
    EnumListedFaces(FontList(), true);
}
