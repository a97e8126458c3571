// The ink of a zone's grey (see ZoneInk.h).
#include "frontend/zone/ZoneInk.h"

#include <cstddef>

namespace frontend {

namespace {

// The brightest grey within `reach` steps before each step of a grid and after it, the step's own
// taken in, lane by lane (a grid of steps of `lanes` entries each, step i at i * lanes; its
// outside holding 0): van Herk's running maxima, the maxima from each block of reach + 1 steps'
// start and to its end, two a window.  Its buffers are kept from grid to grid.
class BrightestBeside {
public:
    explicit BrightestBeside(size_t reach) : reach_(reach) {}
    void operator()(const std::vector<int>& grid, size_t lanes, std::vector<int>& before, std::vector<int>& after) {
        const size_t n = grid.size() / lanes, steps = n + 2 * reach_, block = reach_ + 1;
        padded_.assign(steps * lanes, 0);
        std::copy(grid.begin(), grid.end(), padded_.begin() + static_cast<std::ptrdiff_t>(reach_ * lanes));
        fromStart_.resize(steps * lanes);
        toEnd_.resize(steps * lanes);
        for (size_t i = 0; i < steps; ++i) {
            const int* p = &padded_[i * lanes];
            int* f = &fromStart_[i * lanes];
            if (i % block == 0) {
                std::copy(p, p + lanes, f);
                continue;
            }
            const int* previous = &fromStart_[(i - 1) * lanes];
            for (size_t lane = 0; lane < lanes; ++lane) f[lane] = std::max(previous[lane], p[lane]);
        }
        for (size_t i = steps; i-- > 0;) {
            const int* p = &padded_[i * lanes];
            int* t = &toEnd_[i * lanes];
            if (i + 1 == steps || (i + 1) % block == 0) {
                std::copy(p, p + lanes, t);
                continue;
            }
            const int* next = &toEnd_[(i + 1) * lanes];
            for (size_t lane = 0; lane < lanes; ++lane) t[lane] = std::max(next[lane], p[lane]);
        }
        before.resize(n * lanes);
        after.resize(n * lanes);
        // The window of reach + 1 steps from s on: to its first block's end, and the next block's
        // start to its own end.
        for (size_t i = 0; i < n; ++i)
            for (size_t lane = 0; lane < lanes; ++lane) {
                before[i * lanes + lane] = std::max(toEnd_[i * lanes + lane], fromStart_[(i + reach_) * lanes + lane]);
                after[i * lanes + lane] =
                    std::max(toEnd_[(i + reach_) * lanes + lane], fromStart_[(i + 2 * reach_) * lanes + lane]);
            }
    }

private:
    size_t reach_;
    std::vector<int> padded_, fromStart_, toEnd_;
};

}  // namespace

InkImage InkOf(const CRawImage& image, int64_t reach) {
    InkImage out;
    if (image.IsEmpty() || image.m_nBitCount != 8 || reach < 0) return out;
    // A reach past the image sees what the image's own size sees, and its buffers stay that size.
    reach = std::min<int64_t>(reach, std::max(image.m_nWidth, image.m_nHeight));
    out.width = image.m_nWidth;
    out.height = image.m_nHeight;
    const size_t w = static_cast<size_t>(out.width), h = static_cast<size_t>(out.height);
    BrightestBeside brightest(static_cast<size_t>(reach));
    std::vector<int> grey(w * h), row, before, after, above, below;
    for (size_t y = 0; y < h; ++y) std::copy(image.m_ppRows[y], image.m_ppRows[y] + w, &grey[y * w]);
    brightest(grey, w, above, below);
    out.ink.resize(w * h);
    for (size_t y = 0; y < h; ++y) {
        row.assign(image.m_ppRows[y], image.m_ppRows[y] + w);
        brightest(row, 1, before, after);
        for (size_t x = 0; x < w; ++x) {
            const size_t i = y * w + x;
            const int paper = std::max(std::min(before[x], after[x]), std::min(above[i], below[i]));
            out.ink[i] = static_cast<float>(paper - grey[i]);
        }
    }
    return out;
}

}  // namespace frontend
