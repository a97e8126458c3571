#include "tools/photodev/PhotoScene.h"

#include <algorithm>
#include <cmath>

namespace photo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A desk: a tinted wood-like grain with a slow mottle, in three planes.
void Desk(Planes& frame, Draws& draws) {
    const double base = 60 + 110 * draws.Uniform();
    const double tint[3] = {0.75 + 0.3 * draws.Uniform(), 0.85 + 0.2 * draws.Uniform(), 0.9 + 0.25 * draws.Uniform()};
    const double grain = 0.02 + 0.06 * draws.Uniform(), wobble = 0.002 + 0.01 * draws.Uniform(), turn = draws.Uniform() * kPi;
    const double ca = std::cos(turn), sa = std::sin(turn);
    const double phase = 10 * draws.Uniform();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double along = ca * x + sa * y, across = -sa * x + ca * y;
            const double g = std::sin(across * grain + 4 * std::sin(along * wobble + phase));
            const double mottle = std::sin(x * 0.013 + phase) * std::sin(y * 0.009 - phase);
            const double v = base * (1 + 0.12 * g + 0.08 * mottle);
            for (int k = 0; k < 3; ++k) frame.At(k, x, y) = static_cast<float>(v * tint[k]);
        }
}

}  // namespace

double LargestScale(double w, double h, double angle, int frameW, int frameH) {
    const double t = angle * kPi / 180, ct = std::fabs(std::cos(t)), st = std::fabs(std::sin(t));
    return std::min(0.96 * frameW / (ct * w + st * h), 0.96 * frameH / (st * w + ct * h));
}

Planes Photograph(const Planes& scan, Conditions& c, Draws& draws) {
    Planes frame;
    frame.Init(c.frameW, c.frameH);
    Desk(frame, draws);
    const double W = scan.width, H = scan.height;
    // The document in its own plane, centred, with one side shortened (the far side of a slant).
    const int side = static_cast<int>(draws.Uniform() * 4);
    double quad[4][2] = {{-W / 2, -H / 2}, {W / 2, -H / 2}, {W / 2, H / 2}, {-W / 2, H / 2}};
    const double k = c.keystone / 2;
    const int a = side, b = (side + 1) % 4;  // the shortened side's corners move towards each other
    const double ax = quad[a][0], ay = quad[a][1], bx = quad[b][0], by = quad[b][1];
    quad[a][0] += (bx - ax) * k;
    quad[a][1] += (by - ay) * k;
    quad[b][0] += (ax - bx) * k;
    quad[b][1] += (ay - by) * k;
    // Turned, scaled to cover the share of the frame (kept inside it with a margin), placed.
    const double t = c.angle * kPi / 180, ct = std::cos(t), st = std::sin(t);
    double turned[4][2], minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        turned[i][0] = ct * quad[i][0] - st * quad[i][1];
        turned[i][1] = st * quad[i][0] + ct * quad[i][1];
        minX = std::min(minX, turned[i][0]);
        maxX = std::max(maxX, turned[i][0]);
        minY = std::min(minY, turned[i][1]);
        maxY = std::max(maxY, turned[i][1]);
    }
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += turned[i][0] * turned[(i + 1) % 4][1] - turned[(i + 1) % 4][0] * turned[i][1];
    area = std::fabs(area) / 2;
    double scale = c.scale > 0 ? c.scale : std::sqrt(c.cover * c.frameW * c.frameH / area);
    scale = std::min({scale, 0.96 * c.frameW / (maxX - minX), 0.96 * c.frameH / (maxY - minY)});
    c.scale = scale;
    c.cover = area * scale * scale / (static_cast<double>(c.frameW) * c.frameH);
    const double roomX = c.frameW - scale * (maxX - minX), roomY = c.frameH - scale * (maxY - minY);
    const double offX = -scale * minX + roomX * (0.1 + 0.8 * draws.Uniform());
    const double offY = -scale * minY + roomY * (0.1 + 0.8 * draws.Uniform());
    double where[4][2];
    for (int i = 0; i < 4; ++i) {
        where[i][0] = offX + scale * turned[i][0];
        where[i][1] = offY + scale * turned[i][1];
        c.corners[i][0] = where[i][0];
        c.corners[i][1] = where[i][1];
    }
    // Reduced first where the document shrinks (sampling a large scan point by point aliases).
    const int factor = std::max(1, static_cast<int>(std::floor(0.8 / scale)));
    const Planes source = Reduce(scan, factor);
    const double sw = source.width, sh = source.height;
    const double corners[4][2] = {{0, 0}, {sw, 0}, {sw, sh}, {0, sh}};
    const Homography toScan = Solve(where, corners);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({where[0][0], where[1][0], where[2][0], where[3][0]})))),
              x1 = std::min(c.frameW - 1, static_cast<int>(std::ceil(std::max({where[0][0], where[1][0], where[2][0], where[3][0]})))),
              y0 = std::max(0, static_cast<int>(std::floor(std::min({where[0][1], where[1][1], where[2][1], where[3][1]})))),
              y1 = std::min(c.frameH - 1, static_cast<int>(std::ceil(std::max({where[0][1], where[1][1], where[2][1], where[3][1]}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double sx, sy;
            Map(toScan, x + 0.5, y + 0.5, sx, sy);
            sx -= 0.5;
            sy -= 0.5;
            if (sx < -0.5 || sy < -0.5 || sx > sw - 0.5 || sy > sh - 0.5) continue;
            const int ix = std::clamp(static_cast<int>(std::floor(sx)), 0, source.width - 1);
            const int iy = std::clamp(static_cast<int>(std::floor(sy)), 0, source.height - 1);
            const int jx = std::min(ix + 1, source.width - 1), jy = std::min(iy + 1, source.height - 1);
            const float fx = static_cast<float>(std::clamp(sx - ix, 0.0, 1.0)),
                        fy = static_cast<float>(std::clamp(sy - iy, 0.0, 1.0));
            for (int k2 = 0; k2 < 3; ++k2) {
                const float top = source.At(k2, ix, iy) * (1 - fx) + source.At(k2, jx, iy) * fx;
                const float bottom = source.At(k2, ix, jy) * (1 - fx) + source.At(k2, jx, jy) * fx;
                // The paper is a little less white than the scan's.
                frame.At(k2, x, y) = 0.93f * (top * (1 - fy) + bottom * fy);
            }
        }
    // Light falling off across the frame towards one side, and a glare spot on the document's
    // upper half (the document's own top: the quarter turns move it with the page).
    const double dir = draws.Uniform() * 2 * kPi, dx = std::cos(dir), dy = std::sin(dir);
    const double reach = std::fabs(dx) * c.frameW + std::fabs(dy) * c.frameH;
    double spotX = 0, spotY = 0, spotR = 1;
    if (c.glare > 0) {
        const Homography toFrame = Solve(corners, where);
        // Drawn one by one (the order of a call's arguments is the compiler's choice); the second
        // coordinate first, as the photograph sets were made.
        const double spotDown = 0.08 + 0.35 * draws.Uniform();
        const double spotAcross = 0.15 + 0.7 * draws.Uniform();
        Map(toFrame, sw * spotAcross, sh * spotDown, spotX, spotY);
        spotR = (0.06 + 0.1 * draws.Uniform()) * std::sqrt(c.cover * c.frameW * c.frameH);
    }
    // A band: the distance from the line through the spot at a drawn direction.
    const double band = c.glare > 0 && c.glareBand ? draws.Uniform() * kPi : 0.0;
    const double bandX = -std::sin(band), bandY = std::cos(band);
    for (int y = 0; y < c.frameH; ++y)
        for (int x = 0; x < c.frameW; ++x) {
            const double along = ((x - c.frameW / 2.0) * dx + (y - c.frameH / 2.0) * dy) / reach + 0.5;  // 0..1
            const double gain = 1.0 - (1.0 - c.light) * std::clamp(along, 0.0, 1.0);
            double spot = 0;
            if (c.glare > 0) {
                double r2 = 0;
                if (c.glareBand) {
                    const double across = (x - spotX) * bandX + (y - spotY) * bandY;
                    r2 = across * across / (spotR * spotR);
                } else {
                    r2 = ((x - spotX) * (x - spotX) + (y - spotY) * (y - spotY)) / (spotR * spotR);
                }
                if (r2 < 9) spot = c.glare * std::exp(-r2 / 2);
            }
            for (int k2 = 0; k2 < 3; ++k2) {
                float& v = frame.At(k2, x, y);
                v = static_cast<float>(v * gain);
                v = static_cast<float>(v + (255 - v) * spot);
            }
        }
    Blur(frame, c.blur);
    if (c.tone != 1)
        for (auto& plane : frame.c)
            for (float& v : plane) v = static_cast<float>(c.toneAbout + (v - c.toneAbout) * c.tone);
    const float sigma = static_cast<float>(c.noise);
    for (auto& plane : frame.c)
        for (float& v : plane) v += draws.Normal(sigma);
    return frame;
}

}  // namespace photo
