#include "CardKindPhoto.h"

#include <algorithm>
#include <vector>

#include "CardKinds.h"
#include "CardPose.h"
#include "SyntheticCard.h"

namespace testsupport {

bool RandomCardKindPhoto(int kind, int cardWidth, int cardHeight, unsigned variant, const UniformDraw& uniform,
                         CRawImage& photo, double (&corners)[4][2]) {
    const std::vector<unsigned char> pixels = CardKindPixels(kind, cardWidth, cardHeight, variant, false);
    CRawImage card;
    if (!card.Init(cardWidth, cardHeight, 8, 300)) return false;
    for (int y = 0; y < cardHeight; ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(cardWidth), size_t(cardWidth), card.m_ppRows[y]);
    CardPose pose;
    pose.frameWidth = 1280;
    pose.frameHeight = 960;
    pose.aspect = (cardWidth - 1.0) / (cardHeight - 1.0);
    pose.width = uniform(520, 720);
    pose.centreX = uniform(560, 720);
    pose.centreY = uniform(420, 540);
    DrawCameraAndTilt(uniform, 20, pose);
    PoseCorners(pose, corners);
    photo = WarpCardPhoto(card, 1280, 960, 8, corners, int(uniform(50, 110)));
    if (photo.IsEmpty()) return false;
    ClutterDeskAndLight(photo, corners, uniform);
    return true;
}

}  // namespace testsupport
