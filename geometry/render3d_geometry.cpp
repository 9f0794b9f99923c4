// The 3D renderer's geometry: each glyph outline flattened into the front face, one wall per
// outline segment with smoothed normals, both rotated, projected, clipped to the canvas and
// handed to the polygon filler.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/filler.h"
#include "geometry/render3d.h"
#include "geometry/render3d_detail.h"

using render3d::FloorI;

namespace {

inline bool Finite(const Vec2& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Twice the signed area of a closed polygon (positive for the winding whose edge normals
// (dy, -dx) point outward in y-down coordinates).
double SignedArea2(const DynArray<Vec2>& pts) {
    // Shoelace sum, taken in double so that large products of float coordinates keep their
    // precision when they nearly cancel. The triangle (0,0), (1,0), (1,1) gives 0 + 1 + 0 = 1,
    // twice its area of 0.5, and is positive.
    double a = 0;
    int n = pts.Count;
    for (int i = 0; i < n; ++i) {
        const Vec2& p = pts.Data[i];
        const Vec2& q = pts.Data[(i + 1) % n];
        a += static_cast<double>(p.X) * q.Y - static_cast<double>(q.X) * p.Y;
    }
    return a;
}

void ReversePoints(DynArray<Vec2>& pts) { std::reverse(pts.Data, pts.Data + pts.Count); }

// The pixel stage's terms for the length of one fill.
struct ShadingScope {
    // Opening the scope makes the fill's terms from the renderer's current members, and closing it
    // shades the pixels still waiting. Plane, light, depths and mode therefore have to be set
    // before a scope is opened.
    explicit ShadingScope(CubicRenderer& r) : R(r) { R.BeginShading(); }
    ~ShadingScope() { R.EndShading(); }
    ShadingScope(const ShadingScope&) = delete;
    ShadingScope& operator=(const ShadingScope&) = delete;
    CubicRenderer& R;
};

}  // namespace

Vec2 CubicRenderer::EvalCubic(const Vec2& c0, const Vec2& c1, const Vec2& c2, const Vec2& c3, float t) {
    // Bernstein weights, which add up to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    float u = 1 - t;
    float b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    return Vec2(b0 * c0.X + b1 * c1.X + b2 * c2.X + b3 * c3.X, b0 * c0.Y + b1 * c1.Y + b2 * c2.Y + b3 * c3.Y);
}

// Points are laid out as start, two controls, end, with each end serving as the next start: 4
// points make one segment, 7 make two. The result is appended, so the caller empties out first.
void CubicRenderer::FlattenContour(const Contour& curve, Contour* out) const {
    const DynArray<Vec2>& c = curve.Points;
    if (c.Count == 0) return;
    DynArray<Vec2>& o = out->Points;
    o.Add(c.Data[0]);
    for (int k = 0; k + 3 < c.Count; k += 3) {
        const Vec2 &c0 = c.Data[k], &c1 = c.Data[k + 1], &c2 = c.Data[k + 2], &c3 = c.Data[k + 3];
        if (c0 != *o.Last()) o.Add(c0);
        // A straight segment has its controls on its end points and needs no inner points, only
        // c3.
        if (c0 != c1 || c2 != c3) {
            if (Quality == 1) {
                // Inner points at 1/8 to 7/8, with c3 as the eighth step. DrawSidesFlat cuts its
                // walls at the same parameters, here and in the coarser case, so that wall edges
                // meet the face's outline; change both together.
                for (int s = 1; s <= 7; ++s) o.Add(EvalCubic(c0, c1, c2, c3, s * 0.125f));
            } else {
                o.Add(EvalCubic(c0, c1, c2, c3, 0.333f));
                o.Add(EvalCubic(c0, c1, c2, c3, 0.666f));
            }
        }
        o.Add(c3);
    }
}

void CubicRenderer::BuildCharGeometry(const CharRecord& record) {
    // Stored before the early returns, since the measuring, drawing and shading steps all read the
    // character from here.
    CurrentChar = record;
    if (!Source) return;
    DynArray<Contour>& curves = CharCurves;
    curves.RemoveAll();
    if (!Source->CharOutline(static_cast<char16>(record.Code), &curves) || curves.Count == 0) return;

    DynArray<Contour>& flat = CharFlat;
    KeepContours(flat, curves.Count);
    double area = 0;
    for (int i = 0; i < curves.Count; ++i) {
        Contour& f = flat.Data[i];
        f.Points.RemoveAll();
        // The finest flattening turns 3 curve points into 8, so three times the count leaves room:
        // 4 points become 9, with 20 reserved.
        f.Points.Reserve(curves.Data[i].Points.Count * 3 + 8);
        FlattenContour(curves.Data[i], &f);
        // Signed areas are summed over the whole glyph, so holes running against the outer
        // contours only reduce the total, and one sign decides for all contours together.
        if (f.Points.Count > 0) area += SignedArea2(f.Points);
    }
    // Outer contours run one way in TrueType outlines and the other way in CFF outlines; the
    // walls' normals and facing test assume the TrueType way, so the other one is turned round.
    if (area < 0)
        for (int i = 0; i < curves.Count; ++i) ReversePoints(curves.Data[i].Points);
    // MeasureSolid stands first in the condition so that it runs, and widens the solid's box, even
    // when skipping is off. It needs the outline still in glyph units, hence before DrawFaces.
    if (!MeasureSolid(flat) && SkipBeyondCanvas) {
        SkippedBeyond = true;
        return;
    }
    DrawFaces(flat, curves);
}

// Contours that stay keep their old points and storage for reuse, so whoever fills a pooled
// contour has to empty it first.
void CubicRenderer::KeepContours(DynArray<Contour>& pool, int n) {
    if (pool.Count > n) pool.RemoveAt(n, -1);
    while (pool.Count < n) pool.Add(Contour(0, 0));
}

// Returns false only for a measured solid that reaches past the canvas. An outline without points,
// or one that cannot be projected, returns true, so the caller goes on to draw.
bool CubicRenderer::MeasureSolid(const DynArray<Contour>& flattened) {
    // The walls run from the face's points straight back by WallDepth, and the flattened outline
    // holds every point the face and the walls are drawn from, so the solid lies within the
    // projected corners of the box of those points at the face's depth and at the back's.
    bool any = false;
    float gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    for (int ci = 0; ci < flattened.Count; ++ci) {
        const DynArray<Vec2>& pts = flattened.Data[ci].Points;
        for (int k = 0; k < pts.Count; ++k) {
            const Vec2& g = pts.Data[k];
            if (!any) {
                gx0 = gx1 = g.X;
                gy0 = gy1 = g.Y;
                any = true;
            }
            gx0 = std::min(gx0, g.X);
            gx1 = std::max(gx1, g.X);
            gy0 = std::min(gy0, g.Y);
            gy1 = std::max(gy1, g.Y);
        }
    }
    if (!any) return true;
    // DrawFaces sets these terms only later, and the corners below are rotated before that.
    SetRotationTerms(CurrentChar);
    const Vec3& pos = CurrentChar.Position;
    // The solid is centred on the character's depth: with Z = 500 and WallDepth = 20 the face lies
    // at 490 and the back at 510.
    const float zf = pos.Z - WallDepth / 2.0f;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Bit 0 of corner picks the x side, bit 1 the y side and bit 2 the depth: corner 5 is right,
    // gy0, back.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p(((corner & 1) ? gx1 : gx0) * Scale + pos.X, ((corner & 2) ? gy1 : gy0) * Scale + pos.Y,
               (corner & 4) ? zf + static_cast<float>(WallDepth) : zf);
        RotateAboutPivot(p, CurrentChar.Pivot);
        // A solid reaching behind the eye draws nothing that a larger canvas could hold.
        if (!(p.Z > 0)) return true;
        const Vec2 q = Project(p);
        // Leaving here or just above keeps the Solid box as it was, since it is widened only once
        // all eight corners have projected.
        if (!Finite(q)) return true;
        const float x = q.X - OriginX, y = q.Y - OriginY;
        x0 = corner ? std::min(x0, x) : x;
        x1 = corner ? std::max(x1, x) : x;
        y0 = corner ? std::min(y0, y) : y;
        y1 = corner ? std::max(y1, y) : y;
        // Corners 0 to 3 are the front ones, so at this moment the running box covers the front
        // face alone and its middle can be taken.
        if (corner == 3) {
            FrontMidX = (x0 + x1) / 2;
            FrontMidY = (y0 + y1) / 2;
        }
    }
    // A minimum above the maximum marks a box that holds nothing yet; the first solid replaces it
    // and later ones widen it.
    if (SolidMinX > SolidMaxX) {
        SolidMinX = x0;
        SolidMinY = y0;
        SolidMaxX = x1;
        SolidMaxY = y1;
    } else {
        SolidMinX = std::min(SolidMinX, x0);
        SolidMinY = std::min(SolidMinY, y0);
        SolidMaxX = std::max(SolidMaxX, x1);
        SolidMaxY = std::max(SolidMaxY, y1);
    }
    // Tests this character's own box, not the accumulated one. Touching the canvas edge still
    // counts as fitting.
    return x0 >= 0 && y0 >= 0 && x1 <= static_cast<float>(CanvasWidth) && y1 <= static_cast<float>(CanvasHeight);
}

void CubicRenderer::DrawFaces(DynArray<Contour>& flattened, const DynArray<Contour>& curves) {
    Pivot = CurrentChar.Pivot;
    SetRotationTerms(CurrentChar);
    // Keeps the pixel stage from lighting the face as a wall, which it does only while
    // DrawingSides is 1.
    DrawingSides = 0;
    // Mode 1 suppresses all drawing, the front face included.
    if (flattened.Count == 0 || Mode == 1) return;
    // The face goes first because it takes its pixels without comparing depths; the walls are then
    // tested against what it stored. DrawFace also overwrites flattened with projected points,
    // which is why the walls start from the untouched curves.
    DrawFace(flattened);
    DrawSidesAll(curves);
}

void CubicRenderer::DrawFace(DynArray<Contour>& contours) {
    // Place, rotate and project every point of the front face.
    FrontFace = 1;
    const Vec3& pos = CurrentChar.Position;
    float z = pos.Z - WallDepth / 2.0f;
    bool first = true;
    ProjMinX = ProjMinY = 100000;
    ProjMaxX = ProjMaxY = -100000;
    bool finite = true;
    for (int ci = 0; ci < contours.Count; ++ci) {
        DynArray<Vec2>& pts = contours.Data[ci].Points;
        for (int k = 0; k < pts.Count; ++k) {
            Vec3 p(pts.Data[k].X * Scale + pos.X, pts.Data[k].Y * Scale + pos.Y, z);
            if (first) {
                // This box is in placed but unrotated coordinates, so its corners can later stand
                // for the face's plane. The Proj box below is in canvas pixels.
                FaceMinX = FaceMaxX = p.X;
                FaceMinY = FaceMaxY = p.Y;
                first = false;
            } else {
                FaceMinX = std::min(FaceMinX, p.X);
                FaceMaxX = std::max(FaceMaxX, p.X);
                FaceMinY = std::min(FaceMinY, p.Y);
                FaceMaxY = std::max(FaceMaxY, p.Y);
            }
            RotateAboutPivot(p, Pivot);
            Vec2 q = Project(p);
            if (!Finite(q)) finite = false;
            // Projected in place: from here on the array holds screen points and must not be
            // placed a second time.
            pts.Data[k] = q;
            ProjMinX = std::min(ProjMinX, q.X - OriginX);
            ProjMaxX = std::max(ProjMaxX, q.X - OriginX);
            ProjMinY = std::min(ProjMinY, q.Y - OriginY);
            ProjMaxY = std::max(ProjMaxY, q.Y - OriginY);
        }
    }
    // A face that reaches behind the eye cannot be projected.
    if (first || !finite) return;

    // A box wholly past one side of the canvas leaves nothing to clip or fill.
    if (ProjMinX > CanvasWidth || ProjMinY > CanvasHeight || ProjMaxX < 0 || ProjMaxY < 0) return;
    // Each contour is clipped into the next kept one; a contour with nothing left reuses it.
    DynArray<Contour>& clipped = FaceClipped;
    KeepContours(clipped, contours.Count);
    // With three contours of which the second is clipped away, the third is written to slot 1 over
    // the second's remains and kept ends at 2.
    int kept = 0;
    for (int ci = 0; ci < contours.Count; ++ci) {
        ClipToCanvas(contours.Data[ci].Points, &clipped.Data[kept].Points);
        if (clipped.Data[kept].Points.Count > 2) ++kept;
    }
    KeepContours(clipped, kept);
    if (clipped.Count == 0) return;

    // The corner order fixes the normal's sign. Unrotated, (0, h, 0) x (w, 0, 0) = (0, 0, -hw),
    // which points towards the eye, as depth grows away from it.
    Vec3 a(FaceMinX, FaceMinY, z), b(FaceMinX, FaceMaxY, z), c(FaceMaxX, FaceMaxY, z);
    RotateAboutPivot(a, Pivot);
    RotateAboutPivot(b, Pivot);
    RotateAboutPivot(c, Pivot);
    SetFacePlane(a, b, c);
    LightDot = PlaneNormal.Dot(LightRec.Direction);

    // Set before the scope opens, like the plane and LightDot, because BeginShading copies them
    // into the fill's terms. The inner braces end the shading before the mode is reset for the
    // walls.
    FaceMode = 1;
    {
        ShadingScope shading(*this);
        FillPolygonByRows(clipped, &CubicRenderer::OnCoverageRow, this, false);
    }
    FaceMode = 0;
}

// Cuts the polygon against the left, right, top and bottom edges in turn, each pass working on the
// last one's result. Input and output are in the caller's coordinates, the work in canvas ones.
// The output is emptied first, so it must not be the input array.
void CubicRenderer::ClipToCanvas(const DynArray<Vec2>& in, DynArray<Vec2>* out) const {
    out->RemoveAll();
    if (in.Count == 0) return;
    const float W = static_cast<float>(CanvasWidth), H = static_cast<float>(CanvasHeight);
    // Most polygons lie on the canvas: every pass below would keep every point, moved to the
    // canvas and back.
    bool inside = true;
    for (int i = 0; i < in.Count && inside; ++i) {
        const float x = in.Data[i].X - OriginX, y = in.Data[i].Y - OriginY;
        inside = !(x < 0) && !(x > W) && !(y < 0) && !(y > H);
    }
    if (inside) {
        for (int i = 0; i < in.Count; ++i) {
            const Vec2 p(in.Data[i].X - OriginX, in.Data[i].Y - OriginY);
            // Subtracting and adding the origin can round a float, so the detour is kept to give
            // the same points as the clipping path below.
            out->Add(Vec2(p.X + OriginX, p.Y + OriginY));
        }
        return;
    }
    DynArray<Vec2> cur(in.Count + 8, 16), next(in.Count + 8, 16);
    for (int i = 0; i < in.Count; ++i) cur.Add(Vec2(in.Data[i].X - OriginX, in.Data[i].Y - OriginY));
    // The first point is repeated at the end so that the pairs i, i + 1 include the closing edge.
    // Every pass restores this, and the final copy drops the repeat.
    cur.Add(cur.Data[0]);

    for (int edge = 0; edge < 4; ++edge) {
        next.RemoveAll();
        // A point exactly on an edge counts as inside.
        auto outside = [&](const Vec2& p) {
            switch (edge) {
            case 0: return p.X < 0;
            case 1: return p.X > W;
            case 2: return p.Y < 0;
            default: return p.Y > H;
            }
        };
        auto crossing = [&](const Vec2& p, const Vec2& q) {
            // Slope 0 stands for both level and upright lines. No confusion arises: an upright
            // line cannot cross a side edge, and for the top or bottom its x is simply kept. From
            // (-2, 0) to (2, 4) the slope is 1 and the left edge is met at y = 0 + 2 + 0 = 2.
            float s = (q.X != p.X) ? (q.Y - p.Y) / (q.X - p.X) : 0.0f;
            if (edge < 2) {
                float a = edge == 0 ? 0.0f : W;
                if (s == 0) return Vec2(a, p.Y);
                return Vec2(a, p.Y - s * p.X + s * a);
            }
            float b = edge == 2 ? 0.0f : H;
            if (s == 0) return Vec2(p.X, b);
            return Vec2((b - (p.Y - s * p.X)) / s, b);
        };
        for (int i = 0; i + 1 < cur.Count; ++i) {
            const Vec2 p = cur.Data[i], q = cur.Data[i + 1];
            bool po = outside(p), qo = outside(q);
            if (!po && !qo) {
                next.Add(p);
            } else if (po != qo) {
                // Only p and the crossing are added; an inside q follows as the p of the next
                // pair. Leaving the canvas thus adds two points, entering it one.
                if (!po) next.Add(p);
                next.Add(crossing(p, q));
            }
        }
        if (next.Count == 0) return;
        next.Add(next.Data[0]);
        // Exchanging the fields swaps the two buffers without copying points.
        std::swap(cur.Data, next.Data);
        std::swap(cur.Count, next.Count);
        std::swap(cur.Capacity, next.Capacity);
    }
    for (int i = 0; i + 1 < cur.Count; ++i) out->Add(Vec2(cur.Data[i].X + OriginX, cur.Data[i].Y + OriginY));
}

void CubicRenderer::DrawSidesAll(const DynArray<Contour>& curves) {
    if (DrawSides != 1 || Mode == 1) return;
    // Switches the pixel stage to lighting that varies across a wall's width.
    DrawingSides = 1;
    BuildSideFaces(curves);
    // The walls come nearest first, so a farther one drawn later is either hidden by the depth
    // test or only fills up pixels that nearer edges left partly covered.
    for (int i = 0; i < SideFaces.Count; ++i) {
        CurrentSideIndex = i;
        DrawSidesFlat(SideFaces.Data[i]);
    }
}

void CubicRenderer::BuildSideFaces(const DynArray<Contour>& curves) {
    SideFaces.RemoveAll();
    const Vec3& pos = CurrentChar.Position;
    float zf = pos.Z - WallDepth / 2.0f;
    auto place = [&](const Vec2& g) {
        Vec3 p(g.X * Scale + pos.X, g.Y * Scale + pos.Y, zf);
        RotateAboutPivot(p, Pivot);
        return p;
    };
    for (int ci = 0; ci < curves.Count; ++ci) {
        const DynArray<Vec2>& c = curves.Data[ci].Points;
        // Where this contour's walls begin; neighbours are looked up relative to it, so one
        // contour's joints never mix with another's.
        int first = SideFaces.Count;
        auto addWall = [&](const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
            SideFace w;
            w.P0 = p0;
            w.P1 = p1;
            w.P2 = p2;
            w.P3 = p3;
            w.Closing = 0;
            Vec3 a = place(p0), b = place(p3);
            Vec3 m = (a + b) * 0.5f;
            // Distance from the eye, at the origin, to the middle of the wall's front chord.
            w.DepthKey = std::sqrt(m.Dot(m));
            // A NaN key would break the ordering the sort relies on, so it becomes a very large
            // distance.
            if (!(w.DepthKey == w.DepthKey)) w.DepthKey = 3.0e38f;
            SideFaces.Add(w);
        };
        for (int k = 0; k + 3 < c.Count; k += 3) addWall(c.Data[k], c.Data[k + 1], c.Data[k + 2], c.Data[k + 3]);
        // An outline that does not end on its first point gets a straight wall across the gap;
        // doubled end points are the mark of a straight one.
        if (c.Count >= 2 && *c.Last() != c.Data[0]) addWall(*c.Last(), *c.Last(), c.Data[0], c.Data[0]);

        // Ring of walls: smooth each joint with its neighbour's normal there.
        int n = SideFaces.Count - first;
        // A contour without walls has no joints, and n = 0 would divide by zero in the modulo
        // below.
        if (n <= 0) continue;
        std::vector<Vec2>& rs = JointStarts;
        std::vector<Vec2>& re = JointEnds;
        rs.resize(static_cast<size_t>(n));
        re.resize(static_cast<size_t>(n));
        // All raw normals are worked out before any smoothing, since each joint needs those of
        // both its walls.
        for (int i = 0; i < n; ++i) SegmentNormals(SideFaces.Data[first + i], &rs[i], &re[i]);
        for (int i = 0; i < n; ++i) {
            // Wraps round the ring: with n = 4, wall 0 has neighbours 3 and 1. This needs the
            // walls in outline order, so the sort has to come afterwards.
            int prev = (i + n - 1) % n, nxt = (i + 1) % n;
            SideFace& w = SideFaces.Data[first + i];
            w.StartNormal = SmoothNormal(rs[i], re[prev]);
            w.EndNormal = SmoothNormal(re[i], rs[nxt]);
            w.BevelStart = rs[i];
            w.BevelEnd = rs[nxt];
        }
    }
    // Nearest first; equal keys keep their outline order.
    std::stable_sort(SideFaces.Data, SideFaces.Data + SideFaces.Count,
                     [](const SideFace& a, const SideFace& b) { return a.DepthKey < b.DepthKey; });
}

// Normals of the first and last straight pieces the wall will be cut into, not of the true curve,
// so the parameters follow the same choice of quality as DrawSidesFlat.
void CubicRenderer::SegmentNormals(const SideFace& w, Vec2* start, Vec2* end) const {
    if (w.P0 == w.P1 && w.P2 == w.P3) {
        *start = *end = EdgeNormal(w.P0, w.P3);
        return;
    }
    float t1 = 0.333f, t2 = 0.666f;
    if (Quality == 1 || w.Closing) {
        t1 = 0.125f;
        t2 = 0.875f;
    }
    *start = EdgeNormal(w.P0, EvalCubic(w.P0, w.P1, w.P2, w.P3, t1));
    *end = EdgeNormal(EvalCubic(w.P0, w.P1, w.P2, w.P3, t2), w.P3);
}

// Unit normal (dy, -dx): from (0, 0) to (3, 4) it is (4, -3) / 5 = (0.8, -0.6). Coinciding points
// give a zero vector.
Vec2 CubicRenderer::EdgeNormal(const Vec2& p, const Vec2& q) {
    Vec2 n(q.Y - p.Y, p.X - q.X);
    float len = std::sqrt(n.X * n.X + n.Y * n.Y);
    if (len != 0) {
        n.X /= len;
        n.Y /= len;
    }
    return n;
}

Vec2 CubicRenderer::SmoothNormal(const Vec2& n, const Vec2& m) {
    // Directions less than about 45 degrees apart are averaged, so the joint looks round; a
    // sharper corner keeps its own normal and stays a crease. The average is not brought back to
    // length 1.
    if (n.X * m.X + n.Y * m.Y > 0.7f) return Vec2((n.X + m.X) / 2, (n.Y + m.Y) / 2);
    return n;
}

void CubicRenderer::DrawSidesFlat(const SideFace& w) {
    CurrentSide = w;
    if (Mode == 1) return;
    // The wall's points along the outline, n + 1 of them for its n quads, and the normal at each.
    Vec2 q[9], m[9];
    int n;
    if (w.P0 == w.P1 && w.P2 == w.P3) {
        n = 1;
        q[0] = w.P0;
        q[1] = w.P3;
        m[0] = m[1] = w.StartNormal;
    } else if (Quality == 1 || w.Closing) {
        n = 8;
        q[0] = w.P0;
        for (int k = 1; k <= 7; ++k) q[k] = EvalCubic(w.P0, w.P1, w.P2, w.P3, k * 0.125f);
        q[8] = w.P3;
        Vec2 e[8];
        for (int j = 0; j < 8; ++j) e[j] = EdgeNormal(q[j], q[j + 1]);
        m[0] = w.StartNormal;
        // Inner joints are smoothed between the wall's own pieces; the two ends use the normals
        // already smoothed with the neighbouring walls.
        for (int j = 0; j < 7; ++j) m[j + 1] = SmoothNormal(e[j], e[j + 1]);
        m[8] = w.EndNormal;
    } else {
        n = 3;
        q[0] = w.P0;
        q[1] = EvalCubic(w.P0, w.P1, w.P2, w.P3, 0.333f);
        q[2] = EvalCubic(w.P0, w.P1, w.P2, w.P3, 0.666f);
        q[3] = w.P3;
        const Vec2 e0 = EdgeNormal(q[0], q[1]), e1 = EdgeNormal(q[1], q[2]), e2 = EdgeNormal(q[2], q[3]);
        m[0] = w.StartNormal;
        m[1] = SmoothNormal(e0, e1);
        m[2] = SmoothNormal(e1, e2);
        m[3] = w.EndNormal;
    }

    // Neighbouring quads share a point's corners (its front one and the one WallDepth behind it),
    // which are rotated once for both, and projected, with the point's normal rotated, once
    // where a quad facing the eye needs them.
    const Vec3& pos = CurrentChar.Position;
    const float zf = pos.Z - WallDepth / 2.0f;
    const Vec3 deep(0, 0, static_cast<float>(WallDepth));
    auto place = [&](const Vec2& g) { return Vec3(g.X * Scale + pos.X, g.Y * Scale + pos.Y, zf); };
    struct WallPoint {
        Vec3 Front, Back, Normal;
        Vec2 FrontAt, BackAt;
        bool Ready = false;
    };
    auto makeCorners = [&](WallPoint& p, const Vec3& placed) {
        p.Front = placed;
        RotateAboutPivot(p.Front, Pivot);
        // The depth is added before rotating, so the walls run back along the character's own axis
        // rather than the viewer's.
        p.Back = placed + deep;
        RotateAboutPivot(p.Back, Pivot);
    };
    // A straight wall has one normal: that of its start.
    auto makeReady = [&](WallPoint& p, int k) {
        p.FrontAt = Project(p.Front);
        p.BackAt = Project(p.Back);
        // With a single quad the second point gets no normal of its own; NormalB takes NormalA
        // below.
        if (n > 1 || k == 0) {
            p.Normal = Vec3(m[k].X, m[k].Y, 0);
            RotateVector(p.Normal);
        }
        p.Ready = true;
    };
    WallPoint cur, next;
    // CornerA and CornerB stay unrotated because the pixel stage turns each point back into the
    // character's frame before measuring how far across the wall it lies.
    CornerB = place(q[0]);
    makeCorners(cur, CornerB);
    for (int j = 0; j < n; ++j) {
        CornerA = CornerB;
        CornerB = place(q[j + 1]);
        makeCorners(next, CornerB);
        // next is reused from quad to quad, so the flag must be cleared or the old point's
        // projection would pass for the new one's.
        next.Ready = false;
        // Front, next front, next back gives a normal along (dy, -dx), the same outward side as
        // EdgeNormal. The plane is also what the filled pixels are projected back onto.
        SetFacePlane(cur.Front, next.Front, next.Back);
        Facing = IsFrontFacing(cur.Front) ? 1 : 0;
        if (Facing) {
            // The shared point is not ready for the first quad, or when the quad before faced away
            // and skipped the projection.
            if (!cur.Ready) makeReady(cur, j);
            makeReady(next, j + 1);
            NormalA = cur.Normal;
            NormalB = n == 1 ? NormalA : next.Normal;
            // Pixels projected back onto the wall have their depth held within this range.
            DepthMin = std::min(std::min(cur.Front.Z, next.Front.Z), std::min(next.Back.Z, cur.Back.Z));
            DepthMax = std::max(std::max(cur.Front.Z, next.Front.Z), std::max(next.Back.Z, cur.Back.Z));
            LightDot = NormalA.Dot(LightRec.Direction);
            // Corners in order round the quad, so that its outline does not cross itself.
            const Vec2 at[4] = {cur.FrontAt, next.FrontAt, next.BackAt, cur.BackAt};
            FillWallQuad(at);
        }
        cur = next;
    }
}

bool CubicRenderer::IsFrontFacing(const Vec3& corner) const {
    // The eye is at the origin, so the negated corner points towards it. The small threshold also
    // turns away walls seen edge on, and a NaN fails the comparison.
    Vec3 v(-corner.X, -corner.Y, -corner.Z);
    Normalize(v);
    return v.Dot(PlaneNormal) > 0.00001f;
}

void CubicRenderer::FillWallQuad(const Vec2* corners) {
    bool outside = false;
    for (int k = 0; k < 4; ++k) {
        const Vec2& q = corners[k];
        // One corner that cannot be projected drops the whole quad, before any shading begins.
        if (!Finite(q)) return;
        Quad.Data[k] = q;
        // Rounded down, so that a corner just left of or above the canvas counts as outside.
        int x = FloorI(q.X - OriginX), y = FloorI(q.Y - OriginY);
        if (x < 0 || x > CanvasWidth - 1 || y < 0 || y > CanvasHeight - 1) outside = true;
    }
    ShadingScope shading(*this);
    if (outside) {
        // The face's clipping pool serves as scratch space here; the face has been filled by the
        // time walls are drawn.
        DynArray<Contour>& one = FaceClipped;
        KeepContours(one, 1);
        ClipToCanvas(Quad, &one.Data[0].Points);
        if (one.Data[0].Points.Count > 2)
            FillPolygon(one, &CubicRenderer::OnPixel, &CubicRenderer::OnRun, this, 65535, false);
    } else {
        // When the row filler returns false, the same quad goes through the pixel and run
        // callbacks instead.
        if (!FillPolygonFixedRows(Quad, &CubicRenderer::OnCoverageRow, this, WallRows))
            FillPolygonFixed(Quad, &CubicRenderer::OnPixel, &CubicRenderer::OnRun, this, 65535, false);
    }
}
