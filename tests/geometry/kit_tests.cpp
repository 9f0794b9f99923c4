/*
 * Checks the geometry kit's value types and containers: points, boxes, growable and fixed arrays,
 * the array cursor and the edge and row records. Three helpers build boxes and square contours and
 * compare boxes; each test otherwise makes its own objects, so the tests share no state and can
 * run in any order. Contour, which holds a point array of its own, is the element type where
 * copying, reallocation or destruction matters. Many expectations fix exact capacities and storage
 * pointers, so a change of growth policy fails here even when the contents stay right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/kit.h"

namespace {

// Passes false so the corners stay in the order given, which lets the tests build reversed boxes
// such as (10, 10, 0, 0).
BBox2 Box(float x1, float y1, float x2, float y2) {
    BBox2 b;
    b.Set(Vec2(x1, y1), Vec2(x2, y2), false);
    return b;
}

void ExpectBox(const BBox2& b, float x1, float y1, float x2, float y2) {
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.X1, x1);
    EXPECT_EQ(b.Y1, y1);
    EXPECT_EQ(b.X2, x2);
    EXPECT_EQ(b.Y2, y2);
}

// Corners run (x, y), (x + s, y), (x + s, y + s), (x, y + s), so Points[0] tells squares apart by
// position and Points[2] also reflects the size.
Contour Square(float x, float y, float s) {
    Contour c(0, 4);
    c.Points.Add(Vec2(x, y));
    c.Points.Add(Vec2(x + s, y));
    c.Points.Add(Vec2(x + s, y + s));
    c.Points.Add(Vec2(x, y + s));
    return c;
}

TEST(Vec2, EqualityIsExactAndNaNNeverEqual) {
    EXPECT_EQ(Vec2(1.5f, -2.0f), Vec2(1.5f, -2.0f));
    // Near 2 floats lie about 2.4e-7 apart, so this literal rounds to the neighbour of -2.0f; a
    // comparison with a tolerance would fail here.
    EXPECT_NE(Vec2(1.5f, -2.0f), Vec2(1.5f, -2.0000002f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vec2 p(nan, 0.0f);
    EXPECT_FALSE(p == p);
    EXPECT_TRUE(p != p);
    EXPECT_EQ(Vec2(), Vec2(0.0f, 0.0f));
}

TEST(BBox2, SetClearNormalise) {
    BBox2 b;
    EXPECT_FALSE(b.IsValid());
    b.Set(Vec2(5, 6), Vec2(1, 2), false);
    // A box with reversed corners still counts as valid: validity is separate from corner order.
    ExpectBox(b, 5, 6, 1, 2);
    b.Set(Vec2(5, 6), Vec2(1, 2), true);
    ExpectBox(b, 1, 2, 5, 6);
    b.Clear();
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.X1, 0.0f);
    EXPECT_EQ(b.Y2, 0.0f);
    // Normalising an invalid box leaves it as it is.
    b.X1 = 3;
    // X2 is still 0 after Clear, so a swap would show up as X1 becoming 0.
    b.Normalise();
    EXPECT_EQ(b.X1, 3.0f);
    BBox2 c;
    c.Copy(Box(4, 3, 2, 1), true);
    ExpectBox(c, 2, 1, 4, 3);
}

TEST(BBox2, Intersects) {
    struct Case {
        BBox2 a, b;
        bool expect;
    } cases[] = {
        {Box(0, 0, 10, 10), Box(5, 5, 15, 15), true},
        {Box(0, 0, 10, 10), Box(10, 0, 20, 10), true},   // shared edge
        {Box(0, 0, 10, 10), Box(10, 10, 20, 20), true},  // shared corner
        {Box(0, 0, 10, 10), Box(10.001f, 0, 20, 10), false},
        {Box(0, 0, 10, 10), Box(0, 11, 10, 20), false},
        {Box(10, 10, 0, 0), Box(15, 15, 5, 5), true},  // given reversed
        {Box(0, 0, 10, 10), BBox2(), false},           // invalid
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.expect);
        // Asked both ways round because the answer must not depend on which box is the target.
        EXPECT_EQ(c.b.Intersects(c.a), c.expect);
    }
}

TEST(BBox2, Union) {
    BBox2 empty;
    empty.Union(Box(8, 9, 2, 3));  // invalid target takes the normalised copy
    ExpectBox(empty, 2, 3, 8, 9);

    BBox2 b = Box(0, 0, 1, 1);
    b.Union(BBox2());  // invalid other: nothing
    ExpectBox(b, 0, 0, 1, 1);
    // The argument is sorted to (3, -2)-(5, 0.5) first; the union with (0, 0)-(1, 1) then spans x
    // 0 to 5 and y -2 to 1.
    b.Union(Box(5, -2, 3, 0.5f));
    ExpectBox(b, 0, -2, 5, 1);

    // The target itself is not normalised first.
    BBox2 r = Box(10, 10, 0, 0);
    // Taken as stored, the target gives min(10, 4) = 4 and max(0, 6) = 6, so the result is the
    // other box and not 0 to 10.
    r.Union(Box(4, 4, 6, 6));
    ExpectBox(r, 4, 4, 6, 6);
}

TEST(DynArray, ConstructionAndLinearGrowth) {
    DynArray<int> d;
    EXPECT_EQ(d.Data, nullptr);
    EXPECT_EQ(d.GrowBy, 16);
    DynArray<int> neg(0, -5);
    EXPECT_EQ(neg.GrowBy, 16);
    EXPECT_EQ(neg.Data, nullptr);

    DynArray<int> a(1000, 1000);
    int* storage = a.Data;
    // Add returns the index of the new element, and the reserved 1000 slots must be used up before
    // the storage moves.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(a.Add(i), i);
    EXPECT_EQ(a.Data, storage);
    EXPECT_EQ(a.Capacity, 1000);
    EXPECT_EQ(a.Add(1000), 1000);
    // The 1001st element grows the array by GrowBy + 1: 1000 + 1000 + 1 = 2001.
    EXPECT_EQ(a.Capacity, 2001);
    for (int i = 0; i <= 1000; ++i) ASSERT_EQ(a[i], i);
    EXPECT_EQ(*a.Last(), 1000);
    EXPECT_EQ(a.GetCount(), 1001);

    DynArray<int> b(0, 4);  // single additions grow by GrowBy + 1
    b.Add(1);
    EXPECT_EQ(b.Capacity, 5);
    for (int i = 0; i < 5; ++i) b.Add(i);
    // The sixth element no longer fits in 5 slots, so capacity becomes 5 + 4 + 1 = 10.
    EXPECT_EQ(b.Capacity, 10);
    b.Reserve(0);
    // Reserve asks for room beyond Count: 6 + 4 = 10 still fits, while 6 + 5 = 11 below forces
    // growth to count + request + GrowBy = 15.
    b.Reserve(4);
    EXPECT_EQ(b.Capacity, 10);
    b.Reserve(5);
    EXPECT_EQ(b.Capacity, 6 + 5 + 4);
}

TEST(DynArray, RemoveAt) {
    struct Case {
        int count, index, n;
        std::vector<int> expect;
    } cases[] = {
        {5, 4, 1, {0, 1, 2, 3}},     // last element
        {1, 0, 1, {}},               // only element
        {5, 1, 2, {0, 3, 4}},        // middle
        {5, 2, -1, {0, 1}},          // negative count cuts the tail
        {5, 2, 3, {0, 1}},           // range reaching the end cuts the tail
        {5, 2, 0, {0, 1, 2, 3, 4}},  // nothing
        {5, 5, 1, {0, 1, 2, 3, 4}},  // index past the end: nothing
        {5, -1, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        DynArray<Vec2> a(0, 16);
        for (int i = 0; i < c.count; ++i) a.Add(Vec2(static_cast<float>(i), 0));
        a.RemoveAt(c.index, c.n);
        // Must stop the test on a mismatch, since the loop below indexes the expected values by
        // the array's own count.
        ASSERT_EQ(a.Count, static_cast<int>(c.expect.size())) << c.index << "," << c.n;
        for (int i = 0; i < a.Count; ++i) EXPECT_EQ(a[i].X, static_cast<float>(c.expect[i]));
    }
    // Owning elements are destroyed when removed (checked by the leak sanitizer).
    DynArray<Contour> cs(0, 16);
    for (int i = 0; i < 4; ++i) cs.Add(Square(static_cast<float>(i), 0, 1));
    cs.RemoveAt(1, 1);
    ASSERT_EQ(cs.Count, 3);
    EXPECT_EQ(cs[1].Points[0].X, 2.0f);
    cs.RemoveAt(1, -1);
    EXPECT_EQ(cs.Count, 1);
}

TEST(DynArray, DeepCopyAndAssignment) {
    DynArray<Contour> glyph(0, 7);
    glyph.Add(Square(0, 0, 2));
    glyph.Add(Square(5, 5, 1));

    DynArray<Contour> copy(glyph);
    EXPECT_EQ(copy.Count, 2);
    EXPECT_EQ(copy.Capacity, 2);
    EXPECT_EQ(copy.GrowBy, 7);
    // Each copied contour needs its own point buffer; a shared one would let the edit below reach
    // the original and be released twice.
    EXPECT_NE(copy[0].Points.Data, glyph[0].Points.Data);
    copy[0].Points[0].X = 99;
    EXPECT_EQ(glyph[0].Points[0].X, 0.0f);

    // Self-assignment changes nothing.
    Vec2* before = glyph[1].Points.Data;
    DynArray<Contour>& alias = glyph;
    glyph = alias;
    ASSERT_EQ(glyph.Count, 2);
    // The same pointer shows the contours were not rebuilt; releasing the target's elements before
    // copying would have lost the source too.
    EXPECT_EQ(glyph[1].Points.Data, before);
    EXPECT_EQ(glyph[1].Points[0].X, 5.0f);

    // Assigning an empty array empties the target and keeps its storage.
    DynArray<Contour> target(10, 3);
    target.Add(Square(1, 1, 1));
    Contour* storage = target.Data;
    DynArray<Contour> empty(0, 9);
    target = empty;
    EXPECT_EQ(target.Count, 0);
    EXPECT_EQ(target.Data, storage);
    EXPECT_EQ(target.Capacity, 10);
    // GrowBy comes from the source even when there are no elements to copy.
    EXPECT_EQ(target.GrowBy, 9);

    // A non-empty source replaces the storage with exactly its count.
    target = glyph;
    EXPECT_EQ(target.Count, 2);
    EXPECT_EQ(target.Capacity, 2);
    EXPECT_EQ(target[1].Points.Count, 4);

    DynArray<Contour> none;
    DynArray<Contour> copyOfNone(none);
    EXPECT_EQ(copyOfNone.Count, 0);
    EXPECT_EQ(copyOfNone.Data, nullptr);

    Contour c = glyph[0];
    c = glyph[1];
    EXPECT_EQ(c.Points[0].X, 5.0f);
    EXPECT_EQ(c.Kind, 0);
}

TEST(DynArray, AddingOwnElementWhileGrowing) {
    DynArray<Contour> a(1, 0);
    a.Add(Square(3, 4, 1));
    // The argument refers into the storage being replaced, so its value must be copied before the
    // old block is released. Every copy keeps corner 2 at (3 + 1, 4 + 1) = (4, 5).
    for (int i = 0; i < 5; ++i) a.Add(a[a.Count - 1]);  // each Add reallocates
    ASSERT_EQ(a.Count, 6);
    for (int i = 0; i < a.Count; ++i) EXPECT_EQ(a[i].Points[2], Vec2(4, 5));
    DynArray<int> b;
    EXPECT_EQ(b.Last(), nullptr);
}

TEST(ArrayCursor, Directions) {
    DynArray<int> empty;
    ArrayCursor<int> back(&empty, -1, true);
    EXPECT_FALSE(back.HasNext());
    ArrayCursor<int> fwd(&empty, -1, false);
    EXPECT_FALSE(fwd.HasNext());

    DynArray<int> a(0, 16);
    for (int i = 0; i < 4; ++i) a.Add(i * 10);
    std::vector<int> seen;
    // A start of -1 with the backward flag begins at the last element; an explicit start, as in
    // the loops below, is itself the first element returned.
    for (ArrayCursor<int> c(&a, -1, true); c.HasNext();) seen.push_back(*c.Next());
    EXPECT_EQ(seen, (std::vector<int>{30, 20, 10, 0}));
    seen.clear();
    for (ArrayCursor<int> c(&a, 1, false); c.HasNext();) seen.push_back(*c.Next());
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
    seen.clear();
    for (ArrayCursor<int> c(&a, 2, true); c.HasNext();) seen.push_back(*c.Next());
    EXPECT_EQ(seen, (std::vector<int>{20, 10, 0}));
}

TEST(FillerRecords, EdgeRowAndFixedTables) {
    PolyEdge e(Vec2(1, 2), Vec2(4, 8), 255);
    // The winding 255 is read back as a signed byte: 255 - 256 = -1.
    EXPECT_EQ(e.Winding, -1);
    EXPECT_EQ(e.Dx, 3.0f);
    EXPECT_EQ(e.Dy, 6.0f);
    PolyEdge copy = e;
    EXPECT_EQ(copy.P1, Vec2(4, 8));

    ScanRow r(2.5f, 3, -1);
    // An edge index of -1 means no edge, so only the start list receives an entry.
    EXPECT_EQ(r.StartEdges.Count, 1);
    EXPECT_EQ(r.EndEdges.Count, 0);
    EXPECT_EQ(r.StartEdges.GrowBy, 4);
    ScanRow rc = r;
    rc.StartEdges.Add(4);
    EXPECT_EQ(r.StartEdges.Count, 1);

    FixedList<int> f;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Add(i), i);
    // A fixed list holds ten elements and never grows; a further Add returns -1 and leaves the
    // count alone.
    EXPECT_EQ(f.Add(10), -1);
    EXPECT_EQ(f.GetCount(), 10);
    EXPECT_EQ(*f.Last(), 9);
    FixedList<int> g = f;
    // Data points into the object itself, so a copy must aim it at its own Items; a plain
    // memberwise copy would leave g reading and changing f's elements.
    EXPECT_EQ(g.Data, g.Items);
    EXPECT_EQ(g[9], 9);
    g.RemoveAt(0, 1);
    EXPECT_EQ(g.Count, 9);
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(f[0], 0);
    g.RemoveAt(3, -1);
    EXPECT_EQ(g.Count, 3);

    FixedScanRow fr(1.0f, -1, 7);
    EXPECT_EQ(fr.StartEdges.Count, 0);
    ASSERT_EQ(fr.EndEdges.Count, 1);
    FixedScanRow frc = fr;
    // The same rule has to hold for lists nested in a row when the row is copied.
    EXPECT_EQ(frc.EndEdges.Data, frc.EndEdges.Items);
    EXPECT_EQ(frc.EndEdges[0], 7);

    // Up to 3000 cells live inside the object; one more moves the row to separate storage.
    InlineFloatRow small(3000);
    EXPECT_EQ(small.Cells, small.Inline);
    InlineFloatRow large(3001);
    EXPECT_NE(large.Cells, large.Inline);
    large.Cells[3000] = 1.0f;  // heap storage really holds Count cells
    EXPECT_EQ(large.Count, 3001);
    FloatRow row(5);
    row.Cells[4] = 2.0f;
    EXPECT_EQ(row.Count, 5);
}

}  // namespace
