/*
 * Turns integers, floats and strings into the bytes of a File and back, least significant byte
 * first whatever the host's own order. Every read ends in ReadBytes, which throws on a short read,
 * and every write in WriteBytes, which refuses unless the mode is Store. Values carry no type
 * marks, so a reader must ask for them in the order and with the types they were written.
 */
#include "framework/archive.h"

#include <cstring>
#include <string>
#include <vector>

void Archive::ReadBytes(void* dst, size_t n) {
    if (file_.Read(dst, n) != n) throw ArchiveError("end of archive");
}

// Dividing what remains, rather than multiplying the count, keeps a huge count from overflowing
// past the test. With 10 bytes left and 4-byte items, 2 passes and 3 throws. An itemSize of 0
// skips the upper bound.
void Archive::CheckCount(int64_t count, size_t itemSize) const {
    if (count < 0) throw ArchiveError("negative count");
    if (itemSize && static_cast<uint64_t>(count) > file_.Remaining() / itemSize)
        throw ArchiveError("count exceeds the data");
}

uint8_t Archive::ReadByte() {
    uint8_t b;
    ReadBytes(&b, 1);
    return b;
}

uint16_t Archive::ReadWord() {
    uint8_t b[2];
    ReadBytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int32_t Archive::ReadInt() {
    uint8_t b[4];
    ReadBytes(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

float Archive::ReadFloat() {
    uint32_t u = ReadUInt();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

WString Archive::ReadString() {
    // Prefix: a byte; 0xFF then a word; 0xFFFF then a dword; 0xFFFFFFFF then a qword.
    // A first word 0xFFFE after the 0xFF byte marks UTF-16 characters and the length follows.
    bool wide = false;
    // An ANSI text of 5 bytes starts 05 and one of 300 bytes FF 2C 01; a wide text of 5 characters
    // starts FF FE FF 05.
    uint64_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFE) {
            wide = true;
            n = ReadByte();
            if (n == 0xFF) n = ReadWord();
        }
        if (n == 0xFFFF) {
            n = ReadUInt();
            if (n == 0xFFFFFFFFu) {
                uint32_t lo = ReadUInt();
                uint32_t hi = ReadUInt();
                n = (static_cast<uint64_t>(hi) << 32) | lo;
            }
        }
    }
    // n counts characters, so a wide text needs twice as many bytes. The test must come before the
    // allocations below, which are sized by n.
    size_t unit = wide ? 2 : 1;
    if (n > file_.Remaining() / unit) throw ArchiveError("string longer than the data");
    if (wide) {
        std::u16string s(static_cast<size_t>(n), u'\0');
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16>(ReadWord());
        return WString(std::move(s));
    }
    std::string bytes(static_cast<size_t>(n), '\0');
    if (n) ReadBytes(&bytes[0], bytes.size());
    return AnsiToWideN(bytes.data(), bytes.size());
}

void Archive::WriteBytes(const void* src, size_t n) {
    if (mode_ != Store) throw ArchiveError("archive is not storing");
    file_.Write(src, n);
}

void Archive::WriteByte(uint8_t v) { WriteBytes(&v, 1); }

void Archive::WriteWord(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    WriteBytes(b, 2);
}

void Archive::WriteInt(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    WriteBytes(b, 4);
}

void Archive::WriteFloat(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteUInt(u);
}

void Archive::WriteString(const WString& s) {
    uint64_t n = s.Length();
    WriteByte(0xFF);
    WriteWord(0xFFFE);
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else {
        WriteByte(0xFF);
        // The word 0xFFFF announces a dword length, so it can't be a length itself; 0xFFFE takes
        // the dword form too. A length of 300 is written FF 2C 01 after the wide mark.
        if (n < 0xFFFE) {
            WriteWord(static_cast<uint16_t>(n));
        } else {
            WriteWord(0xFFFF);
            if (n < 0xFFFFFFFFu) {
                WriteUInt(static_cast<uint32_t>(n));
            } else {
                WriteUInt(0xFFFFFFFFu);
                WriteUInt(static_cast<uint32_t>(n));
                WriteUInt(static_cast<uint32_t>(n >> 32));
            }
        }
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
    for (size_t i = 0; i < s.Length(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(s[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
    }
    if (!bytes.empty()) WriteBytes(bytes.data(), bytes.size());
}
