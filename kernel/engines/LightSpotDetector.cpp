// CLightSpotDetector: glare spots in a card rectangle; see LightSpotDetector.h.
#include "kernel/engines/LightSpotDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace libRURuzuKernal {

// The table is filled at start-up, as std::log is not constexpr, so a static initialiser in
// another source file must not rely on it. The logarithm packs the top values together: 246 gives
// 253, while 247 already rounds up to 254.
const std::array<unsigned char, 256> log_table = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 255; ++i)
        table[i] = static_cast<unsigned char>(std::lround(255.0 * std::log(i + 1.0) / std::log(256.0)));
    // NearSaturated depends on this zero: with the formula's own 255 here, a full channel would
    // count as near-saturated too.
    table[255] = 0;
    return table;
}();

namespace {

constexpr int kMinPoints = 100;
constexpr int kMinSpotArea = 400;
constexpr double kMaxSpotShare = 0.4;

// Adds up three comparisons, so the result runs from 0 to 3. The channels index log_table directly
// and must lie in 0 .. 255. For 255, 250, 100 the answer is 1: only 250 counts.
int NearSaturated(int r, int g, int b) {
    return (log_table[r] >= 254) + (log_table[g] >= 254) + (log_table[b] >= 254);
}

// Both differences must exceed the margin strictly: with margin 25, the colour 200, 174, 174 is
// reddish and 200, 175, 174 is not.
bool Reddish(int r, int g, int b, int margin) { return r - g > margin && r - b > margin; }

// The rectangle cut to the image (an empty one stays empty).
tagRECT ClampToImage(tagRECT rect, int width, int height) {
    // Opposite edges get the same bounds, so a rectangle with left >= right still has left >=
    // right afterwards and the pixel loops do not run for it. Width and height must not be
    // negative, because std::clamp needs its low bound at or below the high one.
    rect.left = std::clamp<int64_t>(rect.left, 0, width);
    rect.right = std::clamp<int64_t>(rect.right, 0, width);
    rect.top = std::clamp<int64_t>(rect.top, 0, height);
    rect.bottom = std::clamp<int64_t>(rect.bottom, 0, height);
    return rect;
}

// The longest run of counts (start at 4 or more, continue at 3 or more): [first, last).
void LongestRun(const std::vector<int>& counts, int64_t& first, int64_t& last) {
    // first and last are written only when a run is found, so the caller has to set them
    // beforehand. For counts 2, 4, 3, 3, 1, 5 the run starts at index 1 and ends before 4, and the
    // lone 5 is too short to replace it.
    const int n = static_cast<int>(counts.size());
    int best = 0;
    int x = 0;
    while (x < n) {
        if (counts[x] < 4) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < n && counts[end] >= 3) ++end;
        // The strict comparison keeps the earliest of several runs of equal length.
        if (end - x > best) {
            best = end - x;
            first = x;
            last = end;
        }
        // The entry at end is either past the array or below 3, so it cannot start a run and is
        // skipped.
        x = end + 1;
    }
}

}  // namespace

tagRECT CLightSpotDetector::SearchRect(tagRECT card, int width, int height) {
    card.left = ClampCoordinate(card.left);
    card.top = ClampCoordinate(card.top);
    card.right = ClampCoordinate(card.right);
    card.bottom = ClampCoordinate(card.bottom);
    // A card from 0 to 640 gives dx = 80 and a search from 80 to 560. The division truncates, so a
    // side shorter than 8 is not shrunk at all.
    const int64_t dx = (card.right - card.left) / 8;
    const int64_t dy = (card.bottom - card.top) / 8;
    tagRECT search;
    search.left = std::min<int64_t>(card.left + dx, width);
    search.top = std::min<int64_t>(card.top + dy, height);
    search.right = std::max<int64_t>(card.right - dx, 0);
    search.bottom = std::max<int64_t>(card.bottom - dy, 0);
    return ClampToImage(search, width, height);
}

void CLightSpotDetector::DetectLightPointIOS(unsigned char** rows, int width, int height, int bitCount,
                                             tagRECT rect, std::vector<tagPOINT>& points) {
    if (!rows || bitCount != 24) return;
    rect = ClampToImage(rect, width, height);
    for (int64_t y = rect.top; y < rect.bottom; ++y) {
        const unsigned char* row = rows[y];
        for (int64_t x = rect.left; x < rect.right; ++x) {
            const unsigned char* p = row + 3 * x;
            const int b = p[0], g = p[1], r = p[2];
            // The weights add up to 1000, so the thresholds 253000 and 160000 stand for a
            // luminance of 253 and 160 without any rounding.
            const int luminance = 299 * r + 587 * g + 114 * b;
            bool glare = luminance >= 253000;
            // For example R 255, G 250, B 200 gives 245795, below the first threshold. Green alone
            // is near-saturated and R - G is only 5, so the pixel is glare.
            if (!glare && luminance >= 160000) {
                const int saturated = NearSaturated(r, g, b);
                glare = (saturated == 1 || saturated == 2) && !Reddish(r, g, b, 25);
            }
            if (glare) points.push_back(tagPOINT{x, y});
        }
    }
}

void CLightSpotDetector::DetectLightPointNV21(const unsigned char* frame, int width, int height, tagRECT rect,
                                              std::vector<tagPOINT>& first, std::vector<tagPOINT>& second) {
    if (!frame || width <= 0 || height <= 0) return;
    rect = ClampToImage(rect, width, height);
    // Widened before the multiplication, so a large frame does not overflow int.
    const int64_t lumaBytes = static_cast<int64_t>(width) * height;
    const int64_t frameBytes = lumaBytes * 3 / 2;
    for (int64_t y = rect.top; y < rect.bottom; ++y) {
        const unsigned char* luma = frame + y * width;
        // Two luminance rows share one chroma row of width bytes. In a 4 x 4 frame, rows 2 and 3
        // both read from offset 16 + 4 = 20.
        const int64_t pairRow = lumaBytes + (y / 2) * width;
        for (int64_t x = rect.left; x < rect.right; ++x) {
            const int l = luma[x];
            // A darker pixel can join neither list, so the colour conversion is spared.
            if (l < 160) continue;
            const tagPOINT point{x, y};
            if (l >= 253) {
                first.push_back(point);
                second.push_back(point);
                continue;
            }
            // V then U; a pair that odd sizes would place past the frame's end reads as neutral.
            const int64_t pair = pairRow + (x & ~int64_t(1));
            const bool inside = pair + 1 < frameBytes;
            const int v = inside ? frame[pair] - 128 : 0;
            const int u = inside ? frame[pair + 1] - 128 : 0;
            // Fixed point with 10 fractional bits. The clamp to 262143, which is 2^18 - 1, makes
            // the later shift by 10 yield 0 .. 255. A neutral pixel with l = 160 gives 1192 x 144
            // = 171648, hence 167 in each channel.
            const int c = 1192 * (l - 16);
            const int rf = std::clamp(c + 1634 * v, 0, 262143);
            const int gf = std::clamp(c - 833 * v - 400 * u, 0, 262143);
            const int bf = std::clamp(c + 2066 * u, 0, 262143);
            const int r = rf >> 10, g = gf >> 10, b = bf >> 10;

            const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
            int saturation = 0;
            // Unequal channels also keep both divisors above zero: sum is at least 1 in the dark
            // branch and at most 509 in the bright one.
            if (mx != mn) {
                const int sum = mx + mn;
                const int lightness = (sum * 255 + 255) / 510;
                saturation = lightness < 128 ? ((mx - mn) * 255 + sum / 2) / sum
                                             : ((mx - mn) * 255 + (510 - sum) / 2) / (510 - sum);
            }
            // A channel of 255 beside a smaller one gives saturation 255, since mx - mn then
            // equals 510 - sum: 255, 200, 180 gives (75 x 255 + 37) / 75 = 255. Equal channels
            // have saturation 0 and get in only through mn.
            if (saturation == 255 || mn > 250) first.push_back(point);

            const int saturated = NearSaturated(r, g, b);
            if (saturated == 1 || saturated == 2) {
                if (!Reddish(r, g, b, 30)) second.push_back(point);
                continue;
            }
            if (rf > 132095 && gf > 132095 && bf > 132095 && r == 255 && g == 255 && b == 255)
                second.push_back(point);
        }
    }
}

int CLightSpotDetector::GetSpotRegion(int width, int height, const std::vector<tagPOINT>& points, tagRECT& spot) {
    // A 0 from this function does not mean that spot is untouched: a rejected streak or oversized
    // patch leaves the bounding box in it, and a spot that is too small leaves its runs. Use spot
    // only after a 1.
    if (points.empty() || width <= 0 || height <= 0) return 0;
    // Starts inside out, so that the first point inside the image sets all four edges.
    tagRECT box{width, height, 0, 0};
    for (const tagPOINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    spot = box;
    const int64_t w = box.right - box.left, h = box.bottom - box.top;
    const int64_t shorter = std::min(w + 1, h + 1);
    // w and h are one less than the columns and rows covered. With w = 130 and h = 19 the quotient
    // is 130 / 20 = 6 and the box is rejected; with w = 119 it is 5 and passes.
    if (shorter > 0 && std::max(w, h) / shorter >= 6 && std::min(w, h) < 20) return 0;
    if (static_cast<double>(h) / height > 0.6 && static_cast<double>(w) / width > 0.6) return 0;

    // LongestRun leaves its outputs alone when no count reaches 4; the zeros then make the area 0
    // and the answer 0.
    spot = tagRECT{};
    std::vector<int> columns(width, 0), rows(height, 0);
    for (const tagPOINT& p : points) {
        if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height) continue;
        ++columns[p.x];
        ++rows[p.y];
    }
    // Columns and rows are searched independently, so the spot is the product of two projections:
    // 20 columns by 20 rows just reach the minimum of 400.
    LongestRun(columns, spot.left, spot.right);
    LongestRun(rows, spot.top, spot.bottom);
    return (spot.right - spot.left) * (spot.bottom - spot.top) >= kMinSpotArea ? 1 : 0;
}

int CLightSpotDetector::Decide(int width, int height, const std::vector<tagPOINT>& points, tagRECT search,
                               tagRECT& spot) {
    if (static_cast<int64_t>(points.size()) < kMinPoints) return 0;
    if (!GetSpotRegion(width, height, points, spot)) return 0;
    const int64_t searchWidth = search.right - search.left;
    // The divisor is the square of the search width, not the rectangle's area: a width of 300
    // allows 36000, such as 240 x 150. It is not zero as long as the points were collected inside
    // search, because an empty rectangle yields none.
    const double share = static_cast<double>((spot.bottom - spot.top) * (spot.right - spot.left)) /
                         static_cast<double>(searchWidth * searchWidth);
    return share <= kMaxSpotShare ? 1 : 0;
}

int CLightSpotDetector::DetectLightSpotIOS(unsigned char** rows, int width, int height, int bitCount,
                                           tagRECT card, tagRECT& spot, int cardType) {
    if (!rows || (cardType != 2 && cardType != 3) || width <= 0 || height <= 0) return 0;
    const tagRECT search = SearchRect(card, width, height);
    std::vector<tagPOINT> points;
    // A depth other than 24 adds no points, so Decide then answers 0.
    DetectLightPointIOS(rows, width, height, bitCount, search, points);
    return Decide(width, height, points, search, spot);
}

int CLightSpotDetector::detectStreamNV21(const unsigned char* frame, int width, int height, tagRECT card,
                                         tagRECT& spot, int) {
    if (!frame || width <= 0 || height <= 0) return 0;
    const tagRECT search = SearchRect(card, width, height);
    std::vector<tagPOINT> first, second;
    DetectLightPointNV21(frame, width, height, search, first, second);
    return Decide(width, height, first, search, spot);
}

}  // namespace libRURuzuKernal
