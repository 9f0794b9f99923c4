// Named multi-stop gradients and the lists that gradient files hold.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/archive.h"
#include "framework/wstring.h"

struct ColorRGB {
    uint8_t R = 0, G = 0, B = 0;
    ColorRGB() = default;
    ColorRGB(uint8_t r, uint8_t g, uint8_t b) : R(r), G(g), B(b) {}
    uint32_t ToColorRef() const { return R | (G << 8) | (static_cast<uint32_t>(B) << 16); }
    static ColorRGB FromColorRef(uint32_t c) {
        return ColorRGB(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
    }
    bool operator==(const ColorRGB& o) const { return R == o.R && G == o.G && B == o.B; }
    bool operator!=(const ColorRGB& o) const { return !(*this == o); }
};

struct GradationPoint {
    ColorRGB Color;
    uint8_t Reserved = 0;
    int32_t Position = 0;  // per mille, 0..1000

    // Reserved is kept but never compared.
    bool operator==(const GradationPoint& o) const { return Color == o.Color && Position == o.Position; }
    bool operator!=(const GradationPoint& o) const { return !(*this == o); }
    void Load(Archive& ar);
    void Store(Archive& ar) const;
};

class GradationItem {
public:
    enum SourceKind { CurrentFill = 0, UserRegistered = 1, System = 2 };

    int32_t Value0 = 0;
    int32_t Value1 = 0;
    int32_t Angle = 0;   // degrees, -179..179
    int32_t Value3 = 0;  // the evaluator's style; kept, not used
    std::vector<GradationPoint> Points;
    WString Name;
    int32_t Kind = 0;      // not stored
    int32_t Modified = 0;  // not stored

    void RemoveAllPoints() { Points.clear(); }
    void Assign(const GradationItem& src);
    bool Equals(const GradationItem& o) const;
    bool Differs(const GradationItem& o) const { return !Equals(o); }
    bool IsSystem() const { return Kind == System; }
    void SortPoints();

    void Store(Archive& ar) const;  // tagged form
    // Tagged form; appends the stops it reads. Returns false when a tag other than its own ended
    // the item: the item has no length, so nothing after that tag can be read with confidence and
    // the caller must stop reading too.
    bool Load(Archive& ar);
    void LoadV1(Archive& ar);  // old untagged form
};

// The literal header of every gradient file.
extern const char16 kGradationHeader[];

// What reading its file gave a list (not stored). A list is written back over its file only
// when the file was read whole or was not there, so a file this version cannot read survives.
enum class GradientFileState { NotLoaded, Absent, Loaded, Failed, Unreadable };

class GradationGroup {
public:
    WString Header;
    int32_t Version = 0;
    int32_t Reserved = 0;
    std::vector<std::unique_ptr<GradationItem>> Items;
    GradientFileState FileState = GradientFileState::NotLoaded;

    // Also forgets where the list came from: an emptied list is never saved over a file.
    void Clear() {
        Items.clear();
        FileState = GradientFileState::NotLoaded;
    }
    void CopyFrom(const GradationGroup& other);
    void RemoveAt(int index);
    int Count() const { return static_cast<int>(Items.size()); }
    GradationItem& operator[](int i) { return *Items[static_cast<size_t>(i)]; }
    const GradationItem& operator[](int i) const { return *Items[static_cast<size_t>(i)]; }
    // Inserts a copy of item at index (clamped to 0..Count()); returns the copy.
    GradationItem& InsertCopy(int index, const GradationItem& item);

    void Store(Archive& ar) const;
    // The file form; keeps Header, Version and Reserved as read. Returns true when the whole list
    // was understood; false for another header, another version, or an item ended by a tag this
    // version does not know (the items read so far stay). Truncated data throws ArchiveError.
    bool Load(Archive& ar);
};
