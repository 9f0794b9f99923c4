// Replays inputs through the same checks the fuzz targets make, under this build's sanitizers:
// the edge inputs the decoders must survive, and every input fuzzing found a fault with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_checks.h"
#include "tests/host/legacy_block.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ints(std::initializer_list<int32_t> values) {
    LegacyBlockWriter w;
    for (int32_t v : values) w.Int(v);
    return w.Bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Replay(const char* (*check)(const uint8_t*, size_t), const std::vector<Bytes>& inputs) {
    for (size_t i = 0; i < inputs.size(); ++i) {
        const char* fault = check(inputs[i].data(), inputs[i].size());
        EXPECT_EQ(fault, nullptr) << "input " << i << ": " << (fault ? fault : "");
    }
}

}  // namespace

TEST(FuzzRegressions, LogoData) {
    Bytes legacyHead = Ints({5, 2});
    legacyHead.push_back('A');  // text without its terminator
    Replay(fuzz_checks::LogoData, {
        {},
        {1, 0, 0},
        Ints({1}),
        Ints({7}),
        Ints({0x7FFFFFFF, 3}),                  // count far beyond the memory
        Ints({12, 3, 120, 3}),                  // ends inside the step colours
        Ints({16, 3, 120, -1, 4}),              // negative colour count
        Ints({20, 3, 115, 2, 1, 100}),          // ends inside the gradient
        Ints({1, 0}),                           // old header alone
        legacyHead,
        Concat(Ints({12, 3, 100, 4}), {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}),  // string length cut
    });
}

TEST(FuzzRegressions, PresetFile) {
    Replay(fuzz_checks::PresetFile, {
        {},
        Ints({100}),
        Ints({120, 0x7FFFFFFF}),
        Ints({115, 2, 1, 101, 0x10000000}),
        Concat(Ints({114}), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
    });
}

TEST(FuzzRegressions, GradientFile) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    ar.WriteString(WString(kGradationHeader));
    Bytes header(f.Data(), f.Data() + f.Length());
    Replay(fuzz_checks::GradientFile, {
        {},
        header,
        Concat(header, Ints({2, 0, 0x7FFFFFFF})),
        Concat(header, Ints({2, 0, 1, 100})),
        Concat(header, Ints({2, 0, 2, 55, -1})),  // an item that stops at an unknown tag
        Concat(header, Ints({1, 0, 1})),
    });
}

TEST(FuzzRegressions, Outline) {
    Bytes ascent = {0x20, 0x03};
    Replay(fuzz_checks::Outline, {
        {},
        ascent,
        Concat(ascent, Ints({-1, 24, 0, 0})),           // polygon size beyond the buffer
        Concat(ascent, Ints({8, 24, 0, 0})),            // polygon smaller than its header
        Concat(ascent, Concat(Ints({20, 24, 0, 0}), {1, 0, 0xFF, 0xFF})),  // point count overrun
        Concat(ascent, Concat(Ints({18, 24, 0, 0}), {2, 0})),              // curve header cut
    });
}

TEST(FuzzRegressions, StoredText) {
    Replay(fuzz_checks::StoredText, {
        {},
        {'1'},
        {'9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0, '9', 0},
        {'-', 0, ',', 0, ',', 0},
        {'1', 0, ',', 0, '2', 0, ',', 0, '3', 0, ',', 0, '4', 0},
    });
}

TEST(FuzzRegressions, Settings) {
    auto utf16 = [](const char16* t) {
        Bytes b;
        for (const char16* c = t; *c; ++c) {
            b.push_back(static_cast<uint8_t>(*c));
            b.push_back(static_cast<uint8_t>(*c >> 8));
        }
        return b;
    };
    Replay(fuzz_checks::Settings, {
        {},
        {0xFF},
        utf16(u"[VelmoraParam]\nmaxWidth=0\nmaxHeight=-1\nsize=-2147483648\ntype=\nstart=A"),
        utf16(u"[VelmoraParam]\nmaxWidth=8193\nmaxHeight=2147483647\ntype=シンプル\nstart=ベーシック2"),
        utf16(u"[PresetOrder2]\norder001=ベーシック\norder002=ベーシック\norder003=A\norder004=A\norder005=レリーフ"),
        utf16(u"[PresetOrder2]\norder001= \norder002=A"),
        utf16(u"[VelmoraParam\nmaxWidth=1\n[PresetOrder2]\norder001=[A]"),
    });
}
