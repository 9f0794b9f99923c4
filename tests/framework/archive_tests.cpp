/*
 * Sends strings, numbers and raw bytes through an Archive laid over a MemoryFile and pins the
 * exact bytes in between. Written stores a string and returns its bytes, and ReadBack loads one
 * from bytes, so a test can look at the format from either side. A MemoryFile made without data
 * grows as it is written, while one laid over existing bytes reads from their start and refuses
 * writes. Malformed input has to surface as an ArchiveError.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/archive.h"

namespace {

std::vector<uint8_t> Written(const WString& s) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    ar.WriteString(s);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

WString ReadBack(const std::vector<uint8_t>& bytes) {
    MemoryFile f(bytes.data(), bytes.size());
    Archive ar(f, Archive::Load);
    return ar.ReadString();
}

}  // namespace

TEST(Archive, StringLengthPrefixAtEveryBoundary) {
    struct Case { size_t n; std::vector<uint8_t> prefix; };
    // After FF FE FF the length takes one byte up to 254, then FF and two bytes up to 65533, then
    // FF FF FF and four bytes. 65534 would fit in two bytes but already takes the longest form.
    // 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::u16string text(c.n, u'x');
        for (size_t i = 0; i < c.n; ++i) text[i] = static_cast<char16>(u'A' + i % 26);
        std::vector<uint8_t> bytes = Written(WString(text));
        // Each character takes two bytes, so 255 characters need 6 + 510 = 516.
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.n) << c.n;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.n;
        EXPECT_EQ(ReadBack(bytes).str(), text) << c.n;
    }
}

TEST(Archive, AnsiStringFormsAreAccepted) {
    EXPECT_EQ(ReadBack({3, 'a', 'b', 'c'}).str(), u"abc");
    // FF announces a two-byte length, and 2C 01 read low byte first is 300.
    std::vector<uint8_t> longForm = {0xFF, 0x2C, 0x01};
    longForm.insert(longForm.end(), 300, 'z');
    EXPECT_EQ(ReadBack(longForm).Length(), 300u);
    EXPECT_EQ(ReadBack({0}).str(), u"");
}

TEST(Archive, TruncatedOrOverlongStringsThrowInsteadOfAllocating) {
    const std::vector<uint8_t> bad[] = {
        {},
        {5, 'a'},                                             // ANSI, 5 announced, 1 there
        {0xFF, 0xFE, 0xFF, 3, 'a', 0},                        // UTF-16, 3 announced
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // 2^31 characters
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8},  // 64-bit length
        {0xFF, 0xFE},                                         // cut inside the prefix
    };
    for (const auto& b : bad) EXPECT_THROW(ReadBack(b), ArchiveError);
}

TEST(Archive, IntsFloatsAreLittleEndianAndEndOfDataThrows) {
    MemoryFile f;
    Archive w(f, Archive::Store);
    w.WriteInt(-2);
    w.WriteFloat(135.0f);
    w.WriteUInt(0x01020304u);
    // -2 is FE FF FF FF in two's complement, and 135.0f is 0x43070000, stored low byte first.
    const uint8_t expect[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x43, 0x04, 0x03, 0x02, 0x01};
    ASSERT_EQ(f.Length(), sizeof expect);
    EXPECT_EQ(0, memcmp(f.Data(), expect, sizeof expect));

    MemoryFile in(f.Data(), f.Length());
    Archive r(in, Archive::Load);
    EXPECT_EQ(r.ReadInt(), -2);
    EXPECT_EQ(r.ReadFloat(), 135.0f);
    EXPECT_EQ(r.ReadUInt(), 0x01020304u);
    // The three reads used up all 12 bytes, so a fourth has nothing left.
    EXPECT_THROW(r.ReadInt(), ArchiveError);
}

TEST(Archive, CheckCountRejectsNegativeAndOversizedCounts) {
    const uint8_t bytes[16] = {};
    MemoryFile f(bytes, sizeof bytes);
    Archive ar(f, Archive::Load);
    // Four items of 4 bytes fill the 16 bytes exactly, while five would need 20.
    EXPECT_NO_THROW(ar.CheckCount(4, 4));
    EXPECT_NO_THROW(ar.CheckCount(0, 4));
    EXPECT_THROW(ar.CheckCount(5, 4), ArchiveError);
    EXPECT_THROW(ar.CheckCount(-1, 4), ArchiveError);
    EXPECT_THROW(ar.CheckCount(INT64_C(1) << 40, 1), ArchiveError);
}

TEST(MemoryFile, GrowsAndAttachedStreamsAreReadOnly) {
    MemoryFile f(16);
    std::vector<uint8_t> data(1000, 7);
    f.Write(data.data(), data.size());
    EXPECT_EQ(f.Length(), 1000u);
    MemoryFile ro(data.data(), data.size());
    uint8_t b;
    EXPECT_THROW(ro.Write(&b, 1), FileError);
    // The refused write hasn't moved the position: one byte is read and 999 remain.
    EXPECT_EQ(ro.Read(&b, 1), 1u);
    EXPECT_EQ(ro.Remaining(), 999u);
}
