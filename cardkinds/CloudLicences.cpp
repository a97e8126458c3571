// The driving- and vehicle-licence roads: pages found by their printed titles, read character by
// character, and cut out along their side lines under the title.
//
//   driving licence   main page 中华人民共和国机动车驾驶证, attached page the same title + 副页;
//                     both titles may be in one picture, side by side or one above the other
//   vehicle licence   front page 中华人民共和国机动车行驶证; the back page by its inspection row
//                     (CloudVLBackPage.cpp) or placed over the text beside the front
//
// Title characters are read on the grey crop of the text region; positions in a title are
// 0 .. 12 and a title rectangle always spans them all, extrapolated at the mean pitch from the
// first and last characters read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "cardkinds/KeyCharacters.h"
#include "corners/CornerPorts.h"

namespace {

constexpr uint16_t kFu = 0x526F, kYe = 0x9875, kRen = 0x4EBA;

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// 中华人民共和国机动车驾驶证 twice (entry k stands for position k, k - 13 in the second
// copy), then 副页 (positions 13 and 14).
CCloudGeneral::KeyTable DrivingTitles() {
    return cardkinds::KeyCharacterTable({0x4E2D, 0x534E, 0x4EBA, 0x6C11, 0x5171, 0x548C, 0x56FD, 0x673A, 0x52A8,
                                         0x8F66, 0x9A7E, 0x9A76, 0x8BC1, 0x4E2D, 0x534E, 0x4EBA, 0x6C11, 0x5171,
                                         0x548C, 0x56FD, 0x673A, 0x52A8, 0x8F66, 0x9A7E, 0x9A76, 0x8BC1, kFu, kYe});
}

// 中华人民共和国机动车行驶证.
CCloudGeneral::KeyTable VehicleTitle() {
    return cardkinds::KeyCharacterTable({0x4E2D, 0x534E, 0x4EBA, 0x6C11, 0x5171, 0x548C, 0x56FD, 0x673A, 0x52A8,
                                         0x8F66, 0x884C, 0x9A76, 0x8BC1});
}

// The grey crop of the region and the character boxes of the binary crop, top to bottom, with
// the kernel prepared for the titles.
std::vector<tagRECT> PrepareTitleReading(CRawImage& grey, CRawImage& binary, const tagRECT& region, double maxRatio,
                                         CRawImage& greyCrop) {
    CRawImage binaryCrop;
    binary.Crop(&binaryCrop, region);
    grey.Crop(&greyCrop, region);
    std::vector<tagRECT> boxes = cardkinds::CharacterBoxes(binaryCrop, maxRatio);
    std::stable_sort(boxes.begin(), boxes.end(), [](const tagRECT& a, const tagRECT& b) { return a.top < b.top; });
    corners::Recog().RecogKernerInit(1, 18, 257, 0);
    return boxes;
}

// The title's rectangle over positions 0 .. 12, in work-image pixels.
tagRECT TitleRect(const cardkinds::KeyRow& row, const tagRECT& region) {
    const int avgW = (Width(row.last) + Width(row.first)) / 2;
    const int64_t pitch = avgW + int(avgW * 0.3);
    return tagRECT{region.left + row.first.left - pitch * row.pf, region.top + std::min(row.first.top, row.last.top),
                   region.left + row.last.right + pitch * (12 - row.pl),
                   region.top + std::max(row.first.bottom, row.last.bottom)};
}

// The page under a title: `leftShare` of the title's width to its left (as a divisor), a third
// to its right, 1.5 character heights above and `heights` below the characters' mean bottom.
tagRECT PageRect(const cardkinds::KeyRow& row, const tagRECT& title, const tagRECT& region, int leftShare, int heights,
                 int64_t W, int64_t H) {
    const int64_t titleW = title.right - title.left;
    tagRECT page;
    page.left = std::max<int64_t>(title.left - titleW / leftShare, 1);
    page.top = std::max<int64_t>(region.top + row.avgBottom - (3 * row.avgH) / 2, 1);
    page.right = std::min<int64_t>(title.right + titleW / 3, W - 1);
    page.bottom = std::min<int64_t>(region.top + row.avgBottom + int64_t(heights) * row.avgH, H - 1);
    return page;
}

// The key text of the cropping: the title rectangle, then every entry in state 1, in work-image
// pixels.
void StoreTitle(std::vector<tagRECT>& keyRects, const tagRECT& title, const CCloudGeneral::KeyTable& table,
                const tagRECT& region) {
    keyRects.clear();
    keyRects.push_back(title);
    for (const auto& e : table)
        if (e.second == 1) {
            const tagRECT& r = e.first.rcChar;
            keyRects.push_back(
                tagRECT{r.left + region.left, r.top + region.top, r.right + region.left, r.bottom + region.top});
        }
}

bool Valid(const tagRECT& r) { return r.right > r.left && r.bottom > r.top; }
bool Set(const tagRECT& r) { return r.left != 0 && r.top != 0 && r.right != 0 && r.bottom != 0; }

}  // namespace

// ---- roads ------------------------------------------------------------------------------------

int CCloudGeneral::ProcessDLCardFast(Images& out, CRawImage& image, int kind, int height, int width) {
    return RunTextRoad(out, image, kind, height, width, true, &CCloudGeneral::GetDLCardRectFast,
                       &CCloudGeneral::GetDVCardDstRcFast);
}

int CCloudGeneral::ProcessVLCardFast(Images& out, CRawImage& image, int kind, int height, int width) {
    return RunTextRoad(out, image, kind, height, width, true, &CCloudGeneral::GetVLCardRectFast,
                       &CCloudGeneral::GetDVCardDstRcFast);
}

int CCloudGeneral::GetDVCardDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind) {
    return CropRectsOrWhole(out, grey, rects, kind, 0.95f, &CCloudGeneral::GetDstImgDVCard);
}

bool CCloudGeneral::GetDLPoints(tagPOINT& p1, tagPOINT& p2, tagPOINT& p3, tagPOINT& p4) {
    p1 = m_ptCorners[0];
    p2 = m_ptCorners[1];
    p3 = m_ptCorners[2];
    p4 = m_ptCorners[3];
    for (const tagPOINT& p : m_ptCorners)
        if (p.x != 0 || p.y != 0) return true;
    return false;
}

int CCloudGeneral::GetDLCardRectFast(CRawImage grey, CRawImage binary, bool& singlePage,
                                     std::vector<tagRECT>& rects) {
    m_vecIDRects.clear();
    rects.clear();
    TextLines kept;
    tagRECT text;
    if (!TextLinesOf(binary, kept, text)) return 0;
    bool vertical = true;
    singlePage = CheckIsSingle(text, kept, vertical);
    tagRECT mainPage, attachedPage;
    if (GetDLCardNameRect(grey, binary, text, mainPage, attachedPage, singlePage)) {
        if (Set(mainPage)) rects.push_back(mainPage);
        if (Set(attachedPage)) rects.push_back(attachedPage);
    }
    return 0;
}

// ---- driving-licence titles ---------------------------------------------------------------------

bool CCloudGeneral::GetDLCardNameRect(CRawImage& grey, CRawImage& binary, tagRECT region, tagRECT& mainPage,
                                      tagRECT& attachedPage, bool singlePage) {
    CRawImage greyCrop;
    const std::vector<tagRECT> boxes = PrepareTitleReading(grey, binary, region, 1.4, greyCrop);
    corners::RecogPort& recog = corners::Recog();
    KeyTable table = DrivingTitles();
    if (boxes.empty()) return false;

    // Title characters are tracked along their line: a reading far from the line's mean top is
    // off the line, and a gap of more than 5 components or 100 pixels starts a new line.
    size_t lastIndex = 0;
    int64_t lastBottom = 0, lineSum = 0, lineTop = 0;
    int lineCount = 0;
    bool found = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const tagRECT& box = boxes[i];
        if (i - lastIndex > 5 || (lastBottom != 0 && std::llabs(box.top - lastBottom) > 100)) {
            lineCount = 0;
            lineSum = 0;
            lineTop = 0;
        }
        OCR_RESULT reading{};
        if (recog.RecogChar(greyCrop, reading, box) != 0) continue;
        reading.rcChar = box;
        const bool off = lineCount != 0 && (box.top > lineTop + 30 || box.top < std::max<int64_t>(lineTop - 30, 0));
        const auto hit = std::find_if(table.begin(), table.end(), [&](const auto& e) {
            return e.first.wCandidate[0] == reading.wCandidate[0];
        });
        if (hit == table.end()) continue;
        found = true;
        const uint16_t distance = reading.wDistance[0];
        if (reading.wCandidate[0] == kFu || reading.wCandidate[0] == kYe) {
            if (hit->second == 0 || hit->first.wDistance[0] >= distance) {
                hit->first = reading;
                hit->second = 1;
            }
            lastIndex = i;
            continue;
        }
        if (off) {
            lastIndex = i;
            continue;
        }
        ++lineCount;
        lineSum += box.top;
        lineTop = lineSum / lineCount;
        // Each common title character has two slots, one per title.
        auto& one = *hit;
        auto& two = table[size_t(hit - table.begin()) + 13];
        if (one.second == 0) {
            one = {reading, 1};
        } else if (two.second == 0) {
            two = {reading, 1};
        } else if (distance < one.first.wDistance[0] || distance < two.first.wDistance[0]) {
            (one.first.wDistance[0] > two.first.wDistance[0] ? one : two) = {reading, 1};
        }
        lastBottom = box.bottom;
        lastIndex = i;
    }
    if (!found) return false;

    bool secondLine = false;
    FilterKeyWordsForDL(table, 28, secondLine);
    const int64_t W = m_nWorkWidth, H = m_nWorkHeight;

    bool mainValid = false;
    tagRECT page;
    const cardkinds::KeyRow main = cardkinds::ReadRow(table, 1, double(1.4f));
    if (main.n > 0) {
        const tagRECT title = TitleRect(main, region);
        StoreTitle(m_vecIDRects, title, table, region);
        page = main.n == 1 ? region : PageRect(main, title, region, 4, 14, W, H);
        mainPage = page;
        mainValid = Valid(page);
    }
    if (singlePage && mainValid) {
        const int32_t area = int32_t(int64_t(Width(region)) * Height(region));
        singlePage = double(area) / double(page.right - page.left) / double(page.bottom - page.top) <= 2.5;
    }
    if (singlePage && !secondLine) return mainValid;

    bool attachedValid = false;
    const cardkinds::KeyRow second = cardkinds::ReadRow(table, 2, double(1.4f));
    if (second.n > 0) {
        const tagRECT title = TitleRect(second, region);
        attachedPage = PageRect(second, title, region, 3, 15, W, H);
        attachedValid = Valid(attachedPage);
    }
    return mainValid || attachedValid;
}

// ---- vehicle-licence front ----------------------------------------------------------------------

int CCloudGeneral::GetVLCardRectFast(CRawImage grey, CRawImage binary, bool& singlePage,
                                     std::vector<tagRECT>& rects) {
    m_vecIDRects.clear();
    rects.clear();
    TextLines kept;
    tagRECT text;
    if (!TextLinesOf(binary, kept, text)) return 0;
    text.top = std::max<int64_t>(text.top - 150, 0);
    bool vertical = true;
    singlePage = CheckIsSingle(text, kept, vertical);
    const bool stacked = singlePage || vertical;

    tagRECT front, back;
    bool frontFound = GetCardNameRect(kept, grey, binary, text, front);
    if (singlePage && frontFound) {
        const int32_t area = int32_t(int64_t(Width(text)) * Height(text));
        if (double(area) / double(front.right - front.left) / double(front.bottom - front.top) > 2.5)
            singlePage = false;
        if (singlePage) {
            rects.push_back(front);
            return 0;
        }
    }
    bool backFound = GetVLCardBackRectFast(grey, binary, text, front, back, kept, frontFound);
    if (!singlePage && frontFound != backFound) {
        tagRECT placed;
        if (PlaceMissingSide(kept, frontFound ? front : back, stacked, placed)) {
            (frontFound ? back : front) = placed;
            frontFound = backFound = true;
        }
    }
    if (frontFound) rects.push_back(front);
    if (backFound) rects.push_back(back);
    return 0;
}

bool CCloudGeneral::GetCardNameRect(TextLines& lines, CRawImage& grey, CRawImage& binary, tagRECT region,
                                    tagRECT& front) {
    if (lines.empty()) return false;
    CRawImage greyCrop;
    const std::vector<tagRECT> boxes = PrepareTitleReading(grey, binary, region, 1.3, greyCrop);
    corners::RecogPort& recog = corners::Recog();
    KeyTable table = VehicleTitle();
    if (boxes.empty()) return false;

    bool found = false;
    for (const tagRECT& box : boxes) {
        OCR_RESULT reading{};
        if (recog.RecogChar(greyCrop, reading, box) != 0) continue;
        reading.rcChar = box;
        // 人 is taken for other strokes too often to be trusted.
        if (reading.wCandidate[0] == kRen) continue;
        const auto hit = std::find_if(table.begin(), table.end(), [&](const auto& e) {
            return e.first.wCandidate[0] == reading.wCandidate[0];
        });
        if (hit == table.end()) continue;
        found = true;
        if (hit->second == 0 || hit->first.wDistance[0] >= reading.wDistance[0]) *hit = {reading, 1};
    }
    if (!found) return false;

    FilterKeyWords(table, 13);
    const cardkinds::KeyRow row = cardkinds::ReadRow(table, 1, double(1.2f));
    if (row.n == 0) return false;
    const tagRECT title = TitleRect(row, region);
    StoreTitle(m_vecIDRects, title, table, region);
    front = row.n == 1 ? region : PageRect(row, title, region, 3, 15, m_nWorkWidth, m_nWorkHeight);
    return Valid(front);
}
