// The layout judge (see IPImageTool.h).
#include <algorithm>
#include <vector>

#include "ipapi/IPImageTool.h"
#include "ipapi/IPRotateImage.h"

namespace {

// The box CalculateCCNEx widens, inverted so that the first character sets it.
tagRECT InvertedBox(const CRawImage& image) { return tagRECT{image.m_nWidth - 1, image.m_nHeight - 1, 0, 0}; }

}  // namespace

int CIPJudgeLayMode::JudgeLayMode(const CRawImage& image) {
    CIPImageTool tool;  // builds the byte tables on first use
    const int H = image.m_nHeight;

    // 1. The work image: 300 to 599 rows, 1 bit.
    CRawImage work(image);
    if (H >= 300 && H / 300 > 1) {
        CRawImage reduced;
        work.ReduceImage(&reduced, H / 300);
        work = reduced;
    }
    if (work.m_nBitCount == 24) work.TrueColorToGray(nullptr, 0);
    if (work.m_nBitCount == 8) work.GrayToBinary(nullptr, 6);

    // 2. Characters, and a copy cleaned of everything else and cut to them.
    CIPRotateImage chars;
    CRawImage clean(work);
    CIPRotateImage::RectList rects;
    tagRECT box = InvertedBox(clean);
    chars.CalculateCCNEx(clean, rects, box);
    clean.Crop(nullptr, box);

    // 3, 4. Mean black count of the non-empty rows and of the non-empty columns.
    int R = 0, C = 0;
    if (!clean.IsEmpty() && clean.m_nBitCount == 1) {
        const int Wc = clean.m_nWidth, Hc = clean.m_nHeight;
        tagRECT all{0, 0, Wc, Hc};
        std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(Hc)), columns(static_cast<size_t>(Wc));
        CIPImageTool::HGetProjInfo(clean, rows.data(), &all);
        CIPImageTool::VGetProjInfo(clean.m_ppRows, Wc, Hc, columns.data(), &all);
        R = GetSortResult(rows.data(), 0, Hc - 1, 0, Hc - 1);
        C = GetSortResult(columns.data(), 0, Wc - 1, 0, Wc - 1);
    }

    // 5, 6. A clear difference decides.
    int margin = 40;
    if (H >= 300) margin = std::min(std::min(R, C) / 2, 40 / std::max(H / 300, 1));
    if (R - C >= margin) return 0;
    if (C - R >= margin) return 1;

    // 7, 8. Otherwise the text lines as given and turned a quarter turn.
    CIPRotateImage::LineList upright, turnedLines;
    chars.MergeCharVertical(rects);
    chars.GenerateTextLines(work, rects, upright);
    if (upright.size() > 4) return 0;
    CRawImage turned;
    work.Rotate(&turned, 1, 0.0);
    rects.clear();
    chars.CalculateCCNEx(turned, rects, box);
    chars.MergeCharVertical(rects);
    chars.GenerateTextLines(turned, rects, turnedLines);
    return upright.size() < turnedLines.size() ? 1 : 0;
}

int CIPJudgeLayMode::GetSortResult(const ZQ_PROJINFO* entries, int first, int last, int from, int to) {
    if (!entries || last < first) return 0;
    std::vector<ZQ_PROJINFO> sorted(entries + first, entries + last + 1);
    std::stable_sort(sorted.begin(), sorted.end(), CompareProjInfo);
    from = std::max(from, 0);
    to = std::min(to, int(sorted.size()) - 1);
    return CIPImageTool::GetAverageProjEx(from, to, sorted.data());
}

bool CIPJudgeLayMode::CompareProjInfo(ZQ_PROJINFO a, ZQ_PROJINFO b) { return a.count > b.count; }
