// Stroke outlines. A polyline's stroke is the union of one band per segment (the segment widened
// by half the pen either side) and one piece per join on the outer side of its turn (a wedge, a
// miter or a bevel triangle). Walking the left side forward and the right side backward, with
// the outer pieces on the side that turns outward and a detour through the vertex on the inner
// side, gives figures whose winding is the sum of those pieces: each winds the same way, so the
// nonzero rule fills their union exactly, however short the segments are next to the pen. Where
// the segments are long enough, the inner side cuts the corner instead of the detour: the same
// union with fewer edges and no crossings for the filler.
#include "geometry/stroke.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct D2 {
    double X, Y;
};

D2 Unit(const Vec2& from, const Vec2& to, double* length) {
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    *length = len;
    return D2{dx / len, dy / len};
}

// Left of the direction of travel (y grows downward, so "left" of +x is -y).
D2 LeftNormal(const D2& d) { return D2{d.Y, -d.X}; }

void Put(Contour* out, const Vec2& v, double x, double y) {
    out->Points.Add(Vec2(static_cast<float>(v.X + x), static_cast<float>(v.Y + y)));
}

// Angle between the points of an arc of radius r within the tolerance.
double ArcStep(double r, double tolerance) {
    if (r <= tolerance) return kPi / 2.0;
    return std::max(2.0 * std::acos(1.0 - tolerance / r), kPi / 64.0);
}

// The left side at vertex v, coming in along a and going out along b (unit directions) on
// segments of lengths lenIn and lenOut, from v + h n(a) to v + h n(b).
// arcStep is ArcStep(h, tolerance), the same for every join of a stroke; arcTan, where not 0, the
// tangent of a hair less than it (ArcTangent).
void Join(const Vec2& v, const D2& a, const D2& b, double lenIn, double lenOut, double h, PenJoin join,
          double miterLimit, double arcStep, double arcTan, Contour* out) {
    const D2 na = LeftNormal(a), nb = LeftNormal(b);
    const double cross = a.X * b.Y - a.Y * b.X;
    const double dot = a.X * b.X + a.Y * b.Y;
    if (cross < 0.0) {
        // The left side is the inner one. Where the two band edges meet within the first half
        // of each segment, their crossing point closes the corner (what it cuts off lies in
        // both bands); otherwise the side goes through the vertex, so both bands stay whole.
        // They meet h tan(turn / 2) behind the vertex; for unit directions that tangent is
        // sin / (1 + cos) of the turn. A turn of almost 180 degrees never fits.
        const double back = dot > -1.0 ? h * (-cross) / (1.0 + dot) : INFINITY;
        if (back <= lenIn / 2.0 && back <= lenOut / 2.0) {
            Put(out, v, h * na.X - back * a.X, h * na.Y - back * a.Y);
            return;
        }
        Put(out, v, h * na.X, h * na.Y);
        out->Points.Add(v);
        Put(out, v, h * nb.X, h * nb.Y);
        return;
    }
    Put(out, v, h * na.X, h * na.Y);
    if (cross == 0.0 && dot > 0.0) return;  // straight on: the next band starts here
    switch (join) {
    case PenJoin::Round: {
        // A turn of less than one step adds no point (a flattened curve's joins, mostly): its
        // tangent tells it without the arctangent.
        if (std::fabs(cross) < arcTan * dot) break;
        const double turn = std::atan2(std::fabs(cross), dot);  // 0 < turn <= pi (cross may be -0)
        const int steps = static_cast<int>(std::ceil(turn / arcStep));
        // Each point the one before turned by one step: one sine and cosine a join, not one a
        // point (a wide pen's corners take dozens). The rotations' rounding stays some 1e-15 of
        // the pen, far below a float's step at the points.
        const double step = turn / steps, cs = std::cos(step), sn = std::sin(step);
        double c = cs, s = sn;
        for (int k = 1; k < steps; ++k) {
            Put(out, v, h * (c * na.X - s * na.Y), h * (s * na.X + c * na.Y));
            const double nc = c * cs - s * sn;
            s = s * cs + c * sn;
            c = nc;
        }
        break;
    }
    case PenJoin::Miter:
    case PenJoin::MiterClipped: {
        const double half = std::atan2(std::fabs(cross), dot) / 2.0;
        const double cosHalf = std::cos(half), sinHalf = std::sin(half);
        // Miter length (inner to outer corner) over the width: 1 / cos(turn / 2).
        if (cosHalf > 1e-9 && 1.0 / cosHalf <= miterLimit) {
            const double k = h / (1.0 + dot);
            Put(out, v, k * (na.X + nb.X), k * (na.Y + nb.Y));
            break;
        }
        if (join == PenJoin::MiterClipped) break;  // a bevel
        // Cut square to the miter at MiterLimit x width from the inner corner, which lies
        // h / cos(turn / 2) behind the vertex; nearer than the bevel, the bevel stays.
        const double reach = 2.0 * h * miterLimit - (cosHalf > 1e-9 ? h / cosHalf : 0.0);
        if (cosHalf <= 1e-9 || reach <= h * cosHalf || sinHalf <= 1e-9) break;
        const double t = (reach - h * cosHalf) / sinHalf;
        Put(out, v, h * na.X + t * a.X, h * na.Y + t * a.Y);
        Put(out, v, h * nb.X - t * b.X, h * nb.Y - t * b.Y);
        break;
    }
    case PenJoin::Bevel:
        break;
    }
    Put(out, v, h * nb.X, h * nb.Y);
}

// For round joins with an arc step of at most a radian: the tangent of the step less a millionth
// of it, so that a turn whose tangent is below it lies well inside one step, whatever the
// arctangent's rounding; 0 (no such test) otherwise.
double ArcTangent(PenJoin join, double arcStep) {
    return join == PenJoin::Round && arcStep <= 1.0 ? std::tan(arcStep * (1.0 - 1e-6)) : 0.0;
}

// The points with those closer than a thousandth of a pixel to the one before merged.
void Distinct(const Vec2* points, int count, bool closed, std::vector<Vec2>* q) {
    q->clear();
    auto near = [](const Vec2& p, const Vec2& r) {
        const double dx = double(p.X) - r.X, dy = double(p.Y) - r.Y;
        return dx * dx + dy * dy < 1e-6;
    };
    for (int i = 0; i < count; ++i) {
        const Vec2& p = points[i];
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        if (q->empty() || !near(q->back(), p)) q->push_back(p);
    }
    if (closed)
        while (q->size() > 1 && near(q->back(), q->front())) q->pop_back();
}

}  // namespace

void FlattenCubic(const Vec2& p0In, const Vec2& p1In, const Vec2& p2In, const Vec2& p3In, float tolerance,
                  DynArray<Vec2>* out) {
    // Copies: a caller may pass points of out itself (the figure's last point as the start),
    // which the first Add that grows out moves away.
    const Vec2 p0 = p0In, p1 = p1In, p2 = p2In, p3 = p3In;
    // Controls within the tolerance of the chord: the curve lies in their hull, so the chord
    // is close enough (the straight pieces of glyph outlines are written this way).
    const double cx = double(p3.X) - p0.X, cy = double(p3.Y) - p0.Y;
    const double chord = std::sqrt(cx * cx + cy * cy);
    auto off = [&](const Vec2& p) {
        const double px = double(p.X) - p0.X, py = double(p.Y) - p0.Y;
        if (chord == 0.0) return std::sqrt(px * px + py * py);
        // Beyond the ends of the chord counts as off it too.
        const double along = (px * cx + py * cy) / chord;
        const double across = std::fabs(px * cy - py * cx) / chord;
        return std::max(across, std::max(-along, along - chord));
    };
    const double tol = std::max(double(tolerance), 1e-3);
    if (off(p1) <= tol && off(p2) <= tol) {
        out->Add(p3);
        return;
    }
    // n even steps keep the distance to the curve under 3/4 of the largest second difference
    // over n squared.
    const double ax = double(p0.X) - 2.0 * p1.X + p2.X, ay = double(p0.Y) - 2.0 * p1.Y + p2.Y;
    const double bx = double(p1.X) - 2.0 * p2.X + p3.X, by = double(p1.Y) - 2.0 * p2.Y + p3.Y;
    const double m = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    const int n = std::min(std::max(static_cast<int>(std::ceil(std::sqrt(0.75 * m / tol))), 1), 1000);
    for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n, u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3.0 * t * u * u, w2 = 3.0 * t * t * u, w3 = t * t * t;
        out->Add(Vec2(static_cast<float>(w0 * p0.X + w1 * p1.X + w2 * p2.X + w3 * p3.X),
                      static_cast<float>(w0 * p0.Y + w1 * p1.Y + w2 * p2.Y + w3 * p3.Y)));
    }
    out->Add(p3);
}

void FlattenPath(const Vec2* points, const uint8_t* types, int count, float tolerance, std::vector<PathFigure>* out) {
    PathFigure* figure = nullptr;
    bool broken = false;  // a malformed curve ended the figure; skip to the next start
    for (int i = 0; i < count; ++i) {
        const int type = types[i] & 7;
        if (type == 0 || !figure) {
            out->emplace_back();
            figure = &out->back();
            figure->Points.Add(points[i]);
            broken = false;
        } else if (broken) {
            continue;
        } else if (type == 1) {
            figure->Points.Add(points[i]);
        } else if (type == 3 && i + 2 < count && (types[i + 1] & 7) == 3 && (types[i + 2] & 7) == 3) {
            FlattenCubic(*figure->Points.Last(), points[i], points[i + 1], points[i + 2], tolerance, &figure->Points);
            i += 2;
        } else {
            broken = true;
            continue;
        }
        if (types[i] & 0x80) {
            figure->Closed = true;
            figure = nullptr;  // whatever follows starts a new figure
        }
    }
}

void StrokePolyline(const Vec2* points, int count, bool closed, const StrokePen& pen, float tolerance,
                    DynArray<Contour>* out) {
    const double h = pen.Width / 2.0;
    if (!(h > 0.0) || !points || count < 2) return;
    // Working tables kept from call to call: a text strokes many figures an image.
    thread_local std::vector<Vec2> q;
    thread_local std::vector<D2> d;
    thread_local std::vector<double> len;
    Distinct(points, count, closed, &q);
    const int m = static_cast<int>(q.size());
    if (m < 2) return;
    const double limit = std::max(double(pen.MiterLimit), 1.0);
    const double tol = std::max(double(tolerance), 1e-3);
    const double arc = ArcStep(h, tol);
    const double arcTan = ArcTangent(pen.Join, arc);
    const int segments = closed ? m : m - 1;
    d.resize(static_cast<size_t>(segments));
    len.resize(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) d[i] = Unit(q[i], q[(i + 1) % m], &len[i]);
    auto reverse = [](const D2& v) { return D2{-v.X, -v.Y}; };
    auto capJoin = [](PenCap cap) { return cap == PenCap::Round ? PenJoin::Round : PenJoin::Bevel; };

    // The figures are made where they stay, both added before either is written, so that
    // neither moves while the other grows.
    const int first = out->Count;
    out->Reserve(closed ? 2 : 1);
    out->Add(Contour());
    if (closed) out->Add(Contour());
    Contour& left = out->Data[first];
    left.Points.Reserve(4 * m + 16);
    if (closed) {
        Contour& right = out->Data[first + 1];
        right.Points.Reserve(4 * m + 16);
        for (int i = 0; i < m; ++i) {
            const int p = (i + m - 1) % m;
            Join(q[i], d[p], d[i], len[p], len[i], h, pen.Join, limit, arc, arcTan, &left);
        }
        for (int i = m - 1; i >= 0; --i) {
            const int p = (i + m - 1) % m;
            Join(q[i], reverse(d[i]), reverse(d[p]), len[i], len[p], h, pen.Join, limit, arc, arcTan, &right);
        }
        return;
    }
    // Open: one figure, the left side forward, the end cap, the right side back, the start cap.
    // A cap is a join turning right round; the segment beyond it has no length to cut into.
    for (int i = 1; i < m - 1; ++i) Join(q[i], d[i - 1], d[i], len[i - 1], len[i], h, pen.Join, limit, arc, arcTan, &left);
    Join(q[m - 1], d[m - 2], reverse(d[m - 2]), 0.0, 0.0, h, capJoin(pen.EndCap), limit, arc, 0.0, &left);
    for (int i = m - 2; i >= 1; --i)
        Join(q[i], reverse(d[i]), reverse(d[i - 1]), len[i], len[i - 1], h, pen.Join, limit, arc, arcTan, &left);
    Join(q[0], reverse(d[0]), d[0], 0.0, 0.0, h, capJoin(pen.StartCap), limit, arc, 0.0, &left);
}

double SegmentGap2(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    auto cross = [](const Vec2& o, const Vec2& p, const Vec2& q) {
        return (double(p.X) - o.X) * (double(q.Y) - o.Y) - (double(p.Y) - o.Y) * (double(q.X) - o.X);
    };
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0.0;
    auto toSegment = [](const Vec2& p, const Vec2& s0, const Vec2& s1) {
        const double ex = double(s1.X) - s0.X, ey = double(s1.Y) - s0.Y;
        const double px = double(p.X) - s0.X, py = double(p.Y) - s0.Y;
        const double len2 = ex * ex + ey * ey;
        const double t = len2 > 0.0 ? std::min(std::max((px * ex + py * ey) / len2, 0.0), 1.0) : 0.0;
        const double dx = px - t * ex, dy = py - t * ey;
        return dx * dx + dy * dy;
    };
    return std::min(std::min(toSegment(a, c, d), toSegment(b, c, d)), std::min(toSegment(c, a, b), toSegment(d, a, b)));
}
