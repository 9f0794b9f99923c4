#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "effects/cpu_features.h"
#include "effects/gauss_blur.h"

namespace {

// Rounds a row up to a multiple of four bytes: 13 gives 16, and 16 stays 16. The in-place tests
// lay their planes out this way.
size_t StrideOf(int rowBytes) { return (size_t(rowBytes) + 3) / 4 * 4; }

// Gives the 2r + 1 weights with the centre at index r. The total that BuildKernel returns is
// dropped here; callers that need one add up the weights themselves.
std::vector<int> Kernel(int r) {
    std::vector<int> w(size_t(2 * r + 1));
    GaussBlur::BuildKernel(w.data(), r);
    return w;
}

// Straightforward separable blur with 255 outside the plane, integer division per pass.
std::vector<uint8_t> ReferenceBlur(const std::vector<uint8_t>& plane, int rowBytes, int rows,
                                   int r) {
    const std::vector<int> w = Kernel(r);
    // Summing the weights here keeps the model independent of the total the blur divides by, so a
    // mismatch between the two shows as differing pixels.
    int total = 0;
    for (int v : w) total += v;
    if (total == 0) total = 1;
    const size_t stride = StrideOf(rowBytes);
    // Tests x against rowBytes rather than the stride, so padding bytes count as outside and read
    // as 255 whatever they hold.
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= rowBytes || y >= rows) return 255;
        return plane[size_t(y) * stride + size_t(x)];
    };
    // The first pass is kept apart from the input and already divided. Dividing once at the end
    // would round differently, and the comparisons are exact to the last unit.
    std::vector<int> h(size_t(rowBytes) * size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rowBytes; ++x) {
            int64_t s = 0;
            for (int k = 0; k <= 2 * r; ++k) s += int64_t(at(x - r + k, y)) * w[size_t(k)];
            h[size_t(y) * size_t(rowBytes) + size_t(x)] = int(s / total);
        }
    // Needs no check on x, since the second pass stays in its own column. A row outside the plane
    // would blur across to 255 anyway, so it can be given directly.
    auto hat = [&](int x, int y) -> int {
        if (y < 0 || y >= rows) return 255;
        return h[size_t(y) * size_t(rowBytes) + size_t(x)];
    };
    // Starting from a copy carries the padding bytes over unchanged, which lets callers compare
    // complete buffers.
    std::vector<uint8_t> out = plane;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rowBytes; ++x) {
            int64_t s = 0;
            for (int k = 0; k <= 2 * r; ++k) s += int64_t(hat(x, y - r + k)) * w[size_t(k)];
            out[size_t(y) * stride + size_t(x)] = uint8_t(s / total);
        }
    return out;
}

// Fills the padding with noise too, so that a write there is likely to be noticed. The fixed seed
// gives the same plane on each run, and a failure can be repeated.
std::vector<uint8_t> RandomPlane(int rowBytes, int rows, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(StrideOf(rowBytes) * size_t(rows));
    for (auto& v : p) v = uint8_t(rng());
    return p;
}

// Counts pumps and reports an interruption once the pump has run a given number of times.
class CountingBlur : public GaussBlur {
public:
    explicit CountingBlur(int stopAfter) : stopAfter_(stopAfter) {}
    void PumpMessages() override { ++pumps; }
    // A stopAfter of 0 never interrupts. Otherwise the answer stays true once the count is
    // reached, so it doesn't matter how often the blur asks.
    int IsInterrupted() override { return stopAfter_ > 0 && pumps >= stopAfter_; }
    int pumps = 0;
private:
    int stopAfter_;
};

} // namespace

TEST(GaussKernel, MatchesTheGaussianHalvesForRadiusThreeAndUp) {
    struct Case { int r; std::vector<int> weights; int total; };
    const Case cases[] = {
        {3, {0, 0, 75, 100, 75, 0, 0}, 250},
        {5, {0, 0, 32, 60, 88, 100, 88, 60, 32, 0, 0}, 460},
    };
    for (const Case& c : cases) {
        // Starting at -1 tells a zero that was written from a slot that was skipped.
        std::vector<int> w(size_t(2 * c.r + 1), -1);
        EXPECT_EQ(GaussBlur::BuildKernel(w.data(), c.r), c.total) << "r=" << c.r;
        EXPECT_EQ(w, c.weights) << "r=" << c.r;
    }
    // The half kernel itself always ends in two zero weights.
    int half[3] = {-1, -1, -1};
    GaussBlur::MakeKernel(half, 3, 100);
    EXPECT_EQ(half[0], 100);
    EXPECT_EQ(half[1], 0);
    EXPECT_EQ(half[2], 0);
}

TEST(GaussKernel, EveryRadiusIsSymmetricWithCentreHundredAndBlurs) {
    // 500 is the largest radius accepted; 501 appears among the refused arguments further down.
    for (int r = 1; r <= 500; ++r) {
        const std::vector<int> w = Kernel(r);
        int total = 0;
        for (int i = 0; i <= 2 * r; ++i) {
            EXPECT_EQ(w[size_t(i)], w[size_t(2 * r - i)]) << "r=" << r << " i=" << i;
            total += w[size_t(i)];
        }
        EXPECT_EQ(w[size_t(r)], 100) << r;
        // Radii 1 and 2 would otherwise keep only the centre (or nothing); they must blur.
        EXPECT_GT(w[size_t(r - 1)], 0) << r;
        EXPECT_GT(total, 100) << r;
    }
}

TEST(GaussBlurPlane, EqualsTheSeparableReference) {
    struct Case { int rowBytes, rows, r; };
    const Case cases[] = {
        {1, 1, 3},   {7, 1, 3},    {1, 9, 4},   {13, 11, 1}, {13, 11, 2},
        {30, 25, 3}, {31, 40, 5},  {64, 17, 10}, {9, 9, 25}, {50, 3, 37},
        {600, 5, 2}, {1100, 3, 6}, {20, 20, 500},
    };
    // Each case gets its own seed and so its own noise.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        std::vector<uint8_t> plane = RandomPlane(c.rowBytes, c.rows, seed++);
        // Must be worked out before the blur, which overwrites the plane in place.
        const std::vector<uint8_t> want = ReferenceBlur(plane, c.rowBytes, c.rows, c.r);
        GaussBlur().Blur(plane.data(), c.rowBytes, c.rows, c.r);
        // Also checks that the padding bytes past each row are left alone.
        EXPECT_EQ(plane, want) << c.rowBytes << "x" << c.rows << " r=" << c.r;
    }
    // Every kernel size up to 60 (each has its own total to divide by).
    for (int r = 1; r <= 60; ++r) {
        std::vector<uint8_t> plane = RandomPlane(19, 23, uint32_t(1000 + r));
        const std::vector<uint8_t> want = ReferenceBlur(plane, 19, 23, r);
        GaussBlur().Blur(plane.data(), 19, 23, r);
        ASSERT_EQ(plane, want) << "r=" << r;
    }
}

TEST(GaussBlurPlane, ImpulseSpreadsMirrorSymmetricallyAndOnlyWithinReach) {
    // The two outermost weights on each side are zero, so radius 8 reaches only 6 pixels. From the
    // centre at 20 that covers 14 to 26, well inside the 41 pixels, and the border plays no part.
    const int n = 41, c = 20, r = 8, reach = r - 2;
    const size_t stride = StrideOf(n);
    std::vector<uint8_t> plane(stride * n, 255);
    plane[size_t(c) * stride + c] = 0;
    GaussBlur().Blur(plane.data(), n, n, r);
    auto v = [&](int x, int y) { return int(plane[size_t(y) * stride + size_t(x)]); };
    EXPECT_LT(v(c, c), 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int dx = x - c, dy = y - c;
            ASSERT_EQ(v(x, y), v(c - dx, c + dy)) << x << "," << y;
            ASSERT_EQ(v(x, y), v(c + dx, c - dy)) << x << "," << y;
            if (std::abs(dx) > reach || std::abs(dy) > reach) {
                // Exact equality holds because a window of nothing but 255 sums to 255 times the
                // total, which divides back without a remainder.
                ASSERT_EQ(v(x, y), 255);
            }
            // Darkness falls off away from the centre along the axis.
            if (dy == 0 && dx > 0 && dx <= reach) {
                // Equal neighbours are allowed, since truncation can bring two different sums to
                // the same value.
                ASSERT_GE(v(x, y), v(x - 1, y));
            }
        }
}

TEST(GaussBlurPlane, ConstantPlanesStayConstantAwayFromTheBorder) {
    for (int value : {255, 0, 131}) {
        for (int r : {1, 3, 12}) {
            // Radii 1 and 2 still reach one pixel, where r - 2 would give -1 or 0. Radius 12
            // reaches 10, so columns 10 to 34 of the 45 are checked; nearer the edge, the white
            // outside mixes in.
            const int w = 45, h = 38, reach = r < 3 ? 1 : r - 2;
            const size_t stride = StrideOf(w);
            std::vector<uint8_t> plane(stride * h, uint8_t(value));
            GaussBlur().Blur(plane.data(), w, h, r);
            for (int y = reach; y < h - reach; ++y)
                for (int x = reach; x < w - reach; ++x)
                    ASSERT_EQ(plane[size_t(y) * stride + size_t(x)], value)
                        << "value " << value << " r " << r << " at " << x << "," << y;
        }
    }
}

TEST(GaussBlurPlane, OneRowBlursOnlyAcrossWithTransparentRowsAround) {
    // Rows above and below count as 255, so a single 0 row lightens as well as spreads.
    const int w = 21;
    std::vector<uint8_t> plane(StrideOf(w), 255);
    plane[10] = 0;
    const std::vector<uint8_t> want = ReferenceBlur(plane, w, 1, 3);
    GaussBlur().Blur(plane.data(), w, 1, 3);
    EXPECT_EQ(plane, want);
    // Across: (255 * 75 + 0 * 100 + 255 * 75) / 250 = 153; down: (2 * 255 * 75 + 153 * 100) / 250.
    EXPECT_EQ(plane[10], 214);
    // Three columns from the dark pixel, while radius 3 reaches just one.
    EXPECT_EQ(plane[7], 255);
}

TEST(GaussBlurPlane, RejectedArgumentsLeaveThePlaneAlone) {
    const std::vector<uint8_t> orig = RandomPlane(10, 10, 99);
    struct Case { int rowBytes, rows, r; };
    // Radius zero, negative and above the limit, then an empty width, an empty height and a
    // negative width. The buffer is a real 10 by 10 plane in each case, so only the arguments can
    // cause the refusal.
    const Case cases[] = {{10, 10, 0}, {10, 10, -3}, {10, 10, 501}, {0, 10, 3}, {10, 0, 3},
                          {-4, 10, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> plane = orig;
        GaussBlur().Blur(plane.data(), c.rowBytes, c.rows, c.r);
        EXPECT_EQ(plane, orig) << c.rowBytes << "x" << c.rows << " r=" << c.r;
    }
    GaussBlur().Blur(nullptr, 10, 10, 3);  // must simply return
}

TEST(GaussBlurPlane, PumpsEveryHundredRowsAndStopsWhenInterrupted) {
    const int w = 16, rows = 250, r = 4;
    const size_t stride = StrideOf(w);
    const std::vector<uint8_t> orig = RandomPlane(w, rows, 7);
    // The interrupted runs are compared with this complete result too: a row finished before the
    // stop must already have its final value, and so must have used the raw rows below it.
    const std::vector<uint8_t> full = ReferenceBlur(orig, w, rows, r);

    {
        std::vector<uint8_t> plane = orig;
        CountingBlur b(0);
        b.Blur(plane.data(), w, rows, r);
        EXPECT_EQ(b.pumps, 3);  // after rows 0, 100 and 200
        EXPECT_EQ(plane, full);
    }
    {
        // Interrupted at the pump after row 100: rows up to 100 are blurred, the rest raw.
        std::vector<uint8_t> plane = orig;
        CountingBlur b(2);
        b.Blur(plane.data(), w, rows, r);
        EXPECT_EQ(b.pumps, 2);
        // The pump comes after its row is written, so row 100 counts as done and the cut falls
        // after 101 rows. The raw remainder also shows that the pass across isn't stored in the
        // plane ahead of the finished rows.
        const size_t cut = 101 * stride;
        EXPECT_TRUE(std::equal(plane.begin(), plane.begin() + long(cut), full.begin()));
        EXPECT_TRUE(std::equal(plane.begin() + long(cut), plane.end(), orig.begin() + long(cut)));
    }
    {
        // Interrupted at once: only row 0 is written.
        std::vector<uint8_t> plane = orig;
        CountingBlur b(1);
        b.Blur(plane.data(), w, rows, r);
        EXPECT_TRUE(std::equal(plane.begin(), plane.begin() + long(stride), full.begin()));
        EXPECT_TRUE(std::equal(plane.begin() + long(stride), plane.end(),
                               orig.begin() + long(stride)));
    }
}

TEST(GaussBlurRow, BlursInPlaceWithWhitePadding) {
    const int r = 3;
    const std::vector<int> w = Kernel(r);
    uint8_t row[5] = {0, 0, 0, 0, 0};
    // Room for the row plus r bytes on each side, where the white padding goes.
    uint8_t work[5 + 2 * r];
    // The caller supplies the divisor; 250 is 75 + 100 + 75, the total for radius 3.
    GaussBlur::BlurRow(row, work, 5, r, 250, w.data());
    // Ends see one 255 neighbour, the middle only zeros.
    EXPECT_EQ(row[0], 255 * 75 / 250);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[4], 255 * 75 / 250);

    // A lopsided kernel takes the plain sums: out[j] = (work[j + 1] + 2 * work[j + 2]) / 3.
    const int lopsided[3] = {0, 1, 2};
    uint8_t row2[4] = {30, 60, 90, 120};
    uint8_t work2[4 + 2];
    GaussBlur::BlurRow(row2, work2, 4, 1, 3, lopsided);
    const uint8_t want[4] = {(30 + 2 * 60) / 3, (60 + 2 * 90) / 3, (90 + 2 * 120) / 3,
                             (120 + 2 * 255) / 3};
    EXPECT_TRUE(std::equal(row2, row2 + 4, want));
}

namespace {

// Restores the vector sums however a test ends.
struct VectorSums {
    // UseVectorSums hands back the setting it replaces, and the destructor restores that one
    // rather than a fixed default, so nested scopes unwind correctly.
    explicit VectorSums(bool on) : was(GaussBlur::UseVectorSums(on)) {}
    ~VectorSums() { GaussBlur::UseVectorSums(was); }
    bool was;
};

// Takes the plane by value, so one input can be run through both paths. The setting must outlive
// the blur, hence the named object.
std::vector<uint8_t> BlurWith(bool vector, std::vector<uint8_t> plane, int rowBytes, int rows, int r) {
    VectorSums sums(vector);
    GaussBlur().Blur(plane.data(), rowBytes, rows, r);
    return plane;
}

// Rows from a plane of its own stride, counting the reads.
class CountedRows : public GaussBlur::RowSource {
public:
    // Keeps a reference to the plane, which must outlive this source.
    CountedRows(const std::vector<uint8_t>& plane, size_t stride, size_t len)
        : plane_(plane), stride_(stride), len_(len) {}
    void Read(int y, uint8_t* dst) override {
        // Demands rows in order from 0, each read once. Afterwards next is the number of rows
        // read.
        EXPECT_EQ(y, next++);
        std::copy(plane_.begin() + long(size_t(y) * stride_), plane_.begin() + long(size_t(y) * stride_ + len_), dst);
    }
    int next = 0;

private:
    const std::vector<uint8_t>& plane_;
    size_t stride_, len_;
};

} // namespace

TEST(GaussBlurPlane, VectorSumsEqualTheScalarOnesForEveryRadiusAndWidth) {
    // Widths around the 16-value blocks, every radius to 60, and extreme planes (all 0, all 255)
    // where the sums reach their bounds.
    uint32_t seed = 500;
    for (int r = 1; r <= 60; ++r)
        for (int width : {1, 15, 16, 17, 33, 64, 131}) {
            const int rows = 2 + (r + width) % 37;
            const std::vector<uint8_t> plane = RandomPlane(width, rows, seed++);
            const std::vector<uint8_t> scalar = BlurWith(false, plane, width, rows, r);
            ASSERT_EQ(BlurWith(true, plane, width, rows, r), scalar) << width << "x" << rows << " r=" << r;
        }
    // Text-like planes: wide even areas (0 and 255, and one grey) with noisy patches and edges,
    // so that blocks whose every tap reads one value sit next to blocks that must be summed.
    for (int r : {1, 3, 8, 10, 17, 18, 33, 60})
        for (int width : {16, 31, 48, 100, 203}) {
            const int rows = 90;
            std::vector<uint8_t> plane(StrideOf(width) * rows, 255);
            std::mt19937 rng(uint32_t(r * 1000 + width));
            for (int patch = 0; patch < 6; ++patch) {
                const int x0 = int(rng() % uint32_t(width)), y0 = int(rng() % rows);
                const int pw = 1 + int(rng() % 40), ph = 1 + int(rng() % 30);
                const int kind = int(rng() % 3);
                for (int y = y0; y < std::min(rows, y0 + ph); ++y)
                    for (int x = x0; x < std::min(width, x0 + pw); ++x)
                        plane[size_t(y) * StrideOf(width) + size_t(x)] =
                            kind == 0 ? 0 : kind == 1 ? 131 : uint8_t(rng());
            }
            const std::vector<uint8_t> want = ReferenceBlur(plane, width, rows, r);
            ASSERT_EQ(BlurWith(true, plane, width, rows, r), want) << width << " r=" << r;
            ASSERT_EQ(BlurWith(false, plane, width, rows, r), want) << width << " r=" << r;
        }
    // Planes alike down their columns (the stems of text) but not across, cut by a few bands of
    // other rows: columns whose taps all read one value sit beside columns that change, at the
    // top and bottom edges too, and over heights past the 255 rows a column's count can hold.
    for (int r : {1, 3, 8, 10, 60, 129, 130})
        for (int rows : {1, 12, 90, 300}) {
            const int width = 75;
            std::mt19937 rng(uint32_t(r * 7 + rows));
            std::vector<uint8_t> column(static_cast<size_t>(width));
            for (uint8_t& v : column) v = rng() % 4 ? uint8_t(rng() % 3 * 127) : uint8_t(rng());
            std::vector<uint8_t> plane(StrideOf(width) * size_t(rows));
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x) plane[size_t(y) * StrideOf(width) + size_t(x)] = column[size_t(x)];
            for (int band = 0; band < 3; ++band) {
                const int y0 = int(rng() % uint32_t(rows)), x0 = int(rng() % uint32_t(width));
                for (int y = y0; y < std::min(rows, y0 + 1 + int(rng() % 4)); ++y)
                    for (int x = x0; x < std::min(width, x0 + 1 + int(rng() % 40)); ++x)
                        plane[size_t(y) * StrideOf(width) + size_t(x)] = uint8_t(rng());
            }
            const std::vector<uint8_t> want = ReferenceBlur(plane, width, rows, r);
            ASSERT_EQ(BlurWith(true, plane, width, rows, r), want) << rows << " rows r=" << r;
        }
    for (int value : {0, 255})
        for (int r : {3, 10, 60, 500}) {
            const std::vector<uint8_t> plane(StrideOf(48) * 20, uint8_t(value));
            ASSERT_EQ(BlurWith(true, plane, 48, 20, r), BlurWith(false, plane, 48, 20, r)) << value << " r=" << r;
        }
    // Kernels of large weights take the scalar path and still blur: the same row either way.
    const int heavy[5] = {0, 40000, 50000, 40000, 0};
    std::vector<uint8_t> a = RandomPlane(40, 1, 3), b = a;
    std::vector<uint8_t> workA(40 + 4), workB(40 + 4);
    {
        VectorSums on(true);
        GaussBlur::BlurRow(a.data(), workA.data(), 40, 2, 130000, heavy);
    }
    {
        VectorSums off(false);
        GaussBlur::BlurRow(b.data(), workB.data(), 40, 2, 130000, heavy);
    }
    EXPECT_EQ(a, b);
}

TEST(GaussBlurPlane, WideSumsEqualTheNarrowOnesAtEveryEdgeOfTheirBlocks) {
    // The wide sums step 32 values at a time: rows just around one and two steps, ranges to sum
    // shorter than a step at either end of a row or in its middle, and flat columns beside ones
    // that change, each held to the 16-value sums and to the reference. Without AVX2 both are
    // the narrow sums.
    struct Wide {
        explicit Wide(bool on) : was(UseAvx2(on)) {}
        ~Wide() { UseAvx2(was); }
        bool was;
    };
    auto blur = [](bool wide, std::vector<uint8_t> plane, int width, int rows, int r) {
        Wide w(wide);
        VectorSums on(true);
        GaussBlur().Blur(plane.data(), width, rows, r);
        return plane;
    };
    struct Case { int width, rows; int x0, x1; };  // one patch of noise [x0, x1) on a flat plane
    const Case cases[] = {{31, 20, 3, 9},   {32, 20, 0, 3},   {32, 20, 29, 32}, {33, 25, 14, 18},
                          {47, 30, 40, 47}, {63, 18, 0, 63},  {64, 40, 31, 33}, {65, 40, 1, 2},
                          {96, 35, 50, 58}, {100, 60, 0, 5},  {131, 50, 60, 130}, {203, 45, 100, 101}};
    uint32_t seed = 900;
    for (const Case& c : cases)
        for (int r : {1, 3, 9, 10, 17, 60})
            for (uint8_t flat : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
                std::vector<uint8_t> plane(StrideOf(c.width) * size_t(c.rows), flat);
                std::mt19937 rng(seed++);
                // Noise in the patch over the middle rows, and a stem down every row beside it.
                for (int y = c.rows / 3; y < 2 * c.rows / 3; ++y)
                    for (int x = c.x0; x < c.x1; ++x) plane[size_t(y) * StrideOf(c.width) + size_t(x)] = uint8_t(rng());
                for (int y = 0; y < c.rows; ++y) plane[size_t(y) * StrideOf(c.width) + size_t(c.width - 1 - c.x0 % c.width)] = 60;
                const std::vector<uint8_t> want = ReferenceBlur(plane, c.width, c.rows, r);
                ASSERT_EQ(blur(false, plane, c.width, c.rows, r), want) << c.width << " r=" << r << " flat " << int(flat);
                ASSERT_EQ(blur(true, plane, c.width, c.rows, r), want) << c.width << " r=" << r << " flat " << int(flat);
            }
}

TEST(GaussBlurPlane, BlurIntoWritesTheInPlaceBlurFlippedToItsOwnStride) {
    struct Case { int rowBytes, rows, r; size_t outStride; uint8_t flip; };
    // A flip of 255 inverts each byte, as v ^ 255 is 255 - v, and 0 leaves it alone. The output
    // strides include one with no gap (16 for 16) and some that aren't multiples of four, such as
    // 53.
    const Case cases[] = {{37, 29, 10, 53, 255}, {16, 40, 3, 16, 0}, {5, 3, 60, 9, 255}, {70, 12, 1, 80, 0}};
    uint32_t seed = 77;
    for (const Case& c : cases) {
        const std::vector<uint8_t> plane = RandomPlane(c.rowBytes, c.rows, seed++);
        const std::vector<uint8_t> want = ReferenceBlur(plane, c.rowBytes, c.rows, c.r);
        CountedRows source(plane, StrideOf(c.rowBytes), size_t(c.rowBytes));
        // The 7s mark bytes that the blur must not touch in the gap after each row.
        std::vector<uint8_t> out(c.outStride * size_t(c.rows), 7);
        EXPECT_EQ(GaussBlur().BlurInto(source, c.rowBytes, c.rows, c.r, out.data(), c.outStride, c.flip), c.rows);
        EXPECT_EQ(source.next, c.rows);
        for (int y = 0; y < c.rows; ++y)
            for (size_t x = 0; x < c.outStride; ++x) {
                const uint8_t v = out[size_t(y) * c.outStride + x];
                if (x < size_t(c.rowBytes))
                    ASSERT_EQ(v, want[size_t(y) * StrideOf(c.rowBytes) + x] ^ c.flip) << y << "," << x;
                else
                    ASSERT_EQ(v, 7) << "past the row at " << y << "," << x;
            }
    }
    // Refused radii write nothing; an interruption reports the rows written.
    const std::vector<uint8_t> plane = RandomPlane(16, 250, 5);
    std::vector<uint8_t> out(16 * 250, 7);
    for (int r : {0, 501}) {
        CountedRows source(plane, 16, 16);
        EXPECT_EQ(GaussBlur().BlurInto(source, 16, 250, r, out.data(), 16, 0), 0);
        // A refused radius must be noticed before the first row is read, not merely before
        // anything is written.
        EXPECT_EQ(source.next, 0);
    }
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 7; }));
    // A fresh source is needed, because the reads are expected to start again from row 0.
    CountedRows source(plane, 16, 16);
    CountingBlur stop(2);
    // The second pump follows row 100, so 101 rows are reported and row 101 still holds its 7s.
    EXPECT_EQ(stop.BlurInto(source, 16, 250, 4, out.data(), 16, 0), 101);
    EXPECT_EQ(out[101 * 16], 7);
}

TEST(GaussBlurPlane, ABlurInsideAnotherBlursPumpGivesBothTheirOwnResults) {
    // A render started from the message pump blurs while the outer blur is under way.
    class Nested : public GaussBlur {
    public:
        std::vector<uint8_t> inner = RandomPlane(50, 30, 11);
        void PumpMessages() override {
            if (!ran) {
                // Set before the inner blur starts, so it runs at the first pump only, after outer
                // row 0, while most of the outer rows are still to come. Working buffers shared
                // between blurs would be overwritten at that point.
                ran = true;
                GaussBlur().Blur(inner.data(), 50, 30, 7);
            }
        }
        bool ran = false;
    };
    std::vector<uint8_t> outer = RandomPlane(120, 150, 12);
    const std::vector<uint8_t> wantOuter = ReferenceBlur(outer, 120, 150, 12);
    Nested n;
    // Taken before the outer blur runs, since its pump changes n.inner in place.
    const std::vector<uint8_t> wantInner = ReferenceBlur(n.inner, 50, 30, 7);
    n.Blur(outer.data(), 120, 150, 12);
    EXPECT_TRUE(n.ran);
    EXPECT_EQ(outer, wantOuter);
    EXPECT_EQ(n.inner, wantInner);
}
