/*
 * Fills the shared list from the system's font families: the callback filters and appends, then
 * the whole list is sorted and thinned.
 */
#include <windows.h>

#include "dialogs/font_list.h"
#include "framework/win/wtext.h"

namespace {

int CALLBACK FontListEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM) {
    const WString face = FromW(font->lfFaceName);
    if (KeepListedFace(face, (type & TRUETYPE_FONTTYPE) != 0, font->lfCharSet))
        FontList().push_back(new ChoiceItem(face, font->lfCharSet));
    return 1;  // every family
}

}  // namespace

void EnumFontList() {
    // Frees the old items first, so pointers and indices taken from the earlier list no longer
    // hold.
    ClearFontList();
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesW(screen, nullptr, &FontListEnumProc, 0);
    ReleaseDC(nullptr, screen);
    SortFaces(FontList());
    DropDuplicateFaces(FontList());  // one row per face in the popup
}
