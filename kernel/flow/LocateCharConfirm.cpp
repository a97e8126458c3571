// Recognition-backed character confirmation of CLocateChar: reading a box with the best-fitting
// kernel and choosing the segmentation of a line that maximises the total reading score.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/LocateChar.h"

namespace libRURuzuKernal {

using namespace charbox;

namespace {

// Settles which neighbouring boxes of a text line form one character, by reading boxes and groups
// of boxes and scoring the readings. ConfirmMergeResult works in passes: AnalyMergeInfo fills a
// square confidence table, CalcCharMaxMatch finds the best-scoring split, and boxes joined by that
// split are merged before the next pass. Cell a,b scores boxes a..b as one character: -1 is not
// judged yet, 0 also stops wider groups from a, and -2 rejects just that group. Scores come from
// GetCharConfidence through GetCharKernal, ConfirmCharRatio and CalcConfidence. ConFirmMaxMatch
// takes a finished split and reworks characters of unlikely size.
bool Valid(uint16_t code) { return code != 0 && code != 0xFFFF; }

// Whether code belongs to the class of a character ratio.
bool InClass(uint16_t code, const CCharRatio& ratio) {
    // Codes 0 and 0xFFFF belong to no class, so even charType 0, which takes every other code,
    // refuses them.
    if (!Valid(code)) return false;
    switch (ratio.charType) {
        case 0: return true;
        case 1: return code >= 0x4E00 && code <= 0x9FA5;
        case 2: return code >= '0' && code <= '9';
        case 3: return code >= 'A' && code <= 'Z';
        case 4: return code >= 'a' && code <= 'z';
        case 10: return std::wstring(ratio.strChars.c_str()).find(static_cast<wchar_t>(code)) != std::wstring::npos;
        default: return false;
    }
}

int ResultRatio(const _OCR_RESULT& r) { return Ratio(r.rcChar); }

int& TableCell(CLocateChar::Table& t, int a, int b) { return t[static_cast<size_t>(a)][static_cast<size_t>(b)]; }

bool TooSmallAlone(const CLocateInfo& info, const tagRECT& b) {
    return W(b) < info.nMinWidth || H(b) < info.nMinHeight;
}

// The first confidence of every box on its own, from its shape alone: 100 or 0.
void SeedLoneBoxes(const CLocateInfo& info, CLocateChar::Table& conf, int n) {
    const std::vector<tagRECT>& boxes = info.vecRect;
    for (int j = 0; j < n; ++j) {
        const tagRECT& b = boxes[static_cast<size_t>(j)];
        int r = Ratio(b);
        if (H(b) < info.nMinHeight + 5 && r > std::max(info.nMaxWHRatio, 200)) r = info.nMaxWHRatio;
        // Only the lower ratio limit and the minimum sizes give 0, so a very wide box still starts
        // at 100. That 100 also marks a box not read yet: AnalyMergeInfo swaps it for a real score
        // once a group holding the box has been read.
        TableCell(conf, j, j) = r < info.nMinWHRatio || TooSmallAlone(info, b) ? 0 : 100;
    }
}

// Boxes m..j taken as one character: L the width and K the height of their union, M its width ×
// 100 / height and N the widest gap between neighbours.
struct MergeShape {
    int L;
    int K;
    int M;
    int N;
};

MergeShape ShapeOfMerge(const CLocateInfo& info, int m, int j) {
    const std::vector<tagRECT>& boxes = info.vecRect;
    const tagRECT& bm = boxes[static_cast<size_t>(m)];
    const tagRECT& bj = boxes[static_cast<size_t>(j)];
    tagRECT u = bm;
    int N = -(1 << 30);
    for (int b = m + 1; b <= j; ++b) {
        u = UnionRect(u, boxes[static_cast<size_t>(b)]);
        N = std::max(N, Gap(boxes[static_cast<size_t>(b - 1)], boxes[static_cast<size_t>(b)]));
    }
    const int L = static_cast<int>(std::max(bm.right, bj.right) - std::min(bm.left, bj.left));
    const int K = H(u);
    int M = L * 100 / std::max(K, 1);
    // A low, wide group, such as a dash, is given the smallest allowed ratio so that it passes the
    // ratio test in AnalyMergeInfo. With nMinHeight 20 and nMaxWHRatio 150, a group 66 wide and 22
    // high has M 300 and is let through.
    if (M > std::max(info.nMaxWHRatio, 200) && K < info.nMinHeight + 5) M = info.nMinWHRatio;
    return MergeShape{L, K, M, N};
}

// Whether the gaps inside boxes m..j still let them be one character: a wide gap passes only
// where the shapes of the two end boxes and of the group make a split character likely.
bool GapsAllowMerge(const CLocateInfo& info, const MergeShape& g, int m, int j) {
    const int L = g.L, K = g.K, M = g.M, N = g.N;
    bool pass = N <= std::max(info.nMinSpace, 10);
    if (!pass) {
        const int O = Ratio(info.vecRect[static_cast<size_t>(m)]), P = Ratio(info.vecRect[static_cast<size_t>(j)]);
        // A group that is wide overall, or whose two end boxes are both more than slivers, is more
        // likely two characters, so it meets the stricter rules.
        if (M > 120 || std::min(O, P) > 30) {
            if (std::max(O, P) > 100) {
                // The limits meet where the formula changes: K 86 gives 86 * 3 / 10 = 25, the
                // fixed value used from 87 on. Beyond that gap only three or more boxes can pass,
                // and there L 41 gives 41 / 3 + 2 = 15, again equal to the fixed limit.
                pass = false;
            } else if (K < 87 ? N > K * 3 / 10 : N > 25) {
                pass = j - m >= 2 && (L < 42 ? N <= L / 3 + 2 : N <= 15);
            } else {
                pass = true;
            }
        } else {
            pass = N <= (K < 45 ? 15 : K / 3);
        }
    }
    return pass;
}

// A box that reads clearly better alone than in any group keeps no group.
void DropMergesOfClearLoneBoxes(CLocateChar::Table& conf, int n) {
    // Row j holds the groups that start or end at box j, because AnalyMergeInfo mirrors the table;
    // groups with j in the middle are not looked at. The local H is the best of those scores and
    // hides the height helper of the same name.
    for (int j = 0; j < n; ++j) {
        int H = -(1 << 30);
        for (int k = 0; k < n; ++k)
            if (k != j) H = std::max(H, TableCell(conf, j, k));
        const int c = TableCell(conf, j, j);
        // A 100 is skipped because it may be just the seed value. A lone score of 95 against a
        // best group of 88 leads by only 7, yet passes by the second test. The zeros written here
        // also stop later passes from trying wider groups at these cells.
        if (H != 0 && c != 100 && ((c >= 90 && c - H > 8) || (c >= 95 && H <= 89)))
            for (int l = 0; l < n; ++l)
                if (l != j) TableCell(conf, j, l) = TableCell(conf, l, j) = 0;
    }
}

}  // namespace

// Fullwidth capitals count as letters, fullwidth small letters do not.
bool CLocateChar::IsEng(unsigned short c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xFF21 && c <= 0xFF3A);
}

bool CLocateChar::IsNum(unsigned short c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }

// Reads box index with one kernel, or with all of them when k.nKernal is -1, and keeps the best
// score. Returns 1 for an unusable kernel and 2 for a bad box index. It returns 0 even when no
// reading was accepted; then k.nConfidence is 0 and out is untouched.
int CLocateChar::GetCharKernal(CRecogInfo& item, int index, KERNALINDEX& k, _OCR_RESULT& out) {
    const int K = static_cast<int>(item.vecKernal.size());
    if (K == 0) return 1;
    if (index < 0 || static_cast<size_t>(index) >= item.locateInfo.vecRect.size()) return 2;
    const bool given = k.nKernal != -1;
    if (given && (k.nKernal < 0 || k.nKernal >= K)) return 1;
    std::vector<CCharRatio> L;
    if (given) {
        L = item.vecKernal[static_cast<size_t>(k.nKernal)].vecCharRatio;
    } else {
        // The ratios of all kernels are laid end to end, so a reading is matched against the
        // shapes of every kernel, not just the one that produced it.
        for (const CKernalInfo& kernel : item.vecKernal) L.insert(L.end(), kernel.vecCharRatio.begin(), kernel.vecCharRatio.end());
    }
    k.nConfidence = 0;
    int lo = 0;
    bool first = true;
    for (int c = given ? k.nKernal : 0; c < (given ? k.nKernal + 1 : K); ++c) {
        const int hi = lo + static_cast<int>(item.vecKernal[static_cast<size_t>(c)].vecCharRatio.size());
        _OCR_RESULT result{};
        int i = index, kc = c;
        if (m_recog.RecogChar(item, i, kc, result) == 0) {
            int j = -1;
            ConfirmCharRatio(result, L, lo, hi, j);
            // A reading counts only if its best ratio lies in the slice lo..hi-1 of the kernel
            // that made it; otherwise another kernel suits the box better.
            if (lo <= j && j < hi) {
                const int s = CalcConfidence(result, L[static_cast<size_t>(j)]);
                // The first accepted reading is stored even with score 0. Later ones must be
                // strictly better, so on a tie the earlier kernel stays.
                if (first || s > k.nConfidence) {
                    // The ratio index is stored relative to its kernel: after a kernel with 2
                    // ratios, lo is 2 and a match at 4 is saved as 2. For a given kernel, nKernal
                    // is rewritten with the same value, so the loop bound holds.
                    k = KERNALINDEX{item.vecKernal[static_cast<size_t>(c)].kernalMainType, c, j - lo, s};
                    out = result;
                    first = false;
                }
            }
        }
        // Must advance even when recognition failed, or the slices of all later kernels would be
        // shifted.
        lo = hi;
    }
    return 0;
}

// Picks the ratio in L that suits a reading, weighing the class of its first three candidates (l)
// against the closest shape (h). It may rewrite the first candidate and its distance, so
// CalcConfidence has to run after it. An empty L leaves chosen at -1, which the caller skips.
int CLocateChar::ConfirmCharRatio(_OCR_RESULT& result, const std::vector<CCharRatio>& L, const int& lo, const int& hi,
                                  int& chosen) {
    if (L.size() == 1) {
        chosen = 0;
        return 0;
    }
    const int g = ResultRatio(result);
    chosen = -1;
    int h = -1, closest = 1000000, l = -1;
    const int n = static_cast<int>(L.size());
    auto distance = [&](int e) { return std::abs(L[static_cast<size_t>(e)].nWHRatio - g); };
    for (int i = 0; i < 3; ++i) {
        bool matched = false;
        for (int e = 0; e < n; ++e) {
            const bool inRange = lo <= e && e < hi;
            const int d = distance(e);
            if (d < closest || (d == closest && inRange)) {
                h = e;
                closest = d;
            }
            // Once a class match is found, only ratios of the current kernel can replace it, and
            // the last of those wins.
            if (matched && !inRange) continue;
            if (InClass(result.wCandidate[i], L[static_cast<size_t>(e)])) {
                chosen = e;
                l = e;
                matched = true;
            }
        }
        if (l < 0 || h < 0) continue;
        // Shape overrules class when the matched ratio is at least 26 further off. For a box ratio
        // of 50, a class match at 100 is 50 away and a ratio of 55 is 5 away; the difference of 45
        // selects the latter.
        if (h != l && distance(l) - distance(h) >= 26) {
            chosen = h;
            const CCharRatio& r = L[static_cast<size_t>(h)];
            if (r.charType == 10 && r.strChars.size() == 1 && result.wCandidate[0] != static_cast<uint16_t>(r.strChars[0])) {
                const uint16_t X = static_cast<uint16_t>(r.strChars[0]);
                result.wCandidate[0] = X;
                int same = -1, lastValid = -1;
                for (int c = 1; c <= 4; ++c) {
                    if (same < 0 && result.wCandidate[c] == X) same = c;
                    if (Valid(result.wCandidate[c])) lastValid = c;
                }
                // The forced character takes over the distance it had as a lower candidate. If it
                // was not among them, it gets the distance of the last valid candidate, normally a
                // weak one.
                if (same > 0)
                    std::swap(result.wDistance[0], result.wDistance[same]);
                else if (lastValid > 0)
                    result.wDistance[0] = result.wDistance[lastValid];
            }
            return 0;
        }
        // The match came from a lower candidate, so that code is moved to the front, where
        // CalcConfidence looks first.
        if (i >= 1) {
            result.wCandidate[0] = result.wCandidate[i];
            std::swap(result.wDistance[0], result.wDistance[i]);
            return 0;
        }
        chosen = l;
        return 0;
    }
    // No candidate fitted a class, so l is still -1 and the maximum is the closest shape.
    if (h != l) chosen = std::max(h, l);
    return 0;
}

// Scores a reading 0..100: nine tenths from how small the first distance is within the sum of
// distances, one tenth from shape. Distances 10, 30 and 60 give 90 * 9 = 810; a ratio of 90 where
// 100 is expected adds 90; 900 / 10 is 90. With a single valid candidate the first part is 0.
int CLocateChar::CalcConfidence(_OCR_RESULT& result, const CCharRatio& ratio) {
    if (!Valid(result.wCandidate[0])) return 0;
    int f = result.wDistance[0];
    for (int k = 1; k <= 4 && Valid(result.wCandidate[k]); ++k) f += result.wDistance[k];
    if (f == 0) return 0;
    const int r = ResultRatio(result);
    const int height = H(result.rcChar);
    bool second = false;
    switch (ratio.charType) {
        case 0: break;
        case 10:
            if (ratio.strChars.empty()) return 0;
            // A kernel shape with one possible character forces that code, so the class test
            // cannot reject it and only the distances and shape decide.
            if (ratio.strChars.size() == 1) {
                result.wCandidate[0] = static_cast<uint16_t>(ratio.strChars[0]);
                break;
            }
            [[fallthrough]];
        case 1:
        case 2:
        case 3:
        case 4:
            if (InClass(result.wCandidate[0], ratio)) break;
            if (!InClass(result.wCandidate[1], ratio)) return 0;
            second = true;
            break;
        default: return 0;
    }
    const int o = ratio.nWHRatio;
    if (o == 0) return 0;
    if (second) {
        std::swap(result.wCandidate[0], result.wCandidate[1]);
        std::swap(result.wDistance[0], result.wDistance[1]);
    }
    const int d0 = result.wDistance[0];
    // For flat marks at most 10 high, one pixel of height changes the ratio greatly, so two ratios
    // of 200 or more count as equal.
    const int s = height <= 10 && o >= 200 && r >= 200 ? 0 : r - o;
    const int q = o - std::abs(s);
    const int score = ((f - d0) * 100 / f * 9 + std::abs(q) * 100 / std::max(o, 1)) / 10;
    // The shape term can exceed its share for a box far wider than expected; a score stays 0..100.
    return std::clamp(score, 0, 100);
}

// Scores boxes first..last as one character. GetCharKernal reads by box index, so the union is
// placed in slot 0 for the call and the old box is put back before any return. On failure the
// answer is -1, and kernel and out keep their values.
int CLocateChar::GetCharConfidence(CRecogInfo& item, int first, int last, int& kernel, _OCR_RESULT& out) {
    std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
    if (first < 0 || last < first || static_cast<size_t>(last) >= boxes.size()) return -1;
    const tagRECT saved = boxes[0];
    tagRECT u = boxes[static_cast<size_t>(first)];
    for (int b = first + 1; b <= last; ++b) u = UnionRect(u, boxes[static_cast<size_t>(b)]);
    boxes[0] = u;
    KERNALINDEX k{-1, -1, -1, -1};
    _OCR_RESULT result{};
    const int answer = GetCharKernal(item, 0, k, result);
    boxes[0] = saved;
    if (answer != 0) return -1;
    out = result;
    kernel = k.nKernal;
    return k.nConfidence;
}

// Merges boxes until a pass changes nothing or the count is down to nMinElementNum. Boxes, conf,
// kernel and res must shrink together, since all are addressed by the same box numbers. With fewer
// than two kernels the kernel table stays empty, and AnalyMergeInfo tells this by its size.
void CLocateChar::ConfirmMergeResult(CRawImage&, CRecogInfo& item) {
    std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
    int n = static_cast<int>(boxes.size());
    if (n <= 0) return;
    const bool withKernels = item.vecKernal.size() >= 2;
    Table conf(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), -1));
    Table kernel;
    if (withKernels) kernel = conf;
    ResultTable res(static_cast<size_t>(n), std::vector<_OCR_RESULT>(static_cast<size_t>(n)));
    while (n > item.locateInfo.nMinElementNum) {
        AnalyMergeInfo(item, conf, kernel, res);
        std::vector<CMatch> M(static_cast<size_t>(n) + 1);
        M[0] = CMatch{-1, -1};
        M[1] = CMatch{0, conf[0][0]};
        CalcCharMaxMatch(1, n, conf, M);
        const int before = n;
        // Walks the split from the right: M[i].nMatch is the first box of the character that ends
        // at box i-1. Merging there leaves the numbers of the boxes further left unchanged, so the
        // remaining entries of M stay usable.
        for (int i = n; i >= 2; --i) {
            const int o = M[static_cast<size_t>(i)].nMatch;
            if (o < 0 || o >= n || o == i - 1) continue;
            for (int t = i - 1; t >= o + 1; --t) {
                boxes[static_cast<size_t>(t - 1)] = UnionRect(boxes[static_cast<size_t>(t - 1)], boxes[static_cast<size_t>(t)]);
                boxes.erase(boxes.begin() + t);
            }
            // With n 6, o 2 and i 5, boxes 2..4 become one: d is 2, four boxes remain, and new box
            // 3 is old box 5.
            const int d = i - 1 - o;
            const int m = n - d;
            // Old index of a new one: boxes before o keep theirs, those after it shift by d.
            auto old = [&](int p) { return p > o ? p + d : p; };
            auto shrink = [&](auto& table, auto blank) {
                using Row = typename std::decay_t<decltype(table)>::value_type;
                std::decay_t<decltype(table)> next(static_cast<size_t>(m), Row(static_cast<size_t>(m)));
                for (int p = 0; p < m; ++p)
                    for (int q = 0; q < m; ++q) {
                        // The merged box inherits the score its group had in cell o,i-1. Its
                        // pairings with other boxes become blank, so the next pass judges just
                        // these afresh.
                        if (p == o && q == o)
                            next[static_cast<size_t>(p)][static_cast<size_t>(q)] = table[static_cast<size_t>(o)][static_cast<size_t>(i - 1)];
                        else if (p == o || q == o)
                            next[static_cast<size_t>(p)][static_cast<size_t>(q)] = blank;
                        else
                            next[static_cast<size_t>(p)][static_cast<size_t>(q)] = table[static_cast<size_t>(old(p))][static_cast<size_t>(old(q))];
                    }
                table = std::move(next);
            };
            shrink(conf, -1);
            if (withKernels) shrink(kernel, -1);
            shrink(res, _OCR_RESULT{});
            n = m;
            // Together with the loop's own decrement this continues at i == o, the end of the
            // character before the merged one.
            i = std::min(i, o + 1);
        }
        if (n == before) break;
    }
    if (withKernels) {
        item.vecKernalIndex.assign(static_cast<size_t>(n), KERNALINDEX{});
        for (int i = 0; i < n; ++i) {
            KERNALINDEX& entry = item.vecKernalIndex[static_cast<size_t>(i)];
            entry.nKernal = kernel[static_cast<size_t>(i)][static_cast<size_t>(i)];
            if (entry.nKernal >= 0 && static_cast<size_t>(entry.nKernal) < item.vecKernal.size())
                entry.nMainType = item.vecKernal[static_cast<size_t>(entry.nKernal)].kernalMainType;
        }
    }
}

// Judges every group still at -1, so results of earlier passes are kept. Needs at least two boxes
// and a table of matching size, otherwise it returns false without changes.
bool CLocateChar::AnalyMergeInfo(CRecogInfo& item, Table& conf, Table& kernel, ResultTable& res) {
    const CLocateInfo& info = item.locateInfo;
    const std::vector<tagRECT>& boxes = info.vecRect;
    const int n = static_cast<int>(boxes.size());
    if (n < 2 || conf.size() < static_cast<size_t>(n)) return false;
    const bool withKernels = kernel.size() >= static_cast<size_t>(n);
    auto at = [](Table& t, int a, int b) -> int& { return t[static_cast<size_t>(a)][static_cast<size_t>(b)]; };
    auto read = [&](int a, int b) {
        int used = -1;
        _OCR_RESULT r{};
        at(conf, a, b) = GetCharConfidence(item, a, b, used, r);
        res[static_cast<size_t>(a)][static_cast<size_t>(b)] = r;
        if (withKernels) at(kernel, a, b) = used;
    };
    auto small = [&](const tagRECT& b) { return TooSmallAlone(info, b); };
    if (at(conf, 0, 0) == -1) SeedLoneBoxes(info, conf, n);
    for (int m = 0; m + 1 < n; ++m) {
        for (int j = m + 1; j < n; ++j) {
            if (at(conf, m, j) == 0) break;
            if (at(conf, m, j) != -1) continue;
            const tagRECT& bm = boxes[static_cast<size_t>(m)];
            const tagRECT& bj = boxes[static_cast<size_t>(j)];
            const MergeShape g = ShapeOfMerge(info, m, j);
            // More boxes can only add height and a wider largest gap, so once a limit is exceeded
            // the scan from m ends.
            if (g.L > info.nMaxWidth || g.K > info.nMaxHeight || g.N > info.nMaxSpace) {
                at(conf, m, j) = at(conf, j, m) = 0;
                break;
            }
            const bool pass = GapsAllowMerge(info, g, m, j);
            if (info.nMinWHRatio <= g.M && g.M <= info.nMaxWHRatio && g.L >= info.nMinWidth &&
                g.K >= info.nMinHeight && pass) {
                read(m, j);
                // Once a group has a real score, its lone boxes need one too; against the seed
                // value of 100 a group could hardly win.
                if (at(conf, m, j) != 0)
                    for (int b = m; b <= j; ++b)
                        if (at(conf, b, b) == 100) read(b, b);
                // Across a real gap, a small box at either end must not spoil a good reading. If
                // boxes m..j-1 score 92 and adding small box j gives 87, the drop of 5 rejects the
                // larger group.
                if (g.N >= info.nMinSpace) {
                    if (small(bj) && at(conf, m, j - 1) - at(conf, m, j) > 4)
                        at(conf, m, j) = -2;
                    else if (j == m + 1 && small(bm) && at(conf, m + 1, m + 1) - at(conf, m, m + 1) > 4)
                        at(conf, m, m + 1) = -2;
                }
            } else {
                at(conf, m, j) = -2;
            }
            at(conf, j, m) = at(conf, m, j);
            res[static_cast<size_t>(j)][static_cast<size_t>(m)] = res[static_cast<size_t>(m)][static_cast<size_t>(j)];
        }
    }
    DropMergesOfClearLoneBoxes(conf, n);
    return true;
}

// Fills M[i+1] with the best split of the first i+1 boxes, from M[i] and the four entries before
// it, so all entries up to from must be valid. The best split is read back by following nMatch
// from the last entry.
int CLocateChar::CalcCharMaxMatch(int from, int to, Table& conf, std::vector<CMatch>& M) {
    auto c = [&](int a, int b) { return conf[static_cast<size_t>(a)][static_cast<size_t>(b)]; };
    for (int i = std::max(from, 0); i < to && static_cast<size_t>(i + 1) < M.size(); ++i) {
        CMatch best{i, c(i, i) + M[static_cast<size_t>(i)].nWeight};
        for (int g = 2; g <= 5; ++g) {
            const int s = i - g + 1;
            if (s < 0) break;
            // A group's score counts once per box, so splits with different numbers of characters
            // compare fairly. Boxes at 80 and 85 alone total 165; a group at 90 gives 180 and
            // wins, one at 82 gives 164 and loses. Ties keep the smaller group.
            const int score = M[static_cast<size_t>(s)].nWeight + g * c(s, i);
            if (score > best.nWeight) best = CMatch{s, score};
        }
        M[static_cast<size_t>(i + 1)] = best;
    }
    return 0;
}

// Estimates the usual character size from the current split, then halves the score of ideographs
// outside it when a better sized regrouping exists, and recomputes M. Expects M, conf and res to
// describe the same boxes.
void CLocateChar::ConFirmMaxMatch(CRecogInfo& item, Table& conf, ResultTable& res, std::vector<CMatch>& M) {
    const std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
    const int n = static_cast<int>(boxes.size());
    if (n < 1 || M.size() < static_cast<size_t>(n) + 1 || conf.size() < static_cast<size_t>(n)) return;
    auto spanW = [&](int a, int b) { return static_cast<int>(boxes[static_cast<size_t>(b)].right - boxes[static_cast<size_t>(a)].left); };
    auto spanH = [&](int a, int b) { return static_cast<int>(boxes[static_cast<size_t>(b)].bottom - boxes[static_cast<size_t>(a)].top); };
    auto cjk = [](const _OCR_RESULT& r) { return r.wCandidate[0] >= 0x4E00 && r.wCandidate[0] <= 0x9FA5; };
    auto unread = [](const _OCR_RESULT& r) { return r.wCandidate[0] == 0xFFFF; };
    auto R = [&](int s, int e) -> _OCR_RESULT& { return res[static_cast<size_t>(s)][static_cast<size_t>(e)]; };
    int B = 0, c = 0, cw = 0, ch = 0, d = 0, dw = 0, dh = 0;
    for (int end = n; end >= 1;) {
        const int s = M[static_cast<size_t>(end)].nMatch, e = end - 1;
        if (s < 0 || s > e) break;
        const _OCR_RESULT& r = R(s, e);
        if (unread(r)) {
            B = std::max(B, spanW(s, e));
            ++d;
            dw += spanW(s, e);
            dh += spanH(s, e);
        } else {
            B = std::max(B, W(r.rcChar));
            if (cjk(r)) {
                ++c;
                cw += W(r.rcChar);
                ch += H(r.rcChar);
            }
        }
        end = s;
    }
    int G = 0;
    if (n >= 3)
        for (int b = 1; b <= n - 2; ++b) G = std::max(G, W(boxes[static_cast<size_t>(b)]));
    const int m = std::min(B, G);
    const int lc = cw / std::max(c, 1), lu = dw / std::max(d, 1);
    int o = 0, t = 0;
    // At least two unread groups that are wider on average than the ideographs set the expected
    // size instead.
    if (lc < lu && d >= 2) {
        o = lu;
        t = dh / std::max(d, 1);
    } else {
        o = std::max(lc, 4 * m / 5);
        t = ch / std::max(c, 1);
    }
    // With an average ideograph width of 40 and m 44, o is 40, so widths from 30 to 50 are
    // accepted.
    const double Wmax = std::max(1.05 * m, 1.25 * o), Wmin = 0.75 * o;
    const int T = 5 * t / 4;
    // Each recomputation halves one group's score, so the walk ends; the guard bounds it anyway.
    size_t guard = static_cast<size_t>(4 * n + 8);
    for (int end = n; end >= 1 && guard > 0; --guard) {
        const int s = M[static_cast<size_t>(end)].nMatch, e = end - 1;
        if (s < 0 || s > e) break;
        const _OCR_RESULT& r = R(s, e);
        const int wr = W(r.rcChar), hr = H(r.rcChar);
        if (unread(r) || !cjk(r) || (wr >= Wmin && wr <= Wmax && hr <= T)) {
            end = s;
            continue;
        }
        bool qualified = false;
        // A regrouping counts only if its own score is above 0; otherwise the halving would favour
        // something already ruled out.
        auto fits = [&](int a, int b) { return spanW(a, b) <= Wmax && spanH(a, b) <= T && conf[static_cast<size_t>(a)][static_cast<size_t>(b)] > 0; };
        if (e + 1 < n) {
            if (wr < Wmin && spanW(s, e + 1) > wr && fits(s, e + 1)) qualified = true;
            if (!qualified && wr > Wmax && s < e - 1 && spanW(s, e - 1) < wr && fits(s, e - 1)) qualified = true;
        }
        if (!qualified && s > 0 && spanW(s - 1, s) > wr && fits(s - 1, s)) qualified = true;
        if (!qualified) {
            end = s;
            continue;
        }
        // The score is halved, not cleared, so the group survives if every other split is still
        // worse.
        conf[static_cast<size_t>(s)][static_cast<size_t>(e)] = conf[static_cast<size_t>(e)][static_cast<size_t>(s)] =
            conf[static_cast<size_t>(s)][static_cast<size_t>(e)] / 2;
        CalcCharMaxMatch(s, n, conf, M);
        // Finds the character of the new split that now covers box e and goes on to the left of
        // it.
        int walk = n;
        while (walk >= 1 && M[static_cast<size_t>(walk)].nMatch >= e + 1) walk = M[static_cast<size_t>(walk)].nMatch;
        const int S = walk >= 1 ? M[static_cast<size_t>(walk)].nMatch : -1;
        if (S < 1) break;
        end = S;
    }
}

}  // namespace libRURuzuKernal
