// Opening files that are read whole: only a regular file opens.  A FIFO, a device or a link to one
// (a picture named "a.jpg" that is a FIFO, a model file linked to /dev/zero) would block the
// reader or feed it without end; such a path is refused as if it did not exist.
#pragma once

#include <cstdint>
#include <cstdio>

namespace foundation {

// Largest model file read (classifier SVM and PCA models, recogniser dictionaries); the sample
// data directory's take a few megabytes.
constexpr uint64_t kMaxModelFileBytes = uint64_t(256) << 20;

// Opens path for reading (mode "r" or "rb") when it names a regular file of at most maxBytes
// bytes; null otherwise.  The open never blocks on a FIFO.
std::FILE* OpenRegularFile(const char* path, const char* mode, uint64_t maxBytes = UINT64_MAX);

// True when path names a regular file (links followed) of at most maxBytes bytes.
bool IsRegularFileWithin(const char* path, uint64_t maxBytes);

}  // namespace foundation
