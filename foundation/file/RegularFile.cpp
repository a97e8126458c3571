/*
 * Opens files by descriptor first and judges them with fstat afterwards, so that the check and the
 * returned stream concern the same file even if the path changes in between. Both openers then
 * clear O_NONBLOCK and hand the descriptor to a stdio stream, whose fclose releases it. A file
 * refused after opening is closed and its reason left in errno, which OpenFailureReason can turn
 * into text.
 */
#include "foundation/file/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

bool RegularWithin(const struct stat& info, uint64_t maxBytes) {
    // The sign test must precede the cast: a size of -1 would become UINT64_MAX and pass the
    // default limit.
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
        // Set after close, which may itself change errno.
        errno = reason;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, mode);
    // A failed fdopen leaves the descriptor open, so it is closed here.
    if (!file) ::close(fd);
    return file;
}

std::FILE* OpenOwnRegularFile(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (mode[0]) {
        case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
        // O_TRUNC is left out because open would apply it before the type check; ftruncate below
        // does the emptying.
        case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT; break;
        case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: errno = EINVAL; return nullptr;
    }
    const int fd = ::open(path, flags, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return nullptr;
    }
    if (mode[0] == 'w' && ::ftruncate(fd, 0) != 0) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
}

std::string OpenFailureReason(int error) {
    // OpenRegularFile sets these codes itself after a successful open; EFBIG, for example, gives
    // "cannot read the file", ENOENT "cannot open the file".
    const bool opens = error == EISDIR || error == ENXIO || error == EFBIG;
    return std::string(opens ? "cannot read the file (" : "cannot open the file (") + std::strerror(error) + ")";
}

bool IsRegularFileWithin(const char* path, uint64_t maxBytes) {
    struct stat info {};
    // Checks the path only at this moment; a later open may meet another file.
    return path && *path && ::stat(path, &info) == 0 && RegularWithin(info, maxBytes);
}

}  // namespace foundation
