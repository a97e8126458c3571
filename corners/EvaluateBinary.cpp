/*
 * Judges how well a binarisation renders text, either as a yes or no for one method or as a choice
 * between two. The single judgement sorts connected components into characters and specks, forms
 * text lines and weighs specks and broken characters against well-formed ones. The comparison
 * binarises the same grey image twice, pairs up overlapping character boxes, and prefers the
 * method whose black pixels lie on the steeper grey slopes. Other methods compute sums, variances
 * and contrasts of grey levels over rectangles. Large images are halved first, so the size limits
 * apply to the reduced image.
 */
#include "corners/EvaluateBinary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "corners/CornerImages.h"
#include "corners/TextBands.h"
#include "imagelib/components/BinaryRow.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace {

constexpr int kHalvingPixels = 1010000;
constexpr int32_t kMinLineHeight = 10;
constexpr int32_t kMaxLineHeight = 40;
constexpr int kSpeckyLine = 10;
constexpr size_t kSpeckiestLines = 3;

int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }
int32_t Width(const tagRECT& r) { return Lo(r.right - r.left); }
int32_t Height(const tagRECT& r) { return Lo(r.bottom - r.top); }

// CalConnectedComponents asks IsSpeck first, and the limits meet without overlap. A thin rule of
// 300 by 3 is a speck, while a block of 60 by 45 falls in neither group and is dropped.
bool IsCharacter(const tagRECT& r) {
    const int32_t w = Width(r), h = Height(r);
    return h >= 6 && h <= 40 && w >= 4 && w <= 50;
}
bool IsSpeck(const tagRECT& r) { return Height(r) <= 5 || Width(r) <= 3; }

int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The rectangle's part inside the image.
struct Span {
    int x0, x1, y0, y1;
    int64_t Area() const { return x1 > x0 && y1 > y0 ? int64_t(x1 - x0) * (y1 - y0) : 0; }
};
Span Clip(const CRawImage& image, const tagRECT& r) {
    return Span{static_cast<int>(std::clamp<int64_t>(r.left, 0, image.m_nWidth)),
                static_cast<int>(std::clamp<int64_t>(r.right, 0, image.m_nWidth)),
                static_cast<int>(std::clamp<int64_t>(r.top, 0, image.m_nHeight)),
                static_cast<int>(std::clamp<int64_t>(r.bottom, 0, image.m_nHeight))};
}

bool IsGrey(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 8; }
bool IsBinary(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 1; }

// Callers pass coordinates clipped to the grey image, so x and y are not negative; a smaller
// binary image counts as white beyond its edge.
bool BlackAt(const CRawImage& binary, int x, int y) {
    return x < binary.m_nWidth && y < binary.m_nHeight && binrow::IsBlack(binary.m_ppRows[y], x);
}

int CountMeeting(const tagRECT& line, const std::vector<tagRECT>& rects, std::vector<tagRECT>* kept) {
    int n = 0;
    for (const tagRECT& r : rects) {
        if (!corners::Meets(r, line)) continue;
        ++n;
        if (kept) kept->push_back(r);
    }
    return n;
}

}  // namespace

int CEvaluateBinary::mid(int a, int b, int c) { return CSkewEstimation::mid(a, b, c); }

CRawImage CEvaluateBinary::PreparedGrey(CRawImage& image) {
    CRawImage grey;
    if (image.IsEmpty()) return grey;
    if (image.m_nBitCount == 1)
        image.BinToGray(&grey);
    else if (image.m_nBitCount == 24)
        image.TrueColorToGray(&grey, 0);
    else if (image.m_nBitCount == 8)
        grey = image;
    if (!IsGrey(grey)) return CRawImage();
    // 1200 by 900 is 1,080,000 pixels and gets halved; 1000 by 1000 stays as it is.
    if (static_cast<int64_t>(grey.m_nWidth) * grey.m_nHeight >= kHalvingPixels) {
        CRawImage half;
        grey.ReduceImage(&half, 2);
        return half;
    }
    return grey;
}

int CEvaluateBinary::Evaluelate(CRawImage& image, int method) {
    CRawImage grey = PreparedGrey(image);
    if (!IsGrey(grey)) return 0;
    CRawImage binary;
    grey.GrayToBinary(&binary, method);
    if (!IsBinary(binary)) return 0;
    std::vector<tagRECT> characters, specks, lines;
    CalConnectedComponents(binary, characters, specks);
    CalWordLinePos(binary, characters, lines);
    return EvaluateLine(lines, characters, specks);
}

// Method B is the default: it is returned for an unusable image, when the two results share no
// character, and on equal sums. A has to win by a strictly greater gradient.
int CEvaluateBinary::Evaluelate(CRawImage& image, int methodA, int methodB) {
    CRawImage grey = PreparedGrey(image);
    if (!IsGrey(grey)) return methodB;
    CRawImage binaryA, binaryB;
    grey.GrayToBinary(&binaryA, methodA);
    grey.GrayToBinary(&binaryB, methodB);
    // Each binarisation contributes the characters found in it.
    std::vector<tagRECT> charsA, charsB, specks;
    CalConnectedComponents(binaryA, charsA, specks);
    CalConnectedComponents(binaryB, charsB, specks);
    std::vector<tagRECT> matchedA, matchedB, merged;
    CalSameComponents(charsA, charsB, matchedA, matchedB);
    if (matchedA.empty() || matchedB.empty()) return methodB;
    CalSameComponents(charsA, charsB, merged);
    // Both sums run over the same boxes of the same grey image, so they differ only by which
    // pixels each method made black.
    const int sumA = CalGradient(grey, binaryA, merged), sumB = CalGradient(grey, binaryB, merged);
    return sumB < sumA ? methodA : methodB;
}

int CEvaluateBinary::CalConnectedComponents(CRawImage& binary, std::vector<tagRECT>& characters,
                                            std::vector<tagRECT>& specks) {
    characters.clear();
    specks.clear();
    for (const tagRECT& r : corners::ConnectedRects(binary)) {
        if (IsSpeck(r))
            specks.push_back(r);
        else if (IsCharacter(r))
            characters.push_back(r);
    }
    return 1;
}

int CEvaluateBinary::CalWordLinePos(CRawImage& image, std::vector<tagRECT>& characters, std::vector<tagRECT>& lines) {
    corners::WordBands(characters, image.m_nHeight, image.m_nWidth, lines);
    return 1;
}

int CEvaluateBinary::CalWordLinePos(double* profile, int length, int width, std::vector<tagRECT>& lines) {
    if (profile) corners::ProfileBands(profile, length, width, lines);
    return 1;
}

int CEvaluateBinary::EvaluateLine(std::vector<tagRECT>& lines, std::vector<tagRECT>& characters,
                                  std::vector<tagRECT>& specks) {
    if (lines.empty()) return 0;
    std::vector<std::pair<int, int>> judged;  // (verdict, speck count)
    for (const tagRECT& line : lines) {
        const int32_t h = Height(line);
        if (h < kMinLineHeight || h > kMaxLineHeight) continue;
        int count = 0;
        const int verdict = EvaluateLine(line, characters, specks, count);
        judged.emplace_back(verdict, count);
    }
    if (judged.empty()) return 0;
    std::vector<int> counts;
    for (const auto& j : judged) counts.push_back(j.second);
    std::sort(counts.begin(), counts.end(), std::greater<int>());
    // When even the speckiest line has fewer than 10 specks, the result is good whatever the
    // verdicts say.
    if (counts.front() < kSpeckyLine) return 1;
    int tally = 0;
    // Of the three highest counts, each below 10 adds a point, and the others are noted so that
    // lines with those counts add their verdicts. Counts of 25, 12 and 4 with verdicts 1, 0 and 0
    // give 1 + 1 + 0 = 2, which passes.
    std::set<int> noted;
    for (size_t i = 0; i < counts.size() && i < kSpeckiestLines; ++i) {
        if (counts[i] < kSpeckyLine)
            ++tally;
        else
            noted.insert(counts[i]);
    }
    // Matching goes by count, so a fourth line that ties with a noted count adds its verdict too,
    // while the set keeps equal counts from adding one line twice.
    for (const auto& j : judged)
        if (noted.count(j.second)) tally += j.first;
    return tally > 1 ? 1 : 0;
}

int CEvaluateBinary::EvaluateLine(tagRECT line, std::vector<tagRECT>& characters, std::vector<tagRECT>& specks,
                                  int& speckCount) {
    const int32_t h = Lo(line.bottom) - Lo(line.top);
    std::vector<tagRECT> onLine;
    // Counted before merging, so that k - merged is the number of boxes lost by joining, a sign of
    // broken characters.
    const int k = CountMeeting(line, characters, &onLine);
    MergeRegion(onLine);
    const int merged = static_cast<int>(onLine.size());
    const int32_t lineCentre = Lo((line.top + line.bottom) / 2);
    int wellFormed = 0;
    for (const tagRECT& r : onLine) {
        const int32_t centre = Lo((r.top + r.bottom) / 2);
        // At a line height of 30 a box must be at least 20 high and its centre less than 6 rows
        // from the line's.
        if (h - Height(r) <= h / 3 && std::abs(centre - lineCentre) < h / 5) ++wellFormed;
    }
    speckCount = CountMeeting(line, specks, nullptr);
    // With 4 specks, 20 characters merged to 17 and 12 well-formed, 4 + 3 <= 24 and 12 >= 8 give
    // 1. A line without characters passes only when it has no specks.
    return speckCount + (k - merged) <= 2 * wellFormed && wellFormed >= merged / 2 ? 1 : 0;
}

void CEvaluateBinary::MergeRegion(std::vector<tagRECT>& rects) {
    if (rects.empty()) return;
    const std::vector<tagRECT> input(rects);
    const size_t n = input.size();
    std::vector<bool> absorbed(n, false);
    std::vector<tagRECT> out{input[0]};
    // Only the newest output box is compared, by columns alone, and it widens as it absorbs. From
    // spans 0-10, 8-20 and 30-40 the second joins the first to make 0-20, and the third starts a
    // new box. The result depends on the order of the input.
    for (size_t i = 1; i < n; ++i) {
        if (absorbed[i]) continue;
        bool any = false;
        for (size_t j = i; j < n; ++j) {
            if (absorbed[j]) continue;
            tagRECT& last = out.back();
            if (std::max(Lo(last.left), Lo(input[j].left)) > std::min(Lo(last.right), Lo(input[j].right))) continue;
            last = tagRECT{std::min(Lo(last.left), Lo(input[j].left)), std::min(Lo(last.top), Lo(input[j].top)),
                           std::max(Lo(last.right), Lo(input[j].right)), std::max(Lo(last.bottom), Lo(input[j].bottom))};
            absorbed[j] = true;
            any = true;
        }
        // A rectangle whose scan absorbed others (itself or later ones) is not kept on its own.
        if (!any) out.push_back(input[i]);
    }
    rects.swap(out);
}

bool CEvaluateBinary::IsOverlabRegion(const tagRECT& a, const tagRECT& b) {
    // Closed comparison: boxes that merely touch count as overlapping, such as one ending at
    // column 10 and one starting at 10 in shared rows.
    return std::min(Lo(a.right), Lo(b.right)) >= std::max(Lo(a.left), Lo(b.left)) &&
           std::min(Lo(a.bottom), Lo(b.bottom)) >= std::max(Lo(a.top), Lo(b.top));
}

void CEvaluateBinary::CalSameComponents(std::vector<tagRECT>& list1, std::vector<tagRECT>& list2,
                                        std::vector<tagRECT>& matched1, std::vector<tagRECT>& matched2) {
    // Each box enters its matched list at most once, however many partners it has. Results are
    // appended, so whatever the output lists held on entry stays in them.
    std::vector<bool> met(list2.size(), false);
    for (const tagRECT& r1 : list1) {
        bool partnered = false;
        for (size_t j = 0; j < list2.size(); ++j) {
            if (!IsOverlabRegion(r1, list2[j])) continue;
            if (!partnered) matched1.push_back(r1);
            partnered = true;
            if (!met[j]) matched2.push_back(list2[j]);
            met[j] = true;
        }
    }
}

void CEvaluateBinary::CalSameComponents(std::vector<tagRECT>& list1, std::vector<tagRECT>& list2,
                                        std::vector<tagRECT>& merged) {
    for (const tagRECT& r1 : list1) {
        for (const tagRECT& r2 : list2) {
            if (!IsOverlabRegion(r1, r2)) continue;
            const int32_t a1 = Width(r1) * Height(r1), a2 = Width(r2) * Height(r2);
            // The larger box stands for the pair, and equal areas give the one from list2. Each r1
            // takes its first partner, but r2 is not marked as used, so one wide r2 that meets two
            // smaller r1 is added twice and weighs double in the gradient sum.
            merged.push_back(a1 > a2 ? r1 : r2);
            break;
        }
    }
}

int CEvaluateBinary::CalRegionGradient(CRawImage& grey, CRawImage& binary, tagRECT rect) {
    if (!IsGrey(grey) || !IsBinary(binary)) return 0;
    const Span s = Clip(grey, rect);
    int64_t n = 0, sum = 0;
    for (int y = std::max(s.y0 + 1, 1); y <= s.y1 - 2 && y + 1 < grey.m_nHeight; ++y) {
        const unsigned char* up = grey.m_ppRows[y - 1];
        const unsigned char* row = grey.m_ppRows[y];
        const unsigned char* down = grey.m_ppRows[y + 1];
        for (int x = std::max(s.x0 + 1, 1); x <= s.x1 - 2 && x + 1 < grey.m_nWidth; ++x) {
            if (!BlackAt(binary, x, y)) continue;
            ++n;
            // Half the difference of opposite neighbours, per axis: 200 against 60 and 100 against
            // 90 give 70 + 5 = 75, reported as 7500 for a single black pixel. The loops leave out
            // the rectangle's border, so the neighbours stay inside it.
            sum += std::abs(row[x + 1] - row[x - 1]) / 2 + std::abs(down[x] - up[x]) / 2;
        }
    }
    return n == 0 ? 0 : Saturate(sum * 100 / n);
}

int CEvaluateBinary::CalGradient(CRawImage& grey, CRawImage& binary, std::vector<tagRECT>& rects) {
    int64_t sum = 0;
    // Adds up per-rectangle means, so a small character weighs as much as a large one.
    for (const tagRECT& r : rects) sum += CalRegionGradient(grey, binary, r);
    return Saturate(sum);
}

void CEvaluateBinary::CalOneRegionAver(CRawImage& grey, tagRECT rect, int& sum, int& mean) {
    int64_t total = 0;
    const Span s = IsGrey(grey) ? Clip(grey, rect) : Span{0, 0, 0, 0};
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) total += grey.m_ppRows[y][x];
    // The area is that of the whole rectangle even where it leaves the image, so a part outside
    // lowers the mean. The mean is in thousandths: 100 pixels of level 50 give the sum 5000 and
    // the mean 50000.
    const int64_t area = static_cast<int64_t>(Width(rect)) * Height(rect);
    sum = Saturate(total);
    mean = area == 0 ? 0 : Saturate(total * 1000 / area);
}

void CEvaluateBinary::CalRegionAver(CRawImage& grey, std::vector<tagRECT>& rects, std::vector<int>& sums,
                                    std::vector<int>& means) {
    sums.clear();
    means.clear();
    for (const tagRECT& r : rects) {
        int sum = 0, mean = 0;
        CalOneRegionAver(grey, r, sum, mean);
        sums.push_back(sum);
        means.push_back(mean);
    }
}

int CEvaluateBinary::CalOneRegionUnformity(CRawImage& grey, tagRECT rect, int sum) {
    const int64_t area = static_cast<int64_t>(Width(rect)) * Height(rect);
    // Expects the sum that CalOneRegionAver gives for the same rectangle. Levels 10 and 20 give 30
    // / 2 = 15 and a total of 25 + 25 = 50, a sum of squares that is not divided by the area.
    const int64_t e = area == 0 ? 0 : sum / area;
    int64_t total = 0;
    const Span s = IsGrey(grey) ? Clip(grey, rect) : Span{0, 0, 0, 0};
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const int64_t d = grey.m_ppRows[y][x] - e;
            total += d * d;
        }
    return Saturate(total);
}

int CEvaluateBinary::CalInUniformity(CRawImage& grey, std::vector<tagRECT>& rects, std::vector<int>& sums) {
    if (rects.empty()) return 0;
    int64_t total = 0;
    // A rectangle without an entry in sums has its deviations measured from level 0.
    for (size_t i = 0; i < rects.size(); ++i) total += CalOneRegionUnformity(grey, rects[i], i < sums.size() ? sums[i] : 0);
    return Saturate(total / static_cast<int64_t>(rects.size()));
}

void CEvaluateBinary::CalOneRegionUnformity(CRawImage& grey, CRawImage& binary, tagRECT rect, int& foreground,
                                            int& background, int& between) {
    foreground = background = between = 0;
    if (!IsGrey(grey) || !IsBinary(binary)) return;
    const Span s = Clip(grey, rect);
    int64_t nf = 0, nb = 0, sf = 0, sb = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const int g = grey.m_ppRows[y][x];
            if (BlackAt(binary, x, y)) {
                ++nf;
                sf += g;
            } else {
                ++nb;
                sb += g;
            }
        }
    const int64_t n = nf + nb;
    if (n == 0) return;
    // An empty class gets the mean 0, which does not distort the result because its weight nf or
    // nb is 0 too.
    const int64_t f = nf ? sf / nf : 0, b = nb ? sb / nb : 0, m = (sf + sb) / n;
    int64_t vf = 0, vb = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const int64_t g = grey.m_ppRows[y][x];
            if (BlackAt(binary, x, y))
                vf += (g - f) * (g - f);
            else
                vb += (g - b) * (g - b);
        }
    foreground = nf ? Saturate(vf / nf) : 0;
    background = nb ? Saturate(vb / nb) : 0;
    const double dn = static_cast<double>(n);
    // The class means' squared distances from the overall mean, weighted by class size. One black
    // pixel of 50 and three white ones of 150 have the mean 125, so 5625 / 4 + 3 * 625 / 4 = 1875.
    between = Saturate(static_cast<int64_t>(static_cast<double>(nf * (f - m) * (f - m)) / dn +
                                            static_cast<double>(nb * (b - m) * (b - m)) / dn));
}

int CEvaluateBinary::CalInUniformity(CRawImage& grey, CRawImage& binary1, CRawImage& binary2,
                                     std::vector<tagRECT>& rects) {
    int f = 0, b = 0, between = 0;
    for (const tagRECT& r : rects) {
        CalOneRegionUnformity(grey, binary1, r, f, b, between);
        CalOneRegionUnformity(grey, binary2, r, f, b, between);
    }
    return 0;
}

float CEvaluateBinary::CalOnePairContrast(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(std::llabs(static_cast<int64_t>(a) - b)) / static_cast<double>(sum));
}

int CEvaluateBinary::CalContrast(std::vector<int>& values, int count) {
    const int n = std::min<int>(count, static_cast<int>(values.size()));
    if (n <= 0) return 0;
    float sum = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) sum += CalOnePairContrast(values[i], values[j]);
    // Divides by the number of values, not of pairs, and drops the fraction: 0, 5, 0, 5 have four
    // pairs of contrast 1, so 4 / 4 = 1.
    return static_cast<int>(sum / static_cast<float>(n));
}
