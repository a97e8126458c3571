/*
 * Renders one card kind to grey pixels, copies them into an 8-bit image and has PhotographOnDesk
 * make the photo and its corners.
 */
#include "CardKindPhoto.h"

#include <algorithm>
#include <vector>

#include "CardKinds.h"

namespace testsupport {

bool RandomCardKindPhoto(int kind, int cardWidth, int cardHeight, unsigned variant, const UniformDraw& uniform,
                         CRawImage& photo, double (&corners)[4][2]) {
    // Passing false skips the layout's own shift and turn but keeps its noise.
    const std::vector<unsigned char> pixels = CardKindPixels(kind, cardWidth, cardHeight, variant, false);
    CRawImage card;
    if (!card.Init(cardWidth, cardHeight, 8, 300)) return false;
    // The pixels are packed without row padding, so each row is copied through its own pointer.
    for (int y = 0; y < cardHeight; ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(cardWidth), size_t(cardWidth), card.m_ppRows[y]);
    return PhotographOnDesk(card, DeskShot{1280, 960, 520, 720, 560, 720, 420, 540}, uniform, photo, corners);
}

}  // namespace testsupport
