/*
 * Implements the two streams an archive reads and writes, one in memory and one on disk, plus
 * helpers that handle whole files. Paths become UTF-16 calls on Windows and UTF-8 calls elsewhere.
 * A failed disk write both throws and is remembered, so Commit cannot succeed afterwards.
 * WriteFileAtomic relies on this order: write a temporary file, commit it, then rename it over the
 * target.
 */
#include "framework/file.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

size_t MemoryFile::Read(void* dst, size_t n) {
    // Seek and Write keep pos_ at or below size_, so the subtraction cannot wrap; a request past
    // the end is cut to what is left.
    size_t take = n < size_ - pos_ ? n : size_ - pos_;
    if (take) std::memcpy(dst, Data() + pos_, take);
    pos_ += take;
    return take;
}

void MemoryFile::Write(const void* src, size_t n) {
    if (attached_) throw FileError("memory stream is read-only");
    // own_.size() is the capacity and size_ the length in use. With growBy_ 1024, writing 1500
    // bytes to an empty stream grows own_ to 2048 and sets size_ to 1500.
    if (pos_ + n > own_.size()) {
        size_t need = pos_ + n;
        size_t cap = own_.size();
        while (cap < need) cap += growBy_;
        own_.resize(cap);
    }
    if (n) std::memcpy(own_.data() + pos_, src, n);
    pos_ += n;
    // Overwriting after a Seek backwards leaves the length alone; only writing past the end
    // extends it.
    if (pos_ > size_) size_ = pos_;
}

namespace {

std::FILE* OpenPath(const WString& path, const char* mode) {
#ifdef _WIN32
    std::u16string m;
    for (const char* p = mode; *p; ++p) m += static_cast<char16>(*p);
    return _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), reinterpret_cast<const wchar_t*>(m.c_str()));
#else
    std::FILE* f = std::fopen(path.ToUtf8().c_str(), mode);
    // A folder opens for reading here but not on Windows; it is no file on either.
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
#endif
}

bool RenamePath(const WString& from, const WString& to) {
#ifdef _WIN32
    // Without the replace flag the move fails when the target exists, whereas rename on POSIX
    // replaces it.
    return MoveFileExW(reinterpret_cast<const wchar_t*>(from.c_str()), reinterpret_cast<const wchar_t*>(to.c_str()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.ToUtf8().c_str(), to.ToUtf8().c_str()) == 0;
#endif
}

void RemovePath(const WString& path) {
#ifdef _WIN32
    _wremove(reinterpret_cast<const wchar_t*>(path.c_str()));
#else
    std::remove(path.ToUtf8().c_str());
#endif
}

}  // namespace

bool DiskFile::Open(const WString& path, Mode mode) {
    Close();
    f_ = OpenPath(path, mode == ReadOnly ? "rb" : "wb");
    if (!f_) return false;
    failed_ = false;
    size_ = 0;
    if (mode == ReadOnly) {
        if (std::fseek(f_, 0, SEEK_END) == 0) {
            long end = std::ftell(f_);
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
        // Back to the start, since Remaining subtracts the current position from size_.
        std::fseek(f_, 0, SEEK_SET);
    }
    return true;
}

void DiskFile::Close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

bool DiskFile::Commit() {
    if (!f_) return false;
    bool ok = !failed_ && std::fflush(f_) == 0;
    // The bytes reach the disk before the caller renames the file into place: a power cut must
    // not leave the new name on an empty or partial file.
#ifdef _WIN32
    const intptr_t handle = _get_osfhandle(_fileno(f_));
    ok = ok && handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
#else
    ok = ok && fsync(fileno(f_)) == 0;
#endif
    // fclose stands before ok so that it runs even after a failure; the handle is released either
    // way.
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
}

size_t DiskFile::Read(void* dst, size_t n) { return f_ && n ? std::fread(dst, 1, n, f_) : 0; }

void DiskFile::Write(const void* src, size_t n) {
    // An empty write succeeds on an open file, but on a closed one it goes on to throw.
    if (n == 0 && f_) return;
    if (!f_ || std::fwrite(src, 1, n, f_) != n) {
        failed_ = true;
        throw FileError("write failed");
    }
}

uint64_t DiskFile::Remaining() const {
    // size_ is measured only when opening for reading, so a file opened for writing reports 0.
    if (!f_) return 0;
    long pos = std::ftell(f_);
    return pos >= 0 && static_cast<uint64_t>(pos) < size_ ? size_ - static_cast<uint64_t>(pos) : 0;
}

bool ReadWholeFile(const WString& path, std::vector<uint8_t>& out) {
    DiskFile f;
    if (!f.Open(path, DiskFile::ReadOnly)) return false;
    out.resize(static_cast<size_t>(f.Remaining()));
    // An empty file counts as success with out empty; after a short read out keeps its full size,
    // and the result is false.
    return f.Read(out.data(), out.size()) == out.size();
}

bool WriteFileAtomic(const WString& path, const void* data, size_t size) {
    WString temp = path + WString(u".tmp");
    {
        DiskFile f;
        if (!f.Open(temp, DiskFile::CreateWrite)) return false;
        try {
            f.Write(data, size);
        } catch (const FileError&) {
            // Closed before removal, because Windows does not delete a file that is still open
            // this way.
            f.Close();
            RemovePath(temp);
            return false;
        }
        if (!f.Commit()) {
            RemovePath(temp);
            return false;
        }
    }
    if (!RenamePath(temp, path)) {
        RemovePath(temp);
        return false;
    }
    return true;
}

bool GetFileStamp(const WString& path, FileStamp* stamp) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.c_str()), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    stamp->Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp->WriteTime = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                            data.ftLastWriteTime.dwLowDateTime);
#else
    struct stat st;
    if (stat(path.ToUtf8().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp->Size = static_cast<uint64_t>(st.st_size);
    // Nanoseconds: 2 s and 5 ns give 2000000005. The Windows branch counts 100 ns units, so stamps
    // compare only within one platform.
    stamp->WriteTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    return true;
}

bool FileExists(const WString& path) {
    // True only if the file can be opened for reading, so one without read permission counts as
    // absent.
    std::FILE* f = OpenPath(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
