// The binary archive every stored record uses: little-endian 32-bit ints and floats, and strings
// with a length prefix (UTF-16 when written; single-byte ANSI also accepted on reading).
#pragma once
#include <cstdint>
#include <stdexcept>

#include "framework/file.h"
#include "framework/wstring.h"

// Raised for truncated or damaged data; readers of stored records catch it and fail cleanly.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archive {
public:
    enum Mode { Load, Store };
    Archive(File& file, Mode mode) : file_(file), mode_(mode) {}

    bool IsLoading() const { return mode_ == Load; }
    bool IsStoring() const { return mode_ == Store; }

    int32_t ReadInt();
    uint32_t ReadUInt() { return static_cast<uint32_t>(ReadInt()); }
    uint16_t ReadWord();
    uint8_t ReadByte();
    float ReadFloat();
    WString ReadString();
    void ReadBytes(void* dst, size_t n);
    // A count about to be read as `count` items of `itemSize` bytes each: fails unless the stream
    // still holds that many bytes, so damaged counts never turn into huge allocations.
    void CheckCount(int64_t count, size_t itemSize) const;

    void WriteInt(int32_t v);
    void WriteUInt(uint32_t v) { WriteInt(static_cast<int32_t>(v)); }
    void WriteWord(uint16_t v);
    void WriteByte(uint8_t v);
    void WriteFloat(float v);
    void WriteString(const WString& s);
    void WriteBytes(const void* src, size_t n);

    uint64_t Remaining() const { return file_.Remaining(); }

private:
    File& file_;
    Mode mode_;
};
