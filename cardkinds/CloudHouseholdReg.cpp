// The household-register road: the registration page is found by its printed title
// 常住人口登记卡, read character by character, and cut out along its side lines.
//
// The flow is the driving licence's (pre-scale, grey and binary, direction, deskew), the page
// rectangle comes from the title, and the cropping is the identity card's per-rectangle cropping
// with the licences' title-anchored side selection.  Rectangles are work-image pixels.
#include <algorithm>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "corners/CornerImages.h"
#include "corners/CornerPorts.h"

namespace {

// The title's characters in title order.
constexpr uint16_t kTitle[7] = {0x5E38, 0x4F4F, 0x4EBA, 0x53E3, 0x767B, 0x8BB0, 0x5361};

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

}  // namespace

int CCloudGeneral::ProcessHU_KOU_BEN(Images& out, CRawImage& image, int kind, int height, int width) {
    ResetTemporary();
    return ProcessHKBFast(out, image, kind, height, width);
}

int CCloudGeneral::ProcessHKBFast(Images& out, CRawImage& image, int kind, int height, int width) {
    return RunTextRoad(out, image, kind, height, width, true, &CCloudGeneral::GetHKBRectFast,
                       &CCloudGeneral::GetHKBDstRcFast);
}

int CCloudGeneral::GetHKBRectFast(CRawImage grey, CRawImage binary, bool& /*unused*/, std::vector<tagRECT>& rects) {
    m_vecIDRects.clear();
    rects.clear();
    TextLines kept;
    tagRECT region;
    if (!TextLinesOf(binary, kept, region)) return 0;
    region.top = region.top <= 30 ? 0 : region.top - 30;

    tagRECT page;
    if (GetHKBCardNameRect(kept, grey, binary, region, page)) rects.push_back(page);
    return 0;
}

bool CCloudGeneral::GetHKBCardNameRect(TextLines lines, CRawImage& grey, CRawImage& binary, tagRECT region,
                                       tagRECT& page) {
    if (lines.empty()) return false;
    CRawImage binaryCrop, greyCrop;
    binary.Crop(&binaryCrop, region);
    grey.Crop(&greyCrop, region);
    const std::vector<tagRECT> chars = SquareCharacters(binaryCrop);

    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, 7, 3, 0);
    KeyTable table(7);
    for (int i = 0; i < 7; ++i) {
        table[size_t(i)].first = OCR_RESULT{};
        table[size_t(i)].first.wCandidate[0] = kTitle[i];
        table[size_t(i)].second = 0;
    }
    if (chars.empty()) return false;

    bool anyRead = false;
    for (const tagRECT& box : chars) {
        OCR_RESULT result{};
        result.rcChar = box;
        if (recog.RecogChar(greyCrop, result, box) != 0) continue;
        auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) {
            return e.first.wCandidate[0] == result.wCandidate[0];
        });
        if (entry == table.end()) continue;
        if (entry->second == 0 || entry->first.wDistance[0] >= result.wDistance[0]) {
            entry->first = result;
            entry->second = 1;
            anyRead = true;
        }
    }
    if (!anyRead) return false;

    FilterKeyWords(table, 7);

    // Accepted entries: matched and about square (the single-precision 1.2 as the limit).
    int n = 0, pf = -1, pl = -1;
    int64_t sumH = 0, sumBottom = 0;
    for (int i = 0; i < 7; ++i) {
        const auto& e = table[size_t(i)];
        const int w = Width(e.first.rcChar), h = Height(e.first.rcChar);
        if (e.second != 1 || !(double(h) / w <= 1.5) || !(double(w) / h <= double(1.2f))) continue;
        if (pf < 0) pf = i;
        pl = i;
        ++n;
        sumH += h;
        sumBottom += e.first.rcChar.bottom;
    }
    if (n == 0) return false;
    const tagRECT& first = table[size_t(pf)].first.rcChar;
    const tagRECT& last = table[size_t(pl)].first.rcChar;
    const int meanH = int(sumH / n), meanBottom = int(sumBottom / n);
    const int avgW = (Width(first) + Width(last)) / 2;
    const int pitch = avgW + int(avgW * 0.3);

    // The title spans 13 character positions from its position 0.
    tagRECT title;
    title.left = region.left + first.left - int64_t(pitch) * pf;
    title.right = region.left + last.right + int64_t(pitch) * (12 - pl);
    title.top = region.top + std::min(first.top, last.top);
    title.bottom = region.top + std::max(first.bottom, last.bottom);
    const int titleW = int(title.right - title.left);

    m_vecIDRects.clear();
    m_vecIDRects.push_back(title);
    for (const auto& e : table)
        if (e.second == 1) {
            tagRECT r = e.first.rcChar;
            r.left += region.left;
            r.right += region.left;
            r.top += region.top;
            r.bottom += region.top;
            m_vecIDRects.push_back(r);
        }

    const int ext = (titleW / 13) * 11;
    page.left = std::max<int64_t>(title.left - ext, region.left);
    page.top = std::max<int64_t>(region.top + meanBottom - meanH, 1);
    page.right = std::min<int64_t>(title.right + ext, region.right);
    page.bottom = std::min<int64_t>(region.top + meanBottom + 20 * int64_t(meanH), m_nWorkHeight - 1);
    if (n <= 2) page = region;
    return page.right > page.left && page.bottom > page.top;
}

int CCloudGeneral::GetHKBDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind) {
    return CropRectsOrWhole(out, grey, rects, kind, 0.95f, &CCloudGeneral::GetDstImgHKB);
}

int CCloudGeneral::GetDstImgHKB(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind) {
    return CropAlongSides(out, grey, rects, kind, true, false, &CCloudGeneral::SelectLineHKB);
}

// The licences' selection; its upright fallback crop is appended only when it has pixels, so an
// inverted rectangle appends nothing and answers false.
bool CCloudGeneral::SelectLineHKB(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out,
                                  bool keyed) {
    return SelectLineDVCard(rc, left, right, top, bottom, out, keyed);
}
