// The arithmetic of the tools that make photograph-like images (make_photos, the capture model):
// a colour image as three planes of floats, its whole-factor reduction, a Gaussian blur, the
// plane homography of four points and JPEG writing (to a file or to memory).  Deterministic: the
// same input gives the same output on every thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace photo {

// A colour image as three planes of floats (blue, green, red).
struct Planes {
    int width = 0, height = 0;
    std::array<std::vector<float>, 3> c;
    void Init(int w, int h) {
        width = w;
        height = h;
        for (auto& p : c) p.assign(static_cast<size_t>(w) * h, 0.f);
    }
    float& At(int k, int x, int y) { return c[k][static_cast<size_t>(y) * width + x]; }
    float At(int k, int x, int y) const { return c[k][static_cast<size_t>(y) * width + x]; }
};

// An 8-bit grey or 24-bit image as planes (a grey image's three planes are equal).
Planes FromImage(const CRawImage& image);

// The image reduced by a whole factor, each pixel the mean of its block.
Planes Reduce(const Planes& in, int factor);

// A Gaussian blur of standard deviation sigma (separable; edges repeat); none below 0.3.
void Blur(Planes& img, double sigma);

using Homography = std::array<double, 9>;

// The homography taking from[i] to to[i].
Homography Solve(const double from[4][2], const double to[4][2]);
// A point through h.
void Map(const Homography& h, double x, double y, double& u, double& v);

// The planes as a colour JPEG of the given quality (4:2:0, as cameras write); empty on failure.
std::vector<unsigned char> EncodeJpeg(const Planes& img, int quality);
// Writes the planes as a colour JPEG file; false on failure.
bool WriteJpeg(const Planes& img, const std::string& path, int quality);

}  // namespace photo
