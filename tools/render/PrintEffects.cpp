/*
 * Hollows out dark strokes and blurs grey images, writing the result back into the image passed
 * in. Steps that look at neighbours read from a copy, or write to a separate mask or buffer, so a
 * changed pixel never feeds the next one. The two effects share no state.
 */
#include "tools/render/PrintEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

// The weights of a Gaussian of sigma (at least 0.01) over -radius .. radius, summing to 1.
std::vector<double> GaussianWeights(double sigma, int& radius) {
    // Sigma 0 is raised to 0.01, giving radius 1 and side weights that vanish, so that axis stays
    // unblurred.
    sigma = std::max(sigma, 0.01);
    radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel) k /= sum;
    return kernel;
}

}  // namespace

void HollowStrokes(CRawImage& line, int grow, int outline, unsigned char inside) {
    const int W = line.m_nWidth, H = line.m_nHeight;
    if (grow > 0) {
        const CRawImage thin(line);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                unsigned char darkest = 255;
                for (int dy = -grow; dy <= grow; ++dy)
                    for (int dx = -grow; dx <= grow; ++dx)
                        darkest = std::min(darkest, thin.m_ppRows[std::clamp(y + dy, 0, H - 1)][std::clamp(x + dx, 0, W - 1)]);
                line.m_ppRows[y][x] = darkest;
            }
    }
    // Pixels beyond the image count as paper, so a stroke cut by the edge is outlined there too.
    auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && line.m_ppRows[y][x] < 128; };
    // The mask is finished before painting: a pixel set to a light `inside` would otherwise stop
    // counting as ink for its neighbours. A stroke 7 wide with outline 2 leaves 3 inside columns.
    std::vector<unsigned char> interior(static_cast<size_t>(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool all = ink(x, y);
            for (int dy = -outline; all && dy <= outline; ++dy)
                for (int dx = -outline; all && dx <= outline; ++dx) all = ink(x + dx, y + dy);
            interior[static_cast<size_t>(y) * W + x] = all;
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (interior[static_cast<size_t>(y) * W + x]) line.m_ppRows[y][x] = inside;
}

void GaussianBlur(CRawImage& image, double sigmaX, double sigmaY) {
    int rx = 0, ry = 0;
    const std::vector<double> kx = GaussianWeights(sigmaX, rx), ky = GaussianWeights(sigmaY, ry);
    const int W = image.m_nWidth, H = image.m_nHeight;
    // The horizontal pass is kept in doubles so that rounding happens once, after the vertical
    // pass.
    std::vector<double> rows(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int i = -rx; i <= rx; ++i) v += kx[i + rx] * image.m_ppRows[y][std::clamp(x + i, 0, W - 1)];
            rows[static_cast<size_t>(y) * W + x] = v;
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 0;
            for (int i = -ry; i <= ry; ++i) v += ky[i + ry] * rows[static_cast<size_t>(std::clamp(y + i, 0, H - 1)) * W + x];
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
}

}  // namespace render
