#include "imagelib/filter/Assemble.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "imagelib/BitCount.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/PixelRows.h"
#include "imagelib/binarise/GrayToBinary.h"

namespace {

// The template: kAcross pixels across the joining direction, kAlong along it.
constexpr int kAcross = 400;
constexpr int kAlong = 100;
constexpr int kSamples = 1200;
constexpr int kMaxMismatch = 16;  // a candidate is dropped at the sample that exceeds this
constexpr int kTemplateDraws = 200;
// Margins of the template's random placement and of the search window.
constexpr int kAcrossDrawMargin = 1201;
constexpr int kAlongMargin = 111;
constexpr int kAlongOffset = 10;
constexpr int kSeamMargin = 8;

// Image lengths along the joining direction (L) and across it (C).
struct Extents {
    int along1, across1, along2, across2;
    int nearAlong, farAlong;  // 60 % and 90 % of image 1's length along the joining direction
};

Extents ExtentsOf(const CRawImage& image1, const CRawImage& image2, bool vertical) {
    Extents e;
    e.along1 = vertical ? image1.m_nHeight : image1.m_nWidth;
    e.across1 = vertical ? image1.m_nWidth : image1.m_nHeight;
    e.along2 = vertical ? image2.m_nHeight : image2.m_nWidth;
    e.across2 = vertical ? image2.m_nWidth : image2.m_nHeight;
    e.nearAlong = static_cast<int>(0.6 * e.along1);
    e.farAlong = static_cast<int>(0.9 * e.along1);
    return e;
}

// Whether the template and its search window fit: the random draws need room along image 1 and
// across image 2, the template must lie inside image 2 wherever it is drawn, and image 1 must be
// as wide across as the template.
bool MarginsFit(const Extents& e) {
    if (e.along1 <= 1110 || e.across2 <= kAcrossDrawMargin || e.across1 < kAcross) return false;
    const int lastAlongStart = kAlongOffset + (e.along1 - e.farAlong - kAlongMargin);
    return lastAlongStart + kAlong <= e.along2;
}

bool Usable(const CRawImage* image, int bitCount) {
    return image && !image->IsEmpty() && image->m_nBitCount == bitCount;
}

// Random draws seeded with the current time, each generator the caller's own.  Scaled(n) is
// draw x n / (largest draw) in 64-bit integers, so it lies in 0 .. n.
class Draws {
public:
    Draws() : m_engine(static_cast<std::mt19937::result_type>(std::time(nullptr))) {}
    int Next() { return static_cast<int>(m_engine() >> 1); }
    int Scaled(int n) {
        return static_cast<int>(static_cast<int64_t>(m_engine() >> 1) * n / static_cast<int64_t>(std::mt19937::max() >> 1));
    }

private:
    std::mt19937 m_engine;
};

struct Box {
    int x, y, width, height;
};

// The texture test on the template's pixels (0 is black): the black pixels next to white ones
// and the white pixels next to black ones must each make up 1/20 .. 1/5 of the template and
// balance within a tenth.  Neighbours may lie outside the template but not outside the image.
bool Textured(const CRawImage& image, const Box& box) {
    const int area = box.width * box.height;
    int black = 0, blackEdge = 0, whiteEdge = 0;
    auto isBlack = [&](int x, int y) { return image.m_ppRows[y][x] == 0; };
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const bool b = isBlack(x, y);
            const bool edge = (x > 0 && isBlack(x - 1, y) != b) || (x + 1 < image.m_nWidth && isBlack(x + 1, y) != b) ||
                              (y > 0 && isBlack(x, y - 1) != b) || (y + 1 < image.m_nHeight && isBlack(x, y + 1) != b);
            if (b) {
                ++black;
                if (edge) ++blackEdge;
            } else if (edge) {
                ++whiteEdge;
            }
        }
    }
    const int low = area / 20, high = area / 5;
    if (blackEdge < low || blackEdge > high || whiteEdge < low || whiteEdge > high) return false;
    const int m = black >= area / 2 ? blackEdge : whiteEdge;
    return std::abs(blackEdge - whiteEdge) < m / 10;
}

// A half-open range of candidate positions.
struct Range {
    int from, to;
    bool Empty() const { return from >= to; }
};

int Unequal(const CRawImage& a, int ax, int ay, const CRawImage& b, int bx, int by, int width, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* ra = a.m_ppRows[ay + y] + ax;
        const unsigned char* rb = b.m_ppRows[by + y] + bx;
        for (int x = 0; x < width; ++x) count += ra[x] != rb[x];
    }
    return count;
}

// Middle of a range of lines; its start when empty.
int Middle(int from, int to) { return from < to ? from + (to - from - 1) / 2 : std::max(from, 0); }

// Copies pixels [from, to) of a source row placed at column `offset` into the same dst columns.
void CopySpan(const unsigned char* src, unsigned char* dst, int64_t offset, int64_t from, int64_t to, int bitCount) {
    if (from >= to) return;
    if (bitCount == 1) {
        imagerows::CopyBits(src, from - offset, dst, from, to - from);
        return;
    }
    const int64_t pixel = bitCount / 8;
    std::memcpy(dst + from * pixel, src + (from - offset) * pixel, static_cast<size_t>((to - from) * pixel));
}

// The 1-bit form and the 0/255 grey form of a scan, made as the registration needs them.
struct WorkForms {
    CRawImage binary, grey;
    CRawImage* binaryOf = nullptr;  // the 1-bit form (the scan itself when it is 1-bit)

    bool Make(CRawImage* scan) {
        if (scan->m_nBitCount == 1) {
            binaryOf = scan;
        } else {
            CRawImage levels;
            CRawImage* greyScan = scan;
            if (scan->m_nBitCount == 24) {
                CTrueColorToGray toGrey(scan);
                toGrey.SetFilter(0);
                if (!toGrey.ProcessTo(&levels)) return false;
                greyScan = &levels;
            }
            CGrayToBinary binariser(greyScan);
            binariser.SetMethod(6);
            binariser.ProcessTo(&binary);
            if (!Usable(&binary, 1) || binary.m_nWidth != scan->m_nWidth || binary.m_nHeight != scan->m_nHeight) {
                return false;
            }
            binaryOf = &binary;
        }
        return CBinToGray(binaryOf).ProcessTo(&grey) == 1;
    }
};

}  // namespace

int CAssemble::SSDA(CRawImage* image1, CRawImage* image2, int mode) {
    m_bRegistered = false;
    if (!Usable(image1, 8) || !Usable(image2, 8)) return 0;
    const bool vertical = mode != 0;
    const Extents e = ExtentsOf(*image1, *image2, vertical);
    if (!MarginsFit(e)) return 0;

    // A textured template near image 2's leading edge, at a random place across it.
    Draws draws;
    Box tpl{0, 0, 0, 0};
    int alongStart = 0, acrossStart = 0;
    bool found = false;
    for (int attempt = 0; attempt < kTemplateDraws && !found; ++attempt) {
        const int b = draws.Scaled(e.across2 - kAcrossDrawMargin);
        alongStart = kAlongOffset + draws.Scaled(e.along1 - e.farAlong - kAlongMargin);
        acrossStart = b + 2 * kAcross < e.across2 ? b + kAcross : e.across2 - kAcross - 1;
        tpl = vertical ? Box{acrossStart, alongStart, kAcross, kAlong} : Box{alongStart, acrossStart, kAlong, kAcross};
        found = Textured(*image2, tpl);
    }
    if (!found) {
        m_match.mismatch = 0;
        return 0;
    }

    // Where the template's corner may lie in image 1: 60 .. 90 % along, +-400 across, kept so
    // that the whole template stays inside image 1.
    Range along{alongStart + e.nearAlong, alongStart + e.farAlong};
    if (along.to >= e.along1 - kAlong) along.to = e.along1 - kAlong - 1;
    Range across{std::max(acrossStart - kAcross, 0), acrossStart + kAcross};
    if (across.to >= e.across1 - kAcross) across.to = e.across1 - kAcross - 1;
    along.to = std::min(along.to, e.along1 - kAlong + 1);
    across.to = std::min(across.to, e.across1 - kAcross + 1);
    if (along.Empty() || across.Empty()) return 0;
    const Range rows = vertical ? along : across;
    const Range columns = vertical ? across : along;

    // Sample points inside the template, and the template's value at each.
    Draws sampleDraws;
    std::vector<int> sx(kSamples), sy(kSamples);
    std::vector<unsigned char> expected(kSamples);
    for (int s = 0; s < kSamples; ++s) {
        const int wide = sampleDraws.Next() % kAcross;
        const int narrow = sampleDraws.Next() % kAlong;
        sx[s] = vertical ? wide : narrow;
        sy[s] = vertical ? narrow : wide;
        expected[s] = image2->m_ppRows[tpl.y + sy[s]][tpl.x + sx[s]];
    }

    // Each candidate scores the index of the sample at which its mismatches pass the limit (all
    // samples when they never do); the best score wins, the earlier candidate on a tie.
    unsigned char** rows1 = image1->m_ppRows;
    int bestScore = 0, bestX = columns.from, bestY = rows.from;
    for (int y = rows.from; y < rows.to && bestScore < kSamples; ++y) {
        for (int x = columns.from; x < columns.to; ++x) {
            int score = kSamples, misses = 0;
            for (int s = 0; s < kSamples; ++s) {
                if (rows1[y + sy[s]][x + sx[s]] != expected[s] && ++misses > kMaxMismatch) {
                    score = s;
                    break;
                }
            }
            if (score > bestScore) {
                bestScore = score;
                bestX = x;
                bestY = y;
                if (score == kSamples) break;
            }
        }
    }

    m_match.x1 = bestX;
    m_match.y1 = bestY;
    m_match.x2 = tpl.x;
    m_match.y2 = tpl.y;
    m_match.mismatch = Unequal(*image1, bestX, bestY, *image2, tpl.x, tpl.y, tpl.width, tpl.height);
    m_bRegistered = true;
    return 1;
}

void CAssemble::FindBlank(CRawImage* image1, CRawImage* image2, int mode) {
    if (!m_bRegistered || !Usable(image1, 1) || !Usable(image2, 1)) return;
    const int dx = m_match.x1 - m_match.x2, dy = m_match.y1 - m_match.y2;
    const int w1 = image1->m_nWidth, h1 = image1->m_nHeight, w2 = image2->m_nWidth, h2 = image2->m_nHeight;
    // Image 2's lines that image 1 also covers.
    const Range rows2{std::max(-dy, 0), std::min(h1 - dy, h2)};
    const Range columns2{std::max(-dx, 0), std::min(w1 - dx, w2)};

    if (mode != 0) {
        // Rows of image 2 clear of the overlap's ends, scored by the black pixels of both images
        // over the overlapping columns.
        const Range candidates{std::max(kSeamMargin, rows2.from), rows2.to - kSeamMargin};
        m_nSeam = Middle(rows2.from, rows2.to);
        int64_t best = -1;
        for (int i = candidates.from; i < candidates.to; ++i) {
            const int64_t score = bitcount::CountBlack(image2->m_ppRows[i], columns2.from, columns2.to) +
                                  bitcount::CountBlack(image1->m_ppRows[dy + i], columns2.from + dx, columns2.to + dx);
            if (score > best) {
                best = score;
                m_nSeam = i;
            }
        }
        return;
    }

    // Columns of image 2 at the starts of half bytes, clear of the overlap's ends, scored by
    // image 2's black pixels in the four columns from there over the overlapping rows.
    const int bytes = columns2.to / 8;
    const int firstByte = std::max(1, (columns2.from + 7) / 8);
    std::vector<int64_t> halves(static_cast<size_t>(std::max(bytes, 0)) * 2, 0);
    for (int y = rows2.from; y < rows2.to; ++y) {
        const unsigned char* row = image2->m_ppRows[y];
        for (int b = firstByte; b <= bytes - 2; ++b) {
            halves[2 * b] += __builtin_popcount(row[b] & 0xF0u);
            halves[2 * b + 1] += __builtin_popcount(row[b] & 0x0Fu);
        }
    }
    m_nSeam = Middle(columns2.from, columns2.to);
    int64_t best = -1;
    for (int b = firstByte; b <= bytes - 2; ++b) {
        for (int half = 0; half < 2; ++half) {
            if (halves[2 * b + half] > best) {
                best = halves[2 * b + half];
                m_nSeam = 8 * b + 4 * half;
            }
        }
    }
}

int CAssemble::Seal(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode, int bitCount) {
    if (!dst || !m_bRegistered || !Usable(image1, bitCount) || !Usable(image2, bitCount)) return 0;
    const int64_t dx = static_cast<int64_t>(m_match.x1) - m_match.x2;
    const int64_t dy = static_cast<int64_t>(m_match.y1) - m_match.y2;
    const int64_t w1 = image1->m_nWidth, h1 = image1->m_nHeight, w2 = image2->m_nWidth, h2 = image2->m_nHeight;
    // Both images placed in the output's coordinates, nothing cut off.
    const int64_t x1 = std::max<int64_t>(-dx, 0), y1 = std::max<int64_t>(-dy, 0);
    const int64_t x2 = std::max<int64_t>(dx, 0), y2 = std::max<int64_t>(dy, 0);
    const int64_t width = std::max(x1 + w1, x2 + w2), height = std::max(y1 + h1, y2 + h2);
    if (width > INT_MAX || height > INT_MAX) return 0;

    CRawImage out;
    if (!out.Init(static_cast<int>(width), static_cast<int>(height), bitCount, 300)) return 0;
    for (int64_t r = 0; r < height; ++r) {
        const bool has1 = r >= y1 && r < y1 + h1, has2 = r >= y2 && r < y2 + h2;
        const unsigned char* row1 = has1 ? image1->m_ppRows[r - y1] : nullptr;
        const unsigned char* row2 = has2 ? image2->m_ppRows[r - y2] : nullptr;
        unsigned char* d = out.m_ppRows[r];
        if (mode != 0) {
            // Rows up to the seam from image 1, after it from image 2; either where the other is absent.
            const bool first = has1 && (r <= y2 + m_nSeam || !has2);
            if (first) CopySpan(row1, d, x1, x1, x1 + w1, bitCount);
            else if (has2) CopySpan(row2, d, x2, x2, x2 + w2, bitCount);
            continue;
        }
        // Columns up to the seam from image 1, after it from image 2.
        const int64_t seam = x2 + m_nSeam;
        if (has1) CopySpan(row1, d, x1, x1, has2 ? std::min(x1 + w1, seam + 1) : x1 + w1, bitCount);
        if (has2) CopySpan(row2, d, x2, has1 ? std::max(x2, seam + 1) : x2, x2 + w2, bitCount);
    }
    return dst->Copy(&out);
}

void CAssemble::SealBinImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode) {
    Seal(dst, image1, image2, mode, 1);
}

void CAssemble::SealTrueColorImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode) {
    Seal(dst, image1, image2, mode, 24);
}

void CAssemble::SealGrayImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode) {
    Seal(dst, image1, image2, mode, 8);
}

int CAssemble::ProcessImg(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode) {
    m_bRegistered = false;
    if (!dst || !image1 || !image2 || image1->IsEmpty() || image2->IsEmpty()) return 0;
    const int bits = image1->m_nBitCount;
    if (image2->m_nBitCount != bits || (bits != 1 && bits != 8 && bits != 24)) return 0;
    if (!MarginsFit(ExtentsOf(*image1, *image2, mode != 0))) return 0;

    WorkForms forms1, forms2;
    if (!forms1.Make(image1) || !forms2.Make(image2)) return 0;
    if (!SSDA(&forms1.grey, &forms2.grey, mode)) return 0;
    FindBlank(forms1.binaryOf, forms2.binaryOf, mode);
    return Seal(dst, image1, image2, mode, bits);
}
