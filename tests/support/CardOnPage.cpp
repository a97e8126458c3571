/*
 * Builds the page in two passes: noise around the surface level over its whole area, then the
 * rendered card copied over it, cut at the page's edges.
 */
#include "CardOnPage.h"

#include <algorithm>
#include <random>
#include <vector>

#include "CardKinds.h"

namespace testsupport {

CRawImage CardOnPage(const CardOnPageDesc& desc) {
    CRawImage page;
    page.Init(desc.pageWidth, desc.pageHeight, 8, 300);
    std::mt19937 rng(desc.seed);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < desc.pageHeight; ++y)
        for (int x = 0; x < desc.pageWidth; ++x)
            page.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(desc.surface + noise(rng), 0, 255));
    const int w = static_cast<int>(desc.card.right - desc.card.left), h = static_cast<int>(desc.card.bottom - desc.card.top);
    // A rectangle without area leaves the bare surface, and the renderer is not asked for an empty
    // card.
    if (w < 1 || h < 1) return page;
    const std::vector<unsigned char> card = CardKindPixels(desc.kind, w, h, desc.variant);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The rectangle may reach past the page, so negative positions must stay testable
            // here.
            const int64_t px = desc.card.left + x, py = desc.card.top + y;
            if (px >= 0 && py >= 0 && px < desc.pageWidth && py < desc.pageHeight)
                page.m_ppRows[py][px] = card[static_cast<size_t>(y) * w + x];
        }
    return page;
}

}  // namespace testsupport
