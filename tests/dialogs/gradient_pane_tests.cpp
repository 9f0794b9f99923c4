// The gradient pane's list rules on plain lists: where the fill entry and the registered
// gradients go, what a delete and the editor's OK leave, and what applying an entry stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/gradient_pane.h"
#include "host/gradation_files.h"

namespace {

WString U(const char* utf8) { return WString::FromUtf8(utf8); }

// The angle also goes into the first point's red, so two items with different angles differ in
// their points as well as in Angle. The cast keeps one byte: angles up to 255 stay distinct, while
// 256 would give the same red as 0.
GradationItem Item(const WString& name, int kind, int angle = 0) {
    GradationItem g;
    g.Name = name;
    g.Kind = kind;
    g.Angle = angle;
    GradationPoint a, b;
    a.Color = ColorRGB(static_cast<uint8_t>(angle), 0, 0);
    b.Position = 1000;
    b.Color = ColorRGB(0, 0, 255);
    g.Points = {a, b};
    return g;
}
GradationItem Fill(int angle = 0) { return Item(u"UserData", GradationItem::CurrentFill, angle); }
// The digit is a single character counted up from '0', so n has to stay within 0 to 9; 10 would
// name the entry with a colon instead of a number.
GradationItem User(int n, int angle = 0) {
    return Item(U("登録") + WString(std::u16string(1, static_cast<char16>(u'0' + n))), GradationItem::UserRegistered, angle);
}
GradationItem Sys(const char16* name, int angle = 0) { return Item(name, GradationItem::System, angle); }

// Inserting at Count() appends, so the group keeps the order of the initializer and a test's index
// is the position in its braces.
GradationGroup Group(std::initializer_list<GradationItem> items) {
    GradationGroup g;
    for (const auto& item : items) g.InsertCopy(g.Count(), item);
    return g;
}

// Names with the angle that tells equal names apart: "登録2/20".
std::vector<std::string> Show(const GradationGroup& g) {
    std::vector<std::string> out;
    for (const auto& item : g.Items) out.push_back(item->Name.ToUtf8() + "/" + std::to_string(item->Angle));
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

// The near misses matter most here: a system entry whose name only begins like the fill's, one
// with half of the registered prefix and one with an empty name all stay, while the registered
// prefix without a number still counts as registered.
TEST(GradientPaneRules, DeletableEntriesAreTheFillAndRegisteredOnes) {
    struct Case {
        GradationItem entry;
        bool deletable;
    } cases[] = {
        {Fill(), true},
        {User(1), true},
        {Item(U("登録"), GradationItem::UserRegistered), true},
        {Sys(u"A"), false},
        {Sys(u"UserData2"), false},
        {Item(U("登"), GradationItem::System), false},
        {Item(u"", GradationItem::System), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDeletableEntry(c.entry), c.deletable) << c.entry.Name.ToUtf8();
}

// A fill entry needs both FillKind 2 and a gradient in the parameter. With FillKind 1, or with no
// gradient, an entry already in the list is taken out, so the list never offers a fill that is not
// in use.
TEST(GradientPaneRules, RefreshPutsTheFillGradientFirstOnlyForAGradientFill) {
    struct Case {
        bool listHasFill;
        bool paramHasGradient;
        int fillKind;
        Names want;
    } cases[] = {
        {true, true, 2, {"UserData/45", "登録1/0", "A/0"}},
        {false, true, 2, {"UserData/45", "登録1/0", "A/0"}},
        {true, true, 1, {"登録1/0", "A/0"}},
        {true, false, 2, {"登録1/0", "A/0"}},
        {false, false, 0, {"登録1/0", "A/0"}},
    };
    for (const Case& c : cases) {
        // The old fill entry has angle 7 and the parameter's gradient 45, so "UserData/45" proves
        // the entry was replaced and not just left in place.
        GradationGroup list = c.listHasFill ? Group({Fill(7), User(1), Sys(u"A")}) : Group({User(1), Sys(u"A")});
        EffectParam param;
        param.FillKind = c.fillKind;
        if (c.paramHasGradient) {
            // The gradient comes in under another name and as a system one. The refresh has to
            // give its list entry the name "UserData" and the kind CurrentFill, or later calls
            // would not recognise it as the fill.
            param.Gradation = new GradationItem(Item(u"whatever", GradationItem::System, 45));
        }
        RefreshFillEntry(list, param);
        EXPECT_EQ(Show(list), c.want) << c.listHasFill << c.paramHasGradient << c.fillKind;
        if (list.Count() && IsFillEntry(list[0])) {
            EXPECT_EQ(list[0].Kind, GradationItem::CurrentFill);
        }
    }
}

TEST(GradientPaneRules, SyncReplacesEveryRegisteredEntryByTheUserList) {
    // Registered entries anywhere go; the user list comes in after the fill entry, or at the top.
    const GradationGroup users = Group({User(1, 11), User(2, 22)});
    // Entry 5 stands between two system gradients, so the sync has to search the whole list and
    // not just the run after the fill. The old entry 1 has angle 0 and the user list's has 11,
    // which shows that equal names are replaced too.
    GradationGroup withFill = Group({Fill(), User(1), Sys(u"A"), User(5), Sys(u"B")});
    SyncUserGradients(withFill, users);
    EXPECT_EQ(Show(withFill), (Names{"UserData/0", "登録1/11", "登録2/22", "A/0", "B/0"}));

    // With no fill entry the insert position is 0, so the user gradients come before the system
    // one even though the old registered entry stood last.
    GradationGroup withoutFill = Group({Sys(u"A"), User(3)});
    SyncUserGradients(withoutFill, users);
    EXPECT_EQ(Show(withoutFill), (Names{"登録1/11", "登録2/22", "A/0"}));

    // An empty user list is a valid input: it removes the registered entries and adds none.
    GradationGroup emptied = Group({Fill(), User(1), Sys(u"A")});
    SyncUserGradients(emptied, GradationGroup());
    EXPECT_EQ(Show(emptied), (Names{"UserData/0", "A/0"}));
}

// The gradient with angle 30 starts as number 3 and ends as number 2 in both lists. The angle
// shows which gradient survived, since after the renumbering the name alone would also fit the
// deleted one.
TEST(GradientPaneRules, DeletingTheSecondOfThreeRegisteredRenumbersTheRest) {
    for (bool withFill : {true, false}) {
        GradationGroup users = Group({User(1, 10), User(2, 20), User(3, 30)});
        GradationGroup list = Group({User(1, 10), User(2, 20), User(3, 30), Sys(u"A"), Sys(u"B")});
        if (withFill) list.InsertCopy(0, Fill(5));
        // A fill entry at the top shifts the registered ones by one, so list index 2 and user list
        // index 1 mean the same gradient.
        const int second = withFill ? 2 : 1;
        ASSERT_TRUE(DeleteGradientEntry(list, users, second));
        EXPECT_EQ(Show(users), (Names{"登録1/10", "登録2/30"}));
        Names want{"登録1/10", "登録2/30", "A/0", "B/0"};
        if (withFill) want.insert(want.begin(), "UserData/5");
        EXPECT_EQ(Show(list), want);
    }
}

// The index counts in the pane's list, not in the user list: index 2 is the second registered
// gradient, because the fill takes 0. A refused delete, for a system entry, for -1 or for 4 (the
// list's count), returns false and leaves both lists as they were.
TEST(GradientPaneRules, DeleteRemovesOnlyTheSelectedEntryAndKeepsSystemGradients) {
    struct Case {
        const char* what;
        int index;
        bool removed;
        Names list;
        Names users;
    } cases[] = {
        // The fill entry goes only when it is the one selected.
        {"fill entry", 0, true, {"登録1/10", "登録2/20", "A/0"}, {"登録1/10", "登録2/20"}},
        {"registered", 2, true, {"UserData/5", "登録1/10", "A/0"}, {"登録1/10"}},
        {"system", 3, false, {"UserData/5", "登録1/10", "登録2/20", "A/0"}, {"登録1/10", "登録2/20"}},
        {"below", -1, false, {"UserData/5", "登録1/10", "登録2/20", "A/0"}, {"登録1/10", "登録2/20"}},
        {"past the end", 4, false, {"UserData/5", "登録1/10", "登録2/20", "A/0"}, {"登録1/10", "登録2/20"}},
    };
    for (const Case& c : cases) {
        GradationGroup users = Group({User(1, 10), User(2, 20)});
        GradationGroup list = Group({Fill(5), User(1, 10), User(2, 20), Sys(u"A")});
        EXPECT_EQ(DeleteGradientEntry(list, users, c.index), c.removed) << c.what;
        EXPECT_EQ(Show(list), c.list) << c.what;
        EXPECT_EQ(Show(users), c.users) << c.what;
    }
}

// Entry 7 is of a deletable kind but has no counterpart in the user list. The delete then fails as
// a whole, so the two lists cannot drift further apart.
TEST(GradientPaneRules, ARegisteredEntryMissingFromTheUserListIsKept) {
    GradationGroup users = Group({User(1, 10)});
    GradationGroup list = Group({User(1, 10), User(7, 70), Sys(u"A")});
    EXPECT_FALSE(DeleteGradientEntry(list, users, 1));
    EXPECT_EQ(Show(list), (Names{"登録1/10", "登録7/70", "A/0"}));
    EXPECT_EQ(Show(users), (Names{"登録1/10"}));
}

TEST(GradientPaneRules, TheEditorsOkGoesToTheFillEntry) {
    struct Case {
        const char* what;
        bool listHasFill;
        int index;  // the entry the editor was opened on
        bool registered;
        Names want;
    } cases[] = {
        // An edit of another entry, or any registered edit, becomes the fill entry.
        {"system, fill there", true, 2, false, {"UserData/99", "登録1/10", "A/0"}},
        {"system, no fill", false, 1, false, {"UserData/99", "登録1/10", "A/0"}},
        {"registered edit of the fill", true, 0, true, {"UserData/99", "登録1/10", "登録2/99", "A/0"}},
        {"registered edit of a system one", false, 1, true, {"UserData/99", "登録1/10", "登録2/99", "A/0"}},
        // The fill entry edited and not registered is simply replaced.
        {"the fill itself", true, 0, false, {"UserData/99", "登録1/10", "A/0"}},
        {"outside", true, 5, false, {"UserData/5", "登録1/10", "A/0"}},
    };
    for (const Case& c : cases) {
        GradationGroup list = c.listHasFill ? Group({Fill(5), User(1, 10), Sys(u"A")}) : Group({User(1, 10), Sys(u"A")});
        // A register has already added the gradient to the user list.
        GradationGroup users = c.registered ? Group({User(1, 10), User(2, 99)}) : Group({User(1, 10)});
        // The editor works on a copy of the entry.
        GradationItem edited = Sys(u"A", 0);
        // For the "outside" row, index 5 is past the end and must not be read, so the edited item
        // stays the plain system gradient made above.
        if (c.index < list.Count()) edited.Assign(list[c.index]);
        edited.Angle = 99;
        // The colour changes along with the angle so that the comparison of the points below can
        // tell the edited gradient from every entry in the list.
        edited.Points[0].Color = ColorRGB(1, 2, 3);
        TakeEditedGradient(list, c.index, edited, c.registered, users);
        EXPECT_EQ(Show(list), c.want) << c.what;
        EXPECT_EQ(list[0].Kind, GradationItem::CurrentFill) << c.what;
        // The comparison yields true for every row but "outside", whose index is 5: there the old
        // fill entry has to keep its own points.
        EXPECT_EQ(list[0].Points == edited.Points, c.index < 5) << c.what;
    }
}

TEST(GradientPaneRules, ApplyingAnEntryFillsWithACopyOfIt) {
    GradationGroup list = Group({Fill(5), User(1, 10), Sys(u"A", 30)});
    // With the fill entry at the top, the stored index counts from the entry after it: list index
    // 2 is stored as 1, and the fill itself as -1.
    struct Case {
        int index;
        int gradationIndex;
        int angle;
    } cases[] = {{0, -1, 5}, {1, 0, 10}, {2, 1, 30}};
    for (const Case& c : cases) {
        EffectParam param;
        // The flags and the gradient start with values other than those expected, so each check
        // below passes only if the call wrote the field.
        param.UseColor = 1;
        param.UseTexture = 1;
        param.Gradation = new GradationItem(Sys(u"old"));
        ASSERT_TRUE(ApplyGradientEntry(param, list, c.index));
        EXPECT_EQ(param.GradationIndex, c.gradationIndex);
        ASSERT_NE(param.Gradation, nullptr);
        // The parameter must hold its own object. If it shared the list's pointer, a later delete
        // or refresh of the list would change or free the gradient of the fill.
        EXPECT_NE(param.Gradation, list.Items[static_cast<size_t>(c.index)].get());
        EXPECT_TRUE(param.Gradation->Equals(list[c.index]));
        EXPECT_EQ(param.Gradation->Angle, c.angle);
        EXPECT_EQ(param.UseColor, 0);
        EXPECT_EQ(param.UseTexture, 0);
        EXPECT_EQ(param.UseGradation, 1);
        EXPECT_EQ(param.FillKind, 2);
        EXPECT_EQ(param.GradationPicked, 1);
    }
    // The list has three entries, so -1 and 3 are the nearest indexes outside it. The comparison
    // with a copy taken beforehand covers the whole parameter, not just the gradient fields.
    for (int outside : {-1, 3}) {
        EffectParam param;
        const EffectParam before(param);
        EXPECT_FALSE(ApplyGradientEntry(param, list, outside));
        EXPECT_TRUE(param.Equals(before));
        EXPECT_EQ(param.Gradation, nullptr);
    }
}
