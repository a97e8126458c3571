// The vehicle licence's back page, found by its printed row 检验有效期至 (inspection valid until):
// the page reaches 14 mean character heights above that row and 5 below it.  When the row is not
// read but the front page is known, the back page is looked for as a frame of side lines in a
// band to the right of the front.  A second form takes the page from the automatic cropping's
// text-line estimate and refines it by the same row.
#include <algorithm>
#include <cstdint>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "cardkinds/KeyCharacters.h"
#include "corners/CornerPorts.h"
#include "crop/AutoCrop.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// Reads the inspection row's characters in the rectangle of the images, the lowest character
// boxes first, the kernel prepared with (1, subType, filter, filling): the first entry of the
// same character takes a reading unless it already holds a closer one.  `any` tells whether
// any entry was taken.
CCloudGeneral::KeyTable ReadInspectionRow(CRawImage& grey, CRawImage& binary, const tagRECT& rect, int subType,
                                          int filter, int filling, bool& any) {
    CRawImage binaryCrop, greyCrop;
    binary.Crop(&binaryCrop, rect);
    grey.Crop(&greyCrop, rect);
    std::vector<tagRECT> boxes = cardkinds::CharacterBoxes(binaryCrop, 1.3);
    std::stable_sort(boxes.begin(), boxes.end(), [](const tagRECT& a, const tagRECT& b) { return a.bottom > b.bottom; });
    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, subType, filter, filling);
    CCloudGeneral::KeyTable table = cardkinds::KeyCharacterTable({0x68C0, 0x9A8C, 0x6709, 0x6548, 0x671F, 0x81F3});
    any = false;
    for (const tagRECT& box : boxes) {
        OCR_RESULT reading{};
        if (recog.RecogChar(greyCrop, reading, box) != 0) continue;
        reading.rcChar = box;
        const auto hit = std::find_if(table.begin(), table.end(), [&](const auto& e) {
            return e.first.wCandidate[0] == reading.wCandidate[0];
        });
        if (hit == table.end()) continue;
        if (hit->second == 1 && hit->first.wDistance[0] < reading.wDistance[0]) continue;
        *hit = {reading, 1};
        any = true;
    }
    return table;
}

}  // namespace

bool CCloudGeneral::GetVLCardBackRectFast(CRawImage& grey, CRawImage& binary, tagRECT& region, tagRECT& front,
                                          tagRECT& back, TextLines& /*lines*/, bool frontFound) {
    // The front page is blanked in the caller's images as well: the row is not read on it.
    CRawImage greyScratch, binaryScratch;
    if (frontFound) {
        grey.EraseRect(&greyScratch, front, 0, 1);
        binary.EraseRect(&binaryScratch, front, 0, 1);
    } else {
        greyScratch = grey;
        binaryScratch = binary;
    }
    bool any = false;
    KeyTable table = ReadInspectionRow(greyScratch, binaryScratch, region, 17, 1, 0, any);
    if (any) FilterKeyWords(table, 6);

    const cardkinds::KeyRow row = cardkinds::ReadRow(table, 1, 0.0);
    if (row.n == 0) return frontFound && GetDVCardBackRect(grey, front, back);
    const int avgW = (Width(row.last) + Width(row.first)) / 2;
    const int64_t pitch = avgW + int(avgW * 0.2);
    const int64_t rowLeft = row.first.left - pitch * row.pf, rowRight = row.last.right + pitch * (5 - row.pl);
    const int64_t rowW = rowRight - rowLeft;
    const int64_t W = grey.m_nWidth, H = grey.m_nHeight;
    back.left = region.left + std::max<int64_t>(int64_t(double(rowLeft) - 0.65 * double(rowW)), 1);
    back.top = region.top + std::max<int64_t>(row.avgBottom - 14 * int64_t(row.avgH), 1);
    back.right = std::min<int64_t>(region.left + int64_t(double(rowRight) + 2.35 * double(rowW)), W - 1);
    back.bottom = std::min<int64_t>(region.top + row.avgBottom + 5 * int64_t(row.avgH), H - 1);
    return true;
}

bool CCloudGeneral::GetDVCardBackRect(CRawImage& grey, tagRECT front, tagRECT& back) {
    const int fw = Width(front), fh = Height(front);
    const int64_t W = grey.m_nWidth, H = grey.m_nHeight;
    const int g = 4 * int(fw * 3.0 / 65.0), h = int(fw / 6.0 + 0.5), v = int(fh / 6.0 + 0.5);
    tagRECT band;
    band.left = std::min<int64_t>(front.right + g - h, W - 1);
    band.top = std::max<int64_t>(front.top - v, 1);
    band.right = std::min<int64_t>(band.left + fw + g + h, W - 1);
    band.bottom = std::min<int64_t>(front.bottom + v, H - 1);
    CRawImage crop;
    grey.Crop(&crop, band);

    Lines vertical, horizontal;
    if (!DetectSideLine(crop, vertical, horizontal, 1.0f)) return false;
    // The pairing reads the work size as the size of the lines' image.
    m_nWorkWidth = crop.m_nWidth;
    m_nWorkHeight = crop.m_nHeight;
    std::vector<FOUR_LIINES> candidates;
    SelectByParallelLinesEx(vertical, horizontal, candidates);
    std::vector<FOUR_LIINES> kept;
    for (FOUR_LIINES& c : candidates)
        if (Check4LinesValidNewForDV(c, true, 70, 1.0f) && c.nPerimeter >= 1) {
            c.fScore = float(double(c.nLineSum) / c.nPerimeter + 1.0 - double(c.fRatioDiff));
            kept.push_back(c);
        }
    m_nWorkWidth = grey.m_nWidth;
    m_nWorkHeight = grey.m_nHeight;
    if (kept.empty()) return false;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FOUR_LIINES& a, const FOUR_LIINES& b) { return a.fScore > b.fScore; });
    const LIINE_INFO* sides = kept.front().lines;
    back.left = band.left + std::min(sides[0].ptStart.x, sides[0].ptEnd.x);
    back.right = band.left + std::max(sides[1].ptStart.x, sides[1].ptEnd.x);
    back.top = band.top + std::min(sides[2].ptStart.y, sides[2].ptEnd.y);
    back.bottom = band.top + std::max(sides[3].ptStart.y, sides[3].ptEnd.y);
    return true;
}

bool CCloudGeneral::GetVLCardBackRectFast(TextLines& lines, CRawImage& grey, CRawImage& binary, tagRECT& back) {
    if (lines.empty()) return false;
    std::vector<tagRECT> rects;
    for (const auto& line : lines) {
        const int w = Width(line.rcLine), h = Height(line.rcLine);
        if (w >= 6 && h <= 99 && double(w) / h >= 1.0) rects.push_back(line.rcLine);
    }
    CAutoCrop estimate;
    if (!estimate.AutoCalVLCardBackRect(grey, rects, back)) return false;

    bool any = false;
    const KeyTable table = ReadInspectionRow(grey, binary, back, 18, 257, 1, any);
    const cardkinds::KeyRow row = cardkinds::ReadRow(table, 1, double(1.2f));
    if (row.n == 0) return true;
    const int avgW = (Width(row.last) + Width(row.first)) / 2;
    const int64_t pitch = avgW + int(avgW * 0.1);
    const int64_t rowLeft = back.left + row.first.left - pitch * row.pf;
    const int64_t rowRight = back.left + row.last.right + pitch * (5 - row.pl);
    const int64_t rowTop = back.top + std::min(row.first.top, row.last.top);
    const int64_t rowBottom = back.top + std::max(row.first.bottom, row.last.bottom);
    const int64_t rowW = rowRight - rowLeft, rowH = rowBottom - rowTop;
    const int64_t W = grey.m_nWidth, H = grey.m_nHeight;
    back.left = std::max<int64_t>(int64_t(double(rowLeft) - 0.85 * double(rowW)), 0);
    back.top = std::max<int64_t>(rowTop - 12 * rowH, 0);
    back.right = std::min<int64_t>(int64_t(double(rowRight) + 2.2 * double(rowW)), W - 1);
    back.bottom = std::min<int64_t>(rowBottom + 4 * rowH, H - 1);
    return true;
}
