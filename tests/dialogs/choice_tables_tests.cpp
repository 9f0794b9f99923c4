/*
 * Compares the choice tables and name arrays with expected values typed here, then exercises the
 * searches and list helpers that work on such tables. Expected labels are UTF-8 and pass through
 * U16, so ExpectTable and ExpectNames compare UTF-16 code units exactly, and Hex prints both sides
 * of a differing label as numbers. Both helpers check the count with a fatal assertion before they
 * index, so a missing row is reported and not read. The tests share no changing state and need no
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/choice_tables.h"
#include "host/gradation_files.h"

namespace {

struct Row {
    const char* label;  // UTF-8, decoded apart from the tables' own UTF-16 literals
    int32_t value;
};

std::u16string U16(const char* utf8) { return WString::FromUtf8(utf8).str(); }

std::string Hex(const std::u16string& s) {
    std::string out;
    // Four hex digits, a space and the terminator take six bytes, so a 16-bit unit fits.
    char buf[8];
    for (char16 c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", unsigned(c));
        out += buf;
    }
    return out;
}

// A wrong count ends this helper alone; the calling test goes on to its next table.
void ExpectTable(const char* name, const ChoiceItem* table, int count, const std::vector<Row>& rows) {
    ASSERT_EQ(count, static_cast<int>(rows.size())) << name;
    for (int i = 0; i < count; ++i) {
        const std::u16string want = U16(rows[i].label);
        EXPECT_EQ(table[i].Label.str(), want) << name << " row " << i << ": " << Hex(table[i].Label.str())
                                              << "against " << Hex(want);
        EXPECT_EQ(table[i].Value, rows[i].value) << name << " row " << i;
    }
}

// The names must be null-terminated, since the string built from a pointer reads up to the
// terminator.
void ExpectNames(const char* name, const char16* const* names, int count, const std::vector<const char*>& want) {
    ASSERT_EQ(count, static_cast<int>(want.size())) << name;
    for (int i = 0; i < count; ++i) EXPECT_EQ(std::u16string(names[i]), U16(want[i])) << name << " entry " << i;
}

TEST(ChoiceTables, RowsInOrderCodeUnitForCodeUnit) {
    // Rows stand in display order, not value order, so a row index must not be used as the stored
    // value: the last row, index 7, holds 5.
    ExpectTable("LogoKindChoices", LogoKindChoices, LogoKindCount(),
                {{"シンプル", 2}, {"浮き彫り", 0}, {"立体", 1}, {"縁取り", 4},
                 {"二重縁取り", 9}, {"切り抜き", 3}, {"金属", 10}, {"岩", 5}});
    ExpectTable("TextSizeChoices", TextSizeChoices, TextSizeCount(),
                {{"最小(10)", 10}, {"小(20)", 20}, {"中の小(40)", 40}, {"中(50)", 50},
                 {"中の大(80)", 80}, {"大きい(150)", 150}, {"最大(200)", 200}});
    ExpectTable("DirectionChoices", DirectionChoices, kDirectionCount,
                {{"左上", 315}, {"上", 0}, {"右上", 45}, {"右", 90},
                 {"右下", 135}, {"下", 180}, {"左下", 225}, {"左", 270}});
    // The sign of the value is the reverse of the label's: "-45°" stores 45.
    ExpectTable("ViewAngleChoices", ViewAngleChoices, kViewAngleCount,
                {{"-45°", 45}, {"-20°", 20}, {"0°", 0}, {"20°", -20}, {"45°", -45}});
    ExpectTable("ThicknessChoices", ThicknessChoices, kThicknessCount,
                {{"最薄", 0}, {"薄い", 1}, {"標準", 2}, {"厚い", 3}, {"最厚", 4}});
    EXPECT_EQ(LogoKindCount(), 8);
    EXPECT_EQ(TextSizeCount(), 7);
}

TEST(ChoiceTables, NameArraysAndNamedStrings) {
    ExpectNames("AlignmentNames", AlignmentNames, 3, {"左寄せ", "中央", "右寄せ"});
    ExpectNames("ReliefLightNames", ReliefLightNames, 4, {"左上", "右上", "右下", "左下"});
    ExpectNames("ImageExtensions", ImageExtensions, ImageExtensionCount(),
                {".bmp", ".jpg", ".jpeg", ".png", ".gif", ".tiff", ".tif"});
    EXPECT_EQ(ImageExtensionCount(), 7);
    EXPECT_EQ(std::u16string(kUserDataGradientName), u"UserData");
    EXPECT_EQ(std::u16string(kRegisteredGradientPrefix), U16("登録"));
    EXPECT_EQ(std::u16string(FallbackFaceName), U16("メイリオ"));
}

// Look-alikes that an editor or a font would hide: the sizes use ASCII parentheses, the angles an
// ASCII hyphen-minus and the degree sign U+00B0.
TEST(ChoiceTables, LabelsUseTheExactPunctuation) {
    for (int i = 0; i < TextSizeCount(); ++i) {
        const std::u16string& s = TextSizeChoices[i].Label.str();
        EXPECT_NE(s.find(u'('), std::u16string::npos) << i;
        EXPECT_EQ(s.back(), u')') << i;
        // U+FF08 is the fullwidth opening parenthesis.
        EXPECT_EQ(s.find(u'\xFF08'), std::u16string::npos) << i;
    }
    // Spelled unit by unit, so the degree sign does not depend on how the source text is encoded.
    EXPECT_EQ(ViewAngleChoices[0].Label.str(), (std::u16string{u'-', u'4', u'5', u'\x00B0'}));
    EXPECT_EQ(ViewAngleChoices[2].Label.str(), (std::u16string{u'0', u'\x00B0'}));
}

// The searches return a row index, not a value: 50 is found in row 3, and direction 0 is an
// ordinary match in row 1.
TEST(ChoiceTables, SearchesTakeTheFirstMatchOrNone) {
    EXPECT_EQ(FindChoiceValue(TextSizeChoices, TextSizeCount(), 50), 3);
    EXPECT_EQ(FindChoiceValue(TextSizeChoices, TextSizeCount(), 30), -1);  // a size no row shows
    EXPECT_EQ(FindChoiceValue(DirectionChoices, kDirectionCount, 0), 1);
    EXPECT_EQ(FindChoiceValue(DirectionChoices, kDirectionCount, 10), -1);
    EXPECT_EQ(FindChoiceLabel(LogoKindChoices, LogoKindCount(), WString(U16("岩"))), 7);
    // A label must match as a whole; this one is the start of a longer label.
    EXPECT_EQ(FindChoiceLabel(LogoKindChoices, LogoKindCount(), WString(U16("縁取"))), -1);
    // With a count of 0 the label is not found, although the table holds it.
    EXPECT_EQ(FindChoiceLabel(LogoKindChoices, 0, WString(U16("岩"))), -1);

    // Rows 0 and 1 share a value and rows 0 and 2 share a label, so both searches have a later
    // duplicate to pass over.
    const ChoiceItem twice[] = {{u"a", 7}, {u"A", 7}, {u"a", 8}};
    EXPECT_EQ(FindChoiceValue(twice, 3, 7), 0);
    EXPECT_EQ(FindChoiceLabel(twice, 3, WString(u"a")), 0);
    EXPECT_EQ(FindChoiceLabel(twice, 3, WString(u"A")), 1);  // case-sensitive
}

TEST(ChoiceItems, ConstructCopyAndClearAList) {
    ChoiceItem empty;
    EXPECT_TRUE(empty.Label.IsEmpty());
    EXPECT_EQ(empty.Value, 0);
    ChoiceItem face(WString(u"IPAGothic"), 128);
    ChoiceItem copy(face);
    // Changing the source after the copy shows that the copy keeps a label of its own.
    face.Label = WString(u"x");
    EXPECT_EQ(copy.Label, WString(u"IPAGothic"));
    EXPECT_EQ(copy.Value, 128);

    std::vector<ChoiceItem*> list = {new ChoiceItem(copy), new ChoiceItem(WString(u"b"), 1), new ChoiceItem};
    ClearChoiceList(list);
    EXPECT_TRUE(list.empty());
    ClearChoiceList(list);  // an empty list stays empty
    DeleteChoiceItem(nullptr);
}

}  // namespace
