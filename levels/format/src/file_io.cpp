/*
 * Loads whole files into a string and replaces files through a temporary that is renamed into
 * place. A failed system call on either path becomes a LevelFileError holding the action, the path
 * and the system's reason, after the descriptor is closed and any temporary removed.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "levels/level_file_error.h"

namespace vantorra::file_io {
namespace {

// Takes the error as a value because close and unlink may overwrite errno, so callers save it
// before cleaning up.
[[noreturn]] void FailErrno(const std::string& what, const std::string& path, int error) {
    throw LevelFileError(what + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::string ReadAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FailErrno("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        FailErrno("cannot read", path, error);
    }
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        FailErrno("cannot read", path, EISDIR);
    }
    std::string text;
    // The size only guides the reservation. The loop reads until end of file, so a file that
    // reports 0 or grows meanwhile is still read on.
    if (info.st_size > 0) {
        text.reserve(static_cast<size_t>(info.st_size));
        AdviseHugePages(text.data(), text.capacity());
    }
    // Reading through a small chunk touches the text's memory once; reading straight into it
    // would need resize() to clear it first.
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            FailErrno("cannot read", path, error);
        }
        if (got == 0) break;
        text.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

void WriteAtomically(const std::string& path, std::string_view text) {
    // The temporary name does not end in ".json" or ".txt", so no listing ever shows it.
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FailErrno("cannot write", path, errno);
    // Only for failures while fd is open; after close has been called, the steps below clean up by
    // themselves so that fd is not closed twice.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        FailErrno("cannot write", path, error);
    };
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was accepted.
        ssize_t put = ::write(fd, data, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
    // Flushed before the rename, so that path does not come to name contents that have not reached
    // the disk.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        FailErrno("cannot write", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        FailErrno("cannot write", path, error);
    }
}

void AdviseHugePages(const void* data, size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr size_t kAdvisedBytes = size_t{32} << 20;
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (size < kAdvisedBytes) return;
    // Only whole huge pages inside the buffer.
    uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    // The start rounds up and the end down: 32 MiB beginning 1 MiB past a boundary leaves 30 MiB,
    // or 15 huge pages.
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
#else
    (void)data;
    (void)size;
#endif
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder adds no slash, so "" and "a.json" stay the relative "a.json" instead of
    // becoming "/a.json".
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

}  // namespace vantorra::file_io
