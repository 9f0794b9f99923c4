// The text palette's rules that need no window: when a change of the text is the send keystroke,
// what counts as blank, where WM_SIZE puts the send button, the text area and the close button,
// and what its number edits store.
#pragma once
#include <cstdint>

#include "framework/wstring.h"

class EffectParam;

// Every character is a space, U+3000, CR or LF (an empty text is blank).
int IsBlankText(const WString& text);

// Shift+Enter or Ctrl+Enter in the text edit: with a modifier down, the new text is the old one,
// which held something visible, with exactly CR LF inserted at one place. Any other change of two
// characters (a paste, an undo) is an edit, even one that ends in a line break.
bool IsSendKeystroke(const WString& oldText, const WString& newText, bool modifierDown);

struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PageRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Where a page of cx x cy puts its send button (of sendW x sendH), its text edit, its text area
// and its close button (of closeW x closeH). The edit is one pixel high while the text is empty
// and never of negative size.
struct TextPageLayout {
    PageRect Send, Edit, TextRect, Close;
};
TextPageLayout LayoutTextPage(int cx, int cy, int sendW, int sendH, int closeW, int closeH, bool textEmpty);

// The page's number edits: the field each stores and its range.
enum : int { kSizeEdit = 1069, kLineSpacingEdit = 11058, kLetterSpacingEdit = 11059 };
struct NumberEditField {
    int EditId;
    int SpinId;
    int32_t EffectParam::*Field;
    int Low, High;
};
// The field of edit `id`, or null for another id.
const NumberEditField* NumberEditOf(int id);
// Stores the edit's text (a decimal number, 0 when it is none) clamped to the field's range and
// returns the stored value.
int StoreNumberEdit(EffectParam& param, const NumberEditField& field, const WString& text);
