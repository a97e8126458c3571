// Shared pieces of the card-kind locating suites: plain images, lines, and a character reader
// that reads the photographed characters it knows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "IdCardPhoto.h"
#include "corners/CornerPorts.h"

namespace cloudtest {

inline CRawImage Plain(int w, int h, int bits = 8, unsigned char v = 255) {
    CRawImage image;
    image.Init(w, h, bits, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < image.m_nRowBytes; ++x) image.m_ppRows[y][x] = v;
    return image;
}

inline LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle = 0) {
    LIINE_INFO l;
    l.ptStart = tagPOINT{x1, y1};
    l.ptEnd = tagPOINT{x2, y2};
    l.nAngle = angle;
    return l;
}

// Reads the characters of the photo whose ink box the asked box covers by more than half; the
// asked boxes lie in a region of the photo at `origin`.  With a label image (k + 1 inside the
// box of chars[k], see LicencePhoto) the most frequent label inside the asked box decides.
class PhotoReader : public corners::RecogPort {
public:
    std::vector<testsupport::PhotoChar> chars;
    CRawImage labels;
    tagPOINT origin;
    int reads = 0;
    bool ByLabel(const tagRECT& box, OCR_RESULT& result) {
        std::vector<int> votes(chars.size() + 1, 0);
        for (int64_t y = std::max<int64_t>(box.top, 0); y < std::min<int64_t>(box.bottom, labels.m_nHeight); ++y)
            for (int64_t x = std::max<int64_t>(box.left, 0); x < std::min<int64_t>(box.right, labels.m_nWidth); ++x)
                if (labels.m_ppRows[y][x] > 0 && labels.m_ppRows[y][x] <= chars.size()) ++votes[labels.m_ppRows[y][x]];
        const auto best = std::max_element(votes.begin() + 1, votes.end());
        const int64_t area = (box.right - box.left) * (box.bottom - box.top);
        if (best == votes.end() || 2 * int64_t(*best) <= area) return false;
        result.wCandidate[0] = uint16_t(chars[size_t(best - votes.begin() - 1)].code);
        result.wDistance[0] = 20;
        return true;
    }
    int RecogKernerInit(int, int, int, int) override { return 1; }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        ++reads;
        box = tagRECT{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
        if (!labels.IsEmpty()) return ByLabel(box, result) ? 0 : -1;
        for (const auto& c : chars) {
            const int64_t w = std::min(box.right, c.box.right) - std::max(box.left, c.box.left);
            const int64_t h = std::min(box.bottom, c.box.bottom) - std::max(box.top, c.box.top);
            const int64_t area = (c.box.right - c.box.left) * (c.box.bottom - c.box.top);
            if (w > 0 && h > 0 && 2 * w * h > area) {
                result.wCandidate[0] = uint16_t(c.code);
                result.wDistance[0] = 20;
                return 0;
            }
        }
        return -1;
    }
};

// The text-line grouping of the image-processing interface as a stand-in: characters whose tops
// lie within 10 pixels form one line.
class RowGrouping : public cardkinds::TextLinePort {
public:
    int GenerateTextLinesNew(CRawImage&, std::vector<tagRECT>& chars,
                             std::vector<std::vector<tagRECT>>& lines) override {
        for (const tagRECT& r : chars) {
            auto row = std::find_if(lines.begin(), lines.end(), [&](const std::vector<tagRECT>& l) {
                return std::llabs(l.front().top - r.top) < 10;
            });
            if (row == lines.end())
                lines.push_back({r});
            else
                row->push_back(r);
        }
        return int(lines.size());
    }
};

// Installs nothing by itself; restores every default after each test.
class CloudTest : public ::testing::Test {
protected:
    void TearDown() override {
        cardkinds::ResetCloudPorts();
        corners::ResetCornerPorts();
    }
};

}  // namespace cloudtest
