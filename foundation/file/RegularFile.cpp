#include "foundation/file/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

bool RegularWithin(const struct stat& info, uint64_t maxBytes) {
    return S_ISREG(info.st_mode) && info.st_size >= 0 && static_cast<uint64_t>(info.st_size) <= maxBytes;
}

}  // namespace

std::FILE* OpenRegularFile(const char* path, const char* mode, uint64_t maxBytes) {
    if (!path || !*path || !mode || mode[0] != 'r') return nullptr;
    // Opened without blocking, so that a FIFO without a writer cannot hold the caller.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !RegularWithin(info, maxBytes)) {
        // errno says why: a folder, another kind of file, or a file over the size.
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? EFBIG : ENXIO;
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
}

bool IsRegularFileWithin(const char* path, uint64_t maxBytes) {
    struct stat info {};
    return path && *path && ::stat(path, &info) == 0 && RegularWithin(info, maxBytes);
}

}  // namespace foundation
