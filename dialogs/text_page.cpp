/*
 * Holds the text page's decisions as functions of their arguments, without touching a window. A
 * table ties each number edit to its parameter field and range, so lookup and storing share one
 * definition.
 */
#include "dialogs/text_page.h"

#include <algorithm>

#include "dialogs/page_steps.h"
#include "host/effect_param.h"

int IsBlankText(const WString& text) {
    for (char16 c : text.str())
        if (c != u' ' && c != u'\x3000' && c != u'\r' && c != u'\n') return 0;
    return 1;
}

bool IsSendKeystroke(const WString& oldText, const WString& newText, bool modifierDown) {
    if (!modifierDown || oldText.IsEmpty() || IsBlankText(oldText)) return false;
    const std::u16string& o = oldText.str();
    const std::u16string& n = newText.str();
    // The exact length difference also keeps the reads below in bounds, since i stops at o.size()
    // at the latest. For "ab" becoming "a\r\nb", i is 1, the break sits at 1 and 2, and "b"
    // matches the rest.
    if (n.size() != o.size() + 2) return false;
    size_t i = 0;
    while (i < o.size() && o[i] == n[i]) ++i;
    // The line break sits where the texts first differ, and the rest follows it unchanged.
    return n[i] == u'\r' && n[i + 1] == u'\n' && n.compare(i + 2, std::u16string::npos, o, i) == 0;
}

TextPageLayout LayoutTextPage(int cx, int cy, int sendW, int sendH, int closeW, int closeH, bool textEmpty) {
    TextPageLayout l;
    l.Send = PageRect{cx - 65, cy - 45, cx - 65 + sendW, cy - 45 + sendH};
    const int editW = std::max(0, l.Send.left - 16);
    const int editH = textEmpty ? 1 : std::max(0, l.Send.bottom - 54);
    l.Edit = PageRect{4, 54, 4 + editW, 54 + editH};
    // Matches the edit's full-height area even while the edit is collapsed. With cx = 600, cy =
    // 100 and a 50 x 30 send button, both end at x = 523 and this one at y = 85.
    l.TextRect = PageRect{4, 54, std::max(4, l.Send.left - 12), std::max(54, l.Send.bottom)};
    l.Close = PageRect{cx - 18, 0, cx - 18 + closeW, closeH};
    return l;
}

namespace {

const NumberEditField kNumberEdits[] = {
    {kSizeEdit, 1116, &EffectParam::Size, 10, 200},
    {kLineSpacingEdit, 1117, &EffectParam::LineSpacing, 0, 100},
    {kLetterSpacingEdit, 1118, &EffectParam::LetterSpacing, 0, 100},
};

}  // namespace

const NumberEditField* NumberEditOf(int id) {
    for (const NumberEditField& f : kNumberEdits)
        if (f.EditId == id) return &f;
    return nullptr;
}

int StoreNumberEdit(EffectParam& param, const NumberEditField& field, const WString& text) {
    return param.*field.Field = ClampedEditNumber(text, field.Low, field.High);
}
