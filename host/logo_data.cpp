/*
 * Builds and reads the logo block: a little-endian byte count, then an archive holding the block
 * version, the parameters and a closing -1. Reading looks at the first two ints to choose between
 * this form and the legacy importer, and both paths fill Param. Logo files use the same parameter
 * loader, but are read without a count or block version in front.
 */
#include <cstring>

#include "framework/archive.h"
#include "framework/file.h"
#include "host/exec_effect.h"

namespace {
constexpr int32_t kBlockVersion = 3;

int32_t ReadLE32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
}  // namespace

std::vector<uint8_t> ExecEffect2::BuildLogoData() const {
    MemoryFile stream(1024);
    Archive ar(stream, Archive::Store);
    ar.WriteInt(kBlockVersion);
    Param.Store(ar);
    ar.WriteInt(-1);
    size_t n = stream.Length();
    std::vector<uint8_t> block(n + 4);
    uint32_t count = static_cast<uint32_t>(n);
    // Lowest byte first, as ReadLE32 expects: a count of 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(count >> (8 * i));
    std::memcpy(block.data() + 4, stream.Data(), n);
    return block;
}

int ExecEffect2::LoadFromLogoData(const void* block, size_t available, uint32_t backgroundColor) {
    // Stored ahead of the checks because the legacy import copies it into PlateColor; it changes
    // even when the block is then rejected.
    BackgroundColor = backgroundColor;
    if (!block || available < 4) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    int32_t first = ReadLE32(p);
    if (first <= 0) return 0;
    int32_t second = available >= 8 ? ReadLE32(p + 4) : 0;
    // An archive block has its version, 3, as second int, where the legacy reader accepts only 0,
    // 1 or 2. So 300, 3 goes to the archive reader, while 1, 0 and 2, 2 go to the importer.
    if (first != 1 && second > 2) return LoadArchiveLogoData(block, available);
    return ImportLegacyLogoData(block, available);
}

int ExecEffect2::LoadArchiveLogoData(const void* block, size_t available) {
    const uint8_t* p = static_cast<const uint8_t*>(block);
    if (!p || available < 4) return 0;
    int32_t n = ReadLE32(p);
    if (n <= 0) return 0;
    // The block's own count is trusted only as far as the memory behind it.
    size_t length = static_cast<size_t>(n) < available - 4 ? static_cast<size_t>(n) : available - 4;
    MemoryFile stream(p + 4, length);
    Archive ar(stream, Archive::Load);
    try {
        if (ar.ReadInt() != kBlockVersion) return 0;
        Param.Load(ar);  // a stop at an unknown tag still counts as a decoded block
        return 1;
    } catch (const ArchiveError&) {
        return 0;
    }
}

int LoadLogoFile(const WString& path, EffectParam& target) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return 0;
    MemoryFile stream(bytes.data(), bytes.size());
    Archive ar(stream, Archive::Load);
    try {
        return target.Load(ar);
    } catch (const ArchiveError&) {
        return 0;
    }
}
