// 2D geometry kit: points, boxes, contours, the growable array that holds them and the
// small records of the scanline polygon fillers. Plain data with value semantics.
// Coordinates are float pixels, y grows downward.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

struct Vec2 {
    float X;
    float Y;

    Vec2() : X(0.0f), Y(0.0f) {}
    Vec2(float x, float y) : X(x), Y(y) {}
    Vec2(const Vec2&) = default;
    Vec2& operator=(const Vec2&) = default;

    // Plain float comparison: a NaN coordinate never compares equal.
    bool operator==(const Vec2& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
};

// Axis-aligned box; bit 0 of Flags marks it valid.
struct BBox2 {
    float X1;
    float Y1;
    float X2;
    float Y2;
    uint8_t Flags;

    BBox2() : X1(0.0f), Y1(0.0f), X2(0.0f), Y2(0.0f), Flags(0) {}

    void Clear();
    void Set(const Vec2& p0, const Vec2& p1, bool normalise);
    void Copy(const BBox2& other, bool normalise);
    void Normalise();
    bool IsValid() const { return (Flags & 1) != 0; }
    // Boxes that only touch intersect; an invalid box intersects nothing.
    bool Intersects(const BBox2& other) const;
    // Grows this box by the normalised copy of other; an invalid box becomes that copy.
    void Union(const BBox2& other);
};

// Growable array owning its storage and elements. Elements are relocated bytewise when the
// storage grows (every element type of the kit is relocatable), so growth copies nothing.
template <typename T>
class DynArray {
public:
    T* Data;
    int Count;
    int Capacity;
    int GrowBy;

    DynArray() : Data(nullptr), Count(0), Capacity(0), GrowBy(16) {}

    DynArray(int capacity, int growBy)
        : Data(nullptr), Count(0), Capacity(capacity > 0 ? capacity : 0), GrowBy(growBy < 0 ? 16 : growBy) {
        if (Capacity > 0) Data = Allocate(Capacity);
    }

    DynArray(const DynArray& o) : Data(nullptr), Count(0), Capacity(0), GrowBy(o.GrowBy) {
        if (o.Count > 0) {
            Data = Allocate(o.Count);
            for (int i = 0; i < o.Count; ++i) new (Data + i) T(o.Data[i]);
            Count = Capacity = o.Count;
        }
    }

    DynArray& operator=(const DynArray& o) {
        if (this == &o) return *this;
        RemoveAll();
        GrowBy = o.GrowBy;
        if (o.Count > 0) {
            T* fresh = Allocate(o.Count);
            for (int i = 0; i < o.Count; ++i) new (fresh + i) T(o.Data[i]);
            Release(Data);
            Data = fresh;
            Count = Capacity = o.Count;
        }
        return *this;
    }

    ~DynArray() {
        RemoveAll();
        Release(Data);
    }

    // Makes room for n more elements; grows linearly by GrowBy beyond what is asked.
    void Reserve(int n) {
        if (n <= 0 || static_cast<long long>(Capacity) >= static_cast<long long>(Count) + n) return;
        long long want = static_cast<long long>(Count) + n + GrowBy;
        if (want > 0x7fffffffLL) throw std::bad_alloc();
        int cap = static_cast<int>(want);
        T* fresh = Allocate(cap);
        if (Count > 0) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(Data), sizeof(T) * Count);
        Release(Data);
        Data = fresh;
        Capacity = cap;
    }

    // Appends a copy of item and returns its index. item may be an element of this array.
    int Add(const T& item) {
        if (Count >= Capacity && &item >= Data && &item < Data + Count) {
            T keep(item);
            return Add(keep);
        }
        Reserve(1);
        new (Data + Count) T(item);
        return Count++;
    }

    T* At(int i) { return Data + i; }
    const T* At(int i) const { return Data + i; }
    T& operator[](int i) { return Data[i]; }
    const T& operator[](int i) const { return Data[i]; }
    // Null when the array is empty.
    T* Last() { return Count > 0 ? Data + Count - 1 : nullptr; }
    const T* Last() const { return Count > 0 ? Data + Count - 1 : nullptr; }
    int GetCount() const { return Count; }

    // Destroys every element; the storage stays.
    void RemoveAll() {
        if (!std::is_trivially_destructible<T>::value)
            for (int i = 0; i < Count; ++i) Data[i].~T();
        Count = 0;
    }

    // Removes n elements at index; n < 0 or a range reaching the end cuts the tail at index.
    // An index outside the array removes nothing.
    void RemoveAt(int index, int n) {
        if (index < 0 || index >= Count) return;
        if (n < 0 || static_cast<long long>(index) + n >= Count) {
            Destroy(index, Count);
            Count = index;
            return;
        }
        if (n == 0) return;
        Destroy(index, index + n);
        std::memmove(static_cast<void*>(Data + index), static_cast<const void*>(Data + index + n),
                     sizeof(T) * (Count - index - n));
        Count -= n;
    }

private:
    static T* Allocate(int n) { return static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(n))); }
    static void Release(T* p) { ::operator delete(static_cast<void*>(p)); }
    void Destroy(int from, int to) {
        if (!std::is_trivially_destructible<T>::value)
            for (int i = from; i < to; ++i) Data[i].~T();
    }
};

// One closed figure: the last point connects back to the first.
struct Contour {
    DynArray<Vec2> Points;
    int Kind;

    explicit Contour(int kind = 0, int capacity = 0) : Points(capacity, 16), Kind(kind) {}
    Contour(const Contour&) = default;
    Contour& operator=(const Contour&) = default;
    ~Contour() = default;
};

// Cursor over a DynArray, forward or backward.
template <typename T>
struct ArrayCursor {
    DynArray<T>* Array;
    int Index;
    int Step;

    ArrayCursor(DynArray<T>* array, int start, bool backward) : Array(array), Index(start), Step(backward ? -1 : 1) {
        if (start < 0) Index = backward ? array->Count - 1 : 0;
    }
    T* Next() {
        T* p = Array->Data + Index;
        Index += Step;
        return p;
    }
    bool HasNext() const { return Step <= 0 ? Index >= 0 : Index < Array->Count; }
};

// ---- Records of the scanline fillers ----

// An edge with P0 the upper end (smaller y); Winding +1 when its contour runs downward.
struct PolyEdge {
    Vec2 P0;
    Vec2 P1;
    float Dx;
    float Dy;
    int8_t Winding;

    PolyEdge() = default;
    PolyEdge(const Vec2& p0, const Vec2& p1, int winding)
        : P0(p0), P1(p1), Dx(p1.X - p0.X), Dy(p1.Y - p0.Y), Winding(static_cast<int8_t>(winding)) {}
};

// An edge that starts or ends at Y (-1 for none); both -1 for an edge crossing.
struct ScanEvent {
    float Y;
    int StartEdge;
    int EndEdge;

    ScanEvent() = default;
    ScanEvent(float y, int startEdge, int endEdge) : Y(y), StartEdge(startEdge), EndEdge(endEdge) {}
};

// All events of one distinct Y.
struct ScanRow {
    float Y;
    DynArray<int> StartEdges;
    DynArray<int> EndEdges;

    ScanRow() : Y(0.0f), StartEdges(0, 4), EndEdges(0, 4) {}
    ScanRow(float y, int startEdge, int endEdge) : Y(y), StartEdges(0, 4), EndEdges(0, 4) {
        if (startEdge != -1) StartEdges.Add(startEdge);
        if (endEdge != -1) EndEdges.Add(endEdge);
    }
};

// One active edge, X being its x in the middle of the current strip.
struct EdgeCrossing {
    float X;
    int Edge;
};

// Heap row of float cells; not cleared on construction.
struct FloatRow {
    float* Cells;
    int Count;

    explicit FloatRow(int count) : Cells(new float[count > 0 ? count : 1]), Count(count) {}
    ~FloatRow() { delete[] Cells; }
    FloatRow(const FloatRow&) = delete;
    FloatRow& operator=(const FloatRow&) = delete;
};

// Fixed-capacity list of at most Limit elements, kept inside the object.
template <typename T>
struct FixedList {
    enum { Limit = 10 };
    int Count;
    T Items[Limit];
    T* Data;

    FixedList() : Count(0), Data(Items) {}
    FixedList(const FixedList& o) : Count(o.Count), Data(Items) {
        for (int i = 0; i < Count; ++i) Items[i] = o.Items[i];
    }
    FixedList& operator=(const FixedList& o) {
        if (this != &o) {
            Count = o.Count;
            for (int i = 0; i < Count; ++i) Items[i] = o.Items[i];
        }
        Data = Items;
        return *this;
    }

    // -1 and nothing stored when the list is full.
    int Add(const T& item) {
        if (Count >= Limit) return -1;
        Items[Count] = item;
        return Count++;
    }
    T* At(int i) { return Data + i; }
    const T* At(int i) const { return Data + i; }
    T& operator[](int i) { return Data[i]; }
    const T& operator[](int i) const { return Data[i]; }
    T* Last() { return Count > 0 ? Data + Count - 1 : nullptr; }
    const T* Last() const { return Count > 0 ? Data + Count - 1 : nullptr; }
    int GetCount() const { return Count; }
    void RemoveAll() { Count = 0; }
    void RemoveAt(int index, int n) {
        if (index < 0 || index >= Count) return;
        if (n < 0 || static_cast<long long>(index) + n >= Count) {
            Count = index;
            return;
        }
        for (int i = index; i + n < Count; ++i) Items[i] = Items[i + n];
        Count -= n;
    }
};

struct FixedScanRow {
    float Y;
    FixedList<int> StartEdges;
    FixedList<int> EndEdges;

    FixedScanRow() : Y(0.0f) {}
    FixedScanRow(float y, int startEdge, int endEdge) : Y(y) {
        if (startEdge != -1) StartEdges.Add(startEdge);
        if (endEdge != -1) EndEdges.Add(endEdge);
    }
};

// Coverage row kept inline up to InlineCells cells, on the heap beyond; not cleared on construction.
struct InlineFloatRow {
    enum { InlineCells = 3000 };
    float* Cells;
    int Count;
    float Inline[InlineCells];

    explicit InlineFloatRow(int count)
        : Cells(count <= InlineCells ? Inline : new float[count]), Count(count) {}
    ~InlineFloatRow() {
        if (Cells != Inline) delete[] Cells;
    }
    InlineFloatRow(const InlineFloatRow&) = delete;
    InlineFloatRow& operator=(const InlineFloatRow&) = delete;
};
