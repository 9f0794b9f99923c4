/*
 * Builds a PNG in memory and optionally saves it. Pixels are first laid out as filtered rows, then
 * wrapped in a zlib stream of stored blocks, and that stream becomes the single IDAT chunk between
 * the header and end chunks. PNG and zlib checksums are big-endian, while the block lengths inside
 * the stream are little-endian.
 */
#include "framework/png_write.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // This inversion undoes the one on return, so passing an earlier result as crc continues it
    // over further bytes.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so those two are joined first.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutU32(out, Crc32(body.data(), body.size()));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image32& image) {
    if (image.Empty()) return {};
    const uint32_t w = uint32_t(image.Width), h = uint32_t(image.Height);
    // Filter byte 0 then R, G, B, A per pixel.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (1 + 4 * size_t(w)));
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        const uint32_t* row = image.Row(int(y));
        for (uint32_t x = 0; x < w; ++x) {
            raw.push_back(PixelR(row[x]));
            raw.push_back(PixelG(row[x]));
            raw.push_back(PixelB(row[x]));
            raw.push_back(PixelA(row[x]));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    // Adler-32 runs over the raw bytes, not the blocks around them. The bytes 0 and 255 alone
    // would give a = 256 and b = 257, stored as 01 01 01 00.
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        // A stored block has a 16-bit length, so longer data is split: a 200 by 100 image has
        // 80100 raw bytes, giving blocks of 65535 and 14565. Only the last has its first byte set
        // to 1, and each length is followed by its complement.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    PutU32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, w);
    PutU32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, const Image32& image) {
    const std::vector<uint8_t> png = EncodePng(image);
    // An empty image stops here, before fopen could truncate an existing file.
    if (png.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}
