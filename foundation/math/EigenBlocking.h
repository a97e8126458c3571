// Eigen's matrix products sum in blocks sized to the processor's caches, which it reads from the
// processor: the same product summed in other blocks differs in its last bits, and what is learned
// from it (the projection of a recognition dictionary, of an image classifier) differs from one
// machine to the next, every reading with it.  The learning code fixes the blocks to one set of
// sizes before its products, so that the same input gives the same files on every machine.
#pragma once

#include <Eigen/Core>

namespace foundation {

// Eigen's blocking as for caches of 48 KiB (first level), 1.25 MiB (second) and 54 MiB (third),
// whatever the processor's.
inline void FixEigenBlocking() { Eigen::setCpuCacheSizes(48 * 1024, 1280 * 1024, 54 * 1024 * 1024); }

}  // namespace foundation
