// The grey character matcher (see GrayMatcher.h).
#include "kernel/engines/GrayMatcher.h"

#include <algorithm>
#include <vector>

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
// asks whether it stays below.  Checks after the first `head` features, then every 8.
int TemplateDistance(const GrayDictionary& dict, const uint8_t* projected, const int8_t* row, int count, int head,
                     int limit) {
    int sum = 0;
    int j = 0;
    const int first = std::min(head, count);
    for (; j < first; ++j) sum += dict.Distance(int(projected[j]) - row[j]);
    while (j < count && sum < limit) {
        const int end = std::min(count, j + 8);
        for (; j < end; ++j) sum += dict.Distance(int(projected[j]) - row[j]);
    }
    return sum;
}

}  // namespace

void ProjectGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint8_t* projected) {
    for (int i = 0; i < dict.u; ++i) {
        const int16_t* w = &dict.weights[size_t(i) * dict.t];
        uint32_t dot = 0;  // signed 32-bit sum with wrap-around
        for (int j = 0; j < dict.t; ++j) dot += uint32_t(int32_t(raw[j]) * int32_t(w[j]));
        const int16_t v = int16_t((int32_t(dot) >> 8) >> dict.nShift);
        projected[i] = uint8_t(v > 127 ? 255 : v < -127 ? 1 : v + 128);
    }
}

void MatchGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint16_t* candidates, uint16_t* distances) {
    std::vector<uint8_t> projected(size_t(dict.u));
    ProjectGrayFeature(raw, dict, projected.data());

    // Coarse search: the nearest clusters by their first features.
    const int kept = dict.nKeptClusters;
    std::vector<Slot> clusters(static_cast<size_t>(kept));
    const int coarse = std::min(kGrayCoarseFeatures, dict.u);
    for (int k = 0; k < dict.K; ++k) {
        const int limit = clusters[kept - 1].distance;
        const int dk = TemplateDistance(dict, projected.data(), &dict.centres[size_t(k) * dict.u], coarse, 0, limit);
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
            const int D = TemplateDistance(dict, projected.data(), &dict.templates[size_t(cls) * dict.u], dict.u, 16, limit);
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
