/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, and the splitting of a path into
 * file name and title.
 */
#include <gtest/gtest.h>

#include "framework/wstring.h"

TEST(WString, Utf8RoundTripIncludingSurrogatesAndJapanese) {
    const char* samples[] = {"", "ABC", "ＭＳ Ｐゴシック", "素材01.jpg", "\xF0\x9F\x98\x80 smile"};
    for (const char* s : samples) EXPECT_EQ(WString::FromUtf8(s).ToUtf8(), s);
    EXPECT_EQ(WString::FromUtf8("\xF0\x9F\x98\x80").Length(), 2u);
}

TEST(WString, MalformedUtf8BecomesReplacementNotACrash) {
    EXPECT_EQ(WString::FromUtf8("a\xC3").str(), u"a\uFFFD");
    // The literal is split because b is a hex digit and would otherwise join the escape.
    EXPECT_EQ(WString::FromUtf8("\xFF" "b").str(), u"\uFFFD" u"b");
    // Two bytes of a cut three-byte sequence give one replacement, not two.
    EXPECT_EQ(WString::FromUtf8("\xE3\x81").str(), u"\uFFFD");
}

TEST(WString, FileNameAndTitle) {
    WString p(u"C:\\data\\rock\\素材01.jpg");
    EXPECT_EQ(p.FileName(), WString(u"素材01.jpg"));
    EXPECT_EQ(p.FileTitle(), WString(u"素材01"));
    EXPECT_EQ(WString(u"noext").FileTitle(), WString(u"noext"));
    EXPECT_EQ(WString(u"a/b/").FileName(), WString());
}
