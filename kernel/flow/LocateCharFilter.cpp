// Character box filtering, clustering and padding of CLocateChar.
#include <algorithm>
#include <cstdlib>

#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/LocateChar.h"

namespace libRURuzuKernal {

using namespace charbox;

// Cleans up the character boxes of a line: removes implausible ones, keeps the group that most
// likely is the text, and pads the rest. ProcessCharInfo runs these steps in that order, because
// averages and gaps used for padding would be distorted by stray boxes. Results and kernel entries
// follow their boxes only while the lists have equal length. ClusterSpace groups by gap instead of
// by size and row. LocateAndClusterChar finds boxes itself, trying images and methods until
// ClusterMRZChar sees at least two groups of acceptable size.
int CLocateChar::ProcessCharInfo(CRawImage&, CRecogInfo& item, bool deleteFirst) {
    CLocateInfo& info = item.locateInfo;
    const int m = info.nMinElementNum;
    int n = static_cast<int>(info.vecRect.size());
    if (n < m) return 0;
    if (n > m || deleteFirst) DeleteChar(item);
    // DeleteChar leaves either at least m boxes or none, so with m of 5 or more this catches the
    // emptied list.
    if (deleteFirst && static_cast<int>(info.vecRect.size()) < m - 4) return 0;
    if (!info.bPostProcess) return 1;
    n = static_cast<int>(info.vecRect.size());
    // Clustering may discard boxes, so it runs only when there are more than the minimum; exactly
    // two boxes are clustered in any case.
    if (std::max(m, 2) < n || n == 2) {
        RectClusters boxes;
        ResultClusters results;
        KernalClusters kernals;
        ClusterChar(item, boxes, results, kernals, 1);
        ProcessClusteredChar(item, boxes, results, kernals);
    }
    ProcessCharPos(info);
    return 1;
}

int CLocateChar::DeleteChar(CRecogInfo& item) {
    CLocateInfo& info = item.locateInfo;
    std::vector<tagRECT>& boxes = info.vecRect;
    // The lengths are compared as they were at the start, because the lists shrink in step during
    // the loop.
    const size_t c0 = boxes.size(), cr = item.vecResult.size(), ck = item.vecKernalIndex.size();
    const CRawImage& grey = item.imgWork2;
    size_t i = 0;
    while (i < boxes.size()) {
        const tagRECT& box = boxes[i];
        int w = W(box), h = H(box);
        // Without an 8-bit image or with an empty crop, sd stays 0, which rejects the box unless
        // the shape rule below exempts it.
        float mean = 0, sd = 0;
        const tagRECT crop = Clip(box, grey.m_nWidth, grey.m_nHeight);
        if (grey.m_nBitCount == 8 && !grey.IsEmpty() && W(crop) > 0 && H(crop) > 0)
            m_imageTool.HistogramAnalysis(grey.m_ppRows, static_cast<int>(crop.left), static_cast<int>(crop.top),
                                          W(crop), H(crop), mean, sd);
        int r = w * 100 / std::max(h, 1);
        const int shortLimit = info.nMinHeight < 5 ? info.nMinHeight + 10 : 15;
        // Thin strokes and low, wide marks have unusual ratios, so their contrast and ratio are
        // set to values meant to pass. A box 6 wide and 40 high has r 15 and is exempt. The size
        // limits still apply.
        if (r <= 19 || (r > std::max(info.nMaxWHRatio, 160) && h < shortLimit)) {
            sd = 7;
            r = info.nMaxWHRatio;
        }
        const bool rejected = w < std::max(info.nMinWidth, 0) || h < std::max(info.nMinHeight, 0) ||
                              w > info.nMaxWidth || h > info.nMaxHeight || r < info.nMinWHRatio ||
                              r > info.nMaxWHRatio || sd < 6.5f;
        // A box read as a space (code 32) stays even if its shape fails. After a removal i does
        // not advance, since the next box moves into its place.
        if (!rejected || (cr == c0 && item.vecResult[i].wCandidate[0] == 32)) {
            ++i;
            continue;
        }
        const size_t c = boxes.size();
        boxes.erase(boxes.begin() + static_cast<long>(i));
        if (cr == c0) item.vecResult.erase(item.vecResult.begin() + static_cast<long>(i));
        if (ck == c0) item.vecKernalIndex.erase(item.vecKernalIndex.begin() + static_cast<long>(i));
        // c is the count before the removal, so at this point fewer than nMinElementNum boxes
        // would remain and all three lists are emptied.
        if (static_cast<int>(c) <= info.nMinElementNum) {
            boxes.clear();
            item.vecResult.clear();
            item.vecKernalIndex.clear();
            return 1;
        }
    }
    return 1;
}

// Searches boxes hi down to lo for one that matches box i and returns the first found, so the
// nearest index wins; -1 means none. Type 1 compares size, row and spacing, type 2 only row and
// height, and type 3 is type 2 with the size limits required of box i.
int CLocateChar::ConfirmSameType(const CLocateInfo& info, int i, int lo, int hi, int type) const {
    const std::vector<tagRECT>& boxes = info.vecRect;
    if (type < 1 || type > 3 || i < 0 || i >= static_cast<int>(boxes.size())) return -1;
    const tagRECT& a = boxes[static_cast<size_t>(i)];
    const int wi = W(a), hi_ = H(a);
    if (type == 3 && !(info.nMinWidth <= wi && wi <= info.nMaxWidth && info.nMinHeight <= hi_ && hi_ <= info.nMaxHeight))
        return -1;
    if (type == 1 && lo > hi) return -1;
    hi = std::min(hi, static_cast<int>(boxes.size()) - 1);
    for (int j = hi; j >= std::max(lo, 0); --j) {
        const tagRECT& b = boxes[static_cast<size_t>(j)];
        const int wj = W(b), hj = H(b);
        const int dc = std::abs(CentreRow(b) - CentreRow(a));
        if (type == 2 || type == 3) {
            // The tolerance is a third of the combined height, but at least 3: two boxes 30 high
            // may differ by 20 in row and in height.
            const int t = hi_ + hj < 9 ? 3 : (hi_ + hj) / 3;
            if (dc <= t && std::abs(hj - hi_) <= t) return j;
            continue;
        }
        const int rowLimit = hi_ + hj > 65 ? (hi_ + hj) / 6 : 10;
        if (std::abs(wj - wi) > info.nMaxWidth - info.nMinWidth) continue;
        if (std::abs(hj - hi_) > info.nMaxHeight - info.nMinHeight) continue;
        if (dc > rowLimit) continue;
        // g is negative for a gap and positive for an overlap, and only its size is used. Boxes
        // spanning 0..20 and 28..48 give -8, a spacing of 8.
        const int g = static_cast<int>(std::min(a.right, b.right) - std::max(a.left, b.left));
        // When the allowed spacing range is very wide, distance says little and is not checked.
        const bool spacing = (info.nMaxSpace - info.nMinSpace > 40 && info.nMaxSpace > 2 * info.nMaxWidth) ||
                             (info.nMaxSpace * 1.1 >= std::abs(g) && std::abs(g) >= info.nMinSpace);
        if (spacing) return j;
    }
    return -1;
}

// Each box takes the label of the match found by ConfirmSameType or opens a new cluster.
// Membership therefore spreads along a chain, and the two ends of a cluster need not match each
// other. Lists that do not pair up with the boxes give empty outputs.
int CLocateChar::ClusterChar(CRecogInfo& item, RectClusters& boxes, ResultClusters& results, KernalClusters& kernals,
                             int type) {
    boxes.clear();
    results.clear();
    kernals.clear();
    const std::vector<tagRECT>& rects = item.locateInfo.vecRect;
    if (rects.empty()) return 1;
    std::vector<int> label(rects.size(), 1);
    int k = 1;
    for (size_t i = 1; i < rects.size(); ++i) {
        const int j = ConfirmSameType(item.locateInfo, static_cast<int>(i), 0, static_cast<int>(i) - 1, type);
        label[i] = j == -1 ? ++k : label[static_cast<size_t>(j)];
    }
    const bool withResults = item.vecResult.size() == rects.size();
    const bool withKernals = item.vecKernalIndex.size() == rects.size();
    boxes.resize(static_cast<size_t>(k));
    if (withResults) results.resize(static_cast<size_t>(k));
    if (withKernals) kernals.resize(static_cast<size_t>(k));
    for (size_t i = 0; i < rects.size(); ++i) {
        const size_t c = static_cast<size_t>(label[i] - 1);
        boxes[c].push_back(rects[i]);
        if (withResults) results[c].push_back(item.vecResult[i]);
        if (withKernals) kernals[c].push_back(item.vecKernalIndex[i]);
    }
    return 1;
}

// Picks one cluster and writes it back to item. Clusters are tried from the largest down; one that
// fails is dropped, and the last one left is taken without a test.
int CLocateChar::ProcessClusteredChar(CRecogInfo& item, RectClusters& boxes, ResultClusters& results,
                                      KernalClusters& kernals) {
    CLocateInfo& info = item.locateInfo;
    auto drop = [&](size_t c) {
        boxes.erase(boxes.begin() + static_cast<long>(c));
        if (c < results.size()) results.erase(results.begin() + static_cast<long>(c));
        if (c < kernals.size()) kernals.erase(kernals.begin() + static_cast<long>(c));
    };
    if (boxes.size() >= 2) {
        const int least = std::max(info.nMinHeight, 6);
        // Goes from the back so that an erase does not move clusters still to be checked.
        for (size_t c = boxes.size(); c-- > 0;) {
            int sum = 0;
            for (const tagRECT& r : boxes[c]) sum += H(r);
            if (boxes[c].empty() || sum / static_cast<int>(boxes[c].size()) < least) drop(c);
        }
    }
    size_t chosen = 0;
    bool taken = false;
    while (boxes.size() >= 2 && !taken) {
        size_t b = 0;
        for (size_t c = 1; c < boxes.size(); ++c)
            if (boxes[c].size() > boxes[b].size()) b = c;
        const int64_t firstLeft = info.vecRect.empty() ? 0 : info.vecRect[0].left;
        // Text is expected to begin near the left. In an image 300 wide with the first box at 10,
        // a cluster starting at 110 or less is accepted without reading it.
        if (boxes[b][0].left - firstLeft <= info.imgLocate.m_nWidth / 3) {
            chosen = b;
            taken = true;
            break;
        }
        CRecogInfo copy = item;
        copy.locateInfo.vecRect = boxes[b];
        int sum = 0;
        for (const tagRECT& r : boxes[b]) {
            // GetCharKernal reads by index, so each box takes its turn in slot 0 of the copy and
            // item itself stays unchanged.
            copy.locateInfo.vecRect[0] = r;
            KERNALINDEX k{-1, -1, -1, -1};
            _OCR_RESULT result{};
            sum += GetCharKernal(copy, 0, k, result) == 0 ? k.nConfidence : -1;
        }
        // A cluster further right must prove itself by an average confidence of 80; a failed
        // reading counts as -1.
        if (sum / static_cast<int>(boxes[b].size()) >= 80) {
            chosen = b;
            taken = true;
            break;
        }
        drop(b);
    }
    // The height check can drop every cluster, in which case item keeps its boxes.
    if (boxes.empty()) return 1;
    if (!taken) chosen = 0;
    info.vecRect = boxes[chosen];
    if (!results.empty()) item.vecResult = results[chosen];
    if (!kernals.empty()) item.vecKernalIndex = kernals[chosen];
    return 1;
}

// Averages only boxes within the size limits, so specks and joined characters do not shift the
// typical size. If none qualifies, all four values are 0.
void CLocateChar::CalculateCc(const CLocateInfo& info, int& w, int& h, int& top, int& bottom) const {
    std::vector<tagRECT> typical;
    for (const tagRECT& r : info.vecRect)
        if (info.nMinHeight <= H(r) && H(r) <= info.nMaxHeight && info.nMinWidth <= W(r) && W(r) <= info.nMaxWidth)
            typical.push_back(r);
    CalculateCc(typical, w, h, top, bottom);
}

void CLocateChar::CalculateCc(const std::vector<tagRECT>& boxes, int& w, int& h, int& top, int& bottom) const {
    w = h = top = bottom = 0;
    if (boxes.empty()) return;
    int64_t sw = 0, sh = 0, st = 0, sb = 0;
    for (const tagRECT& r : boxes) {
        sw += W(r);
        sh += H(r);
        st += r.top;
        sb += r.bottom;
    }
    const int64_t n = static_cast<int64_t>(boxes.size());
    w = static_cast<int>(sw / n);
    h = static_cast<int>(sh / n);
    top = static_cast<int>(st / n);
    bottom = static_cast<int>(sb / n);
}

// Pads each box on all sides without running into its neighbours. Gaps are measured on the copy B,
// since boxes to the left are already padded when the next one is handled.
int CLocateChar::ProcessCharPos(CLocateInfo& info) {
    std::vector<tagRECT>& boxes = info.vecRect;
    const std::vector<tagRECT> B = boxes;
    const int n = static_cast<int>(boxes.size());
    const int64_t Wd = info.imgLocate.m_nWidth, Ht = info.imgLocate.m_nHeight;
    int aw = 0, ah = 0, at = 0, ab = 0;
    CalculateCc(info, aw, ah, at, ab);
    for (int i = 0; i < n; ++i) {
        tagRECT& r = boxes[static_cast<size_t>(i)];
        const tagRECT& o = B[static_cast<size_t>(i)];
        const int w = W(o), h = H(o);
        if (h >= info.nMinHeight || n == info.nMinElementNum) {
            if (info.bRemoveLineNoise) {
                r.top = std::max<int64_t>(r.top - 2, 0);
            } else {
                const int rr = w / std::max(h, 1);
                // Marks at least three times as wide as high get no vertical padding. With bHeight
                // a short box grows towards the average: ah 40, h 30 and nMaxHeight 44 give
                // min(10, 7) = 7 on each side.
                int p = 0;
                if (rr < 3)
                    p = !info.bHeight ? 2 : std::max(std::min(std::max(ah - h, 2), (info.nMaxHeight - h) / 2), 2);
                r.top = std::max<int64_t>(r.top - p, 0);
                r.bottom = std::min<int64_t>(r.bottom + p, Ht - 1);
            }
            const int nh = H(r);
            // When padding pushes the height slightly over the limit, a box far from the average
            // rows takes those rows, and any other box gets its own edges back.
            if (nh > info.nMaxHeight && nh <= info.nMaxHeight * 1.1) {
                if (at - o.top > 10 || std::abs(ab - o.bottom) > 10) {
                    r.top = at;
                    r.bottom = ab;
                } else {
                    r.top = o.top;
                    r.bottom = o.bottom;
                }
            }
        }
        if (!(w >= info.nMinWidth || n == info.nMinElementNum)) continue;
        const int q = w * 100 / std::max(h, 1);
        // Narrow boxes get just 1. With bWidth the padding follows the shortfall from the average
        // width, held to half the room left up to nMaxWidth but never under 2.
        int p = q < 56 ? 1 : (!info.bWidth ? 2 : std::max(std::min((info.nMaxWidth - w) / 2, std::max(aw - w, 2)), 2));
        auto moveLeft = [&](int a) {
            if (i == 0) {
                r.left = std::max<int64_t>(r.left - a, 0);
                return;
            }
            // The edge stops nMinSpace short of the neighbour and never moves inward. With left
            // 50, a 5, the neighbour ending at 42 and nMinSpace 5, P is 47, so the edge goes to 47
            // instead of 45.
            const int64_t P = B[static_cast<size_t>(i - 1)].right + info.nMinSpace;
            r.left = r.left - a > P ? r.left - a : std::min(r.left, P);
        };
        auto moveRight = [&](int a) {
            if (i == n - 1) {
                r.right = std::min<int64_t>(r.right + a, Wd - 1);
                return;
            }
            const int64_t Q = B[static_cast<size_t>(i + 1)].left - info.nMinSpace;
            r.right = r.right + a < Q ? r.right + a : std::max(r.right, Q);
        };
        if (!info.bWidth || !info.bSpace || n < 3) {
            moveLeft(p);
            moveRight(p);
            continue;
        }
        bool leftTakes = true;
        if (i > 0 && i < n - 1) {
            const int gp = static_cast<int>(o.left - B[static_cast<size_t>(i - 1)].right);
            const int gn = static_cast<int>(B[static_cast<size_t>(i + 1)].left - o.right);
            // The side with the wider gap takes the larger padding, limited by the difference of
            // the gaps. Gaps of 12 on the left and 6 on the right with p 9 give 6 on the left and
            // 2 on the right.
            p = std::max(std::min(p, std::abs(gn - gp)), 2);
            leftTakes = !(gn > gp);
        } else if (i == 0) {
            p = std::max(p, 2);
            const int g1 = static_cast<int>(B[1].left - o.right), g2 = static_cast<int>(B[2].left - B[1].right);
            // The first box leans outward unless its own gap exceeds the next one by 6 or more.
            leftTakes = std::abs(g2 - g1) < 6 || g2 >= g1;
        } else {
            p = std::max(p, 2);
            const size_t m = static_cast<size_t>(n);
            const int g1 = static_cast<int>(B[m - 1].left - B[m - 2].right);
            const int g0 = static_cast<int>(B[m - 2].left - B[m - 3].right);
            // The last box leans towards its left neighbour unless that gap is smaller than the
            // previous one by 6 or more. The earlier n < 3 exit keeps index m - 3 valid.
            leftTakes = std::abs(g1 - g0) < 6 || g1 >= g0;
        }
        moveLeft(leftTakes ? p : 2);
        moveRight(leftTakes ? 2 : p);
    }
    return 0;
}

// Groups boxes by the gap in front of them. The first box has no such gap, so it stays alone in
// cluster 1.
int CLocateChar::ClusterSpace(CRecogInfo& item, RectClusters& boxes, ResultClusters& results) {
    boxes.clear();
    results.clear();
    const std::vector<tagRECT>& rects = item.locateInfo.vecRect;
    if (rects.empty()) return 1;
    std::vector<int> label(rects.size(), 1);
    int k = 1;
    for (size_t i = 1; i < rects.size(); ++i) {
        const int gap = static_cast<int>(rects[i].left - rects[i - 1].right);
        int joined = -1;
        for (size_t j = i - 1; j >= 1 && joined < 0; --j) {
            const int other = static_cast<int>(rects[j].left - rects[j - 1].right);
            // A gap joins an earlier one within 25 percent: 9 against 10 gives 90 and joins, 14
            // against 10 gives 140 and opens a new cluster. Touching boxes count as a gap of 1 to
            // avoid dividing by zero.
            const int ratio = gap * 100 / std::max(other, 1);
            if (ratio >= 75 && ratio <= 125) joined = label[j];
        }
        label[i] = joined < 0 ? ++k : joined;
    }
    const bool withResults = item.vecResult.size() == rects.size();
    boxes.resize(static_cast<size_t>(k));
    if (withResults) results.resize(static_cast<size_t>(k));
    for (size_t i = 0; i < rects.size(); ++i) {
        boxes[static_cast<size_t>(label[i] - 1)].push_back(rects[i]);
        if (withResults) results[static_cast<size_t>(label[i] - 1)].push_back(item.vecResult[i]);
    }
    return 1;
}

// Tells whether at least two row clusters have a length within the element limits; info is not
// changed. A box of the wrong size opens its own cluster instead of joining one.
bool CLocateChar::ClusterMRZChar(CLocateInfo& info) {
    const std::vector<tagRECT>& rects = info.vecRect;
    if (rects.empty()) return false;
    std::vector<int> label(rects.size(), 1), sizes(1, 1);
    for (size_t i = 1; i < rects.size(); ++i) {
        const tagRECT& r = rects[i];
        const bool outside = W(r) < info.nMinWidth || W(r) > info.nMaxWidth || H(r) < info.nMinHeight ||
                             H(r) > info.nMaxHeight;
        const int j = outside ? -1 : ConfirmSameType(info, static_cast<int>(i), 0, static_cast<int>(i) - 1, 3);
        if (j == -1) {
            // A new cluster starts at 0 because the shared increment below counts its first box.
            sizes.push_back(0);
            label[i] = static_cast<int>(sizes.size());
        } else {
            label[i] = label[static_cast<size_t>(j)];
        }
        ++sizes[static_cast<size_t>(label[i] - 1)];
    }
    int fitting = 0;
    for (int s : sizes)
        if (s >= info.nMinElementNum && s <= info.nMaxElementNum) ++fitting;
    return fitting >= 2;
}

// Returns 0 when a method yields suitable clusters and leaves its boxes in info, 1 when a method
// finds too few boxes, and 3 when nothing worked.
int CLocateChar::LocateAndClusterChar(CLocateInfo& info, const bool& unsorted) {
    if (info.vecCLocateMethod.empty()) {
        info.vecRect.clear();
        return 3;
    }
    std::vector<int> indices;
    GetProcessImageIndex(info.vecImageLightType, indices);
    for (int index : indices) {
        const CRawImage* source = m_vecFullImage[static_cast<size_t>(index)];
        if (!source) continue;
        for (CLocateMethod& method : info.vecCLocateMethod) {
            // Every method starts from a new crop, because the processing steps change imgLocate
            // in place.
            const_cast<CRawImage&>(*source).Crop(&info.imgLocate, info.rcLocate);
            for (CProcessImage& step : method.vecProcessImage)
                step.ProcessImage(info.imgLocate);
            // Both ways of finding boxes are used only on a 1-bit image, so a method whose steps
            // do not end in one is passed over.
            if ((method.nLocateMethod != 1 && method.nLocateMethod != 2) || info.imgLocate.m_nBitCount != 1) continue;
            const tagRECT region{0, 0, info.imgLocate.m_nWidth - 1, info.imgLocate.m_nHeight - 1};
            if (method.nLocateMethod == 1) {
                m_imageTool.GetConnectedComponent(info, info.imgLocate, region, unsorted, 4);
            } else {
                LocateCharByProject(info, info.imgLocate, region);
            }
            // Too few boxes end the whole search at once; the remaining methods and images are not
            // tried.
            if (static_cast<int>(info.vecRect.size()) < info.nMinElementNum) {
                info.vecRect.clear();
                return 1;
            }
            if (ClusterMRZChar(info)) return 0;
        }
    }
    return 3;
}

}  // namespace libRURuzuKernal
