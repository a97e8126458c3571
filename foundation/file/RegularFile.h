// Opening files that are read whole: only a regular file opens.  A FIFO, a device or a link to one
// (a picture named "a.jpg" that is a FIFO, a model file linked to /dev/zero) would block the
// reader or feed it without end; such a path is refused as if it did not exist.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace foundation {

// Largest model file read (classifier SVM and PCA models, recogniser dictionaries); the sample
// data directory's take a few megabytes.
constexpr uint64_t kMaxModelFileBytes = uint64_t(256) << 20;

// Opens path for reading (mode "r" or "rb") when it names a regular file of at most maxBytes
// bytes; null otherwise.  The open never blocks on a FIFO.
std::FILE* OpenRegularFile(const char* path, const char* mode, uint64_t maxBytes = UINT64_MAX);

// Opens path with the fopen mode ("r", "w" or "a", "b" and "+" allowed) when it names a regular
// file; "w" and "a" create a missing one.  A link in the path's last part is not followed, the open
// never blocks on a FIFO, and "w" empties the file only once it is known to be a regular file
// (a FIFO, a device or a link keeps its content).  Null otherwise, with errno telling why (ELOOP
// for a link, ENXIO for another kind of file).  For files the library writes where it is told
// to (its log), so that a name planted there cannot redirect or hold the writes.
std::FILE* OpenOwnRegularFile(const char* path, const char* mode);

// Why OpenRegularFile refused a file, from its errno: "cannot open the file (No such file or
// directory)", or for a folder, a FIFO or a device (which open but are no file to read) "cannot
// read the file (Is a directory)" and the like.
std::string OpenFailureReason(int error);

// True when path names a regular file (links followed) of at most maxBytes bytes.
bool IsRegularFileWithin(const char* path, uint64_t maxBytes);

}  // namespace foundation
