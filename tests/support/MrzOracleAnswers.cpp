// The answers of an outside ICAO 9303 implementation, recorded once: the npm package "mrz" 5.0.2
// run with node on the zones of GenerateZone (seed 9303, 10000 zones; see MrzOracleAnswers.h).
// The test MRZNodeOracle.RecordedAnswersMatchThePackage records them again when the package is
// at hand.
#include "MrzOracleAnswers.h"

namespace testsupport {

// This value ties the verdicts to the zones they were recorded on: Fnv1a64 of MrzOracleZoneText of
// MrzOracleZones has to equal it. A change to the generator, the seed, the count or the text
// format alters that hash, and the verdicts below then no longer belong to the zones. The extern
// declaration in the header gives this constant external linkage, which a const at namespace scope
// would not have by itself.
const uint64_t kMrzOracleZonesHash = 0xd0174627cdd05d94ULL;

// The adjacent literals join into one string without separators, so a character's position is its
// only link to a zone. Inserting or dropping a single character would shift the answers of all
// zones after it. The string has static storage, so callers must not free it. Decode a character
// with MrzOracleBits, giving it five checks for zones of kind 3 and four for the others.
const char* MrzOracleVerdicts() {
    return
    "f5v7fdf6v7fvf7v6fbf7v3fvf6vff7ffv6fef7vffvffvffbf6vff7ffv7fef6v6fbf7v7f7f3v7fvf7v7fef6v6fvf6v5f7f6v6"
    "fbffv7fvf5v7fbf3v7fvf3v3f7ffv7fbf6vffef6vffbffv6fvf6v7fvffv3fdf3v7fef7v7fbffvffvf6vffeffv5f7ffv3fvf6"
    "v3fef3vffbf6v5f7f7v7fef5vffvf6v7fnf6vff7f5vffeffv7fdffv7f7f3v5fdf3v7fef6vffef5vffef5vffef6v6fef6v7f7"
    "f6v3fdf3vffdf5v6fdffv5fdf6vffef5vff7f7v6f7ffv5fff7v3fbf6vffdf7vff7f6v7f7f3v7feffv3fef6v5f7f5v7fef7v7"
    "fdf5vffef5v7fbf6v7fef6v7fbffv5fdf7vffvf7v7fbf7v5fdf6v7f7f7v6fvf6v6fvf3v7fdffv6fvf6v7frf6v7f7f7v7f7f6"
    "vff7f7v6f7f7v7fdf6v6f7f6v6fvf7v7frf5v7fvffv7fef7vffvf6v5f7ffv7fvf7vffbf6v7fvf7vff7f7v7ffffv7fef3v6fv"
    "f3v7feffv6f7f3vffff7vffbf3v7fvffv7f7f7vffvf7vff7ffvffbffv6fdf5v6fbf5v7fdf5vffef5v7fvf3vffbf6v7fef6vf"
    "fdf7vffef3vff7f3v7fbf5vff7f3v3fbf6vff7f6v3feffvff7f7v7feffv7fvf5v6f7f6v7fef7vffff3v6f7ffv5fdf5v5fef6"
    "vffeffv3fef3v7f7f3vffef6v7f7f7v7fvffv7f7ffvffeffv5fdf3vffbf6v7f7f3vffvf3v7fdffvffbffv7f7f5v7f7ffv7fd"
    "f6v5fvf3vff7f6v6f7f7v7fbf5v6fvffv7fdf6v6f7f6v6f7f7v7fbf3v7fvf6v5feffvffeffv7fvf5v7fef5v3f7f6v7fbf6vf"
    "fvf6vffdf6v7fbf5v7fvf7v6fvf3vffef6v7fbf3v6fbf3v6fvf5v6fdf7v7f7f7vffvf7v5fdffv7f7ffv5fvf6vff7f6v3fvf3"
    "v5fff5v7fvf3v7fef6v6fvf7vffbf6v7fdf3v6fff6v7feffvffef3vff7f5v3f7f6v7f7f5v6f7f3v6fbf7v6fvf7vffbf6vffe"
    "ffv6f7ffvffeffv6fef3vffrf3vff7f5v7f7f6v5fvf3v7f7f6v3fvf7v6f7f3v3fef7v5fdf6v7fef5v6fvf5v7fbf3v3feffv7"
    "f7f3v3f7f5v7fvf6v7f7ffv5f7f5v7fvffvffbf6v7f7f6v6fvf3v3fef5v3fbf7v7fvffv7fvffv7fdf7v7fvf3v7fdf6vffbf7"
    "v7f7f7vffef6v3fvf7vffvf7v3fbf6vffef7vffbf7v7feffv3fef6v7f7f6v5fdf3v3fvf3v7f7f5vffef6v7fdffv6fef7vffd"
    "f5v7fef7v7fbf7v7f7f5v5fdf5vffbf6v7f7f7v7fdf3vffdf6vffeffv7fef6v7f7ffv7f7f7v7f7ffv6fef7v3fef3vffvf5v6"
    "f7f5v5fdf5v7fef6v7f7f5v3f7f3v7f7f7v7fdffv7fbf7v6fdffv6fdf6v7f7f6v7fbf6v7f7f3v5f7ffv6fef3v7fvffv7fef6"
    "v5fbf7v7f7f7v7f7f7v7f7f3v3f7f3vffdf7v3fvf7v5fdf3v5fvffv6f7ffvff7f6v7fdffv3fdf3v7f7ffv7fvf5v6fuf6v7f7"
    "ffv7f7ffv5fbf6v7fdf5v6f7f6v6fdf5v7fbf5v7f7f3vff7f7vffdffv7fbf5vff7ffv7fbf5v3fvf3v3f7f7v6feffvff7f5v7"
    "feffv7fdffvffeffv5fdf6v7fdf3vffef3vffef7v7fef5v6fvf7vffvffvffbf6v3fbf5v3fff7vffeffvffvf5v5fvffvffeff"
    "vffdf6vffdffvffvf5v3f7f6v3f7f3vffef5v3f7ffvff7f5v7f7f3v7fdf7vffbf5v6fbf7v5fvf3v7fvf7v5f7ffvffef6v5fb"
    "f7v5fvf3v7fbf6v7fbffv7fdf6vffbf6v7f7f6v6fbffv5f7f7v3feffv6f7f7v7fbf7v7fdf5vffnffv7f7f3v7fef3v6feffvf"
    "f7f6v7f7f3v7fbf3vff7f5v5fbf6v7frffv7fvf7v6fdf7vffdf3v6fbf3v7f7f5vffvf6v5fef6v7fbf7v3f7f6v7fef3vffeff"
    "v7fvf7v6fbf3vffvf7v6f7ffvffvf5v7fdf7v7fvf3v5f7f3vffef5vffvf6v7fdffv7fef6v7fdf6vffvf7v7fvf5v6fvf3v7f7"
    "f5v5fef6v5f7f6v3f7f6v3fef5vffeffv5fbf7v7f7f7v6fdf6v7f7f3v6fbf3v7fbffv5f7f5v7fvffv5fdffv3fvf3vff7f5v6"
    "f7f7v7fdf5v3fdf5v3fdffv3fef3v7fvf7v3f7f3vffef3v6fbf5v7fvffv7f7f7vffvf7vffvf7v3f7f7v7fvf5v7fvf7v7f7f6"
    "v7f7ffv3fef7vffef7v7f7f6v6frf6v6fvf6v3fvffvffvf6v5fvffv7fef7v7feffv6f7f6v7feffv6f7f7v3f7f5vffvffv6f7"
    "f3v7fbf3vff7f6vffdf5vffef7v7f7f7v6f7f3v3fbf5vff7f7vffdf6v7fbf7v5f7f7v7fdf5v7fef5v6f7f7v7fdffv6fbffv7"
    "fdf6v7f7f7v3fef5v7fdf7v5fef7v6fvf7v6fdf3v7f7ffv5fvf5v7fef6v3fff6v7fef7vffef7v7fvf6v7fef3v7f7f6v7fff6"
    "vff7ffvff7ffv7fef6v7fef3v5fff3v7fef6v7f7ffv7fdf6vffbf6v5f7f6v7fdffvff7f6v7f7ffv7fdf6v3fvf7v7f7f6v7f7"
    "ffv7fdf6v7fff5v7ffffv5fvf3v3fbffv7fef3v7fef7vff7f6vffbf3v7fef6v7f7ffv7f7f7v7fvf7v7fvf7vff7f7v7f7f6vf"
    "fvf6v7f7f7v7fdf7v6f7f3v5feffvffvf6v6f7f6v5f7f7vffef7v7fvf3v6f7ffv7fbf7v3fvf7v5f7f5v6fdf7vffbf5v7fbf3"
    "vff7ffv3fdf3v7fbf6vef7f6vffef5v5fbffvffef7v5fvf7v6fvf7v6fvf3v5f7f5v7f7f7v7fef6v6fvffv6fdffv3f7ffv7f7"
    "f3vffbf5v6f7ffv7fvf7v7fef7vff7f6v7fef3v6fvf6vffef3v5fvffv6fef6v5f7ffv6fvf3v3fvf3v6fvf6v6feffv7f7f7v3"
    "f7f7v6f7f7v6f7f5v6fdffv7fbf7v7f7f5vff7ffv3fbf3v3f7ffv7f7ffv5f7f6v7f7f5v7fef7vff7f6v7f7f7v3fvf6v6f7f7"
    "v5fef5vffdf5vffdfdv7feffv6f7f7v7feffv5fvffv7fff7v7fbf6v7f7f7vff7f6v7fbf6vffeffv6fef3v7feffv7fef5v7fe"
    "f6vffeffvff7f6v3fbf6vdf7ffv7fbf6v7fbf6v3f7ffv7fvf5v7fef3v5fbf3v3f7f3v7fdf7vffbf5v6fvf5v6fvf7vffvf6vf"
    "fef6vffef7vffvf7vff7f6v6f7f3v6ftf3v7fbf5v7f7ffv7fdf6vffvf7vffvffv6f7f7v7fef5v3f7ffv7fvf7v7f7f5v3fvff"
    "vffef6v7f7f7v7fbf5v5fvffvffvf3v7fdf3v7fvf7vffvf3vffvffv7fdf5vffdf6v6fef6v7fef6v5ffffv5fbffv7fbf6v6fd"
    "f3vff7f6v7fdf7v7fdf6vff7f5v7f7f5v7f7f3v7fvffv7fdf5v6fvf7vffef6v7fbf6vffbf5v7fef7vffeffv7f7f7v7feffv7"
    "fef6vff7f7v7fbf6vffef3v3fvffv6fvf3v7fef6vffef5v3fef7vff7f7v7f7f6v5fvf6vff7f7v7fef3v5fbf3v5fdf6v3fdf5"
    "v7f7ffv7fef7v6f7f5v3fff7v7fef3v7f7ffvffef5v7fef5vff7f5v7feffv5f7ffvffef7vffvf5v6fvffv7fbf5v6fvf6v7fe"
    "ffv3fbf5v5fbf5v3f7ffv7f7ffvffdf7v7fdf3v7fef3v7f7f6v7f7ffv7fvf7v7fdf3v7f7f6vffbf7v6f7f3v7f7ffv3fdf6vf"
    "f7f3vff7f5v7fdf3v7f7f7v7f7f3v5fef6v3f7f3v7f7f5v6f7f6v7fff5v5f7f6vff7f5v3fbf6vffbf6vffef7vffef5vffvf6"
    "vffef5v3fdf5v7fbf7v6fbffv3fvffv7fef3vff7f6v7fbf7v7f7ffvffvf7v6f7ffv7fef3v7fvf3v7fdffv7fdffvff7f7vffb"
    "f5v3f7f3vffbffv6f7f5v3fbf6vffbf5vfffffv7f7f3v3f7f6vff7f3vffvf6v5fvf6v7fbf6v6fvf3v5f7f5vffef5v5fvf3v3"
    "fef6vffbf3v5f7f3v7fbf5vffef6v6fvffv7fef5v3fef6v6fef3v6fvffvff7f7v7f7f7v5fdffv7fvf3vffbf6vffdf6vffef5"
    "v7fbf5v7fvf7v7fef5v5f7f7v6fbffvffbf6vffdf3v5fef6v6fef3v5fdf5v3f7f3v7f7f6v7f7f7v7fbf3v3fbf7v5fvf7v6fe"
    "f7v7f7f6v7fff3vff7f6v3f7f7v7f7f3v6feffv3f7f6v7feffv7fef5vff7ffvffef6v7fdf7vffbf3v7fdffv7f7ffv5fvffv7"
    "fbf5v7fbf5v6feffvffvf6v5f7ffv7f7ffv7feffv7f7f5v6f7f6v5f7f5v3f7f6v3fvf3v6fdf3v7f7ffvff7f5vff7f6vff7f3"
    "v7feffv7fvf7v3fbf6v7f7f7vff7f5v5f7f5v7fef7v5fef7v6fef3v5fef3vffvf6v7fdffv7f7f3v7feffv5fvf6v5fuf6v7f7"
    "f7v7fef6vff7f7v5f7f6v7fdf7vffff3v7fef6v7fef7v6fbf7v7fdf6v5fff6v5feffv6fvf3v7fvf6v7fbf3v7feffv6fdf7v7"
    "f7f5v7fef5v5fef6v7f7ffv7f7f6v5f7f6vffbf6vffef3v7fdf5v3fef7vff7ffvffef3v7fbffv7fvf3vff7f6v7f7ffvff7ff"
    "vff7f6v5feffv7f7f7vff7ffvffef6vffbf7v7f7f6v7fvf5vffef5v7fbf6v5fbf5v7fef6v5fbf7vffvf6v5f7f6v5fdf5v6fe"
    "f6v7fvf5v7fdf6v6fvf3v3f7f3v3fef5v5feffv6feffvffbf6v7fff7v7fdf3v7f7f5v6fbf5vffvffv7fef7vffef6v7f7f3v6"
    "fdf3vffbf6v7feffvffvffv3f7f5v5fvffv7fbf5v7f7ffv3f7f3v3fdf7v6fef6v5f7f5v7f7ffv7fef3v7f7ffv5f7f3v7fvf3"
    "v7fdf3v3f7f3v7ffffv5f7ffv7fdf7vffvf6vffeffv5fvf3v7f7f7v5feffvffvf7v6fvf5v3fef5v6fdf7v7fbf3v6fef5v3fe"
    "f7v5fef6v7fdf3vffvffv7f7f5v3fbf3v3f7ffv7f7f7v6fef6v5feffv5f7ffvffdffv7fbf5vffdf5vff7f6v7fvf7v7fvf3vf"
    "fvf7v7f7f6v7f7ffv6fdf7vffef6vffbf6v7fef3vff7f6v7fdf3vff7f7vefeffv7fbf6v7fdf7v7f7ffv7fbf3vffeffv7fdf5"
    "vffdf3v7fdf6vffeffv7f7f6v6fdf6v7fvffv7fvf7v6f7f6v7f7ffvffdf3vffef7vffbf3v7f7f6v5fef5v7fef3v5f7ffv3f7"
    "f7vff7f6vffef5v7fef7v7f7f5v5f7f6v6f7f7v7f7f5v7fvf5vff7ffv3fdffv7feffv7f7f6v3fef5vffff5v5fbffv6fvf7v7"
    "fef7v7fvffv6f7f6v3f7ffv3fvf5v7fef6v6fef5v5f7f6v6f7ffvffbf7v6fvf7vffef6v3fef5vffnf5v5f7f6v7fdf7vffdf3"
    "v3f7f3v7f7f7v7fbf3vff7f7v7f7f3v6fef6v6fvf6v7fef5v7fdf7v6frf6vffeffv5fbf7v3fdf6v7fvffvdf7f5v6fef5v5fe"
    "ffv6f7ffvffvf7v3fbffv5fvf3v6fdf7v7f7f5vffef5v6f7ffvffbf7v7fdf6v5f7ffvffdf3vff7ffvffef6v6f7f3v7feffv7"
    "feffv3fvf3v5f7ffvffef5v7fbf7v7fef7v3fdf7vffdf5v3fef6v6fef7v7fdf3vff7f3vffvf7v6feffv5feffv3fvffv7fvff"
    "vffeffv7f7f3v6fef6vffef3v3fdf3v5fef6v7fvf5vffbffv7f7ffv6fef7v3fef3v5fvf7v7fvf5v3fef6vff7f5v7fbf3v7f7"
    "f6v5fvf5v3f7f6v7fvf3vff7f7vffbffv7fvf6v7fbf6vffvffv6fef3v6f7ffv3f7f5v7fvffv5fbf6v7fef6v5f7f5vfffffv5"
    "f7f6v6fvf7v7f7f7vffdf3v7fvf5vffeffv5fvf3v7fef7vffff3v7fvf3vff7f7vffdf6vff7f6v6f7f6v3fbf7v7fdf7v7fef3"
    "v3fef7v7fdf7v5fbf5v7fvf6v7fbffv7f7f3v3fvf6v7feffv6fdffv5fef5v5feffv7ffffvffvf3vffdf3vffvf7v7fbf3vffe"
    "f5v3f7f5v7fdffv6f7f7vffvf7vffeffv3fdffv5f7f6v7fvf5v3fbf5v6fbf7v7fvf5v6fvf6v5f7f6v7fvf7vff7f6v7fdf3vf"
    "fdf5vffeffv7fvf5v7fdf3v7fbffv7f7f3v7f7f7v5fvffv6fbf6v3f7f6v5fbffv6frf3v7fdf6v7fdf3v6f7f7v3fvffv7fbf5"
    "vffvffvffeffv7fvf6v7feffv7fvf6v7fef3v5fuf7vffef6vffdf7v7fdf6v7fbffv7fbf7v6f7f3v7f7f7vff7ffv7fef3v7fv"
    "f7v6f7f5v7fef7vffbf7v5fvf7v7f7f5vffvf7vffbf7vffbf6v5f7ffv3fdf7v6fef5v7fef5v7fbf7v7f7f5vffef5v3fdf5v6"
    "fvffv3fdf5vffvf5v5f7f7v7fdf3v7f7f5vff7f3v7fff7v7fef6v6fef7vff7f5v7fdf7v5fvf3v7fbffv7fdf6v7f7f6v5f7ff"
    "v7fbf3v6fdffv3fef6v7fdf3v7fef7v6fbf6v7fvf6v7fdf5v3fdffvffbffvffdf3v7fdf6v6f7f5v6fdffv7f7f3v7f7f5v3fb"
    "ffvffff6v6fef5v3fdf5v6fef5v7f7f3vffeffv6fdffv7fef5v7fef6v6fdf5v7fef5v6fvf5v7fef7v6fef5vffdf6v7fbf6v5"
    "fbf7v5f7f6v3fvf7vffvf3vffvffv6f7f3v5fdf7v7f7ffv7fef6v6fvf6v6f7f6vffbffvff7f6v6fef6v3f7ffv7fef7v7ftf3"
    "v7fef5v7f7ffv7fbf6v6fbf6v7f7f6v7f7f6v3fbf7vffef5vffdf6v7fef6vffbf6v6f7f5v7f7ffv5fvffvffff3v6fvf5v5fe"
    "f3v5feffv7fbffvffvffvffvffv7feffvffvf3vffeffvff7f7v7f7f5v7f7f6v5f7ffv7fef6v7f7f3v7fef6vff7f5v7fbf7v6"
    "f7f5v3fvf6v7f7f6v5fef6v7f7f7v6fdf5v5fdf6v6feffv5fvf5v7fef3v3fvf5v3f7f3v5fdffv7fbf6v5fvffv3fvf6v7fvf5"
    "v6f7f5v7f7f5v7fdf6vffdf3vff7ffv3f7f6v3f7ffvff7ffvffvf7vffbf7v5fvffvff7ffv7f7f6v7fvf6v7f7f3v7fef7v3ff"
    "f6v3fdffv7f7f7v6f7ffv7fef6v7fef5v7fbf7v5feffv5fbf7v7fff5vffdf6v5fbf3v3fbf6v6fef3v7f7f6vffdf5v5fbffv3"
    "f7f3v7fef3v7fff3vffef3v3fef6vffdf5v7fbf6vff7f5v7fvf7v7fvf7v5fef5v5f7ffvffef3vffff7v7f7ffv7fvffvff7f3"
    "v5fef3vffvf5v7feffv7fvf6v7f7f5v7f7f5vffef5vffdf7v7f7f6v7fdffv5f7ffv5feffvffbf3vff7f7vffef7v7f7f6vffd"
    "f7v7fvffv7fvf7vffvf7vffbf6v3f7ffv7fdf7v7fdf6v7f7f5v3f7f7v7f7f7v7fbf6v3f7ffv7ffffv7fvf5vffef7v7fbf7v6"
    "f7f5vffeffv7fvf6v7fvf6v6feffv3fbf7v5f7f6v5fvf6vffef6v6f7f6v3f7f5v5f7fev7fdf3v7f7f7v7fdffv6fff6v7fff7"
    "v3f7ffv7fvf5v3f7f7v3f7f3vffeffv6fvf7v7fef6v5fff3v6f7f6vffvf3v7fdf5v6fdf6v7f7f7v3fbf3v6fvffv7f7f5v5fe"
    "f5v7fef3vffdffv6feffv6f7f6v3fvf7v7fvf5v7f7f3v7fdf3v5fvf7v6fbf6v5fbf6vffvffv5fef5vffdf3v6fbf6vffvffv7"
    "f7f3v7fvf3vffef3vff7f5v7f7f3v5fvffv7fef6vffbffv3f7f7v7fdffv7f7ffv7fbf5vff7f7v7fef3vffbf6vffef7v7fbf3"
    "v7fef3v5f7f5v5f7ffv7fdf3vffdf5v3fvf5v3fef6v5fdffv7fef6v5fef6v7fef3vffbf7v3frf6vffef7v3f7f5vffef5v7fv"
    "f3v6fef3v7fbf3v6fbffv7fvf6v7fbf5v6fff6vff7ffv3fvffv7f7f7v7f7f7v3feffv6f7f5v7fdf6v6f7f3v7fvf6vffef3v3"
    "fbf5vefbf6v6fef5v7fvffv7fvf7v6f7f7v7fvffv6f7f6v3f7f5v5fvf5v5fvf6v7fdf5vffbf3v6f7fdv7fef6vfffffv3f7f6"
    "v7f7f5v6f7f3v3fef5vffef7v5fdf6v6ffffv7fbf5v3f7f5vff7f5v3fvf3v6fdf6v7fdf6vffdf6vffdf3v3f7f5v6fvffv6fv"
    "f5v7fbf6v3f7f7v6fvf3vffvf7vffvf7v7f7f7v3fdf6v7fbf5v7fbf3vffef6v3fbf6v6fdf7v7fbffv7fdf6v6fdf6vffef6vf"
    "fdf3vffbffvffdf7vffdf3v7fbffv3f7f6vffef5v6f7f3v7f7f5v7fdf5v6fef7v5fdf3v3f7f3v6f7f5vff7f7v7f7f6v7ffff"
    "v5fdf6vffef7v7fvf7v7fvf5v6fbf7vffef6vffbf7v6f7f5v7feffvffef5v7fefev7fef5v6fef6vff7f5v5fbf7v7fef5v7fe"
    "f7v6fef6v7fdf3v5f7f6v6fbffvffbf6v7f7f3v3fdf5v3fbffvffbf6v6fef3v3f7f5v7fvf7v3f7f3v7fdf3v7fvf5v7f7ffv3"
    "fdf5v7f7f6v6f7f5vff7ffv7feffv3fff3vffvf6v7fvf6v3f7f5v7f7f7vff7ffv6f7f7v7f7f6v6f7f3vff7f5v7f7ffv3fff7"
    "v3feffvffbf3vffdf6v6f7ffv5fdf7v7f7f7v7fef6vffef6v7fdf6vfffffvff7f5v6fvf6v7fbffv6f7ffvffvf6vffef7v7fe"
    "f3v7f7f5v7fdffv3fbf7v7fvf6v3f7f5vffdf7vffdffv5fbffv7fdf3v6fvf5v7fdf5vffef7v7f7f3v7f7ffv7ftf3v7fdf3v3";
}

}  // namespace testsupport

namespace testsupport {

namespace {
// A digit's index is its value: '0' to '9' stand for 0 to 9 and 'a' to 'v' for 10 to 31, which
// covers every combination of five bits. Upper-case letters are absent, which leaves 'E' free as
// MrzOracleCode's mark for bad input.
const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
}  // namespace

// One generator runs through the whole list, so a zone depends on the draws of all zones before
// it. Zone 500 cannot be made alone, and one additional draw in GenerateZone would change the
// zones that follow.
std::vector<GeneratedZone> MrzOracleZones() {
    std::mt19937 random(kMrzOracleSeed);
    std::vector<GeneratedZone> zones;
    // Kind and change repeat together every six zones: kinds 1, 2, 3, 1, 2, 3 with the change on
    // the second, fourth and sixth. Since 3 and 2 share no factor, each kind occurs both intact
    // and changed.
    for (int n = 0; n < kMrzOracleZoneCount; ++n) zones.push_back(GenerateZone(random, n % 3 + 1, n % 2 == 1));
    return zones;
}

// The result is hashed byte for byte, so separators and the final newline are part of the format.
// A zone of the lines "AB" and "CD" gives "AB|CD" and a newline.
std::string MrzOracleZoneText(const std::vector<GeneratedZone>& zones) {
    std::string text;
    for (const GeneratedZone& zone : zones) {
        // The bar goes before every line but the first, so none trails at the end of a zone.
        for (size_t i = 0; i < zone.lines.size(); ++i) text += (i ? "|" : "") + zone.lines[i];
        text += '\n';
    }
    return text;
}

// The hash serves to notice a changed text, not to protect it. An empty text returns the starting
// value unchanged.
uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    // Reading the characters as unsigned keeps a byte above 127 from being sign-extended, which
    // would flip the upper 56 bits of the hash in the next step.
    for (unsigned char c : text) {
        // The exclusive or comes before the multiplication; the other order is plain FNV-1 and
        // gives different values. The product wraps modulo 2 to the 64th, as the hash intends.
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The lowest bit comes first, so character i of the result is check i. The count matters because
// the code does not hold it: '7' gives "1110" for four checks and "11100" for five. Bits of the
// code beyond count are dropped.
std::string MrzOracleBits(char code, int count) {
    const std::string digits = kDigits;
    // Searching a std::string rather than the array leaves out the terminating zero, so a zero
    // character is not taken for a digit of value 32.
    const size_t value = digits.find(code);
    // An unknown code gives an empty string whatever the count, which a caller can tell from real
    // verdicts as long as count is above zero. MrzOracleCode's 'E' ends here too.
    if (value == std::string::npos) return std::string();
    std::string bits;
    for (int i = 0; i < count; ++i) bits += (value >> i) & 1 ? '1' : '0';
    return bits;
}

// The inverse of MrzOracleBits for one to five characters. For example, "11101" gives 1 + 2 + 4 +
// 16 = 23, which is 'n', and MrzOracleBits('n', 5) gives "11101" again. An empty string has value
// 0 and becomes '0'.
char MrzOracleCode(const std::string& bits) {
    size_t value = 0;
    // Any character other than '1' counts as 0 here; the next statement is what rejects it.
    for (size_t i = 0; i < bits.size(); ++i) value |= static_cast<size_t>(bits[i] == '1') << i;
    // The length test is made before the table is indexed: five bits reach 31 at most, the last
    // digit. Longer strings, or ones with other characters, give 'E'.
    return bits.size() <= 5 && bits.find_first_not_of("01") == std::string::npos ? kDigits[value] : 'E';
}

}  // namespace testsupport
