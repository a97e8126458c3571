/*
 * Narrows the candidate templates to the size class whose nominal dimensions best match the image.
 * ReadXml fills m_vecSizeInfo, and Process then scores just the entries whose type some candidate
 * carries, after converting pixels to thousandths of an inch. The outcome is either a list holding
 * that one size class or, with -6, an empty list; with fewer than two usable entries the
 * candidates pass through unchanged.
 */
#include "kernel/engines/ClassifierSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/engines/ClassifierXml.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

using namespace classifierxml;

namespace {

// |value - nominal| / nominal held in single precision and capped at 1; a zero nominal value
// (where the quotient cannot be formed) counts as the cap.
float Relative(double value, double nominal) {
    if (nominal == 0.0) return 1.0f;
    const float difference = static_cast<float>(std::fabs(value - nominal) / nominal);
    return difference > 1.0f ? 1.0f : difference;
}

// Pixels over dots per inch in thousandths of an inch, truncated; 0 without a resolution.
int Thousandths(int pixels, int dpi) {
    if (dpi == 0) return 0;
    // The product is formed in 64 bits because pixels * 1000 would overflow an int from about 2.1
    // million pixels on. For example, 1011 pixels at 300 dpi give 1011000 / 300 = 3370.
    const int64_t value = static_cast<int64_t>(pixels) * 1000 / dpi;
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int CSizeClassifier::Init(const std::wstring&, CMarkup& xml, int) { return ReadXml(xml); }

int CSizeClassifier::ReadXml(CMarkup& xml) {
    m_vecSizeInfo.clear();
    if (!xmlread::Find(xml, mark_SizeInfoList)) return -2;
    xmlread::Inside(xml, [&] {
        while (xmlread::Find(xml, mark_SizeInfo)) {
            m_vecSizeInfo.push_back({xmlread::Int(xml, attrN_Type), xmlread::Int(xml, attrN_Width),
                                     xmlread::Int(xml, attrN_Height)});
        }
    });
    return 0;
}

unsigned CSizeClassifier::Score(const SIZE_INFO_NODE& size, int width, int height) {
    const double w = size.nWidth;
    const double h = size.nHeight;
    const float dw = Relative(width, w);
    const float dh = Relative(height, h);
    // The aspects; an image or size without height has none, which counts as the cap.
    float da = 1.0f;
    if (height != 0 && h != 0.0) {
        const float r = static_cast<float>(static_cast<double>(width) / height);
        const float a = static_cast<float>(w / h);
        da = Relative(r, a);
    }
    // For an image of 3370 x 2125 against 3400 x 2200, dw is 0.0088, dh 0.0341 and da 0.0262; the
    // weighted sum is 0.0233, which leaves 976 after truncation. With all three at the cap the
    // score is 0.
    const double score = (1.0 - (0.3 * dw + 0.3 * dh + 0.4 * da)) * 1000.0;
    return score > 0.0 ? static_cast<unsigned>(score) : 0u;
}

int CSizeClassifier::Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                             CClassifierHost*, std::vector<CID>&, CardID&) {
    if (candidates.empty()) return 0;
    std::vector<const SIZE_INFO_NODE*> kept;
    for (const SIZE_INFO_NODE& size : m_vecSizeInfo) {
        const bool used = std::any_of(candidates.begin(), candidates.end(),
                                      [&](const CIDClassTemplate* t) { return t->m_nSizeType == size.nType; });
        if (used) kept.push_back(&size);
    }
    // With fewer than two entries there is nothing to choose between, so the candidates stay as
    // they are, however badly a single entry might fit.
    if (kept.size() < 2) return 0;

    // Without an image there is no size: nothing can score above 0.
    int width = 0;
    int height = 0;
    if (!images.empty() && images.front().m_pWorkImage && images.front().m_pColorImage) {
        const ClassifierImage& first = images.front();
        width = Thousandths(first.m_pWorkImage->m_nWidth, first.m_pColorImage->m_nXDpi);
        height = Thousandths(first.m_pWorkImage->m_nHeight, first.m_pColorImage->m_nYDpi);
    }
    const SIZE_INFO_NODE* best = nullptr;
    unsigned bestScore = 0;
    for (const SIZE_INFO_NODE* size : kept) {
        const unsigned score = Score(*size, width, height);
        // The strict comparison gives a tie to the earlier entry and never selects a score of 0.
        if (score > bestScore) {
            bestScore = score;
            best = size;
        }
    }
    // A null best rejects the image even when the threshold is 0.
    if (best == nullptr || static_cast<int>(bestScore) < m_nValidThresh) {
        candidates.clear();
        return -6;
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const CIDClassTemplate* t) { return t->m_nSizeType != best->nType; }),
                     candidates.end());
    return candidates.empty() ? -6 : 0;
}

}  // namespace libRURuzuKernal
