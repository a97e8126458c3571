// Character merging and splitting of CLocateChar.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/log/StaticTime.h"
#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/LocateChar.h"

namespace libRURuzuKernal {

using namespace charbox;

namespace {

void EraseAt(std::vector<tagRECT>& boxes, size_t i) { boxes.erase(boxes.begin() + static_cast<long>(i)); }

// Width limit beyond which a box is no character at all.
int WideLimit(const CLocateInfo& info) {
    // The fourfold width holds for small limits, the fixed 125 takes over from 32, and from 63 on
    // the doubled width is larger: a nMaxWidth of 20 gives 80, 40 gives 125 and 100 gives 200.
    return std::max(2 * info.nMaxWidth, info.nMaxWidth < 32 ? 4 * info.nMaxWidth : 125);
}

// A one-character field takes any spacing.
void OpenSpacingForSingle(CLocateInfo& info) {
    // A nMaxElementNum of -1 means no limit on the number of characters, so it leaves the spacing
    // alone. The change is written into info and stays there, so later steps such as ConfirmParams
    // start from a nMaxSpace of 1000 as well.
    if (info.nMaxElementNum <= 1 && info.nMaxElementNum != -1) {
        info.nMinSpace = -1;
        info.nMaxSpace = 1000;
    }
}

// The shared fragment test of the two merging passes: a large horizontal overlap, an overlap
// whose vertical share covers half the smaller box, or two narrow halves of one character.
bool FragmentsJoin(const CLocateInfo& info, const tagRECT& a, const tagRECT& b, int unionHeight, int unionWidth) {
    const int ov = Overlap(a, b);
    const int wA = W(a), wB = W(b), hA = H(a), hB = H(b);
    // The half is an integer division: widths of 9 and 14 need an overlap of 4 columns, and a box
    // one column wide needs 0.
    if (ov >= std::min(wA, wB) / 2) return true;
    if (ov > 0 && ov * (hA + hB - unionHeight) >= std::min(wA * hA, wB * hB) / 2) return true;
    // With nMinWidth 12 and nMaxWidth 30, pieces 8 and 9 wide with 2 columns between them make a
    // union of 19 and join. Both bounds on the union are strict, so a union that is still 12 wide
    // stays in two pieces.
    return info.bWidth && wA < info.nMinWidth && wB < info.nMinWidth && info.nMinWidth < unionWidth &&
           unionWidth < info.nMaxWidth;
}

// Ratio of a union, with flat unions of short boxes taken as acceptable.
int UnionRatio(const CLocateInfo& info, int width, int height) {
    int f = width * 100 / std::max(height, 1);
    // With nMinHeight 20 and nMaxWHRatio 120, a union of 60 by 22 has a ratio of 272 and would
    // fail the callers' ratio test. Returning the lower limit lets it through, and the callers
    // still hold its width to nMaxWidth.
    if (height < info.nMinHeight + 5 && f > std::max(info.nMaxWHRatio, 200)) f = info.nMinWHRatio;
    return f;
}

// Whitens box (grown by one pixel and clamped to the grey image's size) in the binary image.
void Whiten(CRecogInfo& item, const tagRECT& box) {
    const int w = item.imgWork2.m_nWidth, h = item.imgWork2.m_nHeight;
    // Right and bottom end at the last column and row. The inner max keeps the upper bound from
    // falling below 0 for an empty image, since std::clamp is undefined when its bounds are
    // reversed.
    tagRECT r{std::clamp<int64_t>(box.left - 1, 0, std::max(w - 1, 0)),
              std::clamp<int64_t>(box.top - 1, 0, std::max(h - 1, 0)),
              std::clamp<int64_t>(box.right + 1, 0, std::max(w - 1, 0)),
              std::clamp<int64_t>(box.bottom + 1, 0, std::max(h - 1, 0))};
    if (!item.imgWork3.IsEmpty()) item.imgWork3.EraseRect(nullptr, r, 0, 1);
}

// Ink-trimming of one side pair by a projection (G leading empty entries, g trailing ones).
void TrimByProjection(const std::vector<ZQ_PROJINFO>& proj, int64_t& low, int64_t& high) {
    const int n = static_cast<int>(proj.size());
    int G = 0;
    if (n >= 2) {
        // Without any ink G stays at the last index and the loop for g does not run. Ten empty
        // entries then move low by 8 and leave high alone, so the pair does not cross.
        G = n - 1;
        for (int k = 0; k < n; ++k)
            if (proj[static_cast<size_t>(k)].nCount > 0) {
                G = k;
                break;
            }
    }
    int g = 0;
    for (int k = n - 1; k > G && proj[static_cast<size_t>(k)].nCount == 0; --k) ++g;
    if (G >= 2) low += G - 1;
    if (g >= 2) high -= g - 1;
}

// The column projection of a box (clipped to the image), one entry per column.
std::vector<ZQ_PROJINFO> Columns(const CImageTool& tool, const CRawImage& image, const tagRECT& box) {
    // Entry k belongs to column box.left + k, so callers must add the left edge of the same
    // clipped box to get back to image columns. A box without width gives an empty vector.
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(std::max(W(box), 0)));
    if (!proj.empty()) tool.VGetProjInfo(image.m_ppRows, image.m_nWidth, image.m_nHeight, proj.data(), &box);
    return proj;
}

}  // namespace

// Runs the whole merging and splitting chain over info.vecRect, which every step changes in place.
// False means that the number of boxes cannot fit the field; true says that the chain ran through,
// not that the number of characters is right.
bool CLocateChar::MergeAndSpliteChar(CRawImage& image, CRecogInfo& item) {
    CStaticTime timer(std::string("CLocateChar::MergeAndSpliteChar"));
    CLocateInfo& info = item.locateInfo;
    auto count = [&] { return static_cast<int>(info.vecRect.size()); };
    if (count() < 1) return false;
    // Both conditions must hold. For a minimum of 20, 4 boxes fail because 16 are missing, while 5
    // go on because 15 are tolerated. For a minimum of 40, 19 boxes fail but 20 go on.
    if (count() < info.nMinElementNum / 2 && info.nMinElementNum - count() > 15) return false;
    if (info.bRemoveLineNoise) RemoveLineNoise(item);
    // This merge comes before ConfirmParams, because that measures widths, heights and gaps from
    // the boxes as they stand, and loose fragments would distort them. MergeCharVertical then
    // works with the limits ConfirmParams has adapted.
    MergeConfirmChar(info);
    if (info.nMaxElementNum != -1 && count() > info.nMaxElementNum + 20) RemoveLineNoise(item);
    if (item.bConfirmParams) ConfirmParams(info);
    MergeCharVertical(info);
    // Even a short field may hold up to 69 boxes at this point, as later steps still merge. A
    // nMaxElementNum of 10 gives max(20, 30, 70) = 70, 40 gives 80 and 100 gives 200.
    const int limit = info.nMaxElementNum == -1
                          ? 70
                          : std::max({2 * info.nMaxElementNum, info.nMaxElementNum + 20, 70});
    if (count() < 1 || count() >= limit) {
        info.vecRect.clear();
        return false;
    }
    // Splitting comes before MergeCharUpDown, which sorts the list again and rejoins stacked
    // pieces, among them those the row cuts have made. The two smoothing filters run last because
    // they compare neighbouring boxes in their final order.
    SplitAllWideChar(info);
    MergeCharUpDown(info);
    ConfirmMergeResult(image, item);
    if (info.nSmooth == 2) FilterLinearFitting(info);
    if (info.nSmooth == 1) FilterMedian(info);
    return true;
}

// Groups the boxes with ClusterChar and drops whole clusters, both from the lists and from the
// binary image, so that later projections do not find their pixels again. The result is 1 in every
// case; the effect shows in info.vecRect and item.vecResult.
int CLocateChar::RemoveLineNoise(CRecogInfo& item) {
    CLocateInfo& info = item.locateInfo;
    RectClusters clusters;
    ResultClusters results;
    KernalClusters kernals;
    ClusterChar(item, clusters, results, kernals, 2);
    bool removed = false;
    int lineTop = 1, lineBottom = -1;
    // A single cluster is not judged, so boxes that form one group stay whatever their number or
    // height.
    if (clusters.size() >= 2) {
        for (size_t c = 0; c < clusters.size();) {
            int mw = 0, mh = 0, mt = 0, mb = 0;
            CalculateCc(clusters[c], mw, mh, mt, mb);
            const int n = static_cast<int>(clusters[c].size());
            // With a nMaxElementNum of 10 a cluster is crowded above 20 boxes, and from 30 on
            // above 60. Clusters of 5 rows or less are left to the flat test, which wants either 5
            // boxes or a width beyond one character.
            const int crowd = info.nMaxElementNum < 30 ? 2 * info.nMaxElementNum : 60;
            const bool crowded = mh >= 6 && info.nMaxElementNum != -1 && n > crowd;
            const bool flat = mh <= 5 && (n >= 5 || mw > info.nMaxWidth);
            if (!crowded && !flat) {
                ++c;
                continue;
            }
            // The pixels are whitened while the cluster still exists, as its boxes are the record
            // of where they are. The index c is not advanced after the erase, since the next
            // cluster has moved into its place.
            for (const tagRECT& r : clusters[c]) Whiten(item, r);
            if (flat) {
                lineTop = mt;
                lineBottom = mb;
            }
            clusters.erase(clusters.begin() + static_cast<long>(c));
            if (c < results.size()) results.erase(results.begin() + static_cast<long>(c));
            removed = true;
        }
    }
    if (removed) {
        // The box list is rebuilt from the surviving clusters, and vecResult likewise if there are
        // results. Both are filled in cluster order, which keeps entry i of one in step with entry
        // i of the other for the loop below.
        info.vecRect.clear();
        for (const auto& c : clusters) info.vecRect.insert(info.vecRect.end(), c.begin(), c.end());
        if (!results.empty()) {
            item.vecResult.clear();
            for (const auto& c : results) item.vecResult.insert(item.vecResult.end(), c.begin(), c.end());
        }
        for (size_t i = 0; i < info.vecRect.size();) {
            const tagRECT& r = info.vecRect[i];
            const int64_t db = std::llabs(r.bottom - lineBottom), dt = std::llabs(r.top - lineTop);
            if (db >= 1 && db <= 5 && dt >= 1 && dt <= 5) {
                // r refers into info.vecRect, so its pixels are whitened before the erase, after
                // which it would name the following box. The result at the same index goes with
                // it.
                Whiten(item, r);
                EraseAt(info.vecRect, i);
                if (!results.empty() && i < item.vecResult.size())
                    item.vecResult.erase(item.vecResult.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    // Both lists are sorted by the same box order, and the stable sort keeps equal boxes in their
    // former order, so the two lists do not drift apart on ties.
    std::stable_sort(info.vecRect.begin(), info.vecRect.end(), CompareCcInfo);
    if (!results.empty()) std::stable_sort(item.vecResult.begin(), item.vecResult.end(), CompareResultInfo);
    return 1;
}

// Joins the fragments of a character that lie side by side. Passes repeat until one finds nothing
// to join, because a union made late in a pass may now fit a box that was compared before it.
int CLocateChar::MergeConfirmChar(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    if (boxes.size() < 2) return 1;
    OpenSpacingForSingle(info);
    const int wide = WideLimit(info);
    for (bool merged = true; merged;) {  // every merge removes a box, so the passes are bounded
        merged = false;
        for (size_t a = 0; a < boxes.size();) {
            const tagRECT A = boxes[a];
            if (W(A) < 1 || H(A) < 1 || W(A) > wide) {
                EraseAt(boxes, a);
                continue;
            }
            bool joined = false;
            for (size_t j = a + 1; j < boxes.size() && !joined; ++j) {
                const tagRECT& B = boxes[j];
                const tagRECT U = UnionRect(A, B);
                const int D = H(U), E = W(U);
                const int F = UnionRatio(info, E, D);
                // The height bound keeps stacked pieces apart here. With boxes 30 and 28 high and
                // a nMinHeight of 20, the union may be 30 at most, so the lower box must lie
                // within the rows of the higher one. MergeCharVertical later allows unions up to
                // nMaxHeight.
                if (info.nMinWHRatio <= F && F <= info.nMaxWHRatio && E <= info.nMaxWidth &&
                    D <= std::max({H(A), H(B), info.nMinHeight}) && GapSum(boxes, a, j) <= info.nMaxSpace &&
                    FragmentsJoin(info, A, B, D, E)) {
                    boxes[a] = U;
                    EraseAt(boxes, j);
                    joined = true;
                }
            }
            // After a join the index stays, so the grown box is compared with its followers again
            // before the pass moves on.
            if (joined)
                merged = true;
            else
                ++a;
        }
    }
    return 1;
}

// Adapts the limits in info to the boxes found: a minimum height, the largest gap and the maximum
// width and height. Gaps are taken between neighbours in the list, so the boxes must be in order
// from left to right. Fewer than two boxes change nothing.
bool CLocateChar::ConfirmParams(CLocateInfo& info) {
    const std::vector<tagRECT>& boxes = info.vecRect;
    const int n = static_cast<int>(boxes.size());
    if (n < 2) return false;
    int mw = 0, mh = 0, G = -(1 << 30), m = info.nMaxSpace, c = 0, sum = 0, T = 0;
    for (int i = 0; i < n; ++i) {
        const tagRECT& b = boxes[static_cast<size_t>(i)];
        T += H(b);
        if (H(b) <= 0) continue;
        const int r = Ratio(b);
        if (r < info.nMinWHRatio || r > info.nMaxWHRatio) continue;
        mw = std::max(mw, W(b));
        mh = std::max(mh, H(b));
        // The gap before the second box and the one before the last box are left out of the
        // statistics, so at least four boxes are needed for one gap to count.
        if (info.bSpace && i > 1 && i < n - 1) {
            const int g = static_cast<int>(b.left - boxes[static_cast<size_t>(i - 1)].right);
            G = std::max(G, g);
            if (g >= 0) m = std::min(m, g);
            if (info.nMinSpace <= g && g <= info.nMaxSpace) {
                ++c;
                sum += g;
            }
        }
    }
    // The limit can rise here but not fall. Heights that add up to 120 over 4 boxes have a mean of
    // 30 and raise nMinHeight to at least 15. The mean includes boxes the ratio test has passed
    // over.
    if (info.bHeight) info.nMinHeight = std::max(info.nMinHeight, (T / n) / 2);
    if (info.bSpace && c > 0) {
        // One large gap must not set the limit: with a mean of 6 and a largest gap of 40, v is 18,
        // and a nMaxSpace of 30 drops to 18. The smallest gap plus 3 is the floor, so the closest
        // neighbours still count as near.
        const int M = sum / c;
        const int v = M > 0 && 3 * M < G ? 3 * M : G;
        info.nMaxSpace = std::max(std::min(v, info.nMaxSpace), m + 3);
    }
    if (mw > 0 && mh > 0) {
        // These values replace the configured ones and may be larger than they were. With a widest
        // box of 24, a highest of 30 and a nMaxWHRatio of 120, the width limit is min(48, 36) = 36
        // and the height limit max(35, 33) = 35.
        info.nMaxWidth = std::min(2 * mw, mh * info.nMaxWHRatio / 100);
        info.nMaxHeight = std::max(mh + 5, static_cast<int>(mh * 1.1));
    }
    return true;
}

// Joins stacked pieces as well as neighbours, since a union may now be as high as nMaxHeight. A
// box inside another is absorbed whatever the limits say, as the union is then no larger than the
// outer box.
int CLocateChar::MergeCharVertical(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    if (boxes.size() < 2) return 1;
    OpenSpacingForSingle(info);
    for (bool merged = true; merged;) {  // every merge or removal drops a box
        merged = false;
        for (size_t a = 0; a < boxes.size();) {
            const tagRECT A = boxes[a];
            if (W(A) < 1 || H(A) < 1) {
                EraseAt(boxes, a);
                continue;
            }
            bool joined = false, removedA = false;
            for (size_t j = a + 1; j < boxes.size() && !joined && !removedA;) {
                const tagRECT B = boxes[j];
                const bool inside = (B.left >= A.left && B.right <= A.right && B.top >= A.top && B.bottom <= A.bottom) ||
                                    (A.left >= B.left && A.right <= B.right && A.top >= B.top && A.bottom <= B.bottom);
                const tagRECT U = UnionRect(A, B);
                const int u = H(U), t = W(U);
                const int v = UnionRatio(info, t, u);
                const int ov = Overlap(A, B);
                if (inside) {
                    joined = true;
                } else if (info.nMinWHRatio <= v && v <= info.nMaxWHRatio && t <= info.nMaxWidth &&
                           u <= info.nMaxHeight && GapSum(boxes, a, j) <= info.nMaxSpace) {
                    joined = FragmentsJoin(info, A, B, u, t);
                } else if (ov >= std::min(W(A), W(B)) && u > info.nMaxHeight) {
                    // The boxes share columns but are too tall together to be one character. A low
                    // box above or below a taller one is then dropped as a stray mark, as is a B
                    // that is narrower than A and below nMinWidth. Neither removal starts another
                    // pass; a join does.
                    if (H(A) < H(B) && H(A) < info.nMinHeight) {
                        EraseAt(boxes, a);
                        removedA = true;
                        continue;
                    }
                    if (W(A) > W(B) && W(B) < info.nMinWidth) {
                        EraseAt(boxes, j);
                        continue;
                    }
                }
                if (joined) {
                    boxes[a] = U;
                    EraseAt(boxes, j);
                } else {
                    ++j;
                }
            }
            if (joined) merged = true;
            if (!joined && !removedA) ++a;
        }
    }
    return 1;
}

// Cuts boxes too wide for one character, or drops them when they exceed WideLimit or are too low.
// With bSplit set, SplitCcWPossbile cuts at several columns and tall boxes are left alone; without
// it, SplitCcW makes one cut and SplitCcH handles tall boxes. Pieces are looked at again at the
// same index, so a long run of characters is cut step by step.
int CLocateChar::SplitAllWideChar(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    const int wide = WideLimit(info);
    // Splits only shrink boxes, but a split that cannot cut leaves its box as it was: such a box
    // is passed over, and the whole work is capped so that no input can keep it going.
    size_t budget = 64 + 32 * boxes.size();
    for (bool changed = true; changed && budget > 0;) {
        changed = false;
        for (size_t a = 0; a < boxes.size() && budget > 0; --budget) {
            const tagRECT b = boxes[a];
            const size_t before = boxes.size();
            const int w = W(b), h = H(b);
            int r = Ratio(b);
            // A narrow or low box gets the lowest allowed ratio, so that its shape alone cannot
            // mark it as wide. Its width is still compared with nMaxWidth.
            if (w < info.nMinWidth || h < info.nMinHeight + 10) r = info.nMinWHRatio;
            auto unchanged = [&] {
                return boxes.size() == before && boxes[a].left == b.left && boxes[a].right == b.right &&
                       boxes[a].top == b.top && boxes[a].bottom == b.bottom;
            };
            if (info.bSplit) {
                const bool isWide =
                    w > info.nMaxWidth || (r > std::min(info.nSplitWHRatio, info.nMaxWHRatio) && w >= 2 * info.nMinWidth);
                if (!isWide) {
                    ++a;
                } else if (w > wide || h < info.nMinHeight) {
                    EraseAt(boxes, a);
                } else {
                    SplitCcWPossbile(info.imgLocate, boxes, static_cast<int>(a));
                    if (unchanged()) ++a;
                }
                continue;
            }
            // A box narrower than two minimum characters is not cut, even when it is over the
            // limits, because the halves could not both be characters.
            const bool isWide = !((w <= info.nMaxWidth && r <= info.nMaxWHRatio) || w < 2 * info.nMinWidth);
            if (isWide) {
                if (w > wide || h < info.nMinHeight) {
                    EraseAt(boxes, a);
                } else {
                    SplitCcW(info.imgLocate, boxes, static_cast<int>(a));
                    if (unchanged()) ++a;
                }
            } else if (h > info.nMaxHeight) {
                // With a nMaxHeight of 40, boxes 41 to 55 high are cut by rows and those from 56
                // on are dropped.
                if (h < info.nMaxHeight * 1.4 && h >= info.nMinWidth) {
                    if (SplitCcH(info.imgLocate, boxes, static_cast<int>(a)))
                        changed = true;
                    else
                        ++a;
                } else {
                    EraseAt(boxes, a);
                    changed = true;
                }
            } else {
                ++a;
            }
        }
    }
    return 0;
}

// Cuts a box once, at the weakest column of its middle part, and trims both pieces to their ink.
// It returns 0 whether or not it cut, so SplitAllWideChar compares the list before and after to
// find out.
int CLocateChar::SplitCcW(const CRawImage& image, std::vector<tagRECT>& boxes, int a) {
    if (image.m_nBitCount != 1 || a < 0 || static_cast<size_t>(a) >= boxes.size()) return 0;
    const tagRECT box = Clip(boxes[static_cast<size_t>(a)], image.m_nWidth, image.m_nHeight);
    const int w = W(box);
    if (w < 1 || image.IsEmpty()) return 0;
    const std::vector<ZQ_PROJINFO> proj = Columns(m_imageTool, image, box);
    // The outer two sevenths on each side are not searched, which keeps the cut from shaving off a
    // thin edge. A box 70 wide is searched from column 20 up to 49.
    const int from = static_cast<int>(w * 2.0 / 7), to = static_cast<int>(w * 5.0 / 7);
    if (from >= to) return 0;
    int t = -1, o = -1, best = 1 << 30;
    for (int c = from; c < to; ++c) {
        const ZQ_PROJINFO& p = proj[static_cast<size_t>(c)];
        const int span = p.nEnd - p.nStart;
        // A column's span, from its first to its last ink, decides before its ink count does.
        // Columns that tie on both widen the stretch from t to o, except empty ones, where the
        // first stays the cut.
        if (span < best) {
            best = span;
            t = o = c;
        } else if (span == best) {
            const int ref = proj[static_cast<size_t>(t)].nCount;
            if (p.nCount < ref) {
                t = o = c;
            } else if (p.nCount == ref && ref != 0) {
                ++o;
            }
        }
    }
    // The cut goes to the middle of the tied stretch: with t = 30 and o = 33 it is column 32 of
    // the box.
    const int64_t x = box.left + (o + t + 1) / 2;
    tagRECT first = box, second = box;
    first.right = std::max(x, first.left);
    if (first.right + 1 < second.right) {
        second.left = first.right + 1;
    } else {
        second.left = second.right;
        first.right = second.right - 1;
    }
    for (tagRECT* piece : {&first, &second}) {
        tagRECT& r = *piece;
        const int h = H(r), pw = W(r);
        if (h >= 1) {
            // Rows are trimmed before columns, so the column projection sees the piece without its
            // empty rows.
            std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(h));
            m_imageTool.HGetProjInfo(image, rows.data(), &r);
            TrimByProjection(rows, r.top, r.bottom);
        }
        if (pw >= 1) {
            TrimByProjection(Columns(m_imageTool, image, r), r.left, r.right);
        }
    }
    boxes[static_cast<size_t>(a)] = first;
    boxes.insert(boxes.begin() + a + 1, second);
    return 0;
}

// Cuts a box once across its narrowest row. False means that the list is unchanged, and true that
// it has grown by one, with the lower piece right after the upper one.
bool CLocateChar::SplitCcH(const CRawImage& image, std::vector<tagRECT>& boxes, int a) {
    if (image.m_nBitCount != 1 || a < 0 || static_cast<size_t>(a) >= boxes.size()) return false;
    const tagRECT box = Clip(boxes[static_cast<size_t>(a)], image.m_nWidth, image.m_nHeight);
    const int h = H(box);
    if (h < 1 || image.IsEmpty()) return false;
    std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(h));
    m_imageTool.HGetProjInfo(image, rows.data(), &box);
    const int from = static_cast<int>(h * 0.125), to = static_cast<int>(h * 0.875);
    if (from >= to) return false;
    int d = from, best = 1 << 30;
    for (int k = from; k < to; ++k) {
        const int span = rows[static_cast<size_t>(k)].nEnd - rows[static_cast<size_t>(k)].nStart;
        // Among equally narrow rows the last one wins. If the narrowest row is the first one
        // searched, there is no cut, since the ink then does not narrow further inside the box.
        if (span <= best) {
            best = span;
            d = k;
        }
    }
    if (d == from) return false;
    tagRECT first = boxes[static_cast<size_t>(a)], second = first;
    first.bottom = std::max(first.top, first.top + d - 1);
    second.top = first.top + d;
    boxes[static_cast<size_t>(a)] = first;
    boxes.insert(boxes.begin() + a + 1, second);
    return true;
}

// Cuts a box at several columns at once: those with the least ink and those with the shortest
// span, merged into one rising list C. A box without a usable column stays as it is, which the
// caller notices.
int CLocateChar::SplitCcWPossbile(const CRawImage& image, std::vector<tagRECT>& boxes, int a) {
    if (image.m_nBitCount != 1 || a < 0 || static_cast<size_t>(a) >= boxes.size()) return 0;
    const tagRECT box = Clip(boxes[static_cast<size_t>(a)], image.m_nWidth, image.m_nHeight);
    const int w = W(box);
    if (w < 1 || image.IsEmpty()) return 0;
    const std::vector<ZQ_PROJINFO> proj = Columns(m_imageTool, image, box);
    const int from = static_cast<int>(w * 2.0 / 9), to = static_cast<int>(w * 7.0 / 9);
    std::vector<int> A, B;
    int leastCount = 1 << 30, leastSpan = 1 << 30;
    for (int c = from; c < to; ++c) {
        const ZQ_PROJINFO& p = proj[static_cast<size_t>(c)];
        leastCount = std::min(leastCount, p.nCount);
        leastSpan = std::min(leastSpan, p.nEnd - p.nStart);
    }
    for (int c = from; c < to; ++c) {
        const ZQ_PROJINFO& p = proj[static_cast<size_t>(c)];
        if (p.nCount == leastCount) A.push_back(c);
        if (p.nEnd - p.nStart == leastSpan) B.push_back(c);
    }
    std::vector<int> C;
    int last = 0;
    size_t ai = 0;
    for (int b : B) {
        bool placed = false;
        while (ai < A.size()) {
            const int av = A[ai];
            if (av < b) {
                // A column is taken when it lies at least two past the last one taken. Of the
                // neighbouring columns 30, 31 and 32, this takes 30 and 32.
                if (av > last + 1) {
                    C.push_back(av);
                    last = av;
                }
                ++ai;
                continue;
            }
            if (b > last + 1) {
                C.push_back(b);
                last = b;
            }
            placed = true;
            break;
        }
        if (!placed) break;
    }
    if (C.empty()) return 0;
    const tagRECT original = boxes[static_cast<size_t>(a)];
    std::vector<tagRECT> pieces(C.size() + 1, original);
    // Neighbouring pieces share their border. A box from 100 to 190 with cuts at 30 and 60 becomes
    // 100 to 130, 130 to 160 and 160 to 190.
    pieces[0].right = std::max(original.left, original.left + C[0]);
    for (size_t k = 1; k < pieces.size(); ++k) {
        pieces[k].left = original.left + C[k - 1];
        if (k + 1 < pieces.size()) pieces[k].right = original.left + C[k];
    }
    boxes[static_cast<size_t>(a)] = pieces[0];
    boxes.insert(boxes.begin() + a + 1, pieces.begin() + 1, pieces.end());
    return 0;
}

int CLocateChar::MergeCharUpDown(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    std::stable_sort(boxes.begin(), boxes.end(), CompareCcInfo);
    for (size_t i = 0; i + 1 < boxes.size();) {
        const tagRECT& P = boxes[i];
        const tagRECT& Q = boxes[i + 1];
        const int64_t ov = std::min(P.right, Q.right) - std::max(P.left, Q.left);
        const tagRECT U = UnionRect(P, Q);
        // For boxes 20 and 24 wide, 18 shared columns are enough and 17 are not, as more than 85
        // percent of the narrower one must be covered.
        if (ov > 0 && ov > 0.85 * std::min(W(P), W(Q)) && H(U) < info.nMaxHeight && W(U) <= info.nMaxWidth) {
            // The union takes the later place and the earlier box goes, so index i names the union
            // and it is compared with the next box in turn.
            boxes[i + 1] = U;
            EraseAt(boxes, i);
        } else {
            ++i;
        }
    }
    return 1;
}

int CLocateChar::FilterMedian(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    if (info.nSmooth != 1 || boxes.size() < 3) return 0;
    for (size_t i = 1; i + 1 < boxes.size(); ++i) {
        const int top = mid(static_cast<int>(boxes[i - 1].top), static_cast<int>(boxes[i].top),
                            static_cast<int>(boxes[i + 1].top));
        const int bottom = mid(static_cast<int>(boxes[i - 1].bottom), static_cast<int>(boxes[i].bottom),
                               static_cast<int>(boxes[i + 1].bottom));
        // The median can only shrink a box: tops of 10, 4 and 12 move the middle one down to 10,
        // while a top of 15 between 10 and 12 stays. The box on the left has already been
        // filtered, and the first and last boxes are not touched.
        boxes[i].top = std::max<int64_t>(boxes[i].top, top);
        boxes[i].bottom = std::min<int64_t>(boxes[i].bottom, bottom);
    }
    return 0;
}

int CLocateChar::FilterLinearFitting(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    if (info.nSmooth != 2 || boxes.size() < 3) return 0;
    int count = 0, sum = 0;
    for (const tagRECT& b : boxes)
        if (H(b) > 20) {
            ++count;
            sum += H(b);
        }
    if (count == 0) return 0;
    const int d = sum / count;
    // Only boxes close to the mean height shape the line: a mean of 30 admits heights from 24 to
    // 36, and from 40 on the tolerance is 8. Punctuation and merged blobs are thereby kept from
    // tilting it.
    const int e = d < 40 ? d / 5 : 8;
    std::vector<tagRECT> collected;
    for (const tagRECT& b : boxes)
        if (H(b) >= d - e && H(b) <= d + e) collected.push_back(b);
    float form = 0, intercept = 0, slope = 0;
    if (collected.size() < 3 || !makeLine(collected, 0, form, intercept, slope)) return 0;
    for (tagRECT& b : boxes)
        b.top = std::max<int64_t>(b.top, static_cast<int64_t>(slope * static_cast<float>((b.left + b.right) / 2) + intercept));
    return 0;
}

int CLocateChar::SmoonthBlock(CLocateInfo& info) {
    if (info.nSmooth == 2) FilterLinearFitting(info);
    if (info.nSmooth == 1) FilterMedian(info);
    return 0;
}

// Fits a least-squares line through the box centres and their tops, or bottoms if useBottom is
// set. A form of 1 means y = slope * x + intercept. The centres (10, 20), (20, 22) and (30, 24)
// give slope 0.2 and intercept 18.
bool CLocateChar::makeLine(std::vector<tagRECT>& boxes, int useBottom, float& form, float& intercept, float& slope) {
    if (boxes.size() < 3) return false;
    int64_t n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    bool sameX = true, sameY = true;
    int64_t x0 = 0, y0 = 0;
    for (const tagRECT& b : boxes) {
        const int64_t x = (b.left + b.right) / 2, y = useBottom ? b.bottom : b.top;
        if (n == 0) {
            x0 = x;
            y0 = y;
        }
        sameX = sameX && x == x0;
        sameY = sameY && y == y0;
        ++n;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    if (n * sxx != sx * sx) {
        slope = static_cast<float>(static_cast<double>(n * sxy - sx * sy) / static_cast<double>(n * sxx - sx * sx));
        intercept = static_cast<float>((static_cast<double>(sy) - slope * static_cast<double>(sx)) / n);
        form = 1;
        return true;
    }
    // Here the centres share one x, so a single y as well leaves one point and no line. Otherwise
    // the form is 0, with x = slope * y - intercept; the slope comes out as 0 and the intercept as
    // -x.
    if (sameY || n * syy == sy * sy) return false;
    slope = static_cast<float>(static_cast<double>(n * sxy - sx * sy) / static_cast<double>(n * syy - sy * sy));
    intercept = static_cast<float>((slope * static_cast<double>(sy) - static_cast<double>(sx)) / n);
    form = 0;
    return true;
}

// The median of three: for 9, 4 and 12 it is max(4, min(9, 12)) = 9.
int CLocateChar::mid(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

bool CLocateChar::MergeChar(CLocateInfo& info, int index, int other) {
    std::vector<tagRECT>& boxes = info.vecRect;
    // The index may not lie after other: erasing other shifts the boxes behind it, and index must
    // still name the union afterwards.
    if (index < 0 || index > other || other >= static_cast<int>(boxes.size())) return false;
    boxes[static_cast<size_t>(index)] = UnionRect(boxes[static_cast<size_t>(index)], boxes[static_cast<size_t>(other)]);
    EraseAt(boxes, static_cast<size_t>(other));
    return true;
}

// Smooths in with a normalised Gaussian window. An empty input or a sigma that is not positive,
// NaN included, is passed through as it is.
int CLocateChar::FilterGauss(std::vector<int>& out, std::vector<int>& in, float sigma) {
    if (in.empty() || !(sigma > 0)) {
        out = in;
        return 0;
    }
    const int r = static_cast<int>(3 * sigma);
    // A sigma of 1 gives r = 3 and 9 taps with the centre at index 4. At the ends the clamp
    // repeats the first or last value, so the window needs no special case there.
    const int taps = 2 * r + 3;
    std::vector<double> kernel(static_cast<size_t>(taps));
    double total = 0;
    for (int k = 0; k < taps; ++k) {
        const double c = k - (r + 1);
        kernel[static_cast<size_t>(k)] = std::exp(-c * c / (2.0 * sigma * sigma));
        total += kernel[static_cast<size_t>(k)];
    }
    const int n = static_cast<int>(in.size());
    std::vector<int> result(in.size());
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < taps; ++k)
            s += kernel[static_cast<size_t>(k)] / total * in[static_cast<size_t>(std::clamp(i - r - 1 + k, 0, n - 1))];
        result[static_cast<size_t>(i)] = static_cast<int>(s);
    }
    // The values are gathered in a separate vector because out and in may be the same one, and
    // later sums still need the unsmoothed input.
    out = std::move(result);
    return 0;
}

bool CLocateChar::CompareCcInfo(const tagRECT& a, const tagRECT& b) { return CImageTool::CompareCcInfo(a, b); }

bool CLocateChar::CompareResultInfo(const _OCR_RESULT& a, const _OCR_RESULT& b) {
    return CompareCcInfo(a.rcChar, b.rcChar);
}

}  // namespace libRURuzuKernal
