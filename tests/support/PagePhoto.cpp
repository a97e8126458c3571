// A rendered page photographed on a desk (PagePhoto.h).
#include "PagePhoto.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Homography.h"
#include "ImageFixtures.h"
#include "MrzPages.h"

namespace testsupport {

// Works backwards: the page's four corners are placed in the frame, and each frame pixel is then
// mapped to the page to fetch its grey, which leaves no holes. Light and glare are applied to that
// value; blur, noise and JPEG follow on the whole frame. An empty image also comes back when the
// frame cannot be set up or the JPEG cannot be decoded.
CRawImage PagePhoto(const CRawImage& page, const PagePhotoOptions& o) {
    CRawImage photo;
    if (page.IsEmpty() || page.m_nBitCount != 8 || !photo.Init(o.frameWidth, o.frameHeight, 8, 300)) return CRawImage();
    const double W = page.m_nWidth, H = page.m_nHeight;
    // The page centred on the origin, its top side shortened, turned, scaled to cover its share
    // of the frame (kept inside it), placed in the middle.
    const double k = o.keystone / 2;
    // The order is top left, top right, bottom left, bottom right and must match corners below.
    // With keystone 0.05 and W = 1000 the top side runs from -475 to 475.
    double quad[4][2] = {{-W / 2 + k * W, -H / 2}, {W / 2 - k * W, -H / 2}, {-W / 2, H / 2}, {W / 2, H / 2}};
    // Rows count downwards, so a positive angle here would turn the page clockwise; the minus
    // makes it anticlockwise.
    const double t = -o.angleDegrees * 3.14159265358979323846 / 180, c = std::cos(t), s = std::sin(t);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto& p : quad) {
        const double x = c * p[0] - s * p[1], y = s * p[0] + c * p[1];
        p[0] = x;
        p[1] = y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The area of the trapezoid: its sides are W and W x (1 - 2k), their mean W x (1 - k).
    const double area = W * H * (1 - k);
    // An upright 600 x 900 page at cover 0.5 in a 1280 x 960 frame would take sqrt(614400 /
    // 540000) = 1.067, but the height limit 912 / 900 = 1.013 is smaller and wins.
    const double scale = std::min({std::sqrt(o.cover * o.frameWidth * o.frameHeight / area), 0.95 * o.frameWidth / (maxX - minX),
                                   0.95 * o.frameHeight / (maxY - minY)});
    for (auto& p : quad) {
        // Centres the bounding box of the turned page, whose middle need not be the origin once
        // the top is shortened.
        p[0] = o.frameWidth / 2.0 + scale * (p[0] - (minX + maxX) / 2);
        p[1] = o.frameHeight / 2.0 + scale * (p[1] - (minY + maxY) / 2);
    }
    const double corners[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    const Homography toPage = SolveHomography(quad, corners);
    const Homography toPhoto = InvertHomography(toPage);
    double spotX = 0, spotY = 0;
    MapPoint(toPhoto, W * o.glareX, H * o.glareY, spotX, spotY);
    const double spotR = o.glareRadius * scale * std::min(W, H);
    // The band: a line through the page's lower third at 60 degrees to its rows, glareBandWidth of
    // the page's height wide on either side of it (its strength falls off as a Gaussian).
    double bandX = 0, bandY = 0, bandEndX = 0, bandEndY = 0;
    MapPoint(toPhoto, W * o.glareBandX, H * 0.8, bandX, bandY);
    MapPoint(toPhoto, W * o.glareBandX + 0.5 * H, H * 0.8 - 0.866 * H, bandEndX, bandEndY);
    const double bandLength = std::hypot(bandEndX - bandX, bandEndY - bandY);
    // The band's direction turned by a right angle, with length 1, so that the product with a
    // pixel's offset below is its distance from the band's middle line.
    const double bandNx = -(bandEndY - bandY) / bandLength, bandNy = (bandEndX - bandX) / bandLength;
    const double bandR = o.glareBandWidth * scale * H;
    for (int y = 0; y < o.frameHeight; ++y)
        for (int x = 0; x < o.frameWidth; ++x) {
            double u = 0, v = 0;
            // Pixel centres are mapped, not corners; taking 0.5 off again makes a whole u fall on
            // the centre of a page column.
            MapPoint(toPage, x + 0.5, y + 0.5, u, v);
            u -= 0.5;
            v -= 0.5;
            // Where the print is smaller than the frame or not 8-bit, the desk shows instead.
            const bool printed = o.deskPrint && x < o.deskPrint->m_nWidth && y < o.deskPrint->m_nHeight && o.deskPrint->m_nBitCount == 8;
            // Wavy streaks vary the desk by up to 12 percent either way, so grey 90 runs from
            // about 79 to 101.
            double value = printed ? o.deskPrint->m_ppRows[y][x] : o.desk * (1 + 0.12 * std::sin(0.09 * y + 3 * std::sin(0.004 * x)));
            if (u >= 0 && v >= 0 && u <= W - 1 && v <= H - 1) {
                // The limit keeps iu + 1 and iv + 1 inside the page. At u = W - 1 it gives iu = W
                // - 2 and fu = 1, which is exactly the last column.
                const int iu = std::min(static_cast<int>(u), page.m_nWidth - 2), iv = std::min(static_cast<int>(v), page.m_nHeight - 2);
                const double fu = u - iu, fv = v - iv;
                const unsigned char* r0 = page.m_ppRows[iv];
                const unsigned char* r1 = page.m_ppRows[iv + 1];
                value = (r0[iu] * (1 - fu) + r0[iu + 1] * fu) * (1 - fv) + (r1[iu] * (1 - fu) + r1[iu + 1] * fu) * fv;
            }
            if (o.hand) {
                // The palm beside the page's left edge and the thumb over it, in the page's
                // coordinates (the hand turns with the page), skin a shaded mid grey.
                const double pu = (u + 0.12 * W) / (0.16 * W), pv = (v - 0.68 * H) / (0.32 * H);
                const double tu = (u - 0.03 * W) / (0.11 * W), tv = (v - 0.6 * H) / (0.05 * H);
                // Each is an ellipse with values below 1 inside. The grey falls from 175 at a
                // centre to 140 at the rim.
                const double palm = pu * pu + pv * pv, thumb = tu * tu + tv * tv;
                if (palm < 1 || thumb < 1) value = 175 - 35 * std::min(palm, thumb);
            }
            // Full brightness at the left edge, falling evenly to light at the right: with 0.7 the
            // middle gets 0.85. It comes before the glare, which would otherwise be dimmed too.
            value *= 1 - (1 - o.light) * x / o.frameWidth;
            if (o.glare > 0) {
                const double r2 = ((x - spotX) * (x - spotX) + (y - spotY) * (y - spotY)) / (spotR * spotR);
                // Moves the value towards 255 without passing it for strengths up to 1: grey 100
                // under strength 0.8 becomes 224 at the centre.
                value += (255 - value) * o.glare * std::exp(-r2 / 2);
            }
            if (o.glareBand > 0) {
                const double d = ((x - bandX) * bandNx + (y - bandY) * bandNy) / bandR;
                value += (255 - value) * o.glareBand * std::exp(-d * d / 2);
            }
            photo.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    // Blurring comes before the noise, which would otherwise be smoothed away with the print.
    if (o.blur > 0) GaussianBlur(photo, o.blur, o.blur);
    // The fixed seed and the row by row order below give each pixel the same noise on every run.
    std::mt19937 random(17);
    std::normal_distribution<double> noise(0.0, std::max(o.noise, 0.0));
    if (o.noise > 0)
        for (int y = 0; y < o.frameHeight; ++y)
            for (int x = 0; x < o.frameWidth; ++x)
                photo.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(photo.m_ppRows[y][x] + noise(random)), 0L, 255L));
    if (o.jpegQuality <= 0) return photo;
    fixtures::JpegSpec desc;
    desc.width = o.frameWidth;
    desc.height = o.frameHeight;
    desc.components = 1;
    desc.quality = o.jpegQuality;
    const fixtures::Bytes bytes = fixtures::MakeJpeg(desc, [&](int x, int y, int) { return photo.m_ppRows[y][x]; });
    CRawImage decoded;
    if (decoded.Load(bytes.data(), static_cast<int>(bytes.size()), 0) != 0) return CRawImage();
    return decoded;
}

// Fields not set here keep their defaults, such as light 0.7 and noise 3.
PagePhotoOptions TurnedHalfFramePhoto() {
    PagePhotoOptions photo;
    photo.frameWidth = 960;
    photo.frameHeight = 720;
    photo.angleDegrees = 5;
    photo.keystone = 0.05;
    photo.cover = 0.5;
    photo.jpegQuality = 85;
    return photo;
}

// A 1000 x 800 page gets a 1250 x 1000 frame, and covering 0.75 of that enlarges the page about
// 1.09 times.
PagePhotoOptions LowContrastPhoto(const CRawImage& page, double light, double blur, int jpegQuality) {
    PagePhotoOptions photo;
    photo.frameWidth = page.m_nWidth * 5 / 4;
    photo.frameHeight = page.m_nHeight * 5 / 4;
    photo.cover = 0.75;
    photo.angleDegrees = 4;
    photo.keystone = 0.03;
    photo.light = light;
    photo.blur = blur;
    photo.noise = 3;
    photo.jpegQuality = jpegQuality;
    photo.desk = 60;
    return photo;
}

}  // namespace testsupport
