// Old raw logo blocks: a header of two ints, then fixed values and zero-terminated ANSI strings,
// with no length of their own. The host's memory is the only bound there is, so every read
// checks the bytes that remain and a block that ends early is rejected as a whole.
#include <cstring>

#include "host/exec_effect.h"
#include "host/folders.h"

namespace {

// Reads the raw layout front to back; any read past the end makes the cursor fail for good.
class RawCursor {
public:
    RawCursor(const uint8_t* p, size_t size) : p_(p), size_(size) {}

    bool Failed() const { return failed_; }
    size_t Position() const { return pos_; }

    int32_t Int() {
        if (failed_ || size_ - pos_ < 4) return Fail();
        uint32_t u = static_cast<uint32_t>(p_[pos_]) | (static_cast<uint32_t>(p_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(p_[pos_ + 2]) << 16) | (static_cast<uint32_t>(p_[pos_ + 3]) << 24);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }

    float Float() {
        uint32_t u = static_cast<uint32_t>(Int());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

    // A zero-terminated ANSI string that must end within the remaining bytes.
    WString String() {
        if (failed_) return WString();
        const void* zero = std::memchr(p_ + pos_, 0, size_ - pos_);
        if (!zero) {
            Fail();
            return WString();
        }
        size_t n = static_cast<const uint8_t*>(zero) - (p_ + pos_);
        WString s = AnsiToWideN(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n + 1;
        return s;
    }

    // Steps over bytes that another reader has already taken.
    void Skip(size_t n) {
        if (failed_ || size_ - pos_ < n) {
            Fail();
            return;
        }
        pos_ += n;
    }

    const uint8_t* Here() const { return p_ + pos_; }
    size_t Left() const { return size_ - pos_; }

private:
    int32_t Fail() {
        failed_ = true;
        return 0;
    }

    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Old values are 32-bit ints that the old code multiplied as such; wrap the way it did instead of
// overflowing.
int32_t Mul32(int32_t a, int32_t k) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
}

int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t ShadowTypeFor(int32_t flag) { return flag == 0 ? 2 : 1; }

template <typename T, size_t N>
void MapValue(int32_t code, const T (&table)[N], T& field) {
    if (code >= 0 && static_cast<size_t>(code) < N) field = table[code];
}

}  // namespace

int LegacyTextRecord::Unpack(const uint8_t* packed, size_t available) {
    if (!packed) return -1;
    RawCursor in(packed, available);
    int32_t value0 = in.Int();
    int32_t value1 = in.Int();
    int32_t value2 = in.Int();
    uint32_t color1 = static_cast<uint32_t>(in.Int());
    uint32_t color2 = static_cast<uint32_t>(in.Int());
    WString text = in.String();
    if (in.Failed()) return -1;
    Value0 = value0;
    Value1 = value1;
    Value2 = value2;
    Color1 = ColorRGB::FromColorRef(color1);
    Color2 = ColorRGB::FromColorRef(color2);
    Text = std::move(text);
    // The bytes the record really took, so the values after it are read from where they are
    // whatever the path's length or its round trip through the code page.
    return static_cast<int>(in.Position());
}

int ExecEffect2::LoadLegacyLogoData(const void* block, size_t available) {
    if (!block) return 0;
    RawCursor in(static_cast<const uint8_t*>(block), available);
    int32_t h0 = in.Int();
    int32_t h1 = in.Int();
    if (in.Failed() || h0 <= 0) return 0;
    if (h0 == 1 ? h1 != 0 : (h1 != 1 && h1 != 2)) return 0;

    // Read into scratch records so that a rejected block leaves the working fields as they were.
    LegacyFields f;
    f.Text = in.String();
    f.FontName = in.String();
    f.Int5 = in.Int();
    f.Int6 = in.Int();
    f.Code = in.Int();
    f.Float8 = in.Float();
    f.Float9 = in.Float();
    f.Float10 = in.Float();
    f.Int11 = in.Int();
    f.Size = in.Int();
    f.Int13 = in.Int();
    f.Italic = in.Int();
    if (in.Failed()) return 0;

    LegacyTextRecord record;
    int packed = record.Unpack(in.Here(), in.Left());
    if (packed < 0) return 0;
    in.Skip(static_cast<size_t>(packed));
    for (int32_t& v : f.Values) v = in.Int();
    if (in.Failed()) return 0;

    f.OldForm = h0 == 1 ? 1 : 0;
    // The oldest form measured its sizes on another scale.
    if (f.OldForm) f.Size = static_cast<int32_t>(static_cast<int64_t>(f.Size) * 89 / 100);

    Legacy = std::move(f);
    LegacyText = std::move(record);
    return 1;
}

int ExecEffect2::ImportLegacyLogoData(const void* block, size_t available) {
    if (!LoadLegacyLogoData(block, available)) return 0;

    EffectParam& p = Param;
    int32_t* e = Legacy.Values;
    switch (Legacy.Code) {
    case 0: {
        static const int32_t lights[] = {2, 3, 5, 6, 7};
        static const int32_t strengths[] = {15, 30, 50, 70, 90};
        p.Kind = KindRelief;
        MapValue(e[0], lights, p.ReliefLight);
        MapValue(e[1], strengths, p.ReliefStrength);
        p.ReliefDirection = e[2];
        break;
    }
    case 1:
        p.Kind = KindSolid;
        e[0] = Sub32(10, e[0]);
        e[1] = Mul32(e[1], 2);
        break;
    case 2: {
        static const float angles[] = {135.0f, 180.0f, 225.0f, 270.0f, 315.0f, 0.0f, 45.0f, 90.0f};
        p.Kind = KindSimple;
        p.ShadowType = ShadowTypeFor(e[0]);
        p.ShadowDistance = Mul32(e[1], 20);
        MapValue(e[2], angles, p.ShadowAngle);
        break;
    }
    case 3:
        p.Kind = KindCutOut;
        p.ShadowType = ShadowTypeFor(e[0]);
        p.ShadowDistance = Mul32(e[1], 90) / 4 + 10;
        p.ShadowAlpha = 200;
        break;
    case 4: {
        static const float widths[] = {1.0f, 2.0f, 3.0f, 5.0f, 7.0f, 9.0f};
        p.Kind = KindEdge;
        p.EdgeRaised = 1;
        MapValue(e[0], widths, p.EdgeWidth);
        p.ShadowType = ShadowTypeFor(e[2]);
        p.EdgeColor = LegacyText.Color2.ToColorRef();
        break;
    }
    case 5:
        p.Kind = KindRock;
        p.ShadowType = ShadowTypeFor(e[0]);
        p.RockTextureFile = RockFolder() + WString(u"\\素材01.jpg");
        break;
    case 6:
    case 7:
        p.Kind = KindMetal;
        p.MetalKind = Legacy.Code == 6 ? 0 : 1;  // gold, silver
        p.ShadowType = ShadowTypeFor(e[0]);
        break;
    default:
        break;
    }

    p.Text = Legacy.Text;
    p.FontName = Legacy.FontName;
    p.Size = static_cast<int32_t>(Legacy.Size / 1.10588);
    p.Italic = Legacy.Italic;
    if (LegacyText.Value0 != 0) {
        p.FillKind = 1;
        p.TexturePath = LegacyText.Text;
    } else {
        p.FillKind = 0;
        p.TextColor = LegacyText.Color1.ToColorRef();
        p.Color2 = LegacyText.Color2.ToColorRef();
    }
    for (int i = 0; i < 10; ++i) p.Extra[i] = e[i];
    p.PlateColor = BackgroundColor;
    return 1;
}
