#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"
#include "imagelib/binarise/ConThld.h"
#include "imagelib/binarise/Fuzz.h"
#include "imagelib/binarise/RunStructure.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

// Grid lines 3 pixels thick at 60 +- 2 on a page of 200 +- 3.
bool OnStroke(int x, int y) { return x % 12 < 3 || y % 15 < 3; }
CRawImage TextLike() {
    return MakeImage(96, 90, 8, [](int x, int y, int) {
        return OnStroke(x, y) ? 58 + (x * 3 + y) % 5 : 197 + (x + y * 5) % 7;
    });
}

// CConThld's binarisation through the buffer names it uses.
CRawImage RunConThld(CRawImage& grey) {
    CRawImage binary;
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    CConThld thld;
    thld.SetInImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    thld.SetOutImgBuf(binary.m_nWidth, binary.m_nHeight, binary.m_ppRows);
    thld.SetProMode(0);
    EXPECT_EQ(thld.Binarize(), 1);
    return binary;
}

void ExpectStrokes(const CRawImage& binary) {
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) ASSERT_EQ(Black(binary, x, y), OnStroke(x, y)) << x << "," << y;
    }
}

}  // namespace

TEST(DarkRuns, CountersCarryOverRowEndsAndOpenRunsAreDropped) {
    // Row 0: L D D L L D ; row 1: D L D D D D (threshold 100: D = 10, L = 200).
    const int pixels[2][6] = {{200, 10, 10, 200, 200, 10}, {10, 200, 10, 10, 10, 10}};
    std::vector<std::vector<unsigned char>> rows(2, std::vector<unsigned char>(6));
    std::vector<unsigned char*> table;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) rows[y][x] = static_cast<unsigned char>(pixels[y][x]);
        table.push_back(rows[y].data());
    }
    const RunLengthHisto h = DarkRunHistogram(table.data(), 6, 2, 100);
    EXPECT_EQ(h[0], 2);  // the first pixel, and the light pixel after a light one
    EXPECT_EQ(h[2], 2);  // the run inside row 0, and the one across the row end
    EXPECT_EQ(h[4], 0);  // the run still open at the end of the image
    int64_t total = 0;
    for (int64_t c : h) total += c;
    EXPECT_EQ(total, 4);

    // A run of 256 or more is not counted.
    std::vector<unsigned char> longRow(300, 0);
    longRow[299] = 255;
    unsigned char* one[] = {longRow.data()};
    const RunLengthHisto none = DarkRunHistogram(one, 300, 1, 100);
    for (int64_t c : none) EXPECT_EQ(c, 0);
}

TEST(ConThld, UniformImageIsWhite) {
    for (int level : {0, 90, 200, 255}) {
        CRawImage grey = MakeImage(40, 30, 8, [level](int, int, int) { return level; });
        CConThld thld;
        thld.SetInImgBuf(40, 30, grey.m_ppRows);
        thld.GetRunHisto();
        thld.GetSlideProfile();
        EXPECT_EQ(thld.GetThres(), level - 1);  // no split: the only level minus one
        EXPECT_EQ(BlackCount(RunConThld(grey)), 0);
    }
}

TEST(ConThld, FallbackSplitLeavesOutAMostlyWhitePage) {
    // Without a profile GetThres splits the grey histogram; ties go to the later level.
    struct Case { int white, mid, dark, expected; };
    const Case cases[] = {
        {60, 20, 20, 99},   // 60 % at 255: split among 30 and 100 alone
        {0, 50, 50, 99},
        {40, 0, 60, 254},   // 30 and 255: every split between them ties, the last wins
    };
    for (const Case& c : cases) {
        CRawImage grey = MakeImage(10, 10, 8, [&](int x, int y, int) {
            const int i = y * 10 + x;
            return i < c.white ? 255 : i < c.white + c.mid ? 100 : 30;
        });
        CConThld thld;
        thld.SetInImgBuf(10, 10, grey.m_ppRows);
        EXPECT_EQ(thld.GetThres(), c.expected) << c.white << "/" << c.mid;
    }
}

TEST(ConThld, TextStrokesComeOutBlack) {
    CRawImage grey = TextLike();
    ExpectStrokes(RunConThld(grey));
    const tagSIZE size = CConThld().GetSize();
    EXPECT_EQ(size.cx, 0);
}

TEST(ConThld, MeasuresNeedCandidates) {
    CConThld thld;
    EXPECT_EQ(thld.GetBC(0), 0);
    EXPECT_EQ(thld.GetSPN(1), 0);
    EXPECT_EQ(thld.GetURN(0), 0);
    EXPECT_EQ(thld.GetLRN(0), 0);
}

TEST(Fuzz, TextStrokesComeOutBlack) {
    CRawImage grey = TextLike();
    CFuzz fuzz;
    ExpectStrokes(Binarise<CFuzz>(fuzz, grey));
}

TEST(Fuzz, UniformImageStaysWhite) {
    for (int level : {0, 77, 254, 255}) {
        CRawImage grey = MakeImage(33, 21, 8, [level](int, int, int) { return level; });
        CFuzz fuzz;
        EXPECT_EQ(BlackCount(Binarise<CFuzz>(fuzz, grey)), 0) << level;
    }
    // One dark pixel in a large page does not blacken the page either.
    CRawImage page = MakeImage(1200, 1000, 8, [](int x, int y, int) { return x == 5 && y == 5 ? 0 : 230; });
    CFuzz fuzz;
    EXPECT_LE(BlackCount(Binarise<CFuzz>(fuzz, page)), 1);
}

namespace {

// CFuzz's choice rendered literally: the two Otsu splits, the dark-run histograms, the stroke
// widths and the decision.  Returns the threshold; branch receives 0 (all white: the lower split
// has the wider strokes), 1 (t2), 2 (t1) or 3 (their mean).
int ReferenceFuzz(const CRawImage& grey, int& branch) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    std::vector<int64_t> hist(256, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ++hist[grey.m_ppRows[y][x]];
    }
    // Best split of levels 0 .. top - 1 (weights over their own count); the first candidate is
    // `start` with the score of split 0; a later split replaces it on ties when laterWins.
    const auto bestSplit = [&](int top, int start, bool laterWins) {
        int64_t n = 0;
        for (int i = 0; i < top; ++i) n += hist[i];
        const double total = static_cast<double>(std::max<int64_t>(n, 1));
        std::vector<double> wt(top), mu(top);
        int64_t cw = 0, cm = 0;  // cumulative counts and level sums, divided once
        for (int i = 0; i < top; ++i) {
            cw += hist[i];
            cm += i * hist[i];
            wt[i] = static_cast<double>(cw) / total;
            mu[i] = static_cast<double>(cm) / total;
        }
        const auto score = [&](int t) {
            const double spread = wt[t] * (1 - wt[t]);
            if (std::fabs(spread) < 0.000001) return 0.0;
            const double between = mu[top - 1] * wt[t] - mu[t];
            return between * between / spread;
        };
        int best = start;
        double bestScore = score(0);
        for (int t = 1; t < top; ++t) {
            const double s = score(t);
            if (laterWins ? s >= bestScore : s > bestScore) best = t, bestScore = s;
        }
        return best;
    };
    const int t1 = bestSplit(256, 0, true);
    const int t2 = t1 >= 1 ? bestSplit(t1, t1, false) : t1;
    const auto runs = [&](int t) {
        std::vector<int64_t> r(256, 0);
        int64_t counter = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (grey.m_ppRows[y][x] < t) {
                    ++counter;
                } else {
                    if (counter < 256) ++r[static_cast<size_t>(counter)];
                    counter = 0;
                }
            }
        }
        return r;
    };
    const std::vector<int64_t> h1 = runs(t1), h2 = runs(t2);
    int64_t peak = 0;
    int width = 0, s[2];
    for (int k = 0; k < 2; ++k) {
        const std::vector<int64_t>& hk = k ? h2 : h1;
        for (int len = 2; len < 256; ++len) {
            if (hk[len] > peak) peak = hk[len], width = len;
        }
        s[k] = width;
    }
    if (s[0] < s[1]) {
        branch = 0;
        return 0;
    }
    const double A = static_cast<double>(std::max<int64_t>(h1[s[0]], 1)), B = static_cast<double>(std::max<int64_t>(h2[s[1]], 1));
    int64_t smallest = h2[1];
    for (int len = 2; len < s[1]; ++len) {
        if (h2[len] != 0 && h2[len] < smallest) smallest = h2[len];
    }
    const double bc = smallest / B;
    int64_t l1 = 0, l2 = 0;
    for (int len = 10; len < 256; ++len) l1 += h1[len], l2 += h2[len];
    if (bc < 0.55 && l2 / B < 0.6) {
        branch = 1;
        return t2;
    }
    if (h2[s[1]] / A < 0.4 && bc > 0.55 && l1 / A < 1.0) {
        branch = 2;
        return t1;
    }
    branch = 3;
    return (t1 + t2) / 2;
}

}  // namespace

// Pages of strokes at two ink levels, of several widths and spacings, on paper: every decision of
// CFuzz is taken at least once, and each result equals the literal rule pixel for pixel.
TEST(Fuzz, DecisionsMatchTheLiteralRule) {
    int taken[4] = {0, 0, 0, 0};
    for (int darkWidth = 1; darkWidth <= 6; ++darkWidth) {
        for (int lightWidth = 1; lightWidth <= 12; lightWidth += 3) {
            for (int lightInk : {90, 130}) {
                for (int spacing : {7, 13, 40}) {
                    CRawImage grey = MakeImage(120, 60, 8, [=](int x, int y, int) {
                        if (y % 20 < 10) return x % spacing < darkWidth ? 20 + (x + y) % 5 : 210 + (x * y) % 9;
                        return x % (spacing + 5) < lightWidth ? lightInk + (x + 2 * y) % 7 : 215 + (x + y) % 6;
                    });
                    int branch = -1;
                    const int threshold = ReferenceFuzz(grey, branch);
                    ++taken[branch];
                    CFuzz fuzz;
                    const CRawImage binary = Binarise<CFuzz>(fuzz, grey);
                    int differing = 0;
                    for (int y = 0; y < 60; ++y) {
                        for (int x = 0; x < 120; ++x) differing += Black(binary, x, y) != (grey.m_ppRows[y][x] < threshold);
                    }
                    EXPECT_EQ(differing, 0) << darkWidth << " " << lightWidth << " " << lightInk << " " << spacing
                                            << " branch " << branch << " threshold " << threshold;
                }
            }
        }
    }
    // Dark strokes 5 wide joined by light ink (one long run below t1, many 5-pixel runs below t2)
    // over paper with 2-pixel light strokes: the lower split has the wider strokes, all white.
    // A few specks of 22 put the lower split just above the dark ink.
    CRawImage joined = MakeImage(120, 120, 8, [](int x, int y, int) {
        if (y < 30) return x % 8 < 5 ? 20 : 130;
        if (x % 10 == 5 && y % 30 == 0) return 22;
        return x % 30 < 2 ? 130 : 220;
    });
    int branch = -1;
    EXPECT_EQ(ReferenceFuzz(joined, branch), 0);
    ++taken[branch];
    CFuzz fuzz;
    EXPECT_EQ(BlackCount(Binarise<CFuzz>(fuzz, joined)), 0);
    for (int b = 0; b < 4; ++b) EXPECT_GT(taken[b], 0) << "decision " << b << " never taken";
}

namespace {

// CConThld's threshold rendered literally: run histogram, slide profile, regions, tightening,
// merging, candidate thresholds and the choice among them.  path receives 1 (one candidate),
// 2 (the one before the last, by stroke width), 3 (the last), 4 (128) or 0 (histogram fallback).
int ReferenceConThld(const CRawImage& grey, int& path) {
    const int64_t w = grey.m_nWidth, h = grey.m_nHeight;
    const auto g = [&](int64_t x, int64_t y) { return static_cast<int>(grey.m_ppRows[y][x]); };
    std::vector<int64_t> run(256, 0);
    const int64_t b = h * 5 / 100, c = w * 5 / 100;
    for (int64_t y = b + 1; y <= h - b - 1; ++y) {
        for (int64_t x = c + 1; x <= w - c - 1; ++x) {
            const int p = g(x, y), l = g(x - 1, y), u = g(x, y - 1);
            for (int t = p + 1; t <= l; ++t) ++run[t];
            for (int t = p + 1; t <= u; ++t) ++run[t];
        }
    }
    std::vector<float> profile(256, 0.0f);
    int M = 0;
    for (int t = 0; t < 256; ++t) {
        if (static_cast<int>(run[t]) > static_cast<int>(run[M])) M = t;
    }
    const int64_t peak = run[M];
    std::vector<int> thresholds;
    if (peak != 0) {
        const double sigma = (static_cast<int>(peak) * 10 / 100.0) * 3.0;
        for (int x = 11; x <= 245; ++x) {
            double S = 0;
            for (int d = -10; d <= 10; ++d) {
                if (d != 0) S += std::abs(static_cast<double>(run[x]) - static_cast<double>(run[x + d]));
            }
            profile[x] = static_cast<float>(1000 * std::exp(-0.5 * (S / sigma) * (S / sigma)));
        }
        const double level = 1000 * 10 / 100.0;
        std::vector<int> starts, ends;
        for (int i = 0; i < 256; ++i) {
            const double before = i > 0 ? profile[i - 1] : -1.0;
            if (profile[i] >= level && level > before) starts.push_back(i);
            if (profile[i] < level && level <= before) ends.push_back(i);
        }
        const size_t count = std::min(starts.size(), ends.size());
        starts.resize(count);
        ends.resize(count);
        for (size_t r = 0; r < count; ++r) {
            int& s = starts[r];
            int& e = ends[r];
            double top = 0;
            for (int k = s; k < e; ++k) top = std::max(top, static_cast<double>(profile[k]));
            const double cut = (1 + 10 / -100.0) * top;
            for (int k = e; k >= s; --k) {
                if (profile[k] > cut && cut > profile[k + 1]) {
                    e = k;
                    break;
                }
            }
            for (int k = s; k <= e; ++k) {
                if (profile[k] > cut && cut > profile[k - 1]) {
                    s = k;
                    break;
                }
            }
        }
        for (size_t r = 1; r < starts.size();) {
            if (starts[r] - ends[r - 1] < 20) {
                ends[r - 1] = ends[r];
                starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(r));
                ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(r));
            } else {
                ++r;
            }
        }
        for (size_t r = 0; r < starts.size(); ++r) {
            int best = -1;
            for (int k = std::max(ends[r] - 39, starts[r]); k <= ends[r]; ++k) {
                if (best < 0 || profile[k] >= profile[best]) best = k;
            }
            thresholds.push_back(best);
        }
        if (!thresholds.empty()) {
            int R = 0;
            for (int t : thresholds) R = std::max(R, static_cast<int>(run[t]));
            const int R10 = R / 10;
            if (thresholds.size() > 1 && (run[thresholds.back()] < R10 || thresholds.back() >= 236)) thresholds.pop_back();
            if (run[thresholds.front()] < R10 || thresholds.front() < 60) thresholds.erase(thresholds.begin());
            if (!thresholds.empty() && thresholds.back() >= 220) thresholds.pop_back();
        }
    }
    if (thresholds.size() == 1) {
        path = 1;
        return thresholds[0];
    }
    if (thresholds.size() >= 2) {
        std::vector<int> widths;
        for (int t : thresholds) {
            std::vector<int64_t> lengths(256, 0);
            int64_t counter = 0;
            for (int64_t y = 0; y < h; ++y) {
                for (int64_t x = 0; x < w; ++x) {
                    if (g(x, y) < t) {
                        ++counter;
                    } else {
                        if (counter < 256) ++lengths[static_cast<size_t>(counter)];
                        counter = 0;
                    }
                }
            }
            int width = 0;
            int64_t most = 0;
            for (int len = 2; len < 256; ++len) {
                if (lengths[len] > most) most = lengths[len], width = len;
            }
            widths.push_back(most > 0 ? width : (widths.empty() ? 0 : widths.back()));
        }
        const int a = widths.back(), p = widths[widths.size() - 2];
        if (std::abs(p - 3) < std::abs(a - 3)) {
            path = 2;
            return thresholds[thresholds.size() - 2];
        }
        if (a <= 10) {
            path = 3;
            return thresholds.back();
        }
        path = 4;
        return 128;
    }
    path = 0;
    return -1;  // the histogram fallback is not rendered here
}

}  // namespace

// Pages of strokes at one or two ink levels over paper: the candidate path of the threshold
// equals the literal rule on each, and its main outcomes are all taken.
TEST(ConThld, CandidateThresholdsMatchTheLiteralRule) {
    int taken[5] = {0, 0, 0, 0, 0};
    for (int darkWidth = 1; darkWidth <= 7; darkWidth += 2) {
        for (int lightWidth = 1; lightWidth <= 13; lightWidth += 4) {
            for (int lightInk : {70, 110, 150}) {
                for (int spacing : {9, 17}) {
                    CRawImage grey = MakeImage(160, 120, 8, [=](int x, int y, int) {
                        if (y % 40 < 20) return x % spacing < darkWidth ? 25 + (x + y) % 7 : 205 + (x * y) % 11;
                        return (x + y / 3) % (spacing + 6) < lightWidth ? lightInk + (x + 2 * y) % 9 : 215 + (x + y) % 8;
                    });
                    int path = -1;
                    const int expected = ReferenceConThld(grey, path);
                    ++taken[path];
                    if (path == 0) continue;
                    EXPECT_EQ(testsupport::RunProfileThreshold<CConThld>(grey), expected)
                        << darkWidth << " " << lightWidth << " " << lightInk << " " << spacing << " path " << path;
                }
            }
        }
    }
    // Strokes of one ink level: one candidate.
    CRawImage single = TextLike();
    int path = -1;
    const int expected = ReferenceConThld(single, path);
    ++taken[path];
    EXPECT_EQ(path, 1);
    EXPECT_EQ(testsupport::RunProfileThreshold<CConThld>(single), expected);
    for (int p = 1; p <= 3; ++p) EXPECT_GT(taken[p], 0) << "path " << p << " never taken";
}
