#include "dialogs/color_chooser_win.h"

#include "framework/win/common_dialogs.h"
#include "framework/win/wnd.h"
#include "host/velmora2.h"

bool ChooseColour(const LogoRecord* record, CWnd* asker, COLORREF& colour) {
    COLORREF chosen = colour;
    if (record && record->ColorChooser) {
        VmColor copy = colour;
        if (!record->ColorChooser(&copy, asker ? asker->m_hWnd : nullptr)) return false;
        chosen = copy;
    } else {
        CColorDialog dialog(colour, 0, asker);
        if (dialog.DoModal() != IDOK) return false;
        chosen = dialog.GetColor();
    }
    // The parameters hold a plain colour; a host's flag byte (palette index or relative) means
    // nothing to the renderer.
    colour = chosen & 0x00FFFFFFu;
    return true;
}
