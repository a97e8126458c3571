/*
 * Finds the text lines of a region and hands them to the region's template lines. LocateLine
 * prepares a work image for each image and method, and a locator fills info.vecRect from it, first
 * by rows within the row area and then by columns within the end area. CommonTail filters these
 * lines, moves them from region to image coordinates and passes them to PostProcessLinePos, which
 * widens and checks them and assigns them through ConfirmLinePos. The component and detector
 * locators fill the template lines themselves and bypass that tail. The locators share imgLocate,
 * rcLocate and vecRect, so rcLocate must be set before each step and vecRect emptied before each
 * method.
 */
#include "kernel/flow/LocateLineProcess.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "foundation/log/StaticTime.h"
#include "foundation/text/SequenceMatch.h"
#include "kernel/flow/LineProcess.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/flow/TextLineExtractor.h"

namespace libRURuzuKernal {

namespace {

// The product is formed in 64 bits, so a large value times a large size does not overflow before
// the division. The result is cut towards zero: 5000 of 10000 on a width of 1235 gives 617.
int Scale(int value, int size, int unit) { return static_cast<int>(static_cast<int64_t>(value) * size / unit); }

// Percent of the work image to pixels: left and right by the width, top and bottom by the height.
void PercentToPixels(tagRECT& r, int width, int height) {
    r.left = Scale(r.left, width, 100);
    r.right = Scale(r.right, width, 100);
    r.top = Scale(r.top, height, 100);
    r.bottom = Scale(r.bottom, height, 100);
}

// Rows darkest within five rows either side: false once 200 are found with rows still to go, as
// paper that flat holds no text to find.
bool FindDarkRows(const std::vector<float>& mean, int n, std::vector<int>& candidates) {
    // The last five rows are no candidates, though they serve for comparison: with 20 rows k runs
    // from 0 to 14. Fewer than six rows give none.
    for (int k = 0; k <= n - 6; ++k) {
        if (candidates.size() >= 200) return false;
        // Only a strictly darker neighbour rules a row out, so in an even stretch each of the
        // equal rows becomes a candidate. This is what drives the number up on flat paper.
        bool minimum = true;
        for (int j = std::max(k - 5, 0); j <= std::min(k + 5, n - 1) && minimum; ++j)
            if (mean[k] > mean[j]) minimum = false;
        if (minimum) candidates.push_back(k);
    }
    return true;
}

// A row band found after the last line joins it when the two make one line (no taller than
// maxHeight, at most minSpace apart) and otherwise follows it, unless they overlap: then a small
// overlap still joins them while not over a fifth too tall, a middling one keeps both and a large
// one keeps only the shorter band.
void AddGreyRow(std::vector<tagRECT>& lines, const tagRECT& fresh, int maxHeight, int minSpace) {
    if (lines.empty()) {
        lines.push_back(fresh);
        return;
    }
    const int newTop = static_cast<int>(fresh.top), newBottom = static_cast<int>(fresh.bottom);
    tagRECT& P = lines.back();
    const int pTop = static_cast<int>(P.top), pBottom = static_cast<int>(P.bottom);
    const int mTop = std::min(pTop, newTop), mBottom = std::max(pBottom, newBottom);
    // A negative gap is the number of shared rows. For a last line from 100 to 130, a new one from
    // 126 to 150 and a maxHeight of 45, the span is 50 and the overlap is 13 and 16 percent. That
    // is below 20, and 45 * 1.2 = 54 covers the span, so they join.
    const int span = mBottom - mTop, gap = newTop - pBottom;
    if (span <= maxHeight && gap <= minSpace) {
        P.top = mTop;
        P.bottom = mBottom;
    } else if (gap < 0) {
        const int pP = (-gap * 100) / std::max(pBottom - pTop, 1);
        const int pN = (-gap * 100) / std::max(newBottom - newTop, 1);
        const int m = std::max(pP, pN);
        if (m <= 19) {
            if (maxHeight * 1.2 >= span) {
                P.top = mTop;
                P.bottom = mBottom;
            } else {
                lines.push_back(fresh);
            }
        } else if (m <= 59) {
            lines.push_back(fresh);
        } else if (pP < pN) {
            P = fresh;
        }
    } else {
        lines.push_back(fresh);
    }
}

// The runs of rows at or above thr (the last row always ends one): a run of nMinHeight or more
// becomes a line in place of the lines inside it, a shorter one from three rows is kept as a
// fragment.  Type 3 first extends a run back to the start of the one before it across a gap
// under a third of nMinSpace while the two together fit nMaxHeight.
void CollectRowRuns(const std::vector<int>& count, double thr, const tagRECT& area, int type, CLocateInfo& info,
                    std::vector<tagRECT>& fragments) {
    std::vector<tagRECT>& lines = info.vecRect;
    const int rows = static_cast<int>(count.size());
    const int64_t left = area.left, top = area.top, right = area.right;
    int s = -1, e = -1, ps = -1, pe = -1;
    for (int r = 0; r < rows; ++r) {
        // The last row closes an open run even if it has enough ink itself, so no run is left open
        // when the loop ends; that row is not counted into the run.
        if (count[r] >= thr && r != rows - 1) {
            if (s < 0) s = r;
            e = r;
            continue;
        }
        if (type == 3 && s >= 0) {
            // With a nMinSpace of 12 the gap may be up to 3 rows. After a run from 10 to 20, one
            // from 23 to 40 is extended back to 10 if nMaxHeight is at least 30, and the removal
            // below then takes out the line from 10 to 20 that it contains.
            if (pe == -1 || s - pe < 1 || s - pe >= info.nMinSpace / 3) {
                ps = s;
                pe = e;
            } else {
                pe = e;
                if (e - ps <= info.nMaxHeight) s = ps;
                ps = s;
            }
        }
        if (s < 0) continue;
        // The height is the distance from the first to the last row, so a run of four rows has
        // height 3 and is the shortest kept as a fragment.
        const int height = e - s;
        const tagRECT run{left, top + s, right, top + e};
        if (height < info.nMinHeight) {
            if (height >= 3) fragments.push_back(run);
        } else {
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [&run](const tagRECT& l) { return l.top >= run.top && l.bottom <= run.bottom; }),
                        lines.end());
            lines.push_back(run);
        }
        s = e = -1;
    }
}

// A fragment within five rows of a line joins the first such line (for type 6 only while the
// line stays within maxHeight); after each join the search starts again from the first fragment,
// as the grown line may now reach fragments it did not.
void JoinFragments(std::vector<tagRECT>& fragments, std::vector<tagRECT>& lines, int type, int maxHeight) {
    for (size_t c = 0; c < fragments.size();) {
        const tagRECT& f = fragments[c];
        auto reaches = [&](const tagRECT& p) {
            // Within reach means that the fragment's bottom is at most 5 rows from the line's top,
            // or its top at most 5 rows from the line's bottom. A fragment deep inside a line
            // meets neither and is left over.
            if (std::llabs(f.bottom - p.top) >= 6 && std::llabs(f.top - p.bottom) >= 6) return false;
            return type != 6 || std::max(f.bottom, p.bottom) - std::min(f.top, p.top) <= maxHeight;
        };
        auto p = std::find_if(lines.begin(), lines.end(), reaches);
        if (p == lines.end()) {
            ++c;
            continue;
        }
        // f refers into fragments, so the line takes its rows before the fragment is erased. Each
        // restart has one fragment fewer, which brings the search to an end.
        p->top = std::min(p->top, f.top);
        p->bottom = std::max(p->bottom, f.bottom);
        fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(c));
        c = 0;
    }
}

// Too few lines at close spacing are lines run together: while fewer than minCount, the tallest
// line is cut at its row of least ink (count holds the rows from top on) if both halves keep
// minHeight.
void SplitTallLines(std::vector<tagRECT>& lines, const std::vector<int>& count, int64_t top, int minCount,
                    int minHeight) {
    const int rows = static_cast<int>(count.size());
    // Each pass splits one line, so the number of passes is bounded by the rows.
    while (!lines.empty() && static_cast<int>(lines.size()) < minCount) {
        size_t t = 0;
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].bottom - lines[i].top > lines[t].bottom - lines[t].top) t = i;
        const tagRECT T = lines[t];
        // A line lower than twice minHeight cannot give two halves. As it is the tallest, no other
        // line can either, and the splitting stops although lines are still missing.
        if (T.bottom - T.top < 2 * static_cast<int64_t>(minHeight)) break;
        int64_t m = T.top;
        // Lines are in the coordinates of the work image while count starts at top, hence k. The
        // first of several rows with equally little ink is the cut.
        for (int64_t y = T.top; y < T.bottom; ++y) {
            const int64_t k = y - top;
            if (k < 0 || k >= rows) continue;
            if (m - top < 0 || m - top >= rows || count[k] < count[m - top]) m = y;
        }
        // With a minHeight of 20, a line from 100 to 150 with its weakest row at 124 becomes 100
        // to 124 and 124 to 150. With the weakest row at 110 the splitting stops.
        if (m - T.top < minHeight || T.bottom - m < minHeight) break;
        lines[t] = tagRECT{T.left, T.top, T.right, m};
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(t) + 1, tagRECT{T.left, m, T.right, T.bottom});
    }
}

// Makes an added template line take part in nothing.
void MakeInert(CLine& line) {
    line.bExist = false;
    line.bNeedRecog = false;
    line.vecCLocateAnchor.clear();
    line.vecLineKeyWord.clear();
    line.vecRecogUnit.clear();
}

// The located lines f .. b that neither pass gave a template line (A holds each located line's
// template line): the optional template lines between the stops take them first, the others
// repeat the template line beside them, inert when the region limits its lines.
void SpreadSurplusLines(std::vector<CLine>& T, const std::vector<tagRECT>& F, const std::vector<int>& A, int f, int b,
                        int fwdStop, int bwdStop, bool limited) {
    const int n = static_cast<int>(F.size());
    // Located lines are left over after the ones matched from the front. Walking downwards, w
    // moves through the optional template lines and base is the template line of the last match
    // before the surplus.
    if (f > 0 && f <= b) {
        const int base = A[f - 1];
        int w = fwdStop;
        for (int m = f; m <= b; ++m) {
            if (w >= 0 && w <= m && m <= bwdStop && w < static_cast<int>(T.size())) {
                T[w].rcLine = F[m];
                ++w;
            } else if (base >= 0) {
                const int src = base - f + m;
                const int at = std::max(m, 1) - 1;
                if (src < 0 || src >= static_cast<int>(T.size()) || at > static_cast<int>(T.size())) continue;
                const CLine copy = T[src];
                T.insert(T.begin() + at, copy);
                if (src + 1 >= static_cast<int>(T.size())) continue;
                CLine& added = T[src + 1];
                added.rcLine = F[m];
                added.nIndex = src + 1;
                if (limited) MakeInert(added);
            }
        }
    } else if (f <= 0 && b < n - 1 && b >= f) {
        const int base = A[b + 1];
        int w = bwdStop;
        for (int m = b; m >= f; --m) {
            if (fwdStop <= m && m <= w && w >= 0 && w < static_cast<int>(T.size())) {
                T[w].rcLine = F[m];
                --w;
            } else if (base >= 0 && base < static_cast<int>(T.size())) {
                const CLine copy = T[base];
                T.insert(T.begin() + base, copy);
                CLine& added = T[base];
                added.rcLine = F[m];
                added.nIndex = T[base + 1].nIndex + 1;
                if (limited) MakeInert(added);
            }
        }
    }
}

// With fewer located lines than template lines, the optional lines between the stops go, or,
// where no pass stopped at one, every template line left without a located line.
void DropUnfoundLines(std::vector<CLine>& T, int fwdStop, int bwdStop) {
    if (fwdStop >= 0 && bwdStop >= fwdStop) {
        for (int t = std::min(bwdStop, static_cast<int>(T.size()) - 1); t >= fwdStop; --t)
            T.erase(T.begin() + t);
    } else if (fwdStop < 0) {
        for (int t = static_cast<int>(T.size()) - 1; t >= 0; --t)
            if (!T[t].m_bLocated) T.erase(T.begin() + t);
    }
}

// A found text line and the boxes of its characters, both in work image coordinates until
// LocateLineByCc moves them. Slot t belongs to template line t while matching runs.
struct LineSlot {
    tagRECT rect;
    std::vector<tagRECT> boxes;
};

// A text line of count characters suits the template line when its character limits allow them.
bool FitsCharCount(const CLine& line, size_t count) {
    const CLocateInfo& chars = line.recogInfo.locateInfo;
    return chars.nMinElementNum <= static_cast<int>(count) && static_cast<int>(count) <= chars.nMaxElementNum;
}

// The template lines from the last up take the text lines from the bottom up, a text line's boxes
// narrower than half the template line's narrowest character left out first.  The slots keep the
// matched lines at their bottom, cut to maxCount (when not -1) when more matched: the number
// matched.
int MatchFromBottom(const std::vector<CLine>& T, std::deque<LineSlot>& C, std::deque<LineSlot>& slots, int maxCount) {
    int matched = 0;
    for (int t = static_cast<int>(T.size()) - 1; t >= 0 && !C.empty();) {
        LineSlot c = C.back();
        C.pop_back();
        // With a nMinWidth of 13 the half is 6, so boxes up to 5 wide are left out before
        // counting. MatchFromTop counts the boxes as they come.
        const int64_t half = T[t].recogInfo.locateInfo.nMinWidth / 2;
        auto narrow = [half](const tagRECT& b) { return b.right - b.left < half; };
        std::vector<tagRECT>& list = c.boxes;
        while (!list.empty() && narrow(list.front())) list.erase(list.begin());
        while (!list.empty() && narrow(list.back())) list.pop_back();
        list.erase(std::remove_if(list.begin(), list.end(), narrow), list.end());
        if (!FitsCharCount(T[t], list.size())) continue;
        slots[static_cast<size_t>(t)] = std::move(c);
        ++matched;
        --t;
    }
    while (static_cast<int>(slots.size()) > matched) slots.pop_front();
    // The cut shortens the slots but not the returned number: with 5 matched and a maxCount of 3,
    // the lowest 3 slots stay and the result is 5. The caller must take the number of lines from
    // the slots.
    if (maxCount != -1 && maxCount < matched && maxCount < static_cast<int>(slots.size()))
        while (static_cast<int>(slots.size()) > std::max(maxCount, 0)) slots.pop_front();
    return matched;
}

// The template lines from the first down take the text lines from the top down; the slots keep
// the matched lines at their top, cut to maxCount (when not -1) when more matched: the number
// matched.
int MatchFromTop(const std::vector<CLine>& T, std::deque<LineSlot>& C, std::deque<LineSlot>& slots, int maxCount) {
    int matched = 0;
    for (int t = 0; t < static_cast<int>(T.size()) && !C.empty();) {
        LineSlot c = C.front();
        C.pop_front();
        if (!FitsCharCount(T[t], c.boxes.size())) continue;
        slots[static_cast<size_t>(t)] = std::move(c);
        ++matched;
        ++t;
    }
    while (static_cast<int>(slots.size()) > matched) slots.pop_back();
    if (maxCount != -1 && maxCount < matched && maxCount < static_cast<int>(slots.size()))
        while (static_cast<int>(slots.size()) > std::max(maxCount, 0)) slots.pop_back();
    return matched;
}

// The template lines at the matched end take the slots' lines and character boxes; the template
// lines beyond them go.
void GiveSlotsToLines(std::vector<CLine>& T, const std::deque<LineSlot>& slots, bool fromBottom) {
    // There may be no more slots than template lines. From the bottom, slot j belongs to template
    // line T.size() - q + j, so the leading template lines are erased only after the slots have
    // been handed out.
    const size_t q = slots.size();
    if (fromBottom) {
        for (size_t j = 0; j < q; ++j) {
            CLine& line = T[T.size() - q + j];
            line.rcLine = slots[j].rect;
            line.recogInfo.locateInfo.vecRect = slots[j].boxes;
        }
        T.erase(T.begin(), T.begin() + static_cast<std::ptrdiff_t>(T.size() - q));
    } else {
        for (size_t j = 0; j < q; ++j) {
            T[j].rcLine = slots[j].rect;
            T[j].recogInfo.locateInfo.vecRect = slots[j].boxes;
        }
        T.resize(q);
    }
}

}  // namespace

bool CompareCcInfo(tagRECT a, tagRECT b) { return CImageTool::CompareCcInfo(a, b); }

// Turns settings given in ten-thousandths of the image size into pixels: a nLeftPlus of -50 on a
// width of 2000 becomes -10. It overwrites its input, so a second call would scale pixels again.
// The row and end areas are percentages and are converted in LocateLine.
int CLocateLineProcess::Convert(CLocateLine& line, int width, int height) {
    line.locateInfo.Convert(width, height);
    line.nLeftPlus = Scale(line.nLeftPlus, width, 10000);
    line.nRightPlus = Scale(line.nRightPlus, width, 10000);
    line.nTopPlus = Scale(line.nTopPlus, height, 10000);
    line.nBottomPlus = Scale(line.nBottomPlus, height, 10000);
    return 1;
}

// Tries the methods on the chosen images in turn and stops with 0 at the first that gives a
// confirmed set of lines; 1 means that none did or that the settings rule out a search.
int CLocateLineProcess::LocateLine(CRegion& region, std::vector<CAnchor>& anchors) {
    CStaticTime timer(std::string("CLocateLineProcess::LocateLine"));
    CLocateLine& line = region.locateLine;
    CLocateInfo& info = line.locateInfo;
    if (info.nMinHeight < 3) return 1;
    std::vector<int> indices;
    GetProcessImageIndex(info.vecImageLightType, indices);
    if (indices.empty()) return 1;

    // The percent areas are overwritten with pixels, so this may happen once for the whole call,
    // across all images and methods. The size used is that of the first processed work image.
    bool firstRun = true;
    for (int k : indices) {
        if (k < 0 || k >= static_cast<int>(m_vecFullImage.size()) || !m_vecFullImage[k]) continue;
        const CRawImage& source = *m_vecFullImage[k];
        CRawImage regionImage = source.RegionCopy(region.rcRegion);
        for (CLocateMethod& method : info.vecCLocateMethod) {
            // Each method starts from the region as cut; the last one takes the cut itself.
            if (&method == &info.vecCLocateMethod.back()) {
                info.imgLocate = std::move(regionImage);
            } else {
                info.imgLocate = regionImage;
            }
            // The grey the steps leave last, which only the connected-component method reads.
            CRawImage grey;
            // Keeps the latest 8-bit state, since a later step may turn the work image into a
            // binary one while LocateLineByCc still needs the grey pixels for the line crops.
            const bool greyRead = method.nLocateMethod == 4;
            {
                CStaticTime stepTimer(std::string("CLocateLineProcess::LocateLine ProcessImage"));
                for (CProcessImage& step : method.vecProcessImage) {
                    step.ProcessImage(info.imgLocate);
                    info.imgLocate.m_nLightType = source.m_nLightType;
                    if (greyRead && info.imgLocate.m_nBitCount == 8) grey = info.imgLocate;
                }
            }
            if (firstRun) {
                PercentToPixels(line.rcEndArea, info.imgLocate.m_nWidth, info.imgLocate.m_nHeight);
                PercentToPixels(line.rcRowArea, info.imgLocate.m_nWidth, info.imgLocate.m_nHeight);
                firstRun = false;
            }
            // CollectRowRuns, the grey row search and the detector append to this list, so lines
            // from a method that failed must not be carried over.
            info.vecRect.clear();
            bool tail = true;
            switch (method.nLocateMethod) {
            case 0:
                if (info.imgLocate.m_nBitCount == 8) LocateLinebyGrayChange(line);
                break;
            case 1:
            case 6:
                // The row search and the column search both take their range from rcLocate, so it
                // is set anew between them. The column search only runs when the rows were found.
                info.rcLocate = line.rcRowArea;
                if (LocateLineProjectVertical(info, method.nLocateMethod == 1 ? 2 : 6) == 0) {
                    info.rcLocate = line.rcEndArea;
                    LocateLineProjectHorizontal(info);
                }
                break;
            case 3:
                info.rcLocate = line.rcRowArea;
                if (LocateLineProjectVertical(info, 3) == 0) {
                    info.rcLocate = line.rcEndArea;
                    LocateLineGrayHorizontalEx(info);
                }
                break;
            case 4:
                if (LocateLineByCc(region, grey) == 0) return 0;
                // LocateLineByCc has assigned the template lines in image coordinates itself, so
                // CommonTail, which would add the region's offset once more, must not run after
                // it. The same holds for the detector below.
                tail = false;
                break;
            case 5:
                if (LocateLineByDBnet(region) == 0) return 0;
                tail = false;
                break;
            default:
                tail = false;
                break;
            }
            if (tail && CommonTail(region, anchors) == 0) return 0;
        }
    }
    return 1;
}

// Checks spacing, number, height and content of the lines, in that order, before it assigns them.
// Any result but 0 sends LocateLine on to the next method. The number is compared with the minimum
// again after the content check, because that may remove lines.
int CLocateLineProcess::CommonTail(CRegion& region, std::vector<CAnchor>& anchors) {
    CLocateInfo& info = region.locateLine.locateInfo;
    if (info.bCheckSpace) CheckLineSpace(info);
    if (info.nMinElementNum > static_cast<int>(info.vecRect.size())) return 1;
    if (!ApplyHeightCheck(info, info.nCheckHeight)) return 1;
    // This must run while the lines are still in region coordinates, because it cuts them out of
    // imgLocate. The loop below changes them to image coordinates.
    if (info.bRemoveInValidLine) {
        RemoveInvalidLine(region);
        if (info.nMinElementNum > static_cast<int>(info.vecRect.size())) return 1;
    }
    const tagRECT& rc = region.rcRegion;
    int64_t minLeft = rc.right;
    int64_t maxRight = rc.left;
    for (tagRECT& r : info.vecRect) {
        // The offset is added before the comparison, so the line is held within the region in
        // image coordinates. A left of 15 in a region starting at 200 becomes 215.
        r.left = std::max(r.left + rc.left, rc.left);
        r.right = std::min(r.right + rc.left, rc.right);
        r.top = std::max(r.top + rc.top, rc.top);
        r.bottom = std::min(r.bottom + rc.top, rc.bottom);
        minLeft = std::min(minLeft, r.left);
        maxRight = std::max(maxRight, r.right);
    }
    // The lines get a common edge: for line type 1 the rightmost right end found, for the others
    // the leftmost left start. A short line thus covers the full width on that side.
    for (tagRECT& r : info.vecRect) {
        if (info.nLineType == 1)
            r.right = maxRight;
        else
            r.left = minLeft;
    }
    return PostProcessLinePos(region, anchors, m_bRatioMatched, 0) == 0 ? 0 : 1;
}

bool CLocateLineProcess::ApplyHeightCheck(CLocateInfo& info, int mode) {
    // One line over 1.32 times the standard height rejects the whole set: with 40 the limit is
    // 52.8, so 53 fails.
    if (mode == 1) {
        for (const tagRECT& r : info.vecRect)
            if (r.bottom - r.top > info.nStandardHeight * 1.32) return false;
    } else if (mode == 2) {
        // Mode 2 repairs instead of rejecting: with a standard height of 40, a line over 60 high
        // keeps its bottom and gets its top 40 rows above it, but not above row 0.
        for (tagRECT& r : info.vecRect)
            if (r.bottom - r.top > info.nStandardHeight * 1.5) r.top = std::max<int64_t>(r.bottom - info.nStandardHeight, 0);
    }
    return true;
}

int CLocateLineProcess::CheckHeight(CLocateInfo& info, int mode) { return ApplyHeightCheck(info, mode) ? 0 : -1; }

int CLocateLineProcess::LocateLinebyGrayChange(CLocateLine& line) {
    CLocateInfo& info = line.locateInfo;
    if (info.imgLocate.m_nBitCount != 8) return 3;
    info.rcLocate = line.rcRowArea;
    if (LocateLineGrayVertical(info) != 0) return 1;
    info.rcLocate = line.rcEndArea;
    LocateLineGrayHorizontal(info);
    return 0;
}

// Finds text rows in a grey image: a row darker than its neighbours is a seed, ConfirmLineEdge
// grows it into a band, and AddGreyRow combines the band with the line before it. It returns 0
// when at least nMinElementNum lines came out.
int CLocateLineProcess::LocateLineGrayVertical(CLocateInfo& info) {
    const CRawImage& image = info.imgLocate;
    const tagRECT area = info.rcLocate;
    const int W = image.m_nWidth, H = image.m_nHeight;
    // An area that leaves the image (on any side) or an image without 8-bit pixels finds nothing.
    if (area.right > W || area.bottom > H || area.right < area.left || area.bottom < area.top || area.left < 0 ||
        area.top < 0 || image.IsEmpty() || image.m_nBitCount != 8) {
        info.vecRect.clear();
        return 1;
    }
    // Inside the image every coordinate fits an int.
    const struct { int left, top, right, bottom; } rc{static_cast<int>(area.left), static_cast<int>(area.top),
                                                     static_cast<int>(area.right), static_cast<int>(area.bottom)};
    const int n = std::min(H, rc.bottom - rc.top);
    const int w = std::min(W, rc.right - rc.left);
    std::vector<float> mean(n, 0.f), dev(n, 0.f);
    double sumMean = 0, sumDev = 0;
    for (int y = 0; y < n; ++y) {
        // Measures one image row at a time, giving the mean grey and the deviation within that
        // row. Text rows are darker than paper and vary more, which the tests below rely on.
        m_imageTool.HistogramAnalysis(image.m_ppRows, rc.left, rc.top + y, w, 1, mean[y], dev[y]);
        sumMean += mean[y];
        sumDev += dev[y];
    }
    const int d = n > 1 ? n : 1;
    const float avgMean = static_cast<float>(sumMean / d);
    const float avgDev = static_cast<float>(sumDev / d);

    std::vector<tagRECT>& lines = info.vecRect;
    if (n >= 6) {
        std::vector<int> candidates;
        if (!FindDarkRows(mean, n, candidates)) return 1;
        const int half = info.nMinHeight / 2;
        const float devFloor = avgDev * 8 / 9;
        for (int c : candidates) {
            // The seed's surroundings, half a minimum line height to either side, must reach eight
            // ninths of the average deviation. A dark but even row, such as a shadow, fails here.
            const int a = std::max(c - half, 0), b = std::min(c + half, n - 1);
            double s = 0;
            for (int i = a; i <= b; ++i) s += dev[i];
            if (s / (b - a + 1) < devFloor) continue;
            // A seed ten or more rows above the last line's bottom already belongs to that line.
            // With a bottom at row 60, seeds up to 50 are skipped and 51 may still grow a band.
            if (!lines.empty() && c <= (lines.back().bottom - rc.top) - 10) continue;
            int t = c, u = c;
            ConfirmLineEdge(info.nMaxHeight, info.nMinHeight, dev.data(), mean.data(), avgDev, avgMean, 0, n, t, u);
            if (u - t < info.nMinHeight) continue;
            const int newTop = rc.top + t, newBottom = rc.top + u;
            AddGreyRow(lines, tagRECT{rc.left, newTop, rc.right, newBottom}, info.nMaxHeight, info.nMinSpace);
        }
    }
    if (static_cast<int>(lines.size()) >= info.nMinElementNum) return 0;
    lines.clear();
    return 1;
}

// Grows the band from top to bottom in two stages and leaves the result in these two references;
// the return value is 0 in every case. Indexes outside the n rows leave the band unchanged.
int CLocateLineProcess::ConfirmLineEdge(int maxH, int minH, const float* dev, const float* mean, float avgDev,
                                        float avgMean, int, int n, int& top, int& bottom) {
    if (n <= 0 || top < 0 || bottom >= n || top > bottom) return 0;
    // A row may be added when its deviation is at least 0.8 of the average and its mean at most
    // 1.25 times the average, which keeps bright paper out. The edge with the larger deviation is
    // tried first.
    const float hiDev = avgDev * 8 / 10;
    const float hiMean = static_cast<float>(avgMean * 5 * 0.25);
    bool up = true, down = true;
    do {
        if (dev[top] >= dev[bottom]) {
            if (dev[top] >= hiDev && mean[top] <= hiMean && top >= 1)
                --top;
            else
                up = false;
        } else {
            if (dev[bottom] >= hiDev && mean[bottom] <= hiMean && bottom < n - 1)
                ++bottom;
            else
                down = false;
        }
        // The stronger edge decides: once it has stopped or reached the end of the rows, the other
        // one is stopped too. Otherwise the band would go on growing along its weaker side.
        if (dev[top] >= dev[bottom])
            down = down && up && top != 0;
        else
            up = up && down && bottom != n - 1;
    } while ((up || down) && bottom - top < maxH);

    const int h = bottom - top;
    // The second stage serves bands that just miss the minimum: with a minH of 20, heights from 16
    // up to 19. Higher ones are done, and lower ones are left for the caller to reject.
    if (h >= minH || h < 0.8 * minH) return 0;
    const float low = avgDev * 7 / 10;
    if (dev[top] >= low) {
        // Here brightness decides whether the edge moves, and a deviation under 0.7 of the average
        // stops it. That last row stays in the band, as the test comes after the step.
        while (mean[top] <= hiMean && top >= 1 && bottom - top <= maxH) {
            --top;
            if (dev[top] < low) break;
        }
        if (dev[bottom] < low) return 0;
    } else if (dev[bottom] < low) {
        return 0;
    }
    while (mean[bottom] <= hiMean && bottom < n - 1 && bottom - top <= maxH) {
        ++bottom;
        if (dev[bottom] < low) break;
    }
    return 0;
}

// Narrows each line to its text, from the right and then from the left, by comparing narrow strips
// with the grey values of the whole line. An edge that is not found stays at the search range, and
// lines narrower than nMinWidth are removed.
int CLocateLineProcess::LocateLineGrayHorizontal(CLocateInfo& info) {
    const CRawImage& image = info.imgLocate;
    if (image.IsEmpty() || image.m_nBitCount != 8) return 0;
    // The search range is kept inside the image; a line's rows likewise.
    const int L = static_cast<int>(std::clamp<int64_t>(info.rcLocate.left, 0, image.m_nWidth));
    const int R = static_cast<int>(std::clamp<int64_t>(info.rcLocate.right, L, image.m_nWidth));
    std::vector<tagRECT>& lines = info.vecRect;
    for (size_t idx = 0; idx < lines.size();) {
        tagRECT& line = lines[idx];
        const int y = static_cast<int>(std::clamp<int64_t>(line.top, 0, image.m_nHeight));
        const int h = static_cast<int>(std::clamp<int64_t>(line.bottom, y, image.m_nHeight)) - y;
        const int W = R - L;
        float m0 = 0, s0 = 0;
        m_imageTool.HistogramAnalysis(image.m_ppRows, L, y, W, h, m0, s0);
        // A range 400 wide is scanned with strips of 10 columns, and one under 40 with single
        // columns. The strip moves one column at a time, so the edge is found to the column.
        const int e = W < 40 ? 1 : W / 40;
        int right = R;
        for (int j = R; j > L + W / 7; --j) {
            float m = 0, s = 0;
            const int from = std::max(j - e, 0);
            m_imageTool.HistogramAnalysis(image.m_ppRows, from, y, j - from, h, m, s);
            // Text is a strip that is not much brighter than the line and has at least two thirds
            // of its deviation. Ten columns are added to the right of it so that the last
            // character is not cut.
            if (m <= m0 * 10 / 9 && s >= s0 * 2 / 3) {
                right = std::min(j + 10, R);
                break;
            }
        }
        const int W2 = std::abs(right - L);
        // The line is measured again without the blank part on the right, which would make the
        // average brighter and flatter. The left edge is then sought in the left half, with a
        // lower demand on the deviation and a margin of 5.
        m_imageTool.HistogramAnalysis(image.m_ppRows, L, y, std::min(W2, image.m_nWidth - L), h, m0, s0);
        int left = L;
        int width = right - L;
        if (W2 >= 2) {
            for (int k = L; k < L + W2 / 2; ++k) {
                float m = 0, s = 0;
                m_imageTool.HistogramAnalysis(image.m_ppRows, k, y, std::min(e, image.m_nWidth - k), h, m, s);
                if (m <= m0 * 10 / 9 && s >= s0 / 3) {
                    left = std::max(k - 5, L);
                    width = right - left;
                    break;
                }
            }
        }
        if (width < info.nMinWidth) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(idx));
            continue;
        }
        line.left = left;
        line.right = right;
        ++idx;
    }
    return 0;
}

// Cuts the list at the first gap of nMaxSpace or more. With lines at 0 to 20, 30 to 50 and 200 to
// 220 and a limit of 60, the first two stay. The rest may be fewer than the minimum, which
// CommonTail checks afterwards.
int CLocateLineProcess::CheckLineSpace(CLocateInfo& info) {
    std::vector<tagRECT>& lines = info.vecRect;
    const int n = static_cast<int>(lines.size());
    if (info.nMinElementNum >= n) return 1;
    int keep = n;
    for (int i = 1; i < n; ++i)
        if (lines[i].top - lines[i - 1].bottom >= info.nMaxSpace) {
            keep = i;
            break;
        }
    lines.resize(static_cast<size_t>(std::max(keep, 1)));
    return 0;
}

// Removes lines whose components do not look like characters. It works only while there are more
// lines than the minimum at the start, and CommonTail compares the number again after it.
int CLocateLineProcess::RemoveInvalidLine(CRegion& region) {
    CLocateInfo& info = region.locateLine.locateInfo;
    std::vector<tagRECT>& lines = info.vecRect;
    const int n = static_cast<int>(lines.size());
    if (info.nMinElementNum >= n || n == 0) return 0;
    for (size_t a = 0; a < lines.size();) {
        CRawImage cut = info.imgLocate.RegionCopy(lines[a]);
        CRawImage binary;
        if (cut.m_nBitCount == 8) {
            cut.GrayToBinary(&binary, 3);
        } else if (cut.m_nBitCount == 24) {
            CRawImage grey;
            cut.TrueColorToGray(&grey, 0);
            grey.GrayToBinary(&binary, 8);
        } else {
            binary = cut;
        }
        std::vector<tagRECT> boxes;
        if (binary.m_nBitCount == 1 && !binary.IsEmpty())
            m_imageTool.GetConnectedComponentEx(binary, tagRECT{}, boxes, 1);
        if (boxes.empty()) break;
        std::sort(boxes.begin(), boxes.end(), CImageTool::CompareCcInfo);
        // Boxes at most two columns apart are taken as parts of one character, so that its pieces
        // do not distort the shape counts below. They have just been sorted, so neighbours in the
        // list are the ones to compare.
        for (size_t i = 0; i + 1 < boxes.size(); ++i) {
            if (boxes[i + 1].left - boxes[i].right <= 2) {
                tagRECT& u = boxes[i];
                const tagRECT& v = boxes[i + 1];
                u = tagRECT{std::min(u.left, v.left), std::min(u.top, v.top), std::max(u.right, v.right),
                            std::max(u.bottom, v.bottom)};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
        }
        std::vector<tagRECT> K;
        int f = 0, e = 0;
        for (const tagRECT& b : boxes) {
            const int64_t bw = b.right - b.left, bh = b.bottom - b.top;
            // Specks below 13 pixels in either direction do not count. Of the others, f counts
            // those wider than one and a half times their height and e those wider than three
            // times.
            if (bw < 13 || bh < 13) continue;
            K.push_back(b);
            if (bh * 1.5 < bw) ++f;
            if (bh * 3 < bw) ++e;
        }
        const int k = static_cast<int>(K.size());
        // With 10 boxes a line stays if at most 3 are wide and at most 1 is very wide. A line
        // without boxes of character size is removed, which also keeps k from being 0 in the
        // division below.
        bool remove = !(3 * f < k && k >= 1 && 5 * e < k);
        if (!remove) {
            int64_t heights = 0;
            for (const tagRECT& b : K) heights += b.bottom - b.top;
            // The largest gap allowed is three times the mean height: with boxes 20 high on
            // average, a gap over 60 columns removes the line.
            const int64_t g = 3 * (heights / k);
            std::sort(K.begin(), K.end(), CImageTool::CompareCcInfo);
            for (size_t i = 1; i < K.size() && !remove; ++i)
                if (K[i].left - K[i - 1].right > g) remove = true;
        }
        if (remove)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(a));
        else
            ++a;
    }
    return 0;
}

// ---- projection locators ----------------------------------------------------------------------

int CLocateLineProcess::LocateLineProjectVertical(CLocateInfo& info, int type) {
    std::vector<tagRECT>& lines = info.vecRect;
    auto fail = [&lines] {
        lines.clear();
        return 1;
    };
    if (info.imgLocate.IsEmpty() || info.imgLocate.m_nBitCount != 1) return fail();
    const tagRECT area = info.rcLocate;
    CRawImage crop = info.imgLocate.RegionCopy(area);
    if (crop.IsEmpty() || crop.m_nBitCount != 1) return fail();
    if (type == 3) FillStackedComponents(crop, info.nMinSpace);

    const int rows = static_cast<int>(std::clamp<int64_t>(area.bottom - area.top, 0, crop.m_nHeight));
    const int cols = static_cast<int>(std::clamp<int64_t>(area.right - area.left, 0, crop.m_nWidth));
    // An area without rows is refused before the mean is formed, since the sum is divided by rows.
    if (rows == 0) return fail();
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(rows));
    const tagRECT span{0, 0, cols, rows};
    m_imageTool.HGetProjInfo(crop, proj.data(), &span);
    std::vector<int> count(static_cast<size_t>(rows));
    int64_t sum = 0;
    for (int r = 0; r < rows; ++r) sum += count[r] = proj[r].nCount;
    const int64_t avg = sum / rows;
    // A mean of 1 or less is a nearly blank area, where the threshold below would turn single
    // specks into lines.
    if (avg <= 1) return fail();

    // A row belongs to a line from 60 percent of the mean ink on: with a mean of 50, rows of 30
    // and more count.
    const double thr = avg * 0.6;
    std::vector<tagRECT> fragments;
    CollectRowRuns(count, thr, area, type, info, fragments);
    JoinFragments(fragments, lines, type, info.nMaxHeight);
    if (static_cast<int>(lines.size()) < info.nMinElementNum && info.nMinSpace <= 4)
        SplitTallLines(lines, count, area.top, info.nMinElementNum, info.nMinHeight);
    if (static_cast<int>(lines.size()) < info.nMinElementNum) return fail();
    return 0;
}

// Joins components that lie closely one above the other and fills the boxes solid, so that the gap
// inside a character built of stacked parts does not break its row run. It draws into crop, while
// the column search reads imgLocate itself.
void CLocateLineProcess::FillStackedComponents(CRawImage& crop, int minSpace) {
    std::vector<tagRECT> boxes;
    m_imageTool.GetConnectedComponentEx(crop, tagRECT{0, 0, crop.m_nWidth, crop.m_nHeight}, boxes, 1);
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size();) {
            tagRECT& a = boxes[i];
            const tagRECT& b = boxes[j];
            const int64_t gap = b.top - a.bottom;
            // With a minSpace of 12 the gap may be 1 to 5 rows. The comparison uses twice the
            // centres, so the centres may differ by 4.5 columns. After a join j stays, and the
            // grown box is compared with the next one.
            if (b.top > a.bottom && gap < minSpace * 0.5 && std::llabs((a.left + a.right) - (b.left + b.right)) <= 9) {
                a = tagRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                            std::max(a.bottom, b.bottom)};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    // The boxes are one past their last column and row; the fill includes its right and bottom.
    for (const tagRECT& b : boxes) crop.EraseRect(nullptr, tagRECT{b.left, b.top, b.right - 1, b.bottom - 1}, 1, 1);
}

int CLocateLineProcess::LocateLineProjectHorizontal(CLocateInfo& info) { return ProjectHorizontal(info, false); }

int CLocateLineProcess::LocateLineGrayHorizontalEx(CLocateInfo& info) { return ProjectHorizontal(info, true); }

// Narrows each line to the columns that hold ink. The threshold is either 0.8 of the mean over all
// columns, or half the mean over the columns with ink; the second way also removes lines with too
// little ink.
int CLocateLineProcess::ProjectHorizontal(CLocateInfo& info, bool byAverage) {
    CRawImage& image = info.imgLocate;
    const int W = image.m_nWidth, H = image.m_nHeight;
    std::vector<tagRECT>& lines = info.vecRect;
    for (size_t idx = 0; idx < lines.size();) {
        tagRECT& line = lines[idx];
        line.left = info.rcLocate.left;
        line.right = std::min<int64_t>(info.rcLocate.right, W);
        line.bottom = std::min<int64_t>(line.bottom, H);
        // A line outside the image (or without a 1-bit image) cannot be measured and stays.
        if (line.right < line.left || line.bottom < line.top || line.left < 0 || line.top < 0 ||
            image.IsEmpty() || image.m_nBitCount != 1) {
            ++idx;
            continue;
        }
        CRawImage cut = image.RegionCopy(line);
        const int n = static_cast<int>(line.right - line.left);
        std::vector<int> count(static_cast<size_t>(std::max(n, 0)), 0);
        if (n > 0 && !cut.IsEmpty() && cut.m_nBitCount == 1) {
            std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(n));
            const tagRECT span{0, 0, std::min(n, cut.m_nWidth), cut.m_nHeight};
            m_imageTool.VGetProjInfo(cut.m_ppRows, cut.m_nWidth, cut.m_nHeight, proj.data(), &span);
            for (int c = 0; c < span.right; ++c) count[c] = proj[c].nCount;
        }
        double thr = 0;
        bool remove = false;
        if (byAverage) {
            int64_t sum = 0;
            for (int v : count) sum += v;
            thr = n >= 1 ? (sum / n) * 0.8 : 0;
        } else {
            int k = 0;
            int64_t f = 0;
            for (int v : count)
                if (v > 0) {
                    ++k;
                    f += v;
                }
            if (k == 0 || k <= n / 10) {
                remove = true;
            } else {
                // With 2400 ink pixels in 120 columns, g is 20 and the threshold 10. A mean of 5
                // or less removes the line as too thin to be writing.
                const int64_t g = f / k;
                if (g <= 5) remove = true;
                thr = g * 0.5;
            }
        }
        if (!remove) {
            // The edges start crossed over, so a line without a usable run gets a width of 0 or
            // less and fails a positive nMinWidth.
            int64_t newLeft = line.right, newRight = line.left;
            int start = -1;
            for (int c = 0; c < n; ++c) {
                if (count[c] >= thr && c != n - 1) {
                    if (start < 0) start = c;
                    continue;
                }
                // A single column above the threshold is ignored as noise. Gaps between runs do
                // not matter, since the line reaches from the start of the first run to the end of
                // the last.
                if (start >= 0 && c - start >= 2) {
                    newLeft = std::min<int64_t>(newLeft, line.left + start);
                    newRight = std::max<int64_t>(newRight, line.left + c);
                }
                start = -1;
            }
            const int64_t width = newRight - newLeft;
            if (info.nMinWidth <= width && width <= info.nMaxWidth) {
                line.left = newLeft;
                line.right = newRight;
            } else {
                remove = true;
            }
        }
        if (remove)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(idx));
        else
            ++idx;
    }
    return 0;
}

// ---- confirming located lines and assigning them to template lines ------------------------------

int CLocateLineProcess::PostProcessLinePos(CRegion& region, std::vector<CAnchor>& anchors, bool, int) {
    CLocateLine& settings = region.locateLine;
    CLocateInfo& info = settings.locateInfo;
    std::vector<tagRECT>& F = info.vecRect;
    std::vector<CLine>& T = region.vecLine;
    const tagRECT& rc = region.rcRegion;
    // A widened line stays inside the region and, where the source image is known, inside it.
    tagRECT bounds = rc;
    if (!m_vecFullImage.empty() && m_vecFullImage[0] && !m_vecFullImage[0]->IsEmpty()) {
        bounds.left = std::max<int64_t>(bounds.left, 0);
        bounds.top = std::max<int64_t>(bounds.top, 0);
        bounds.right = std::min<int64_t>(bounds.right, m_vecFullImage[0]->m_nWidth);
        bounds.bottom = std::min<int64_t>(bounds.bottom, m_vecFullImage[0]->m_nHeight);
    }
    const size_t n0 = F.size();
    std::vector<tagRECT> E = F;
    for (size_t i = 0; i < n0; ++i) {
        tagRECT& e = E[i];
        // A widened line may grow up to its neighbours as they were found, not as widened. With a
        // top of 100, a nTopPlus of -10 and a neighbour ending at 95, the top becomes 95. If the
        // neighbour ends at 103, the outer min keeps the top at 100.
        const int64_t limitTop = i == 0 ? bounds.top : F[i - 1].bottom;
        const int64_t limitBottom = i + 1 < n0 ? F[i + 1].top : bounds.bottom;
        e.left = std::max<int64_t>(F[i].left + settings.nLeftPlus, bounds.left);
        e.right = std::min<int64_t>(F[i].right + settings.nRightPlus, bounds.right);
        e.top = std::min<int64_t>(std::max<int64_t>(F[i].top + settings.nTopPlus, limitTop), F[i].top);
        e.bottom = std::max<int64_t>(std::min<int64_t>(F[i].bottom + settings.nBottomPlus, limitBottom), F[i].bottom);
    }

    if ((info.nMaxElementNum != -1 && info.nMaxElementNum < static_cast<int>(F.size())) || info.bPostProcess) {
        CLineProcess lineProcess;
        ShareWith(lineProcess);
        // Each template line in turn, from the anchored end, takes the next row that holds a line
        // of its characters while rows are left over: a row that does not (a band of a shadow's
        // edges or of noise between two lines) is dropped, so the lines after it are not shifted
        // onto it.
        const bool fromStart = !T.empty() && T[0].bStartOffset;
        // The loop ends when just the minimum number of rows is left, so dropping rows cannot make
        // the set too small. From the end, both indexes count backwards.
        for (size_t n = 0; n < T.size() && n < F.size() && info.nMinElementNum < static_cast<int>(F.size());) {
            const size_t t = fromStart ? n : T.size() - 1 - n;
            const size_t j = fromStart ? n : F.size() - 1 - n;
            T[t].rcLine = E[j];
            if (lineProcess.ProcessCharOnly(region, static_cast<int>(t), anchors) == 0) {
                // The first line read keeps the rows after it as they were found, unless more rows
                // are left than the template's lines.
                if (n == 0 && (info.nMaxElementNum == -1 || static_cast<int>(F.size()) <= info.nMaxElementNum)) break;
                ++n;
                continue;
            }
            // The row goes from F and E alike so that the indexes keep matching. As n is not
            // advanced, the same template line tries the next row.
            F.erase(F.begin() + static_cast<std::ptrdiff_t>(j));
            E.erase(E.begin() + static_cast<std::ptrdiff_t>(j));
        }
        std::vector<int> keep;
        // Fewer than three lines give no chain, and an empty chain removes nothing.
        if (GetRevomeLineInfo(info, !T.empty() && T[0].bStartOffset, keep) == 0 && !keep.empty() &&
            info.nMinElementNum <= static_cast<int>(keep.size()) && keep.size() < F.size()) {
            // The chain holds indexes into F, so both lists are rebuilt from it in one go; erasing
            // one by one would shift the indexes still to come.
            std::vector<tagRECT> keptF, keptE;
            for (int k : keep) {
                keptF.push_back(F[static_cast<size_t>(k)]);
                keptE.push_back(E[static_cast<size_t>(k)]);
            }
            F.swap(keptF);
            E.swap(keptE);
        }
    }
    // ConfirmLinePos reads its lines from info.vecRect, so the widened ones are put there for the
    // call. S brings back the lines as found on both ways out.
    const std::vector<tagRECT> S = F;
    F = E;
    if (CheckKeywords(region, anchors, E) != 0) {
        F = S;
        return 1;
    }
    const bool ok = ConfirmLinePos(T, info, false);
    F = S;
    return ok ? 0 : 1;
}

// Collects the indexes of lines that follow one another at a permitted distance, beginning with
// the first line or, from the other end, with the last. keep is in rising order either way. Fewer
// than three lines give 1 and an empty list.
int CLocateLineProcess::GetRevomeLineInfo(const CLocateInfo& info, bool fromStart, std::vector<int>& keep) {
    CStaticTime timer(std::string("CLocateLineProcess::GetRevomeLineInfo"));
    const std::vector<tagRECT>& F = info.vecRect;
    const int n = static_cast<int>(F.size());
    keep.clear();
    if (n < 3) return 1;
    auto follows = [&](int i, int j) {
        if (i >= j) return false;
        const int64_t gap = F[j].top - F[i].bottom;
        return info.nMinSpace <= gap && gap <= info.nMaxSpace;
    };
    auto full = [&](int count) { return info.nMaxElementNum != -1 && count >= info.nMaxElementNum; };
    if (fromStart) {
        keep.push_back(0);
        int i = 0, next = 0, count = 1;
        do {
            for (int j = std::max(next, i + 1); j < n; ++j)
                if (follows(i, j)) {
                    keep.push_back(j);
                    ++count;
                    next = j + 1;
                    i = std::max(i, j - 1);
                    break;
                }
            if (full(count)) break;
            ++i;
        } while (i < n - 1);
    } else {
        // The mirror image from the last line upwards. Each index found is put in front, which
        // keeps the list rising, and the search ends when no line above is left or the maximum is
        // reached.
        keep.push_back(n - 1);
        int i = n - 1, prev = n - 1, count = 1;
        do {
            for (int m = std::min(prev, i - 1); m >= 0; --m)
                if (follows(m, i)) {
                    keep.insert(keep.begin(), m);
                    ++count;
                    prev = m - 1;
                    i = std::min(i, m + 1);
                    break;
                }
            if (full(count) || i <= 1) break;
            --i;
        } while (true);
    }
    return 0;
}

// Looks for a line that reads as the keyword of a template line. 0 means that a keyword was found
// or that none is set; otherwise the number of keywords looked for comes back, and the caller
// takes it as failure.
int CLocateLineProcess::CheckKeywords(CRegion& region, std::vector<CAnchor>& anchors, std::vector<tagRECT>& lines) {
    CLineProcess lineProcess;
    ShareWith(lineProcess);
    int count = 0;
    for (size_t i = 0; i < region.vecLine.size(); ++i) {
        CLine& line = region.vecLine[i];
        const CStdStr<wchar_t> keyword = line.reconvertInfo.strContent;
        const int threshold = line.reconvertInfo.nThreshold;
        if (keyword.empty() || threshold < 1) continue;
        ++count;
        // If the template line already has character boxes, they are read without locating
        // characters again. After a reading that does not match, this is set to 0, so the
        // characters are located anew for the following candidates.
        size_t located = line.recogInfo.locateInfo.vecRect.size();
        const std::vector<wchar_t> K(keyword.begin(), keyword.end());
        for (const tagRECT& candidate : lines) {
            region.vecLine[i].rcLine = candidate;
            if (located == 0 && lineProcess.ProcessCharOnly(region, static_cast<int>(i), anchors) != 0) continue;
            CRecogInfo& item = region.vecLine[i].recogInfo;
            CRecog().RecogAllChar(item, true);
            std::vector<wchar_t> read;
            for (const _OCR_RESULT& r : item.vecResult) read.push_back(static_cast<wchar_t>(r.wCandidate[0]));
            if (read.empty()) continue;
            std::vector<CMatch> match;
            const int score = CTextMatch::MatchChars(K, 0, read, match);
            // The score is averaged over the keyword's length: 330 for 4 characters gives 82,
            // which meets a threshold of 80. K is not empty here, as empty keywords were skipped
            // above.
            if (score / static_cast<int>(K.size()) < threshold) {
                located = 0;
                continue;
            }
            // One keyword is enough, and the template line keeps the candidate's position in
            // rcLine.
            return 0;
        }
    }
    return count;
}

// Gives located lines to template lines from both ends: forwards while lines have bStartOffset and
// backwards while they have bEndOffset, each pass stopping at the first optional line. What lies
// between is settled by SpreadSurplusLines and DropUnfoundLines. True means that at least
// nMinElementNum template lines were matched.
bool CLocateLineProcess::ConfirmLinePos(std::vector<CLine>& T, const CLocateInfo& info, bool) {
    CStaticTime timer(std::string("CLocateLineProcess::ConfirmLinePos"));
    const std::vector<tagRECT>& F = info.vecRect;
    const int n = static_cast<int>(F.size());
    if (info.nMinElementNum > n) return false;
    const int nT = static_cast<int>(T.size());
    // A gives the template line of a located line and B the located line of a template line, with
    // -1 for none. Checking A before an assignment keeps the two passes from using a located line
    // twice.
    std::vector<int> A(static_cast<size_t>(n), -1), B(static_cast<size_t>(nT), -1);
    int matched = 0;

    int f = 0, fwdStop = -1;
    for (int t = 0; t < nT; ++t) {
        if (!T[t].bExist) {
            fwdStop = t;
            break;
        }
        if (!T[t].bStartOffset) break;
        if (T[t].m_bLocated) {
            ++matched;
            if (B[t] >= 0) f = B[t] + 1;
        } else if (f < n && A[f] == -1) {
            T[t].rcLine = F[f];
            T[t].m_bLocated = true;
            B[t] = f;
            A[f] = t;
            ++f;
            ++matched;
        }
    }
    int b = n - 1, bwdStop = -1;
    for (int t = nT - 1; t >= 0; --t) {
        if (!T[t].bExist) {
            bwdStop = t;
            break;
        }
        if (!T[t].bEndOffset) break;
        // A template line matched in the forward pass is not counted again, but b moves above its
        // located line, so the lines between the passes are narrowed down correctly.
        if (T[t].m_bLocated) {
            if (B[t] >= 0) b = B[t] - 1;
        } else if (b >= 0 && A[b] == -1) {
            T[t].rcLine = F[b];
            T[t].m_bLocated = true;
            B[t] = b;
            A[b] = t;
            --b;
            ++matched;
        }
    }

    // Located lines beyond the matches are placed here, but matched does not count them, so they
    // cannot make up for missing matches in the result.
    if (info.nMinElementNum < n) SpreadSurplusLines(T, F, A, f, b, fwdStop, bwdStop, info.nMaxElementNum != -1);
    if (n < nT) DropUnfoundLines(T, fwdStop, bwdStop);
    return matched >= info.nMinElementNum;
}

// Matches the template lines' expected rectangles with the lines found and moves the template
// lines there. Those without a match are shifted by the same amount as a matched neighbour.
int CLocateLineProcess::MatchLines(std::vector<CLine>& T, const CLocateInfo& info, std::vector<CMatch>& byTemplate,
                                   std::vector<CMatch>& byLine) {
    const std::vector<tagRECT>& F = info.vecRect;
    const int count = static_cast<int>(std::min(byTemplate.size(), T.size()));
    auto empty = [](const tagRECT& r) { return !(r.left < r.right && r.top < r.bottom); };

    CMatchTable<tagRECT> table;
    // Template lines without an expected area are not put into the table, so its row numbers
    // differ from the line numbers, and this list leads back from one to the other.
    std::vector<int> rowLine;  // the template line of each row
    for (int k = 0; k < count; ++k)
        if (!empty(T[k].rcLine)) {
            table.m_vecFirst.push_back(T[k].rcLine);
            rowLine.push_back(k);
        }
    if (rowLine.empty()) return 1;
    table.m_vecSecond = F;
    int** rows = nullptr;
    table.CreateMatchTable(rows);
    CCompare compare(rows, static_cast<int>(rowLine.size()), static_cast<int>(F.size()));
    std::vector<CMatch> M;
    int score = 0;
    compare.MaximumMatch(M, 0, score);

    // Relies on byTemplate coming in with negative match indexes, since entries that get no match
    // here are not reset.
    auto matched = [&](int k) { return byTemplate[k].nMatchIndex >= 0; };
    std::vector<int> U;
    for (size_t r = 0; r < rowLine.size(); ++r) {
        const int k = rowLine[r];
        const int c = M[r].nMatchIndex;
        if (c >= 0 && c < static_cast<int>(F.size())) {
            T[k].m_bLocated = true;
            byTemplate[k] = M[r];
            if (c < static_cast<int>(byLine.size())) byLine[c].nMatchIndex = k;
        } else {
            U.push_back(k);
        }
    }
    // The nearest matched line above is the reference; only the first template line, which has
    // none above, looks below. Without a reference the line keeps its expected place.
    for (int k : U) {
        int ref = -1;
        for (int j = k - 1; j >= 0 && ref < 0; --j)
            if (matched(j)) ref = j;
        if (k == 0)
            for (int j = 1; j < count && ref < 0; ++j)
                if (matched(j)) ref = j;
        if (ref < 0) continue;
        const tagRECT& g = T[ref].rcLine;
        const tagRECT& L = F[byTemplate[ref].nMatchIndex];
        // Keeps the distance between the two template lines: if the reference was expected at 100
        // and found at 108, a line expected at 140 moves to 108 - (100 - 140) = 148.
        T[k].rcLine.top = L.top - (g.top - T[k].rcLine.top);
        T[k].rcLine.bottom = L.bottom - (g.bottom - T[k].rcLine.bottom);
        T[k].m_bLocated = true;
    }
    // The matched lines take their found places last, because the loop above still needs their
    // expected rectangles to work out the shift.
    for (int k = 0; k < count; ++k)
        if (matched(k)) T[k].rcLine = F[byTemplate[k].nMatchIndex];
    return 1;
}

// ---- detector locator ------------------------------------------------------------------------

int CLocateLineProcess::LocateLineByDBnet(CRegion& region) {
    CStaticTime timer(std::string("CLocateLineProcess::LocateLineByDBnet"));
    const std::vector<std::vector<tagPOINT>>& Q = m_vecTextLinePoints;
    if (Q.empty()) return 1;
    const tagRECT& rc = region.rcRegion;
    auto inside = [&rc](const tagPOINT& p) { return rc.left < p.x && p.x < rc.right && rc.top < p.y && p.y < rc.bottom; };
    auto within = [&rc](const tagPOINT& p) {
        return rc.left <= p.x && p.x <= rc.right && rc.top <= p.y && p.y <= rc.bottom;
    };
    std::vector<std::vector<tagPOINT>> kept;
    for (const std::vector<tagPOINT>& q : Q)
        if (q.size() == 4 && std::any_of(q.begin(), q.end(), inside)) kept.push_back(q);
    std::vector<CLine>& T = region.vecLine;
    // One corner inside is enough at first. If that leaves more quadrilaterals than template
    // lines, those reaching out of the region are dropped; if there are still too many, the first
    // ones are used.
    if (T.size() < kept.size())
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const std::vector<tagPOINT>& q) { return !std::all_of(q.begin(), q.end(), within); }),
                   kept.end());
    if (kept.empty()) return 2;
    // Keeps the corners before widening: rcLine and vecRect are taken from these, while
    // vecLinePoints and vecQuad get the widened ones.
    const std::vector<std::vector<tagPOINT>> P = kept;

    const CLocateLine& settings = region.locateLine;
    for (std::vector<tagPOINT>& q : kept) {
        // Moves corners a and b by step along one axis and by ratio × step along the other.
        auto shift = [&q](int a, int b, bool alongX, int step, double ratio) {
            for (int k : {a, b}) {
                int64_t& main = alongX ? q[k].x : q[k].y;
                int64_t& cross = alongX ? q[k].y : q[k].x;
                main = static_cast<int64_t>(main + step);
                cross = static_cast<int64_t>(cross + ratio * step);
            }
        };
        // Moving along the slope keeps a tilted line's edges straight. From (100, 50) to (300, 70)
        // the slope is 0.1, so a nRightPlus of 20 moves corners 1 and 2 by 20 columns and 2 rows.
        // Equal x values are passed over, as they would divide by 0.
        if (q[1].x != q[0].x && (settings.nLeftPlus != 0 || settings.nRightPlus != 0)) {
            const double slope = static_cast<double>(q[1].y - q[0].y) / static_cast<double>(q[1].x - q[0].x);
            shift(0, 3, true, settings.nLeftPlus, slope);
            shift(1, 2, true, settings.nRightPlus, slope);
        }
        if (q[3].y != q[0].y && (settings.nTopPlus != 0 || settings.nBottomPlus != 0)) {
            const double t = static_cast<double>(q[3].x - q[0].x) / static_cast<double>(q[3].y - q[0].y);
            shift(0, 1, false, settings.nTopPlus, t);
            shift(2, 3, false, settings.nBottomPlus, t);
        }
        // The corners run from top left clockwise, so each is held back at the two region edges it
        // can cross by widening.
        q[0].x = std::max(q[0].x, rc.left);
        q[0].y = std::max(q[0].y, rc.top);
        q[1].x = std::min(q[1].x, rc.right);
        q[1].y = std::max(q[1].y, rc.top);
        q[2].x = std::min(q[2].x, rc.right);
        q[2].y = std::min(q[2].y, rc.bottom);
        q[3].x = std::max(q[3].x, rc.left);
        q[3].y = std::min(q[3].y, rc.bottom);
    }
    while (T.size() > kept.size()) T.pop_back();
    CLocateInfo& info = region.locateLine.locateInfo;
    for (size_t j = 0; j < T.size(); ++j) {
        const std::vector<tagPOINT>& p = P[j];
        // The upright rectangle around the four corners, since a tilted line has its outermost
        // points on different corners.
        const tagRECT r{std::min(p[0].x, p[3].x), std::min(p[0].y, p[1].y), std::max(p[1].x, p[2].x),
                        std::max(p[2].y, p[3].y)};
        T[j].rcLine = r;
        T[j].vecLinePoints = kept[j];
        info.vecRect.push_back(r);
        info.vecQuad.push_back(kept[j]);
    }
    return 0;
}

// ---- component locator -----------------------------------------------------------------------

int CLocateLineProcess::LocateLineByCc(CRegion& region, CRawImage& grey) {
    CStaticTime timer(std::string("CLocateLineProcess::LocateLineByCc"));
    CLocateInfo& info = region.locateLine.locateInfo;
    std::vector<tagRECT> lines;
    std::vector<std::vector<tagRECT>> boxes;
    if (!CTextLineExtractor().getTextLines(info.imgLocate, lines, boxes, info.nMinHeight, info.nMaxHeight)) return 1;
    if (static_cast<int>(lines.size()) < info.nMinElementNum) return 2;
    std::deque<LineSlot> C;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t w = lines[i].right - lines[i].left, h = lines[i].bottom - lines[i].top;
        // The boxes go along with their line, so dropping a line of unsuitable size does not
        // disturb the pairing.
        if (info.nMinWidth <= w && w <= info.nMaxWidth && info.nMinHeight <= h && h <= info.nMaxHeight)
            C.push_back({lines[i], boxes[i]});
    }
    if (static_cast<int>(C.size()) < info.nMinElementNum) return 2;

    std::vector<CLine>& T = region.vecLine;
    const int nT = static_cast<int>(T.size());
    std::deque<LineSlot> slots(static_cast<size_t>(nT));
    // The first template line decides the direction for the whole region: with bEndOffset set, the
    // lines at the bottom are the reliable ones and the matching starts there.
    const bool fromBottom = nT > 0 && T[0].bEndOffset;
    const int matched = fromBottom ? MatchFromBottom(T, C, slots, info.nMaxElementNum)
                                   : MatchFromTop(T, C, slots, info.nMaxElementNum);
    if (matched < info.nMinElementNum) return 3;

    GiveSlotsToLines(T, slots, fromBottom);
    const tagRECT& rc = region.rcRegion;
    for (CLine& line : T) {
        // r is still in work image coordinates, which both crops need, as grey and imgLocate cover
        // just the region. rcLine receives the image coordinates only at the end.
        const tagRECT r = line.rcLine;
        // Given a destination, a crop only reads its source.
        grey.Crop(&line.recogInfo.imgWork2, r);
        info.imgLocate.Crop(&line.recogInfo.imgWork3, r);
        const tagRECT moved{r.left + rc.left, r.top + rc.top, r.right + rc.left, r.bottom + rc.top};
        info.vecRect.push_back(moved);
        // The character boxes become relative to the line's own crop: with the line starting at
        // 200, a box at 215 moves to 15 and fits imgWork2 and imgWork3.
        for (tagRECT& b : line.recogInfo.locateInfo.vecRect) {
            b.left -= r.left;
            b.right -= r.left;
            b.top -= r.top;
            b.bottom -= r.top;
        }
        line.rcLine = moved;
    }
    return 0;
}

}  // namespace libRURuzuKernal
