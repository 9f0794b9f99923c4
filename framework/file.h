// Byte streams behind the archive: a growable or attached memory stream and a disk file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "framework/wstring.h"

class File {
public:
    virtual ~File() = default;
    // Reads up to n bytes; returns how many were read.
    virtual size_t Read(void* dst, size_t n) = 0;
    virtual void Write(const void* src, size_t n) = 0;
    // Bytes left between the position and the end; what a reader may still trust a count against.
    virtual uint64_t Remaining() const = 0;
};

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MemoryFile : public File {
public:
    explicit MemoryFile(size_t growBy = 1024) : growBy_(growBy ? growBy : 1024) {}
    // Reads memory owned by the caller, without a copy.
    MemoryFile(const void* data, size_t size)
        : attached_(static_cast<const uint8_t*>(data)), size_(size) {}

    size_t Read(void* dst, size_t n) override;
    void Write(const void* src, size_t n) override;
    uint64_t Remaining() const override { return size_ - pos_; }

    const uint8_t* Data() const { return attached_ ? attached_ : own_.data(); }
    size_t Length() const { return size_; }
    size_t Position() const { return pos_; }
    void Seek(size_t pos) { pos_ = pos < size_ ? pos : size_; }

private:
    const uint8_t* attached_ = nullptr;
    std::vector<uint8_t> own_;
    size_t growBy_ = 1024;
    size_t size_ = 0;
    size_t pos_ = 0;
};

class DiskFile : public File {
public:
    enum Mode { ReadOnly, CreateWrite };
    DiskFile() = default;
    ~DiskFile() override { Close(); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool Open(const WString& path, Mode mode);
    void Close();
    bool IsOpen() const { return f_ != nullptr; }
    // Flushes the written bytes through to the disk and closes; false when any write or the
    // flush failed.
    bool Commit();

    size_t Read(void* dst, size_t n) override;
    void Write(const void* src, size_t n) override;
    uint64_t Remaining() const override;

private:
    std::FILE* f_ = nullptr;
    uint64_t size_ = 0;
    bool failed_ = false;
};

// Whole-file helpers.
bool ReadWholeFile(const WString& path, std::vector<uint8_t>& out);
// Writes to a temporary file beside the target, flushes it to the disk and renames it into place,
// so a failure midway or a power cut leaves the old file or the whole new one.
bool WriteFileAtomic(const WString& path, const void* data, size_t size);
bool FileExists(const WString& path);
// Size and last-write time of a file, for telling whether it changed since it was last read;
// false when it cannot be found.
struct FileStamp {
    uint64_t Size = 0;
    int64_t WriteTime = 0;  // in the platform's own units
    bool operator==(const FileStamp& o) const { return Size == o.Size && WriteTime == o.WriteTime; }
};
bool GetFileStamp(const WString& path, FileStamp* stamp);
