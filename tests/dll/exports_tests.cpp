/*
 * Calls the library's parameter exports on global memory blocks and checks what comes back in the
 * ANSI and UTF-16 records. A block is made from a null or an earlier block, then read by either
 * form, so what one form writes can be checked through the other. The fixture holds the loaded
 * library and a list of blocks, and whatever passes through Keep is freed after the test.
 * Ordinals, the dialog mode and the error code are checked too; no dialog is opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/dll/host_fixture.h"

namespace {

class Exports : public ::testing::Test {
protected:
    // A failed assert here keeps the test body from running, so no test calls through an export
    // that was not found.
    void SetUp() override { ASSERT_TRUE(dll.Loaded()) << "Velmora2.dll did not load with all its exports"; }
    void TearDown() override {
        // Runs after a failed assert too, which is why the tests do not free blocks themselves.
        for (void* b : blocks) GlobalFree(b);
    }
    // Passes null through without listing it, so a call can be wrapped before its result is
    // checked. A block must be handed over once only, or it would be freed twice.
    void* Keep(void* block) {
        if (block) blocks.push_back(block);
        return block;
    }
    // With a text wanted, the export is called twice: the first call has no buffer and gives the
    // length, the second fills a buffer of that size.
    ParamW ReadW(const void* block, std::wstring* text = nullptr) {
        ParamW w{};
        EXPECT_EQ(dll.GetParam2(block, &w), 1);
        if (text) {
            std::vector<wchar_t> buf(w.TextLength > 0 ? w.TextLength : 1);
            w.Text = buf.data();
            EXPECT_EQ(dll.GetParam2(block, &w), 1);
            *text = buf.data();
            // The buffer ends with this block, so the returned record must not point to it.
            w.Text = nullptr;
        }
        return w;
    }
    VelmoraDll& dll = VelmoraDll::Get();
    std::vector<void*> blocks;
};

ParamA SampleA(const char* text) {
    ParamA a{};
    a.Kind = 4;
    // Copies one byte less than the field holds; the zeroed record supplies the terminator.
    std::strncpy(a.Text, text, sizeof a.Text - 1);
    std::strcpy(a.FontName, "DejaVu Sans");
    a.Size = 123;
    a.TextColor = 0x0000FF;
    a.Color2 = 0x00FF00;
    std::strcpy(a.TexturePath, "C:\\tex\\wood.png");
    a.FillKind = 1;
    a.Italic = 1;
    return a;
}

}  // namespace

// The order of the array is the order of the ordinals: index 0 is ordinal 1 and index 10 is
// ordinal 11. Hosts may bind by number, so a new export belongs at the end.
TEST_F(Exports, EveryExportHasItsOrdinal) {
    const char* names[] = {"Qx3DString_PropertyDialog", "Qx3DString_GetImage", "Qx3DString_GetParam",
                           "Qx3DString_SetParam", "Qx3DString_SetDialogMode", "Qx3DString_GetErrorCode",
                           "Qx3DString_GetParam2", "Qx3DString_SetParam2", "Qx3DString_PropertyDialog2",
                           "Qx3DString_PropertyDialog3", "Qx3DString_PropertyDialog4"};
    for (int i = 0; i < 11; ++i) {
        FARPROC byName = GetProcAddress(dll.Module, names[i]);
        FARPROC byOrdinal = GetProcAddress(dll.Module, MAKEINTRESOURCEA(i + 1));
        EXPECT_NE(byName, nullptr) << names[i];
        EXPECT_EQ(byName, byOrdinal) << names[i];
    }
}

TEST_F(Exports, SetParamAndGetParamRoundTripTheNineFields) {
    ParamA in = SampleA("Hello, logo");
    void* block = Keep(dll.SetParam(nullptr, &in));
    ASSERT_NE(block, nullptr);
    ParamA out;
    // Filled with a pattern, so a field that the export leaves unwritten cannot pass as zero or as
    // the expected value.
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(dll.GetParam(block, &out), 1);
    EXPECT_EQ(out.Kind, 4);
    EXPECT_STREQ(out.Text, "Hello, logo");
    EXPECT_STREQ(out.FontName, "DejaVu Sans");
    EXPECT_EQ(out.Size, 123);
    EXPECT_EQ(out.TextColor, 0x0000FFu);
    EXPECT_EQ(out.Color2, 0x00FF00u);
    EXPECT_STREQ(out.TexturePath, "C:\\tex\\wood.png");
    EXPECT_EQ(out.FillKind, 1);
    EXPECT_EQ(out.Italic, 1);
    // The rest kept its defaults: Bold, and the other fields the UTF-16 record shows.
    ParamW w = ReadW(block);
    // Bold has no field in the ANSI record, so it is read through the UTF-16 one.
    EXPECT_EQ(w.Bold, 0);
    EXPECT_EQ(dll.GetErrorCode(), 0);
}

TEST_F(Exports, GetParamCutsTheTextAfterFortyBytes) {
    ParamW w{};
    std::wstring longText(60, L'x');
    for (int i = 0; i < 60; ++i) longText[i] = static_cast<wchar_t>(L'a' + i % 26);
    w.Flags = VM_PARAM_TEXT;
    w.Text = &longText[0];
    void* block = Keep(dll.SetParam2(nullptr, &w));
    ASSERT_NE(block, nullptr);
    ParamA a;
    std::memset(&a, 0x5A, sizeof a);
    ASSERT_EQ(dll.GetParam(block, &a), 1);
    EXPECT_EQ(std::strlen(a.Text), 40u);
    // The alphabet's 26 letters and the first 14 of its repeat, up to n, make 40.
    EXPECT_EQ(std::string(a.Text), std::string("abcdefghijklmnopqrstuvwxyzabcdefghijklmn"));
    // The byte after the terminator is zero too, although the record was filled with 0x5A before
    // the call.
    EXPECT_EQ(a.Text[41], 0);
}

TEST_F(Exports, CodePageOfTheSystemConvertsAnsiRecords) {
    const char* expect = std::getenv("VELMORA_EXPECT_ACP");
    // The expected code page comes from the environment; without it the test is skipped, as the
    // bytes below mean something else under another code page.
    if (!expect) GTEST_SKIP() << "runs in the Japanese-locale pass";
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expect)));
    // "日本語ロゴ" in Shift-JIS.
    const char sjis[] = "\x93\xfa\x96\x7b\x8c\xea\x83\x8d\x83\x53";
    ParamA in = SampleA(sjis);
    void* block = Keep(dll.SetParam(nullptr, &in));
    ASSERT_NE(block, nullptr);
    std::wstring text;
    ReadW(block, &text);
    EXPECT_EQ(text, std::wstring(L"\u65E5\u672C\u8A9E\u30ED\u30B4"));

    // Twenty-five double-byte characters are 50 bytes: the ANSI record holds the first 40.
    std::wstring wide(25, L'\u3042');
    ParamW w{};
    w.Flags = VM_PARAM_TEXT;
    w.Text = &wide[0];
    void* big = Keep(dll.SetParam2(nullptr, &w));
    ParamA out{};
    ASSERT_EQ(dll.GetParam(big, &out), 1);
    // Forty bytes are twenty whole characters here, so the cut falls between two of them.
    EXPECT_EQ(std::strlen(out.Text), 40u);
    EXPECT_EQ(std::memcmp(out.Text, "\x82\xa0\x82\xa0", 4), 0);

    // "a" and twenty double-byte characters are 41 bytes: the cut keeps whole characters only.
    std::wstring odd = L"a" + std::wstring(20, L'\u3042');
    w.Text = &odd[0];
    void* oddBlock = Keep(dll.SetParam2(nullptr, &w));
    ASSERT_EQ(dll.GetParam(oddBlock, &out), 1);
    // The limit of 40 would split the last character: one byte for "a" and 19 pairs make 39. Bytes
    // 37 and 38 are then the last whole pair.
    EXPECT_EQ(std::strlen(out.Text), 39u);
    EXPECT_EQ(static_cast<unsigned char>(out.Text[37]), 0x82u);
    EXPECT_EQ(static_cast<unsigned char>(out.Text[38]), 0xA0u);
}

TEST_F(Exports, SetParam2AppliesOnlyTheSelectedFields) {
    ParamW base{};
    // All nine field bits. Every field of this base differs from the one in `change`, so each
    // result shows which record it came from.
    base.Flags = 0x1FF;
    std::wstring baseText = L"base";
    base.Text = &baseText[0];
    base.Kind = 0;
    wcscpy(base.FontName, L"BaseFace");
    base.Size = 10;
    base.TextColor = 1;
    base.Color2 = 2;
    wcscpy(base.TexturePath, L"base.png");
    base.FillKind = 0;
    base.Italic = 0;
    base.Bold = 0;
    void* start = Keep(dll.SetParam2(nullptr, &base));
    ASSERT_NE(start, nullptr);

    ParamW change{};
    std::wstring newText = L"new";
    change.Text = &newText[0];
    change.Kind = 10;
    wcscpy(change.FontName, L"NewFace");
    change.Size = 99;
    change.TextColor = 0x111111;
    change.Color2 = 0x222222;
    wcscpy(change.TexturePath, L"new.png");
    change.FillKind = 1;
    change.Italic = 1;
    change.Bold = 1;

    // The first and last entries select no field: the last has just the bits above the nine known
    // ones, which must be ignored.
    const uint32_t flags[] = {0, VM_PARAM_KIND, VM_PARAM_TEXT, VM_PARAM_FONT, VM_PARAM_SIZE, VM_PARAM_TEXTCOLOR,
                              VM_PARAM_COLOR2, VM_PARAM_FILL, VM_PARAM_ITALIC, VM_PARAM_BOLD, 0xFFFFFE00u};
    for (uint32_t f : flags) {
        change.Flags = f;
        // Applied to the same start block every time, so changes do not add up from one flag to
        // the next.
        void* block = Keep(dll.SetParam2(start, &change));
        ASSERT_NE(block, nullptr);
        std::wstring text;
        ParamW got = ReadW(block, &text);
        EXPECT_EQ(got.Kind, (f & VM_PARAM_KIND) ? 10 : 0) << f;
        EXPECT_EQ(text, (f & VM_PARAM_TEXT) ? L"new" : L"base") << f;
        EXPECT_STREQ(got.FontName, (f & VM_PARAM_FONT) ? L"NewFace" : L"BaseFace") << f;
        EXPECT_EQ(got.Size, (f & VM_PARAM_SIZE) ? 99 : 10) << f;
        EXPECT_EQ(got.TextColor, (f & VM_PARAM_TEXTCOLOR) ? 0x111111u : 1u) << f;
        EXPECT_EQ(got.Color2, (f & VM_PARAM_COLOR2) ? 0x222222u : 2u) << f;
        EXPECT_EQ(got.FillKind, (f & VM_PARAM_FILL) ? 1 : 0) << f;
        // One flag covers both the fill kind and the texture path.
        EXPECT_STREQ(got.TexturePath, (f & VM_PARAM_FILL) ? L"new.png" : L"base.png") << f;
        EXPECT_EQ(got.Italic, (f & VM_PARAM_ITALIC) ? 1 : 0) << f;
        EXPECT_EQ(got.Bold, (f & VM_PARAM_BOLD) ? 1 : 0) << f;
    }
    // Flags 0 gives a new block with the same content, and the block passed in is left alone.
    change.Flags = 0;
    void* same = Keep(dll.SetParam2(start, &change));
    ASSERT_NE(same, start);
    // Asserted before the compare, which reads that many bytes from both blocks.
    ASSERT_EQ(GlobalSize(same), GlobalSize(start));
    EXPECT_EQ(std::memcmp(same, start, GlobalSize(start)), 0);
    // A null text pointer with the text flag gives an empty text.
    change.Flags = VM_PARAM_TEXT;
    change.Text = nullptr;
    std::wstring empty = L"?";
    ReadW(Keep(dll.SetParam2(start, &change)), &empty);
    EXPECT_EQ(empty, L"");
}

TEST_F(Exports, GetParam2LengthQueryAndEmptyText) {
    ParamW w{};
    w.Flags = VM_PARAM_TEXT;
    std::wstring t = L"two\r\nlines";
    w.Text = &t[0];
    void* block = Keep(dll.SetParam2(nullptr, &w));
    ParamW q{};
    ASSERT_EQ(dll.GetParam2(block, &q), 1);
    // The length counts the terminator: 3 letters, CR LF, 5 letters and the zero make 11.
    EXPECT_EQ(q.TextLength, 11);

    w.Text = nullptr;
    void* emptyBlock = Keep(dll.SetParam2(nullptr, &w));
    wchar_t buf[4] = {L'x', L'y', L'z', 0};
    ParamW e{};
    e.Text = buf;
    // A value no text here has, to show that TextLength is written for a length query and left
    // alone when a buffer is given.
    e.TextLength = 77;
    ASSERT_EQ(dll.GetParam2(emptyBlock, &e), 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], L'y');  // nothing past the terminator is written
    EXPECT_EQ(e.TextLength, 77);
}

TEST_F(Exports, LongStringsAreCutToTheirFields) {
    ParamW w{};
    w.Flags = VM_PARAM_FONT | VM_PARAM_FILL;
    // Stops at 259 characters, so the zeroed record still ends both strings.
    for (int i = 0; i < 259; ++i) w.FontName[i] = L'f', w.TexturePath[i] = L't';
    void* block = Keep(dll.SetParam2(nullptr, &w));
    ParamW got = ReadW(block);
    EXPECT_EQ(wcslen(got.FontName), 259u);
    EXPECT_EQ(wcslen(got.TexturePath), 259u);
    ParamA a{};
    ASSERT_EQ(dll.GetParam(block, &a), 1);
    EXPECT_EQ(std::strlen(a.FontName), 259u);
    EXPECT_EQ(std::strlen(a.TexturePath), 259u);
}

TEST_F(Exports, NullAndDamagedBlocksFailWithoutAnErrorCode) {
    ParamA a{};
    ParamW w{};
    EXPECT_EQ(dll.GetParam(nullptr, &a), 0);
    EXPECT_EQ(dll.GetParam2(nullptr, &w), 0);
    EXPECT_EQ(dll.SetParam(nullptr, nullptr), nullptr);
    EXPECT_EQ(dll.SetParam2(nullptr, nullptr), nullptr);

    ParamA in = SampleA("x");
    void* good = Keep(dll.SetParam(nullptr, &in));
    // The block is good here, so the failure comes from the null record alone.
    EXPECT_EQ(dll.GetParam(good, nullptr), 0);

    const std::vector<std::vector<unsigned char>> damaged = {
        {0, 0, 0, 0, 3, 0, 0, 0},                             // count 0
        {8, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},     // version 4
        {0xF0, 0, 0, 0, 3, 0, 0, 0, 100, 0, 0, 0, 2, 0},      // count beyond the memory
        {1, 0, 0, 0, 1, 0, 0, 0},                             // legacy header (1, 1)
    };
    for (const auto& bytes : damaged) {
        // Copied into global memory, as the exports take a block whose real size can be compared
        // with the count in its header.
        void* b = Keep(GlobalCopy(bytes));
        EXPECT_EQ(dll.GetParam(b, &a), 0);
        EXPECT_EQ(dll.GetParam2(b, &w), 0);
        // A damaged start block makes the call fail; it is not treated like a null one, which
        // would give a new block from defaults.
        EXPECT_EQ(dll.SetParam(b, &in), nullptr);
        EXPECT_EQ(dll.GetErrorCode(), 0);
    }
}

// The export returns the value just passed in and not the one before it: 7 comes back as 7
// although 0 was set first.
TEST_F(Exports, DialogModeIsStoredAndReturnedAndLeavesTheErrorCode) {
    EXPECT_EQ(dll.SetDialogMode(0), 0);
    EXPECT_EQ(dll.SetDialogMode(7), 7);
    EXPECT_EQ(dll.GetErrorCode(), 0);
}
