// The text palette's window-less rules: the send keystroke, blank text, the page's layout on
// WM_SIZE and its number edits.
#include <gtest/gtest.h>

#include "dialogs/text_page.h"
#include "host/effect_param.h"

namespace {

// A send needs all three at once: the modifier, a text before the key that is not blank, and an
// after text that is the before text with a single CR LF put in and nothing else changed. For "AB"
// to "A\r\nC" the length grows by two as it should, but the B is gone, so it does not send.
TEST(TextPage, OnlyALineBreakTypedWithAModifierIntoAVisibleTextSends) {
    struct Case {
        const char16* before;
        const char16* after;
        bool modifier;
        bool sends;
        // Printed when a case fails, as the strings themselves are hard to tell apart in the log.
        const char* what;
    } cases[] = {
        {u"AB", u"AB\r\n", true, true, "at the end"},
        {u"AB", u"A\r\nB", true, true, "in the middle"},
        {u"AB", u"\r\nAB", true, true, "at the start"},
        {u"A\r\nB", u"A\r\n\r\nB", true, true, "next to a line break"},
        {u"AB", u"AB\r\n", false, false, "plain Enter"},
        {u"", u"\r\n", true, false, "empty text"},
        {u" \x3000", u" \x3000\r\n", true, false, "blank text"},
        {u"\r\n", u"\r\n\r\n", true, false, "only line breaks"},
        // Ctrl+V of two characters, or an undo bringing two back, keeps what it typed.
        {u"A\r\n", u"xyA\r\n", true, false, "paste before a trailing line break"},
        {u"A\r\n", u"Axy\r\n", true, false, "paste just before a trailing line break"},
        {u"A\r\n", u"A\r\nxy", true, false, "paste after a trailing line break"},
        {u"AB", u"AxyB", true, false, "paste in the middle"},
        {u"AB", u"A\rxB", true, false, "a CR without its LF"},
        {u"AB", u"AB\n\r", true, false, "LF CR"},
        {u"AB", u"A\r\nC", true, false, "line break replacing a character"},
        {u"AB", u"AB\r\n\r\n", true, false, "two line breaks"},
        {u"AB", u"A\r\n", true, false, "shorter"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSendKeystroke(c.before, c.after, c.modifier), c.sends) << c.what;
}

// A tab counts as visible, and so does U+3001, the neighbour of U+3000, so the match is on exact
// characters and not on a range or on white space in general.
TEST(TextPage, BlankTextIsSpacesIdeographicSpacesAndLineBreaks) {
    for (const char16* blank : {u"", u" ", u"\x3000", u"\r\n", u" \x3000\r\n\r\n"}) EXPECT_EQ(IsBlankText(blank), 1);
    for (const char16* visible : {u"A", u" A ", u"\t", u"\r\n.", u"\x3001"}) EXPECT_EQ(IsBlankText(visible), 0);
}

TEST(TextPage, TheSendButtonTextAreaAndCloseButtonFollowThePageSize) {
    // The page is 560 by 190, the send button 60 by 40 and the close button 16 by 16. Send keeps 5
    // pixels from the right and bottom: 560 - 5 = 555 and 555 - 60 = 495. The text area ends 12
    // pixels before it, at 483, and shares its bottom edge, 185. Close ends 2 pixels from the
    // right edge.
    const TextPageLayout l = LayoutTextPage(560, 190, 60, 40, 16, 16, false);
    EXPECT_EQ(l.Send, (PageRect{495, 145, 555, 185}));
    EXPECT_EQ(l.TextRect, (PageRect{4, 54, 483, 185}));
    EXPECT_EQ(l.Edit, (PageRect{4, 54, 483, 185}));
    EXPECT_EQ(l.Close, (PageRect{542, 0, 558, 16}));

    // While the text is empty the edit keeps its width and is one pixel high; the area stays.
    const TextPageLayout empty = LayoutTextPage(560, 190, 60, 40, 16, 16, true);
    EXPECT_EQ(empty.Edit, (PageRect{4, 54, 483, 55}));
    EXPECT_EQ(empty.TextRect, l.TextRect);

    // A page too small for its edit gives it no size rather than a negative one.
    const TextPageLayout tiny = LayoutTextPage(40, 40, 60, 40, 16, 16, false);
    // By the same sums the area's right edge would be 40 - 5 - 60 - 12 = -37, left of its start at
    // 4.
    EXPECT_EQ(tiny.Edit.width(), 0);
    EXPECT_EQ(tiny.Edit.height(), 0);
    EXPECT_GE(tiny.TextRect.width(), 0);
    EXPECT_GE(tiny.TextRect.height(), 0);
}

// The value returned and the value left in the field must agree. A size of "500" is stored as 200,
// and text without a number ends at the size's lower bound, 10.
TEST(TextPage, NumberEditsStoreTheirFieldClampedToItsRange) {
    struct Case {
        int id;
        const char16* text;
        int stored;
    } cases[] = {
        {kSizeEdit, u"500", 200}, {kSizeEdit, u"abc", 10},        {kSizeEdit, u"120", 120},
        {kLineSpacingEdit, u"-5", 0}, {kLineSpacingEdit, u"150", 100}, {kLetterSpacingEdit, u"-5", 0},
        {kLetterSpacingEdit, u"42", 42},
    };
    for (const Case& c : cases) {
        // A fresh set of parameters for each case, so a value stored by an earlier one cannot pass
        // for this one's.
        EffectParam p;
        const NumberEditField* f = NumberEditOf(c.id);
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_EQ(StoreNumberEdit(p, *f, c.text), c.stored) << c.id;
        // Field is a pointer to member; this reads as p.*(f->Field).
        EXPECT_EQ(p.*f->Field, c.stored) << c.id;
    }
    // Storing one edit must leave its neighbours at their defaults.
    EffectParam p;
    StoreNumberEdit(p, *NumberEditOf(kLineSpacingEdit), u"33");
    EXPECT_EQ(p.LineSpacing, 33);
    EXPECT_EQ(p.LetterSpacing, EffectParam().LetterSpacing);
    EXPECT_EQ(p.Size, EffectParam().Size);
    // An id with no number edit gives null, so the result has to be checked before it is
    // dereferenced.
    EXPECT_EQ(NumberEditOf(1003), nullptr);
}

}  // namespace
