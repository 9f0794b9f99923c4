/*
 * Encodes an 8-bit RGB picture as a complete baseline JPEG byte vector, with fixed Huffman tables
 * and colour kept at full resolution. EncodeJpeg scales the quantisation tables, builds the codes
 * and writes the headers, then takes each 8 x 8 block through colour conversion, cosine transform,
 * quantisation and entropy coding. The headers carry the same tables the coder uses, so a table
 * changed for one stays in step with the other. Headers and coded bits go into one vector, so the
 * order of the writes is the layout of the file. An empty result means failure.
 */
#include "tools/texgen_jpeg.h"

#include <cmath>
#include <cstdlib>

namespace {

// Zig-zag position -> natural (row-major) index in the 8 x 8 block.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Base quantisation tables, natural order.
const int kLumaQuant[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Huffman tables: the number of codes of each length 1..16, then the symbols in code order.
const uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The counts must add up to the 162 symbols passed with them, or BuildHuffman refuses the table
// and nothing is encoded.
const uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};
const uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};

// cos(m pi / 16) for m = 0..8, written out so the transform needs no libm.
const double kCos16[9] = {1.0,
                          0.98078528040323044913,
                          0.92387953251128675613,
                          0.83146961230254523708,
                          0.70710678118654752440,
                          0.55557023301960222474,
                          0.38268343236508977173,
                          0.19509032201612826785,
                          0.0};

// Folds any non-negative m into the stored quarter wave: the cosine repeats after 32 steps,
// mirrors around 16 and changes sign around 8. For m = 21 the fold gives 32 - 21 = 11, then
// -kCos16[5], about -0.556.
double CosPi16(int m) {
    m %= 32;
    if (m > 16) m = 32 - m;
    return m <= 8 ? kCos16[m] : -kCos16[16 - m];
}

// Indexed by symbol, not by code. A symbol absent from the table keeps length 0, and
// BitWriter::Put would then write nothing for it, so callers must look up only symbols the table
// holds.
struct Huffman {
    uint16_t Code[256] = {};
    uint8_t Length[256] = {};
    bool Has[256] = {};
};

// Canonical codes from the table; false when the table is not a prefix code.
bool BuildHuffman(const uint8_t bits[16], const uint8_t* values, int count, Huffman* out) {
    // Codes count upwards within a length and gain a zero bit when the length grows. With
    // kDcLumaBits the single 2-bit code is 00, the five 3-bit codes run from 010 to 110, and the
    // 4-bit code is 1110.
    int k = 0;
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < bits[len - 1]; ++i) {
            if (k >= count || code >= (1u << len) - 1) return false;  // the all-ones code stays unused
            out->Code[values[k]] = static_cast<uint16_t>(code);
            out->Length[values[k]] = static_cast<uint8_t>(len);
            out->Has[values[k]] = true;
            ++k;
            ++code;
        }
        code <<= 1;
    }
    // Leftover values mean the counts and the symbol list disagree.
    return k == count;
}

// Packs codes of varying length into bytes, highest bit first. It appends to the caller's vector,
// which must outlive it, and up to seven bits may still be pending here, so nothing else may be
// appended until Finish has run.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((value >> i) & 1u);
            if (++count_ == 8) Flush();
        }
    }
    // Pads the last byte with ones.
    void Finish() {
        while (count_ != 0) {
            acc_ = (acc_ << 1) | 1u;
            if (++count_ == 8) Flush();
        }
    }

private:
    void Flush() {
        const uint8_t b = static_cast<uint8_t>(acc_);
        out_.push_back(b);
        // Inside coded data a 0xFF byte would read as the start of a marker; the zero after it
        // tells the decoder that it is data.
        if (b == 0xFF) out_.push_back(0x00);
        acc_ = 0;
        count_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// JPEG stores its 16-bit fields high byte first.
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void WriteHuffmanTable(std::vector<uint8_t>& out, int cls, int id, const uint8_t bits[16],
                       const uint8_t* values, int count) {
    out.push_back(0xFF);
    out.push_back(0xC4);
    // The segment length counts its own two bytes but not the marker: 2 + 1 + 16 + 162 = 181 for
    // an AC table.
    Put16(out, 2 + 1 + 16 + count);
    // Class 0 is DC and 1 is AC; the id is what the scan header refers to.
    out.push_back(static_cast<uint8_t>((cls << 4) | id));
    for (int i = 0; i < 16; ++i) out.push_back(bits[i]);
    for (int i = 0; i < count; ++i) out.push_back(values[i]);
}

// Bits needed for |v| and the magnitude bits JPEG stores for v.
int Category(int v) {
    int a = std::abs(v), n = 0;
    while (a) {
        ++n;
        a >>= 1;
    }
    return n;
}
// A negative v is stored as v + 2^category - 1, so its top bit is 0 where a positive value has 1.
// In category 3, 5 becomes 101 and -5 becomes 2, or 010. The category must come from Category(v).
uint32_t MagnitudeBits(int v, int category) {
    return static_cast<uint32_t>(v >= 0 ? v : v + (1 << category) - 1);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, int width, int height, int quality) {
    std::vector<uint8_t> out;
    // The frame header holds each dimension in 16 bits, hence the upper limit.
    if (!rgb || width <= 0 || height <= 0 || width > 65535 || height > 65535) return out;
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    // Quality 50 keeps the base tables (scale 100). Quality 92 gives scale 16, so the first luma
    // entry becomes (16 * 16 + 50) / 100 = 3. The clamp above also keeps the division away from
    // zero.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    int quant[2][64];
    for (int i = 0; i < 64; ++i) {
        const int base[2] = {kLumaQuant[i], kChromaQuant[i]};
        for (int t = 0; t < 2; ++t) {
            const int q = (base[t] * scale + 50) / 100;
            // The lower bound matters at quality 100, where scale 0 would leave divisors of 0; the
            // upper one keeps each entry within the single byte the header gives it.
            quant[t][i] = q < 1 ? 1 : (q > 255 ? 255 : q);
        }
    }
    // Index 0 serves luma and 1 both chroma planes, matching the ids written in the headers. The
    // tables are built before the first byte goes out, so a failure still returns an empty vector.
    Huffman dc[2], ac[2];
    if (!BuildHuffman(kDcLumaBits, kDcValues, 12, &dc[0]) || !BuildHuffman(kDcChromaBits, kDcValues, 12, &dc[1]) ||
        !BuildHuffman(kAcLumaBits, kAcLumaValues, 162, &ac[0]) ||
        !BuildHuffman(kAcChromaBits, kAcChromaValues, 162, &ac[1]))
        return out;

    // Transform basis T[u][x] = C(u) / 2 cos((2x + 1) u pi / 16).
    double basis[8][8];
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x) basis[u][x] = (u == 0 ? kCos16[4] : 1.0) / 2.0 * CosPi16((2 * x + 1) * u);

    // Headers: SOI, JFIF, quantisation, frame, Huffman tables, scan.
    out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00,
           0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    for (int t = 0; t < 2; ++t) {
        out.push_back(0xFF);
        out.push_back(0xDB);
        Put16(out, 67);
        out.push_back(static_cast<uint8_t>(t));
        // The file wants zig-zag order, while quant stays in natural order for the division below.
        for (int k = 0; k < 64; ++k) out.push_back(static_cast<uint8_t>(quant[t][kZigzag[k]]));
    }
    out.push_back(0xFF);
    out.push_back(0xC0);
    Put16(out, 17);
    out.push_back(8);
    // Height comes before width in the frame header.
    Put16(out, height);
    Put16(out, width);
    out.push_back(3);
    // Component id, sampling factors, quantisation table. With 0x11 throughout there is no
    // subsampling, so the scan interleaves one block of each component per 8 x 8 square, as the
    // block loop does.
    const uint8_t components[3][3] = {{1, 0x11, 0}, {2, 0x11, 1}, {3, 0x11, 1}};
    for (const auto& c : components) out.insert(out.end(), c, c + 3);
    WriteHuffmanTable(out, 0, 0, kDcLumaBits, kDcValues, 12);
    WriteHuffmanTable(out, 1, 0, kAcLumaBits, kAcLumaValues, 162);
    WriteHuffmanTable(out, 0, 1, kDcChromaBits, kDcValues, 12);
    WriteHuffmanTable(out, 1, 1, kAcChromaBits, kAcChromaValues, 162);
    out.push_back(0xFF);
    out.push_back(0xDA);
    Put16(out, 12);
    out.push_back(3);
    // The high nibble picks the DC table and the low nibble the AC table.
    const uint8_t scan[3][2] = {{1, 0x00}, {2, 0x11}, {3, 0x11}};
    for (const auto& s : scan) out.insert(out.end(), s, s + 2);
    // These three bytes say that the scan carries coefficients 0 to 63 at full precision, in one
    // pass.
    out.push_back(0);
    out.push_back(63);
    out.push_back(0);

    BitWriter bits(out);
    // Each component predicts its DC value from its own previous block, starting at 0.
    int lastDc[3] = {0, 0, 0};
    for (int by = 0; by < height; by += 8)
        for (int bx = 0; bx < width; bx += 8) {
            // The block's three planes, level-shifted; pixels beyond the image repeat the edge.
            double planes[3][64];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // At width 10 the second block covers columns 8 to 15, and columns 10 to 15
                    // repeat column 9.
                    const int sx = bx + x < width ? bx + x : width - 1;
                    const int sy = by + y < height ? by + y : height - 1;
                    const uint8_t* p = rgb + (static_cast<size_t>(sy) * width + sx) * 3;
                    const double r = p[0], g = p[1], b = p[2];
                    planes[0][y * 8 + x] = 0.299 * r + 0.587 * g + 0.114 * b - 128.0;
                    // Chroma is already centred on 0, so only luma needs the 128 taken off.
                    planes[1][y * 8 + x] = -0.168736 * r - 0.331264 * g + 0.5 * b;
                    planes[2][y * 8 + x] = 0.5 * r - 0.418688 * g - 0.081312 * b;
                }
            for (int c = 0; c < 3; ++c) {
                const int t = c == 0 ? 0 : 1;
                double rows[64], coef[64];
                // The transform is separable: rows first, then columns of that result, which takes
                // 16 multiplications per coefficient instead of 64.
                for (int y = 0; y < 8; ++y)
                    for (int u = 0; u < 8; ++u) {
                        double s = 0;
                        for (int x = 0; x < 8; ++x) s += basis[u][x] * planes[c][y * 8 + x];
                        rows[y * 8 + u] = s;
                    }
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double s = 0;
                        for (int y = 0; y < 8; ++y) s += basis[v][y] * rows[y * 8 + u];
                        coef[v * 8 + u] = s;
                    }
                int zz[64];
                for (int k = 0; k < 64; ++k) {
                    const double q = coef[kZigzag[k]] / quant[t][kZigzag[k]];
                    // Rounds halves away from zero on both sides, so -2.5 gives -3 as 2.5 gives 3;
                    // the cast alone would cut towards zero.
                    const int v = static_cast<int>(q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5));
                    // The tables code AC magnitudes of up to 10 bits and DC differences of 11.
                    zz[k] = v < -1023 ? -1023 : (v > 1023 ? 1023 : v);
                }
                // The difference is taken between clamped, quantised values, the ones a decoder
                // recovers, so rounding errors do not add up from block to block.
                const int diff = zz[0] - lastDc[c];
                lastDc[c] = zz[0];
                const int cat = Category(diff);
                bits.Put(dc[t].Code[cat], dc[t].Length[cat]);
                // An unchanged DC value has category 0 and no magnitude bits.
                if (cat) bits.Put(MagnitudeBits(diff, cat), cat);
                int run = 0;
                for (int k = 1; k < 64; ++k) {
                    if (zz[k] == 0) {
                        ++run;
                        continue;
                    }
                    // A symbol has four bits for the run, so 0xF0 stands for 16 zeros. After 20
                    // zeros a value of 5 is coded as 0xF0, then symbol 0x43 (run 4, size 3), then
                    // the bits 101.
                    while (run > 15) {
                        bits.Put(ac[t].Code[0xF0], ac[t].Length[0xF0]);
                        run -= 16;
                    }
                    const int size = Category(zz[k]);
                    const int symbol = (run << 4) | size;
                    bits.Put(ac[t].Code[symbol], ac[t].Length[symbol]);
                    bits.Put(MagnitudeBits(zz[k], size), size);
                    run = 0;
                }
                // Trailing zeros collapse into one end-of-block code. When the last coefficient is
                // non-zero the run is 0 and the code must be left out, since the decoder already
                // has all 64.
                if (run > 0) bits.Put(ac[t].Code[0x00], ac[t].Length[0x00]);
            }
        }
    // The pending bits must go out before the end marker, which bypasses the bit writer so that
    // its 0xFF gets no zero after it.
    bits.Finish();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}
