/*
 * Draws test photographs by mapping backwards: for each image pixel a homography finds the card
 * point under it, and a callback turns that point into a grey value. The two card renderers share
 * this loop and differ in the callback, one computing the marker pattern, the other reading an
 * existing card image. The desk photo starts from a rendered card, repaints its white surround and
 * adds noise. The centroid search runs on a finished image and measures where a marker really
 * landed.
 */
#include "SyntheticCard.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Homography.h"

namespace testsupport {

namespace {

// Yields 0 on a marker, 128 on the rest of the card and 255 outside it. RenderDeskPhoto depends on
// 255 never occurring on the card itself.
int CardValue(double u, double v, int cardWidth, int cardHeight) {
    const int x = static_cast<int>(std::lround(u)), y = static_cast<int>(std::lround(v));
    if (x < 0 || y < 0 || x >= cardWidth || y >= cardHeight) return 255;
    // Side 9 gives half 4, so a marker centred at 20 covers columns 16 to 24, nine in total.
    const int half = kCardMarkerSide / 2;
    // Far centres count back from the last pixel index: a card 686 wide has them at 20 and 665.
    const int mx[2] = {kCardMarkerInset, cardWidth - 1 - kCardMarkerInset};
    const int my[2] = {kCardMarkerInset, cardHeight - 1 - kCardMarkerInset};
    for (int cx : mx) {
        for (int cy : my) {
            if (std::abs(x - cx) <= half && std::abs(y - cy) <= half) return 0;
        }
    }
    return 128;
}

// A width x height image whose every pixel takes value(u, v) of the card point under its centre,
// the card's corner pixel centres (0, 0) .. (cardWidth - 1, cardHeight - 1) appearing at corners.
template <class Value>
CRawImage Photograph(int width, int height, int bitCount, int cardWidth, int cardHeight,
                     const double (&corners)[4][2], Value value) {
    const double card[4][2] = {{0, 0}, {cardWidth - 1.0, 0}, {0, cardHeight - 1.0}, {cardWidth - 1.0, cardHeight - 1.0}};
    // Solved from image to card, so each image pixel gets one value and no holes appear. The order
    // of the card corners must match that of corners.
    const Homography toCard = SolveHomography(corners, card);
    CRawImage image;
    image.Init(width, height, bitCount, 300);
    const int bytes = bitCount / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double u, v;
            MapPoint(toCard, x, y, u, v);
            const auto pixel = static_cast<unsigned char>(value(u, v));
            for (int c = 0; c < bytes; ++c) image.m_ppRows[y][x * bytes + c] = pixel;
        }
    }
    return image;
}

}  // namespace

CRawImage RenderCardPhoto(int width, int height, int bitCount, int cardWidth, int cardHeight,
                          const double (&corners)[4][2]) {
    return Photograph(width, height, bitCount, cardWidth, cardHeight, corners,
                      [&](double u, double v) { return CardValue(u, v, cardWidth, cardHeight); });
}

CRawImage WarpCardPhoto(const CRawImage& card, int width, int height, int bitCount, const double (&corners)[4][2],
                        int background) {
    return Photograph(width, height, bitCount, card.m_nWidth, card.m_nHeight, corners, [&](double u, double v) {
        // Rounding comes before the bounds test, so u = -0.4 still belongs to column 0.
        const int cx = static_cast<int>(std::lround(u)), cy = static_cast<int>(std::lround(v));
        const bool inside = cx >= 0 && cy >= 0 && cx < card.m_nWidth && cy < card.m_nHeight;
        return inside ? card.m_ppRows[cy][cx] : background;
    });
}

bool DarkCentroid(const CRawImage& image, int x, int y, int window, double& cx, double& cy) {
    const int bytes = image.m_nBitCount / 8, half = window / 2;
    double sx = 0, sy = 0;
    int count = 0;
    for (int j = y - half; j <= y + half; ++j) {
        for (int i = x - half; i <= x + half; ++i) {
            if (i < 0 || j < 0 || i >= image.m_nWidth || j >= image.m_nHeight) continue;
            // 64 lies midway between marker black and card grey, which leaves room for sensor
            // noise on both sides.
            if (image.m_ppRows[j][i * bytes] < 64) {
                sx += i;
                sy += j;
                ++count;
            }
        }
    }
    // cx and cy keep their old values when nothing dark is found.
    if (count == 0) return false;
    cx = sx / count;
    cy = sy / count;
    return true;
}

CRawImage RenderDeskPhoto(int width, int height, double noiseSigma, unsigned seed) {
    const double sx = width / 1000.0, sy = height / 700.0;
    // At 1000 x 700 the top edge runs 685 across and 12 down, a turn of about one degree, and is
    // about 685 long. That matches a card 686 pixels wide, so card and image pixels are nearly the
    // same size.
    const double corners[4][2] = {{160 * sx, 120 * sy}, {845 * sx, 132 * sy}, {153 * sx, 551 * sy}, {838 * sx, 563 * sy}};
    CRawImage card =
        RenderCardPhoto(width, height, 8, static_cast<int>(686 * sx), static_cast<int>(432 * sy), corners);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, noiseSigma);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = card.m_ppRows[y][x];
            // Exact comparison works because noise has not been added yet; afterwards the surround
            // could not be told apart by value.
            if (v == 255) v = 150 + 30 * std::sin(x * 0.02 + 0.3 * std::sin(y * 0.01));  // the desk
            v += noise(rng);
            // Noise can push a black marker below 0, and converting an out-of-range double to a
            // byte is undefined.
            card.m_ppRows[y][x] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
        }
    }
    return card;
}

}  // namespace testsupport
