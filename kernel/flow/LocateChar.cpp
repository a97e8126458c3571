// Character locating of CLocateChar: the locating loop over source images and methods, ruling-line
// detection, projection locating and the small-angle correction of a slanted line.
#include "kernel/flow/LocateChar.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/log/StaticTime.h"
#include "kernel/engines/GeneralRecog.h"
#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/FaintGlyphs.h"
#include "kernel/flow/FixedPitch.h"
#include "kernel/preprocess/lines/Inpaint.h"

namespace libRURuzuKernal {

using namespace charbox;

namespace {

bool EmptyRect(const tagRECT& r) { return r.left == r.right || r.top == r.bottom; }

// An item read only by the OCR-B recogniser, for a fixed number of characters: a line printed at
// a fixed pitch, of as many characters as its most.
bool FixedPitchLine(const CRecogInfo& item) {
    // Three cases are refused before the kernels are looked at. An empty kernel list must be,
    // because std::all_of is true on an empty range. A non-zero nNumType allows two separate
    // counts, and a most of -1 means no limit, so neither gives one length to fit a pitch to.
    const CLocateInfo& info = item.locateInfo;
    if (item.vecKernal.empty() || info.nNumType != 0 || info.nMaxElementNum <= 0) return false;
    return std::all_of(item.vecKernal.begin(), item.vecKernal.end(), [](const CKernalInfo& k) {
        return k.kernalMainType == 1 && k.nKernalSubType == CGeneralRecog::kOcrbSubType;
    });
}

// The pre-processing's line eraser (CInpaint_) on copies of the two images: it erases the lines
// found in the binary image from both, unlike the zone road's EraseRules, which finds a form's
// rules in a grey image alone.
bool EraseLinesOnCopies(const CRawImage& grey, const CRawImage& binary, CRawImage& outGrey, CRawImage& outBinary,
                        int mode, bool dotLines) {
    CRawImage g(grey), b(binary);
    return CInpaint_().eraseLines(g, b, outGrey, outBinary, mode, dotLines);
}
bool InpaintRules(const CRawImage& grey, const CRawImage& binary, CRawImage& outGrey, CRawImage& outBinary,
                  bool dotLines) {
    CRawImage g(grey), b(binary);
    return CInpaint_().inpaintGrayImage(g, b, outGrey, outBinary, dotLines);
}

// A zone line's boxes kept to the line's own rows (a line aslant in its image meets its
// neighbours' ink at its ends) and off the specks round a filler; glyphs that blur or bold print
// joined, or that a thin stroke broke, cut again at the line's pitch when the boxes disagree with
// the line's count; glyphs printed too faint for the line's binarisation cut where its pitch
// leaves a place empty; a mark off the pitch before the first glyph of a line then one box too
// long dropped (rather than the line's last character).  The kernels chosen go with any change.
void FitFixedPitchBoxes(CRecogInfo& item) {
    CLocateInfo& info = item.locateInfo;
    // The order matters, since each step edits vecRect in place and the next one works on the
    // boxes left by it.
    fixedpitch::KeepToLineRows(info.imgLocate, info.vecRect);
    fixedpitch::DropSpecksOffGlyphs(info.imgLocate, info.vecRect);
    if (fixedpitch::DropBandCrossingEnds(info.imgLocate, info.nMaxElementNum, info.vecRect))
        item.vecKernalIndex.clear();
    if (fixedpitch::FitBoxesToPitch(info.imgLocate, info.nMaxElementNum, info.vecRect)) item.vecKernalIndex.clear();
    // Unlike its neighbours this step also needs the grey image, which RunLocateStep left in
    // imgWork2, because these glyphs are missing from the binary one.
    if (fixedpitch::CutFaintGlyphs(item.imgWork2, info.imgLocate, info.nMaxElementNum, info.vecRect))
        item.vecKernalIndex.clear();
    if (fixedpitch::DropOffPitchStart(info.nMaxElementNum, info.vecRect)) item.vecKernalIndex.clear();
}

// An item's boxes (and their kernels, where chosen) past its most cut from its start or its end
// (bEraseStart).
void KeepAllowedBoxes(CRecogInfo& item) {
    CLocateInfo& info = item.locateInfo;
    // vecKernalIndex runs parallel to vecRect, so the same position is erased from both to keep
    // box and kernel paired. With a most of 18 and 20 boxes, bEraseStart removes position 0 twice;
    // otherwise positions 19 and 18 go.
    const bool withKernals = !item.vecKernalIndex.empty();
    const size_t keep = static_cast<size_t>(std::max(info.nMaxElementNum, 0));
    while (info.vecRect.size() > keep) {
        const size_t at = info.bEraseStart ? 0 : info.vecRect.size() - 1;
        info.vecRect.erase(info.vecRect.begin() + static_cast<long>(at));
        if (withKernals && at < item.vecKernalIndex.size())
            item.vecKernalIndex.erase(item.vecKernalIndex.begin() + static_cast<long>(at));
    }
}

}  // namespace

// The limits arrive in ten-thousandths of the image size and leave in pixels: 50 at a height of
// 3000 becomes 3000 * 50 / 10000 = 15. The product is taken in 64 bits so that it cannot overflow
// an int. The fields are overwritten, so a second call would scale them again.
int CLocateChar::Convert(CRecogInfo& item, int width, int height) {
    item.nMaxPointHeight = static_cast<int>(static_cast<int64_t>(height) * item.nMaxPointHeight / 10000);
    item.nMaxPointWidth = static_cast<int>(static_cast<int64_t>(width) * item.nMaxPointWidth / 10000);
    item.locateInfo.Convert(width, height);
    return 1;
}

// Steps run in order on the same image, and the latest grey and binary results are set aside as
// they appear. Both erasers need an 8-bit imgWork2 of the same size as the binary image, so a grey
// step has to come before the binarising one for ruling lines to be erased.
void CLocateChar::RunLocateStep(CProcessImage& step, CRecogInfo& item, int lightType, bool inpaintByErase) {
    CLocateInfo& info = item.locateInfo;
    step.ProcessImage(info.imgLocate);
    info.imgLocate.m_nLightType = lightType;
    if (info.imgLocate.m_nBitCount == 1) {
        // The locating loop erases ruling lines for a positive strength, the slant correction
        // inpaints for any non-zero one.
        if (inpaintByErase && info.bInpaintLine > 0)
            EraseLineInBinImage(item.imgWork2, info.imgLocate, info.bInpaintLine, true);
        else if (!inpaintByErase && info.bInpaintLine != 0)
            EraseLine(item.imgWork2, info.imgLocate, false);
        // Stored after the erasing, so locate method 4 later gets the binary image without its
        // ruling lines.
        item.imgWork3 = info.imgLocate;
    } else if (info.imgLocate.m_nBitCount == 8) {
        item.imgWork2 = info.imgLocate;
    }
}

// Tries the methods in order on one source image before moving to the next, and stops at the first
// box count that fits. When none fits, the count left by the last method decides between clearing
// for the next image and trimming to the most. Returns 3 if no image gives an accepted result.
int CLocateChar::LocateChar(CRecogInfo& item, bool, bool deleteFirst) {
    CStaticTime timer(std::string("CLocateChar::LocateChar"));
    CLocateInfo& info = item.locateInfo;
    if (EmptyRect(info.rcLocate)) return 3;
    if (info.vecCLocateMethod.empty()) {
        info.vecRect.clear();
        item.vecResult.clear();
        return 3;
    }
    std::vector<int> indices;
    GetProcessImageIndex(info.vecImageLightType, indices);
    if (indices.empty()) return 3;

    int result = 3;
    int accepted = -1;
    // With a non-zero nNumType just the two end values are valid: for a least of 15 and a most of
    // 18, 16 boxes fail and 18 pass. With nNumType 0 the whole range passes, and a most of -1
    // leaves it open at the top.
    auto fits = [&] {
        const int n = static_cast<int>(info.vecRect.size());
        if (info.nNumType != 0) return n == info.nMinElementNum || n == info.nMaxElementNum;
        return n >= info.nMinElementNum && (info.nMaxElementNum == -1 || n <= info.nMaxElementNum);
    };
    for (int index : indices) {
        const CRawImage* sourcePtr = m_vecFullImage[static_cast<size_t>(index)];
        if (!sourcePtr) continue;
        // The source images are only read: crops come straight from them (the cropper does not
        // change its source), without copies of the whole page.
        const CRawImage& source = *sourcePtr;
        tagRECT line = info.rcLocate;
        const bool lineFound = item.bDetectLine && DetectLinePos(source, info.rcLocate, line, 6);
        CRawImage cut;
        const_cast<CRawImage&>(source).Crop(&cut, info.rcLocate);
        for (size_t m = 0; m < info.vecCLocateMethod.size() && accepted < 0; ++m) {
            CLocateMethod& method = info.vecCLocateMethod[m];
            // The steps change imgLocate in place, so each method has to start again from the
            // untouched crop.
            info.imgLocate.Copy(&cut);
            for (CProcessImage& step : method.vecProcessImage)
                RunLocateStep(step, item, source.m_nLightType, true);
            item.rcItem = info.rcLocate;
            const int kind = method.nLocateMethod;
            if (kind == 4) info.imgLocate = item.imgWork3;
            if (kind == 1 || kind == 2 || kind == 4) {
                if (info.imgLocate.m_nBitCount != 1) continue;
                // The region is in pixels of the crop, not of the source, hence the zero origin.
                // With a ruling line found it ends above that line: a line top of 100 and a bottom
                // of 134 give a last row of 33.
                tagRECT region{0, 0, info.imgLocate.m_nWidth - 1, info.imgLocate.m_nHeight - 1};
                if (lineFound) region = tagRECT{0, 0, line.right - line.left - 1, line.bottom - line.top - 1};
                if (!BoxesByMethod(item, kind, region)) continue;
            } else if (kind == 0) {
                if (m_recog.RecogRegion(item, method.kernalInfo) == 0) item.vecResult.clear();
            } else {
                continue;
            }
            CRawImage unused;
            ProcessCharInfo(unused, item, deleteFirst);
            if (lineFound) {
                const int64_t last = info.imgLocate.m_nHeight - 1;
                // The search region was shortened above the ruling line, so the boxes get up to 4
                // rows back at the bottom, but never go past the last row of the image.
                for (tagRECT& b : info.vecRect) b.bottom = std::min(b.bottom + 4, last);
            }
            // Runs after the filtering and before the count is tested, since it may replace
            // imgLocate, move rcLocate and settle the merging again. When it returns false the
            // boxes stay as they were.
            processSmallAngle(source, item, static_cast<int>(m));
            // A zone line's boxes kept to its rows and its pitch.
            if (kind != 0 && FixedPitchLine(item)) FitFixedPitchBoxes(item);
            if (fits()) {
                result = 0;
                accepted = static_cast<int>(m);
            }
        }
        if (accepted >= 0) break;
        // No method's count was accepted on this image. With a most of 18, 16 leftover boxes are
        // cleared so that the next image starts clean, while 20 are trimmed to 18 and accepted
        // without trying further images.
        const int n = static_cast<int>(info.vecRect.size());
        if (info.nMaxElementNum == -1 || n <= info.nMaxElementNum) {
            info.vecRect.clear();
            item.vecResult.clear();
            item.vecKernalIndex.clear();
            continue;
        }
        // Too many boxes: keep the allowed number from the end or the start and accept.
        KeepAllowedBoxes(item);
        result = 0;
        // The leftover boxes are credited to the last method, whose steps TakeOwnLightGrey then
        // repeats.
        accepted = static_cast<int>(info.vecCLocateMethod.size()) - 1;
        break;
    }
    if (result == 0 && !item.vecImageLightType.empty() && accepted >= 0) TakeOwnLightGrey(item, accepted);
    return result;
}

bool CLocateChar::BoxesByMethod(CRecogInfo& item, int kind, const tagRECT& region) {
    CLocateInfo& info = item.locateInfo;
    if (kind == 1) {
        const bool unsorted = false;
        m_imageTool.GetConnectedComponent(info, info.imgLocate, region, unsorted, 4);
        // Far more components than characters means noise, and the method is given up. The limit
        // is 140 for a most below 35, including -1, and then grows without a jump: 35 gives 140
        // and 40 gives 160.
        const size_t limit = info.nMaxElementNum < 35 ? 140 : static_cast<size_t>(4 * info.nMaxElementNum);
        if (info.vecRect.size() > limit) {
            info.vecRect.clear();
            return false;
        }
    } else if (kind == 2) {
        LocateCharByProject(info, info.imgLocate, region);
    }
    if (item.bIgnorePoint) {
        // A box is dropped as a point when both its sides are within the limits, so a thin but
        // tall stroke survives. bConfirmParams caps the limits at 5 pixels: with limits of 8, a
        // box 6 wide and 4 high then stays and one of 5 by 5 goes.
        int pw = item.nMaxPointWidth, ph = item.nMaxPointHeight;
        if (item.bConfirmParams) {
            pw = std::min(pw, 5);
            ph = std::min(ph, 5);
        }
        // Walking backwards keeps the positions still to be visited valid after an erase.
        for (size_t b = info.vecRect.size(); b-- > 0;)
            if (W(info.vecRect[b]) <= pw && H(info.vecRect[b]) <= ph)
                info.vecRect.erase(info.vecRect.begin() + static_cast<long>(b));
    }
    return MergeAndSpliteChar(info.imgLocate, item);
}

// The first image listed for the item's own light type settles the type wanted. rcLocate is read
// after any slant correction, so the new grey covers the same area as imgLocate. imgWork2 is left
// alone when no crop reaches 8 bits.
void CLocateChar::TakeOwnLightGrey(CRecogInfo& item, int accepted) {
    CLocateInfo& info = item.locateInfo;
    std::vector<int> own;
    GetProcessImageIndex(item.vecImageLightType, own);
    if (own.empty() || !m_vecFullImage[static_cast<size_t>(own[0])]) return;
    const int T = m_vecFullImage[static_cast<size_t>(own[0])]->m_nLightType;
    if (T == item.imgWork2.m_nLightType) return;
    CLocateMethod& method = info.vecCLocateMethod[static_cast<size_t>(accepted)];
    for (const CRawImage* image : m_vecFullImage) {
        if (!image || image->m_nLightType != T) continue;
        CRawImage crop;
        const_cast<CRawImage&>(*image).Crop(&crop, info.rcLocate);
        for (CProcessImage& step : method.vecProcessImage) {
            // The steps stop as soon as the crop is grey, so a colour image gets its conversion
            // but a later binarising step is not run.
            if (crop.m_nBitCount == 8) break;
            step.ProcessImage(crop);
        }
        if (crop.m_nBitCount == 8) item.imgWork2 = crop;
    }
}

// Takes the widest connected component as the ruling line and then tests it against the area and
// the other components. Colour and grey crops are first brought down to one bit, as the components
// are sought in a binary image.
bool CLocateChar::DetectLinePos(const CRawImage& source, tagRECT area, tagRECT& out, int gap) {
    out = area;
    CRawImage cut;
    const_cast<CRawImage&>(source).Crop(&cut, area);
    if (cut.IsEmpty()) return false;
    if (cut.m_nBitCount == 24) {
        CRawImage grey;
        cut.TrueColorToGray(&grey, 0);
        cut = grey;
    }
    if (cut.m_nBitCount == 8) {
        CRawImage binary;
        cut.GrayToBinary(&binary, 6);
        cut = binary;
    }
    if (cut.m_nBitCount != 1) return false;
    // count goes in as the capacity of the array and comes back as the number of components found.
    tagRECT rects[100];
    int count = 100;
    if (!cut.GetConnectedComponent(10, rects, count) || count < 1 || count > 100) return false;
    int widest = 0, sumH = 0;
    for (int k = 0; k < count; ++k) {
        if (W(rects[k]) > W(rects[widest])) widest = k;
        sumH += H(rects[k]);
    }
    const tagRECT& l = rects[widest];
    // The candidate must span more than a third of the area and be at least as high as the average
    // component.
    if (W(l) <= (area.right - area.left) / 3) return false;
    if (H(l) < sumH / std::max(count, 1)) return false;
    int above = 0;
    for (int k = 0; k < count; ++k)
        if (rects[k].bottom <= l.bottom + 5) ++above;
    // More than 80% of the components, the candidate included, must end no lower than 5 rows below
    // its bottom, so that it lies under the text. Of 20 components at least 17 have to.
    if (!(above > 0.8 * count)) return false;
    // Component rows count from the crop's top, so area.top is added back. With area.top 200, a
    // line bottom of 48 and a gap of 6, the text ends at 242.
    out.bottom = std::max(area.top + l.bottom - gap, area.top);
    return true;
}

// The grey image serves as a guide and keeps its lines; just the binary one is replaced, and only
// on success. EraseLine replaces both.
bool CLocateChar::EraseLineInBinImage(const CRawImage& grey, CRawImage& binary, int mode, bool flag) {
    if (grey.m_nBitCount != 8 || binary.m_nBitCount != 1 || grey.m_nWidth != binary.m_nWidth ||
        grey.m_nHeight != binary.m_nHeight)
        return false;
    CRawImage g2, b2;
    const bool done = EraseLinesOnCopies(grey, binary, g2, b2, mode, flag);
    if (done) binary = b2;
    return done;
}

bool CLocateChar::EraseLine(CRawImage& grey, CRawImage& binary, bool flag) {
    if (grey.m_nBitCount != 8 || binary.m_nBitCount != 1 || grey.m_nWidth != binary.m_nWidth ||
        grey.m_nHeight != binary.m_nHeight)
        return false;
    CRawImage g2, b2;
    const bool done = InpaintRules(grey, binary, g2, b2, flag);
    if (done) {
        grey = g2;
        binary = b2;
    }
    return done;
}

int CLocateChar::LocateCharByProject(CLocateInfo& info, const CRawImage& image, tagRECT A) {
    if (image.m_nBitCount != 1 || image.IsEmpty()) return 1;
    // The region is clamped before its width is taken, because proj gets one entry per column of
    // it.
    A.right = std::min<int64_t>(A.right, image.m_nWidth);
    A.bottom = std::min<int64_t>(A.bottom, image.m_nHeight);
    A.left = std::max<int64_t>(std::min(A.left, A.right), 0);
    A.top = std::max<int64_t>(std::min(A.top, A.bottom), 0);
    const int w = W(A);
    if (w < 1) return 1;
    std::vector<ZQ_PROJINFO> proj(static_cast<size_t>(w));
    m_imageTool.VGetProjInfo(image.m_ppRows, image.m_nWidth, image.m_nHeight, proj.data(), &A);
    int64_t sum = 0, cnt = 0;
    // Nearly blank columns are left out of the mean, or wide gaps would pull the threshold down.
    // Column counts of 20, 24, 0, 3 and 16 give 60 / 3 = 20, so a column needs 10 ink pixels to
    // belong to a run.
    for (const ZQ_PROJINFO& p : proj)
        if (p.nCount > 5) {
            sum += p.nCount;
            ++cnt;
        }
    if (cnt == 0) return 1;
    const int mean = static_cast<int>(sum / cnt);
    if (mean < 8) return 1;
    const double t = mean * 0.5;
    int start = -1;
    for (int c = 0; c < w; ++c) {
        const bool ink = proj[static_cast<size_t>(c)].nCount >= t;
        // The last column never extends a run, so that a run reaching the edge of the region is
        // still closed and stored.
        if (ink && c < w - 1) {
            if (start < 0) start = c;
            continue;
        }
        if (start >= 0) {
            const int end = c;
            if (end - start >= 2) info.vecRect.push_back(tagRECT{A.left + start, A.top, A.left + end, A.bottom});
            start = -1;
        }
    }
    std::vector<tagRECT> refined;
    for (const tagRECT& box : info.vecRect) {
        std::vector<tagRECT> out;
        ConfirmCharPosByProject(box, image, out);
        refined.insert(refined.end(), out.begin(), out.end());
    }
    // With too few boxes the refined list is discarded and vecRect keeps the full-height column
    // runs.
    if (static_cast<int>(refined.size()) < info.nMinElementNum) return 1;
    info.vecRect = std::move(refined);
    return 0;
}

// Cuts a column run down to its inked rows and may return several boxes when blank rows separate
// the parts. A row needs 60% of the mean ink: for a mean of 10, 6 pixels. A box averaging under 2
// pixels a row yields nothing, and so vanishes from the caller's refined list.
int CLocateChar::ConfirmCharPosByProject(const tagRECT& box, const CRawImage& image, std::vector<tagRECT>& out) {
    out.clear();
    if (image.m_nBitCount != 1 || image.IsEmpty()) return 1;
    const tagRECT c = Clip(box, image.m_nWidth, image.m_nHeight);
    const int h = H(c);
    if (h < 1) return 1;
    std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(h));
    m_imageTool.HGetProjInfo(image, rows.data(), &c);
    int64_t sum = 0;
    for (const ZQ_PROJINFO& p : rows) sum += p.nCount;
    const int mean = static_cast<int>(sum / h);
    if (mean < 2) return 1;
    const double t = mean * 0.6;
    int start = -1;
    for (int r = 0; r < h; ++r) {
        const bool ink = rows[static_cast<size_t>(r)].nCount >= t;
        if (ink && r < h - 1) {
            if (start < 0) start = r;
            continue;
        }
        if (start >= 0 && start < r) out.push_back(tagRECT{box.left, c.top + start, box.right, c.top + r});
        start = -1;
    }
    return 0;
}

// A slanted line can leave the crop at its far end, cutting the glyphs there. The slope is fitted
// from the boxes, those from the fifth on are extended along it, and the line is cropped and
// prepared again to the new height. True means that rcLocate, imgLocate and the boxes have changed
// together.
bool CLocateChar::processSmallAngle(const CRawImage& S, CRecogInfo& item, int method) {
    CLocateInfo& info = item.locateInfo;
    const int n = static_cast<int>(info.vecRect.size());
    if (!info.bAngleCorrection || n < 5) return false;
    if (method < 0 || static_cast<size_t>(method) >= info.vecCLocateMethod.size()) return false;
    const int64_t X0 = item.rcItem.left, Y0 = item.rcItem.top, X1 = item.rcItem.right, Y1 = item.rcItem.bottom;
    std::vector<tagRECT> all(info.vecRect);
    for (tagRECT& b : all) {
        b.left += X0;
        b.right += X0;
        b.top += Y0;
        b.bottom += Y0;
    }
    std::vector<tagRECT> moved{all[0]};
    int up = 0, down = 0, hs = 0;
    for (const tagRECT& b : all) hs += H(b);
    for (int k = 1; k < n; ++k) {
        const tagRECT& a = all[static_cast<size_t>(k)];
        const tagRECT& p = all[static_cast<size_t>(k - 1)];
        // A box nested in its left neighbour's rows, such as a small mark beside a tall glyph,
        // says nothing about the slope and is left out of the vote and the fit.
        const bool inside = a.top > p.top && a.bottom < p.bottom;
        const bool same = a.top == p.top && a.bottom == p.bottom;
        if (inside || same) continue;
        moved.push_back(a);
        down += (a.bottom > p.bottom) + (a.top > p.top);
        up += (a.bottom < p.bottom) + (a.top < p.top);
    }
    if (moved.size() < 5) return false;
    // Rows grow downwards, so rising means the text climbs to the right and risks losing its tops.
    // The fit then asks for the bottoms, which are still whole, and for a falling line the tops.
    // Slopes under 0.01, one row in 100 columns, are left uncorrected.
    const bool rising = up > down;
    float form = 0, b = 0, a = 0;
    if (!makeLine(moved, rising ? 1 : 0, form, b, a) || (a > -0.01f && a < 0.01f)) return false;
    // The full glyph height is the mean of those among the first five boxes that exceed both the
    // average height and 18 pixels. If none does, there is no measure to extend by and nothing is
    // changed.
    const int hm = std::max(hs / n, 18);
    int k = 0, sumTall = 0;
    for (int i = 0; i < std::min(n, 5); ++i)
        if (H(all[static_cast<size_t>(i)]) > hm) {
            ++k;
            sumTall += H(all[static_cast<size_t>(i)]);
        }
    if (k == 0) return false;
    const int ht = sumTall / k;
    auto lineAt = [&](const tagRECT& r) { return static_cast<int64_t>(a * static_cast<float>((r.left + r.right) / 2) + b); };
    const int refCount = std::max(std::min(n, 3), 1);
    int64_t refSum = 0;
    for (int i = 0; i < refCount; ++i) refSum += lineAt(all[static_cast<size_t>(i)]);
    // The line's level at the first three boxes is the reference from which the later rise or fall
    // is measured.
    const int64_t A = refSum / refCount;
    int64_t t = rising ? Y0 : Y1;
    for (int i = 4; i < n; ++i) {
        tagRECT& r = all[static_cast<size_t>(i)];
        const int64_t v = lineAt(r);
        // The left neighbour may already have been extended, so its corrected height carries on
        // along the line.
        const int64_t hmax = std::max<int64_t>(ht, H(all[static_cast<size_t>(i - 1)]));
        if (rising) {
            r.bottom = std::min(r.bottom, v);
            // Just boxes touching the crop's top and shorter than hmax are extended. With Y0 200,
            // A 240, v 228 and hmax 30, a box from 200 to 228 is 28 high; its top becomes the
            // larger of 200 - 12 and 228 - 30, which is 198.
            if (r.top <= Y0 + 1 && r.bottom - r.top < hmax) r.top = std::max(r.top - (A - v), v - hmax);
            t = std::min(t, r.top);
        } else {
            r.top = std::max(r.top, v);
            if (r.bottom + 1 >= Y1 && r.bottom - r.top < hmax) r.bottom = std::min(r.bottom + (v - A), v + hmax);
            t = std::max(t, r.bottom);
        }
    }
    int64_t newTop = Y0, newBottom = Y1;
    if (rising)
        newTop = std::max<int64_t>(t, 0);
    else
        newBottom = std::min<int64_t>(S.m_nHeight - 1, t);
    const tagRECT rect{X0, newTop, X1, newBottom};
    const_cast<CRawImage&>(S).Crop(&info.imgLocate, rect);
    for (CProcessImage& step : info.vecCLocateMethod[static_cast<size_t>(method)].vecProcessImage)
        RunLocateStep(step, item, info.imgLocate.m_nLightType, false);
    // Boxes are relative to the crop, so both rectangles must move with it before the boxes are
    // rewritten.
    info.rcLocate = item.rcItem = rect;
    for (int i = 0; i < n; ++i) {
        tagRECT& r = info.vecRect[static_cast<size_t>(i)];
        const tagRECT& o = all[static_cast<size_t>(i)];
        // Left and right stay as they are because the crop keeps its X0; rows are shifted to the
        // new top and held inside the new height.
        r.top = std::max<int64_t>(o.top - newTop, 0);
        r.bottom = std::min<int64_t>(std::max<int64_t>(o.bottom - newTop, 0), newBottom - newTop);
    }
    CRawImage unused;
    // The extended boxes show more of their glyphs than before, so the merging is decided again on
    // the new image.
    ConfirmMergeResult(unused, item);
    return true;
}

}  // namespace libRURuzuKernal
