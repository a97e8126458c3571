#include "CardOnPage.h"

#include <algorithm>
#include <random>
#include <vector>

#include "CardKinds.h"

namespace testsupport {

CRawImage CardOnPage(const CardOnPageSpec& spec) {
    CRawImage page;
    page.Init(spec.pageWidth, spec.pageHeight, 8, 300);
    std::mt19937 rng(spec.seed);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < spec.pageHeight; ++y)
        for (int x = 0; x < spec.pageWidth; ++x)
            page.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(spec.surface + noise(rng), 0, 255));
    const int w = static_cast<int>(spec.card.right - spec.card.left), h = static_cast<int>(spec.card.bottom - spec.card.top);
    if (w < 1 || h < 1) return page;
    const std::vector<unsigned char> card = CardKindPixels(spec.kind, w, h, spec.variant);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t px = spec.card.left + x, py = spec.card.top + y;
            if (px >= 0 && py >= 0 && px < spec.pageWidth && py < spec.pageHeight)
                page.m_ppRows[py][px] = card[static_cast<size_t>(y) * w + x];
        }
    return page;
}

}  // namespace testsupport
