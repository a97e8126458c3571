// The grey character matcher (see GrayMatcher.h).
#include "kernel/engines/GrayMatcher.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imagelib/VectorClones.h"
#include "kernel/engines/GrayFeature.h"

namespace libRURuzuKernal {
namespace {

struct Slot {
    int distance = kGrayEmptyDistance;
    uint16_t code = kGrayEmptyCode;
    int cls = -1;
};

// Sum of distance-table entries of `count` features from `from`, compared with one template row.
// Table entries are non-negative, so the sum may stop once it reaches `limit`: the caller only
// asks whether it stays below, and uses the sum only when it does, that is when it is whole.
// Checks after the first `head` features, then every 8.
int TemplateDistance(const uint16_t* table, const uint8_t* projected, const int8_t* row, int count, int head,
                     int limit) {
    int sum = 0;
    int j = 0;
    const int first = std::min(head, count);
    for (; j < first; ++j) sum += table[int(projected[j]) - row[j] - kGrayDistanceMin];
    while (j < count && sum < limit) {
        const int end = std::min(count, j + 8);
        for (; j < end; ++j) sum += table[int(projected[j]) - row[j] - kGrayDistanceMin];
    }
    return sum;
}

// The projected byte of one dot product (a signed 32-bit sum with wrap-around).
uint8_t ProjectedByte(uint32_t dot, int shift) {
    const int16_t v = int16_t((int32_t(dot) >> 8) >> shift);
    return uint8_t(v > 127 ? 255 : v < -127 ? 1 : v + 128);
}

void ProjectPortable(const int16_t* raw, const GrayDictionary& dict, uint8_t* projected) {
    for (int i = 0; i < dict.u; ++i) {
        const int16_t* w = &dict.weights[size_t(i) * dict.t];
        uint32_t dot = 0;
        for (int j = 0; j < dict.t; ++j) dot += uint32_t(int32_t(raw[j]) * int32_t(w[j]));
        projected[i] = ProjectedByte(dot, dict.nShift);
    }
}

#if CARDIVEX_HAVE_AVX2_PATHS
CARDIVEX_TARGET_AVX2 inline int Sum8(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

// TemplateDistance of a dictionary whose table is |d - 128| (GrayDictionary::bL1Distance): the
// sum of absolute differences of the projected bytes and the template bytes moved up by 128,
// 32 and 16 features at a time.  Always the whole sum, which the caller compares with its limit.
CARDIVEX_TARGET_AVX2 int L1DistanceAvx2(const uint8_t* projected, const int8_t* row, int count) {
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    __m256i wide = _mm256_setzero_si256();
    int j = 0;
    for (; j + 32 <= count; j += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(projected + j));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
        wide = _mm256_add_epi64(wide, _mm256_sad_epu8(p, _mm256_xor_si256(r, flip)));
    }
    __m128i acc = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
    for (; j + 16 <= count; j += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(projected + j));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(p, _mm_xor_si128(r, _mm256_castsi256_si128(flip))));
    }
    int sum = int(_mm_cvtsi128_si64(acc) + _mm_extract_epi64(acc, 1));
    for (; j < count; ++j) sum += std::abs(int(projected[j]) - row[j] - 128);
    return sum;
}

// ProjectPortable sixteen raw features at a time: products summed pairwise into 32 bits, which
// wraps exactly as the portable sum does.
CARDIVEX_TARGET_AVX2 void ProjectAvx2(const int16_t* raw, const GrayDictionary& dict, uint8_t* projected) {
    for (int i = 0; i < dict.u; ++i) {
        const int16_t* w = &dict.weights[size_t(i) * dict.t];
        __m256i acc = _mm256_setzero_si256();
        int j = 0;
        for (; j + 16 <= dict.t; j += 16)
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + j)),
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j))));
        uint32_t dot = uint32_t(Sum8(acc));
        for (; j < dict.t; ++j) dot += uint32_t(int32_t(raw[j]) * int32_t(w[j]));
        projected[i] = ProjectedByte(dot, dict.nShift);
    }
}
#endif

// One template distance through the loops in use.
class Distances {
public:
    Distances(const GrayDictionary& dict, const uint8_t* projected)
        : m_table(dict.distance.data()), m_projected(projected),
          m_l1Avx2(dict.bL1Distance && grayfeature::Avx2Loops()) {}
    int operator()(const int8_t* row, int count, int head, int limit) const {
#if CARDIVEX_HAVE_AVX2_PATHS
        if (m_l1Avx2) return L1DistanceAvx2(m_projected, row, count);
#endif
        return TemplateDistance(m_table, m_projected, row, count, head, limit);
    }

private:
    const uint16_t* m_table;
    const uint8_t* m_projected;
    bool m_l1Avx2;
};

}  // namespace

void ProjectGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint8_t* projected) {
#if CARDIVEX_HAVE_AVX2_PATHS
    if (grayfeature::Avx2Loops()) return ProjectAvx2(raw, dict, projected);
#endif
    ProjectPortable(raw, dict, projected);
}

void MatchGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint16_t* candidates, uint16_t* distances) {
    std::vector<uint8_t> projected(size_t(dict.u));
    ProjectGrayFeature(raw, dict, projected.data());
    const Distances distance(dict, projected.data());

    // Coarse search: the nearest clusters by their first features.
    const int kept = dict.nKeptClusters;
    std::vector<Slot> clusters(static_cast<size_t>(kept));
    const int coarse = std::min(kGrayCoarseFeatures, dict.u);
    for (int k = 0; k < dict.K; ++k) {
        const int limit = clusters[kept - 1].distance;
        const int dk = distance(&dict.centres[size_t(k) * dict.u], coarse, 0, limit);
        if (dk >= limit) continue;
        int at = 0;
        while (clusters[at].distance <= dk) ++at;
        std::copy_backward(clusters.begin() + at, clusters.end() - 1, clusters.end());
        clusters[at].distance = dk;
        clusters[at].cls = k;
    }

    // Fine search over the allowed classes of the kept clusters.
    const int n = dict.nCandidates;
    std::vector<Slot> slots(static_cast<size_t>(n));
    for (const Slot& cluster : clusters) {
        if (cluster.cls < 0) break;
        for (uint32_t at = dict.starts[cluster.cls]; at < dict.starts[cluster.cls + 1]; ++at) {
            const int cls = dict.members[at];
            if ((dict.nRecogRange & dict.masks[cls]) == 0) continue;
            const int limit = slots[n - 1].distance;
            const int D = distance(&dict.templates[size_t(cls) * dict.u], dict.u, 16, limit);
            if (D >= limit) continue;
            int p = 0;
            while (slots[p].distance <= D) ++p;
            const uint16_t code = dict.codes[cls];
            if (code == 0) continue;
            int s = n - 1;
            for (int i = 0; i < n - 1; ++i)
                if (slots[i].code == code) {
                    s = i;
                    break;
                }
            if (p > s) continue;  // the code is listed already with a smaller or equal distance
            if (p < s) std::copy_backward(slots.begin() + p, slots.begin() + s, slots.begin() + s + 1);
            slots[p] = Slot{D, code, cls};
        }
    }

    // Class biases (16-bit wrap-around), then an exchange sort that keeps equal distances in order.
    for (Slot& slot : slots)
        if (slot.cls >= 0) slot.distance = uint16_t(slot.distance + dict.biases[slot.cls]);
    for (int j = 0; j < n - 1; ++j)
        for (int k = n - 1; k > j; --k)
            if (slots[k].distance < slots[k - 1].distance) std::swap(slots[k], slots[k - 1]);
    for (int i = 0; i < n; ++i) {
        candidates[i] = slots[i].code;
        distances[i] = uint16_t(slots[i].distance);
    }
}

int RecogGrayChar(const unsigned char* packed, int height, int width, uint16_t* candidates, uint16_t* distances,
                  const GrayDictionary& dict) {
    std::vector<int16_t> raw(size_t(std::max(dict.t, 0)));
    int extracted = kGrayFeatureOutOfMemory;
    if (dict.nMode == 513) extracted = ExtractGrayFeature(packed, width, height, 39, 13, 7, raw.data());
    else if (dict.nMode == 514) extracted = ExtractGrayFeature(packed, width, height, 18, 9, 5, raw.data());
    if (extracted != 0) {
        std::fill(candidates, candidates + 10, kGrayEmptyCode);
        std::fill(distances, distances + 10, kGrayEmptyDistance);
        return 0;
    }
    MatchGrayFeature(raw.data(), dict, candidates, distances);
    return 0;
}

}  // namespace libRURuzuKernal
