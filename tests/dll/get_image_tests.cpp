#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/exec_effect.h"
#include "tests/dll/host_fixture.h"

#include <psapi.h>

namespace {

// Closes the library's load-failure message boxes while it runs and counts them.
class MessageBoxCloser {
public:
    MessageBoxCloser() : thread_([this] { Run(); }) {}
    ~MessageBoxCloser() {
        stop_ = true;
        thread_.join();
    }
    int Closed() const { return closed_; }

private:
    void Run() {
        while (!stop_) {
            HWND box = FindWindowW(L"#32770", L"riro");
            DWORD pid = 0;
            if (box) GetWindowThreadProcessId(box, &pid);
            // This program's message boxes only: a message box has its text static (0xFFFF on
            // Windows, 100 under Wine); the strip, also a dialog captioned "riro", has neither.
            if (box && pid == GetCurrentProcessId() && (GetDlgItem(box, 0xFFFF) || GetDlgItem(box, 100))) {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                ++closed_;
                while (IsWindow(box) && !stop_) Sleep(10);
            }
            Sleep(20);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;
};

struct Logo {
    ExecEffect2 exec;
    LogoRecord record{};
    Logo() { exec.Param.FontName = u"DejaVu Sans"; }
    ~Logo() {
        if (record.Data) GlobalFree(record.Data);
    }
    void Make() {
        if (record.Data) GlobalFree(record.Data);
        record.Data = exec.SaveToLogoData();
    }
};

struct Image {
    std::vector<uint32_t> Pixels;
    int Width = -1, Height = -1;
    bool Got = false;
};

Image Render(LogoRecord& record) {
    Image img;
    void* p = VelmoraDll::Get().GetImage(&record, &img.Width, &img.Height);
    if (p) {
        img.Got = true;
        img.Pixels.assign(static_cast<uint32_t*>(p), static_cast<uint32_t*>(p) + img.Width * img.Height);
        EXPECT_EQ(GlobalSize(p), static_cast<SIZE_T>(img.Width) * img.Height * 4);
        GlobalFree(p);
    }
    return img;
}

int Alpha(uint32_t p) { return p >> 24; }

// ---- A small file of huge dimensions ----

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Deflate bits, least significant first; Huffman codes go most significant bit first.
struct BitWriter {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    void Put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            acc |= ((value >> i) & 1u) << bits;
            if (++bits == 8) {
                out.push_back(uint8_t(acc));
                acc = 0;
                bits = 0;
            }
        }
    }
    void Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
    }
    void Flush() {
        if (bits) out.push_back(uint8_t(acc));
        acc = 0;
        bits = 0;
    }
};

// A whole, valid PNG of width x height black RGB pixels: every scan line is zeros, so the
// deflate stream is one literal and then copies of 258 bytes from one byte back (fixed codes).
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height) {
    const uint64_t raw = uint64_t{height} * (1 + uint64_t{width} * 3);
    BitWriter z;
    z.out = {0x78, 0x01};
    z.Put(1, 1);                 // the last block
    z.Put(1, 2);                 // fixed Huffman codes
    z.Code(0x30, 8);             // literal 0
    uint64_t left = raw - 1;
    for (; left >= 258; left -= 258) {
        z.Code(0xC5, 8);         // length 258
        z.Code(0, 5);            // distance 1
    }
    for (; left > 0; --left) z.Code(0x30, 8);
    z.Code(0, 7);                // end of block
    z.Flush();
    const uint32_t adler = uint32_t(raw % 65521) << 16 | 1u;  // sums over zeros
    for (int shift = 24; shift >= 0; shift -= 8) z.out.push_back(uint8_t(adler >> shift));

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(data.size() >> shift));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t crc = Crc32(png.data() + start, png.size() - start);
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(uint8_t(v >> shift));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk("IHDR", ihdr);
    chunk("IDAT", z.out);
    chunk("IEND", {});
    return png;
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

SIZE_T PeakCommitted() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    return pmc.PeakPagefileUsage;
}

}  // namespace

TEST(GetImage, EveryKindRendersCroppedToItsInk) {
    ASSERT_TRUE(VelmoraDll::Get().Loaded());
    for (int kind : {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 17, 21}) {
        Logo logo;
        logo.exec.Param.Kind = kind;
        logo.Make();
        Image img = Render(logo.record);
        ASSERT_TRUE(img.Got) << "kind " << kind;
        EXPECT_GT(img.Width, 50) << kind;
        EXPECT_GT(img.Height, 50) << kind;
        // Cropped to the ink: every border row and column holds some ink.
        bool top = false, bottom = false, left = false, right = false;
        for (int x = 0; x < img.Width; ++x) {
            top |= Alpha(img.Pixels[x]) > 0;
            bottom |= Alpha(img.Pixels[(img.Height - 1) * img.Width + x]) > 0;
        }
        for (int y = 0; y < img.Height; ++y) {
            left |= Alpha(img.Pixels[y * img.Width]) > 0;
            right |= Alpha(img.Pixels[y * img.Width + img.Width - 1]) > 0;
        }
        EXPECT_TRUE(top && bottom && left && right) << "kind " << kind;
        EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), 0);
    }
}

TEST(GetImage, PlainTextHasItsColourWhereTheTextIsAndIsTransparentElsewhere) {
    Logo logo;
    logo.exec.Param.Kind = 2;
    logo.exec.Param.Text = u"I";
    logo.exec.Param.TextColor = 0x2040C0;  // COLORREF: blue 0x20, green 0x40, red 0xC0
    logo.Make();
    Image img = Render(logo.record);
    ASSERT_TRUE(img.Got);
    int opaque = 0, clear = 0;
    for (uint32_t p : img.Pixels) {
        if (Alpha(p) == 255) {
            ++opaque;
            EXPECT_EQ(p & 0xFFFFFF, 0xC04020u);
        } else if (Alpha(p) == 0) {
            ++clear;
        }
    }
    EXPECT_GT(opaque, img.Width * img.Height / 2);  // a bar fills most of its own box
}

// A shadow or copies thrown left or up take as much room as thrown right or down: none of it is
// cut at the layer's edge. "I" is its own mirror image; at the fitted size 300 the default
// distance throws the shadow 150 pixels, past the text's margin. The edge kinds draw their lines
// beyond the letters, and the edge kind starts its first line a font size down, which a shadow
// thrown the longest distance up over a capital with an accent overreaches.
TEST(GetImage, ShadowsAndCopiesThrownLeftOrUpAreAsLargeAsThrownRightOrDown) {
    // Kind, shadow type, the copies' directions right, left, down, up (8: no copies), the text
    // and the shadow distance.
    struct Case {
        int kind, shadowType, right, left, down, up;
        const char16_t* text = u"I";
        int distance = 50;
    };
    auto render = [](const Case& c, float angle, int direction) {
        Logo logo;
        logo.exec.Param.Kind = c.kind;
        logo.exec.Param.Text = c.text;
        logo.exec.Param.ShadowType = c.shadowType;
        logo.exec.Param.ShadowAngle = angle;
        logo.exec.Param.ShadowDistance = c.distance;
        logo.exec.Param.StepColors.Value1 = direction;
        logo.exec.Param.StepColors.Value3 = 50;
        logo.Make();
        return Render(logo.record);
    };
    const Case cases[] = {
        {2, 1, 8, 8, 8, 8},  {2, 2, 8, 8, 8, 8},  {0, 2, 8, 8, 8, 8},  {5, 1, 8, 8, 8, 8},
        {8, 2, 8, 8, 8, 8},  {10, 2, 8, 8, 8, 8}, {13, 1, 8, 8, 8, 8}, {21, 2, 8, 8, 8, 8},
        {21, 0, 3, 7, 5, 1}, {4, 1, 8, 8, 8, 8},  {4, 2, 8, 8, 8, 8},  {9, 1, 8, 8, 8, 8},
        {9, 2, 8, 8, 8, 8},  {4, 1, 8, 8, 8, 8, u"\u00C9", 100},  {4, 2, 8, 8, 8, 8, u"\u00C9", 100},
        {9, 2, 8, 8, 8, 8, u"\u00C9", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", shadow " << c.shadowType << ", distance "
                                        << c.distance);
        const Image right = render(c, 90.0f, c.right);
        const Image left = render(c, 270.0f, c.left);
        const Image down = render(c, 180.0f, c.down);
        const Image up = render(c, 0.0f, c.up);
        ASSERT_TRUE(right.Got && left.Got && down.Got && up.Got);
        EXPECT_GT(right.Width, right.Height / 2);  // the letter and its shadow side by side
        EXPECT_NEAR(right.Width, left.Width, 2);
        EXPECT_NEAR(right.Height, left.Height, 2);
        EXPECT_NEAR(down.Height, up.Height, 2);
        EXPECT_NEAR(down.Width, up.Width, 2);
    }
}

TEST(GetImage, ShrinksIntoTheHostsBoxKeepingTheAspectAndNeverEnlarges) {
    Logo logo;
    logo.exec.Param.Text = u"Wide text";
    logo.Make();
    Image full = Render(logo.record);
    ASSERT_TRUE(full.Got);
    struct Box { int w, h; };
    for (Box box : {Box{full.Width / 4, full.Height}, Box{full.Width, full.Height / 3},
                    Box{full.Width * 2, full.Height * 2}, Box{0, 100}, Box{100, -1}}) {
        logo.record.BoxWidth = box.w;
        logo.record.BoxHeight = box.h;
        Image img = Render(logo.record);
        ASSERT_TRUE(img.Got);
        if (box.w > 0 && box.h > 0 && (full.Width > box.w || full.Height > box.h)) {
            EXPECT_LE(img.Width, box.w);
            EXPECT_LE(img.Height, box.h);
            EXPECT_TRUE(img.Width == box.w || img.Height == box.h);
            EXPECT_NEAR(static_cast<double>(img.Width) / img.Height,
                        static_cast<double>(full.Width) / full.Height, 0.1);
        } else {
            EXPECT_EQ(img.Width, full.Width);
            EXPECT_EQ(img.Height, full.Height);
        }
    }
}

TEST(GetImage, NoDataBlockGivesNullAndLeavesTheSizes) {
    LogoRecord record{};
    int w = 7, h = 9;
    EXPECT_EQ(VelmoraDll::Get().GetImage(&record, &w, &h), nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(VelmoraDll::Get().GetImage(nullptr, &w, &h), nullptr);
}

TEST(GetImage, BlankTextGivesNull) {
    Logo logo;
    logo.exec.Param.Text = u"   ";
    logo.Make();
    Image img = Render(logo.record);
    EXPECT_FALSE(img.Got);
}

TEST(GetImage, UnreadableTextureStillRendersTheText) {
    Logo logo;
    logo.exec.Param.FillKind = 1;
    logo.exec.Param.TexturePath = u"C:\\no\\such\\texture.png";
    logo.Make();
    Image img = Render(logo.record);
    EXPECT_TRUE(img.Got);
    EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), 0);
}

// A texture file of 1.2 GB of pixels in a few megabytes: the logo is drawn as without a texture,
// and the file is never decoded (that alone would commit gigabytes).
TEST(GetImage, ATextureOfHugeDimensionsRendersAsAMissingOne) {
    const std::wstring huge = TempFile(L"velmora-huge-texture.png");
    ASSERT_TRUE(WriteBytes(huge, BlackPng(20000, 20000)));
    Logo missing;
    missing.exec.Param.FillKind = 1;
    missing.exec.Param.TexturePath = u"C:\\no\\such\\texture.png";
    missing.Make();
    const Image without = Render(missing.record);
    ASSERT_TRUE(without.Got);
    Logo logo;
    logo.exec.Param.FillKind = 1;
    logo.exec.Param.TexturePath = WString(reinterpret_cast<const char16*>(huge.c_str()));
    logo.Make();
    const Image img = Render(logo.record);
    DeleteFileW(huge.c_str());
    ASSERT_TRUE(img.Got);
    EXPECT_EQ(img.Width, without.Width);
    EXPECT_EQ(img.Height, without.Height);
    EXPECT_EQ(img.Pixels, without.Pixels);
    EXPECT_LT(PeakCommitted(), SIZE_T{1} << 30);
}

// Four threads rendering four logos at once: the calls that get in give the images one thread
// alone gives, the others get null; none brings the process down.
TEST(GetImage, ConcurrentCallsAreServedOneAtATimeOrRefused) {
    const char16* texts[] = {u"one", u"two", u"three", u"four"};
    const int kinds[] = {2, 0, 4, 5};
    Logo logos[4];
    Image alone[4];
    for (int i = 0; i < 4; ++i) {
        logos[i].exec.Param.Text = texts[i];
        logos[i].exec.Param.Kind = kinds[i];
        logos[i].exec.Param.ShadowType = 2;
        logos[i].Make();
        alone[i] = Render(logos[i].record);
        ASSERT_TRUE(alone[i].Got) << i;
    }
    std::atomic<int> served{0}, refused{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                int w = 0, h = 0;
                void* p = VelmoraDll::Get().GetImage(&logos[i].record, &w, &h);
                if (!p) {
                    ++refused;
                    continue;
                }
                ++served;
                if (w != alone[i].Width || h != alone[i].Height ||
                    std::memcmp(p, alone[i].Pixels.data(), alone[i].Pixels.size() * 4) != 0)
                    ++wrong;
                GlobalFree(p);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_GT(served.load(), 0);
    EXPECT_EQ(served + refused, 80);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ErrorCode, UndecodableBlockReportsMinus100AndShowsTheMessageWhateverTheDialogMode) {
    VelmoraDll& dll = VelmoraDll::Get();
    const std::vector<unsigned char> bad = {12, 0, 0, 0, 4, 0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0};
    LogoRecord record{};
    record.Data = GlobalCopy(bad);
    {
        MessageBoxCloser closer;
        EXPECT_EQ(dll.SetDialogMode(0), 0);
        Image img = Render(record);
        // The render goes on with the defaults.
        EXPECT_TRUE(img.Got);
        EXPECT_EQ(dll.GetErrorCode(), -100);
        EXPECT_EQ(dll.SetDialogMode(0), 0);
        EXPECT_EQ(dll.GetErrorCode(), -100);  // the mode setter leaves the code
        EXPECT_EQ(dll.PropertyDialog2(&record, 1), 0);
        EXPECT_EQ(dll.GetErrorCode(), -100);
        Sleep(200);
        EXPECT_EQ(closer.Closed(), 2);
    }
    // A successful call resets it.
    ParamA a{};
    ParamA in{};
    in.Size = 100;
    void* good = dll.SetParam(nullptr, &in);
    EXPECT_EQ(dll.GetParam(good, &a), 1);
    EXPECT_EQ(dll.GetErrorCode(), 0);
    GlobalFree(good);
    GlobalFree(record.Data);
}

TEST(GetImage, QuickRendersInBetweenChangeNothing) {
    Logo logo;
    logo.exec.Param.Kind = 3;
    logo.exec.Param.ShadowType = 2;
    logo.Make();
    Image first = Render(logo.record);
    ASSERT_TRUE(first.Got);
    LogoRecord quickRecord{};
    quickRecord.BoxWidth = 300;
    quickRecord.BoxHeight = 100;
    QuickParam q{};
    std::wstring face = L"DejaVu Sans";
    q.Init.FontName = face.c_str();
    EXPECT_EQ(VelmoraDll::Get().PropertyDialog4(&quickRecord, &q, 1), 1);
    Image second = Render(logo.record);
    ASSERT_TRUE(second.Got);
    EXPECT_EQ(second.Width, first.Width);
    EXPECT_EQ(second.Height, first.Height);
    EXPECT_TRUE(second.Pixels == first.Pixels);
}
