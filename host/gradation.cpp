/*
 * Reads and writes lists of gradients in a binary archive, and copies, compares and edits them.
 * The group's Load checks header and version, then passes each item either to LoadV1, which reads
 * fixed fields in order, or to the tagged Load, which reads blocks until an end tag. Storing uses
 * the tagged form only. A group owns its items through unique_ptr, so copying one means making a
 * new item and calling Assign.
 */
#include "host/gradation.h"

#include <algorithm>

const char16 kGradationHeader[] = u"GradationData for Velmora2";

namespace {
constexpr int32_t kTagHead = 100;
constexpr int32_t kTagPoints = 101;
constexpr int32_t kTagEnd = -1;
// One stop as stored: three colour bytes, the reserved byte and a four-byte position.
constexpr size_t kPointBytes = 8;

void LoadPoints(Archive& ar, std::vector<GradationPoint>& points) {
    int32_t count = ar.ReadInt();
    // Must come before the reserve, so that a damaged count is caught before it sets the size of
    // an allocation.
    ar.CheckCount(count, kPointBytes);
    points.reserve(points.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        GradationPoint p;
        p.Load(ar);
        points.push_back(p);
    }
}
}  // namespace

void GradationPoint::Load(Archive& ar) {
    Color.R = ar.ReadByte();
    Color.G = ar.ReadByte();
    Color.B = ar.ReadByte();
    Reserved = ar.ReadByte();
    Position = ar.ReadInt();
}

void GradationPoint::Store(Archive& ar) const {
    ar.WriteByte(Color.R);
    ar.WriteByte(Color.G);
    ar.WriteByte(Color.B);
    ar.WriteByte(Reserved);
    ar.WriteInt(Position);
}

void GradationItem::Assign(const GradationItem& src) {
    if (&src == this) return;
    Value0 = src.Value0;
    Value1 = src.Value1;
    Angle = src.Angle;
    Value3 = src.Value3;
    Name = src.Name;
    Kind = src.Kind;
    Modified = src.Modified;
    Points = src.Points;
}

// Kind and Modified are left out, so an edited gradient and its default compare by content alone.
bool GradationItem::Equals(const GradationItem& o) const {
    return Value0 == o.Value0 && Value1 == o.Value1 && Angle == o.Angle && Value3 == o.Value3 && Name == o.Name &&
           Points == o.Points;
}

void GradationItem::SortPoints() {
    // A stable sort keeps stops at the same position in their order. Two stops at 500 that make a
    // hard colour step would otherwise be free to swap sides.
    std::stable_sort(Points.begin(), Points.end(),
                     [](const GradationPoint& a, const GradationPoint& b) { return a.Position < b.Position; });
}

void GradationItem::Store(Archive& ar) const {
    ar.WriteInt(kTagHead);
    ar.WriteString(Name);
    ar.WriteInt(Value0);
    ar.WriteInt(Value1);
    ar.WriteInt(Angle);
    ar.WriteInt(Value3);
    ar.WriteInt(kTagPoints);
    ar.WriteInt(static_cast<int32_t>(Points.size()));
    for (const GradationPoint& p : Points) p.Store(ar);
    ar.WriteInt(kTagEnd);
}

bool GradationItem::Load(Archive& ar) {
    // The blocks may come in either order or repeat: a second head replaces the fields, a second
    // points block adds to the stops.
    for (;;) {
        int32_t tag = ar.ReadInt();
        if (tag == kTagHead) {
            Name = ar.ReadString();
            Value0 = ar.ReadInt();
            Value1 = ar.ReadInt();
            Angle = ar.ReadInt();
            Value3 = ar.ReadInt();
        } else if (tag == kTagPoints) {
            LoadPoints(ar, Points);
        } else {
            return tag == kTagEnd;
        }
    }
}

void GradationItem::LoadV1(Archive& ar) {
    Name = ar.ReadString();
    Value0 = ar.ReadInt();
    Value1 = ar.ReadInt();
    Angle = ar.ReadInt();
    Value3 = ar.ReadInt();
    LoadPoints(ar, Points);
}

void GradationGroup::CopyFrom(const GradationGroup& other) {
    // Without this test, Clear would destroy the source items before they are copied. Header,
    // Version and Reserved are not copied, and FileState ends as NotLoaded.
    if (&other == this) return;
    Clear();
    Items.reserve(other.Items.size());
    for (const auto& item : other.Items) {
        auto copy = std::make_unique<GradationItem>();
        copy->Assign(*item);
        Items.push_back(std::move(copy));
    }
}

void GradationGroup::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return;
    Items.erase(Items.begin() + index);
}

GradationItem& GradationGroup::InsertCopy(int index, const GradationItem& item) {
    if (index < 0) index = 0;
    if (index > Count()) index = Count();
    auto copy = std::make_unique<GradationItem>();
    copy->Assign(item);
    // The reference points to the item on the heap, so it stays valid when later insertions move
    // the vector's pointers.
    return **Items.insert(Items.begin() + index, std::move(copy));
}

void GradationGroup::Store(Archive& ar) const {
    ar.WriteString(WString(kGradationHeader));
    // The version written is 2 whatever Version holds, so a list read in the old form is stored in
    // the tagged one.
    ar.WriteInt(2);
    ar.WriteInt(0);
    ar.WriteInt(static_cast<int32_t>(Items.size()));
    for (const auto& item : Items) item->Store(ar);
}

bool GradationGroup::Load(Archive& ar) {
    Clear();
    Header = ar.ReadString();
    if (Header != WString(kGradationHeader)) return false;
    Version = ar.ReadInt();
    Reserved = ar.ReadInt();
    if (Version != 1 && Version != 2) return false;
    int32_t count = ar.ReadInt();
    // The smallest item: a lone end tag (tagged form), or an empty name, four ints and a zero
    // stop count (old form). A count beyond what the bytes can hold is damage.
    ar.CheckCount(count, Version == 1 ? 21 : 4);
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<GradationItem>();
        bool complete = true;
        if (Version == 1) item->LoadV1(ar);
        else complete = item->Load(ar);
        // Added before the result is tested, so an item cut off by an unknown tag stays in the
        // list too.
        Items.push_back(std::move(item));
        if (!complete) return false;
    }
    return true;
}
