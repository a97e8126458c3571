// The recognition dictionary of the built-in grey recognisers (".lib" files) and its parsed view.
//
// File layout (little-endian; offsets from the start of the file).  Header: ten signed 32-bit
// offsets: 0 projection section (always 40), 1 cluster section, 2 code table, 3 distance-table
// block, 4 class block, 5 a section recognition does not read, 6 an optional second template
// set, 7 unused, 8 info block, 9 end of the info block.
//   info block     16-bit words: 1 format version, 5 extra projection shift, 6 option bits
//                  (bit 1: 32-bit class masks, bit 4: second template set present), 7 mode
//   projection     class count m (u16), skip (u16), raw count t (s16), projected count u (s16),
//                  u x t s16 weights, a gap (64 bytes for versions above 1087, 66 for 1024..1087,
//                  else `skip` bytes), then m x u signed-byte class templates
//   clusters       count K (s16), K x u signed-byte centres, K + 1 u16 member starts (16-bit,
//                  wrapping once: from the first start smaller than its predecessor on, each
//                  start means its value + 65536), then u16 class numbers
//   code table     m u16 character codes (0: the class never answers)
//   distance table u16 entries for differences -126..383, the entry for 0 lying 544 bytes
//                  after the block's start
//   class block    m s16 biases, then m class masks (u16, or u32 with option bit 1)
//
// The parser checks what the format promises (word 0 is 40, the order of words 3 to 6 and 8, 9)
// and, before anything is used, that every section lies inside the file, that member numbers
// name classes, that the starts rise and that the raw count matches the feature mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace libRURuzuKernal {

// Failure codes of the parser (internal; Init answers 1 for all of them).
enum GrayLibError {
    kGrayLibOk = 0,
    kGrayLibBadHeader = 7,
    kGrayLibOrder3 = 20,
    kGrayLibOrder4 = 21,
    kGrayLibOrder5 = 22,
    kGrayLibOrder8 = 25,
    kGrayLibBadMode = 48,
    kGrayLibTruncated = 60,  // a section reaches past the end of the file
    kGrayLibBadValue = 61,   // a count, member number, start or shift out of range
};

constexpr int kGrayDistanceMin = -126;
constexpr int kGrayDistanceMax = 383;
constexpr int kGrayDistanceZeroOffset = 544;
constexpr int kGrayOptionWideMasks = 0x2;
constexpr int kGrayOptionSecondSet = 0x10;
constexpr int kGrayCoarseFeatures = 48;

// The parsed dictionary and the matcher's settings.
struct GrayDictionary {
    int nCandidates = 10;        // candidates answered
    int nKeptClusters = 6;       // clusters kept by the coarse search
    uint32_t nRecogRange = 512;  // class mask of the current read
    int nOptions = 0;
    int nMode = 0;               // feature mode (257, 258, 513, 514)
    int nShift = 8;              // projection shift
    int nVersion = 0;
    int nFlagCount = 0;

    int m = 0;  // classes
    int t = 0;  // raw features
    int u = 0;  // projected features
    int K = 0;  // clusters
    std::vector<int16_t> weights;       // u x t, row i for projected feature i
    std::vector<int8_t> templates;      // m x u
    std::vector<int8_t> centres;        // K x u
    std::vector<uint32_t> starts;       // K + 1, wrap resolved
    std::vector<uint16_t> members;      // class numbers, each below m
    std::vector<uint16_t> codes;        // m
    std::vector<uint16_t> distance;     // entry for difference d at d - kGrayDistanceMin
    bool bL1Distance = false;           // every entry is |d - 128|: differences of the bytes
    std::vector<int16_t> biases;        // m
    std::vector<uint32_t> masks;        // m, zero-extended when 16 bits wide

    bool WideMasks() const { return (nOptions & kGrayOptionWideMasks) != 0; }
    uint16_t Distance(int d) const { return distance[size_t(d - kGrayDistanceMin)]; }
};

// Parses a whole file's bytes into dict.  Returns kGrayLibOk or a failure code; on failure dict
// is left with its defaults.
int ParseGrayDictionary(const unsigned char* data, size_t size, GrayDictionary& dict);

}  // namespace libRURuzuKernal
