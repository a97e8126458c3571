// Text direction and text angle: the two direction judges over the layout analyser's text lines of
// a binary page, the number-line searches (18-character ID number, 10-character number,
// machine-readable line), and the text angle from the longest chain of like character boxes.
//
// A rectangle's w and h are right - left and bottom - top as 32-bit ints; n is a line's block
// count.  Angles are radians, positive when the text rises to the right.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "imagelib/components/ConnectAnalyzer.h"

using libIPLayout::CAutoLayout;
using libIPLayout::TextLineInfo;

using cropgeom::Ratio;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

int BlockCount(const TextLineInfo& l) { return static_cast<int>(l.vecCharRect.size()); }

// The 1.2 and 0.8 of the direction tests are single-precision constants widened to double.
constexpr double kWide = static_cast<double>(1.2f);
constexpr double kNarrow = static_cast<double>(0.8f);

// The connected components of a rectangle of the binary image whose area and longer side pass the
// limits (area >= minArea, longer side >= minSide).
CAutoCrop::Rects ComponentsIn(CRawImage& image, const tagRECT& rect, int minArea, int minSide) {
    CAutoCrop::Rects out;
    CRawImage crop;
    if (!image.Crop(&crop, rect)) return out;
    CConnectAnalyzer analyser(&crop);
    if (!analyser.Analyse(nullptr)) return out;
    for (int i = 0; i < analyser.m_ConnectBlocks.GetSize(); ++i) {
        const tagRECT& r = analyser.m_ConnectBlocks[i].m_rect;
        const int w = RectW(r), h = RectH(r);
        if (static_cast<int64_t>(w) * h >= minArea && std::max(w, h) >= minSide) out.push_back(r);
    }
    return out;
}

}  // namespace

void CAutoCrop::SetIDNumber(const TextLineInfo& line) {
    m_vecIDNumber.clear();
    m_vecIDNumber.push_back(line.rcLine);
    m_vecIDNumber.insert(m_vecIDNumber.end(), line.vecCharRect.begin(), line.vecCharRect.end());
}

// One line of the 18-character number search.  Lines of 10 to 22 blocks no farther from 18 than the
// best so far are tried: a short line (characters may be merged) is counted again by its connected
// components, a long one by its blocks less their overlaps.
bool CAutoCrop::SearchIDNumberLine(CRawImage& image, TextLineInfo& line, int& best) {
    const int n = BlockCount(line);
    if (n < 10 || n > 22) return true;
    const int d = std::abs(n - 18);
    if (d > best) return true;
    int64_t sumH = 0, sumW = 0;
    for (const tagRECT& r : line.vecCharRect) sumH += RectH(r), sumW += RectW(r);
    if (sumH / n < 8 || sumW / n < 8) return false;
    const bool wide = RectW(line.rcLine) >= RectH(line.rcLine);
    if (n < 15) {
        Rects parts = ComponentsIn(image, line.rcLine, 31, 6);
        const int count = static_cast<int>(parts.size());
        if (count < 16 || count > 21) return true;
        std::sort(parts.begin(), parts.end(), wide ? sort_x : sort_y);
        int runs = 1;
        for (size_t i = 1; i < parts.size(); ++i)
            runs += wide ? parts[i].left > parts[i - 1].right : parts[i].top > parts[i - 1].bottom;
        if (runs >= 16 && runs <= 21) {
            best = std::abs(runs - 18);
            SetIDNumber(line);
        }
        return true;
    }
    best = d;
    if (wide) std::sort(line.vecCharRect.begin(), line.vecCharRect.end(), sort_x);
    int overlaps = 0;
    for (size_t i = 1; i < line.vecCharRect.size(); ++i) {
        const tagRECT& p = line.vecCharRect[i - 1];
        const tagRECT& q = line.vecCharRect[i];
        if (wide ? q.left < p.right : q.top < p.bottom) ++overlaps;
    }
    best += overlaps;
    if (n - overlaps >= 15) SetIDNumber(line);
    return true;
}

// A 10-character number of 5 to 10 blocks, wide blocks counting as two or three characters.
void CAutoCrop::TestTenCharNumber(TextLineInfo& line) {
    const int n = BlockCount(line);
    if (n < 5 || n > 10) return;
    const bool wide = RectH(line.rcLine) <= RectW(line.rcLine);
    int unit = INT32_MAX;
    for (const tagRECT& r : line.vecCharRect) {
        if (wide ? 2 * RectH(r) < RectH(line.rcLine) : 2 * RectW(r) < RectW(line.rcLine)) return;
        unit = std::min(unit, wide ? RectW(r) : RectH(r));
    }
    if (unit <= 0) return;  // a block without extent gives no character unit
    std::sort(line.vecCharRect.begin(), line.vecCharRect.end(), sort_x);
    int chars = 0;
    for (size_t i = 0; i < line.vecCharRect.size(); ++i) {
        const tagRECT& r = line.vecCharRect[i];
        const float e = static_cast<float>(wide ? RectW(r) : RectH(r)) / unit;
        chars += e < (i == 0 ? 2.0f : 1.8f) ? 1 : e < 3.8f ? 2 : 3;
    }
    if (chars != 10) return;
    const int64_t area = static_cast<int64_t>(RectW(line.rcLine)) * RectH(line.rcLine);
    if (m_vecIDNumber.empty() || static_cast<int64_t>(RectW(m_vecIDNumber[0])) * RectH(m_vecIDNumber[0]) < area)
        SetIDNumber(line);
}

// A machine-readable line: 31 to 47 blocks on a line more than 5 times longer than thick; with
// fewer than 41 blocks its characters are counted again as connected components.
void CAutoCrop::TestMrzLine(CRawImage& image, TextLineInfo& line) {
    const int n = BlockCount(line);
    const int w = RectW(line.rcLine), h = RectH(line.rcLine);
    if (n < 31 || n > 47) return;
    if (!((h != 0 && w / h > 5) || (w != 0 && h / w > 5))) return;
    if (n >= 41) {
        SetIDNumber(line);
        return;
    }
    const int count = static_cast<int>(ComponentsIn(image, line.rcLine, 31, 6).size());
    if (count >= 41 && count <= 54) SetIDNumber(line);
}

bool CAutoCrop::AnalyseLayout(CRawImage& image, Rects& rects, CAutoLayout& layout) {
    m_vecTextLine.clear();
    rects.clear();
    m_fAngle = 0.0f;
    layout.SetLayoutAtttib(true, true);
    if (image.m_nWidth <= 2 || image.m_nHeight <= 2) return false;
    if (layout.Analyze(image, tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}, 300) != 0)
        layout.m_vecLines.clear();  // a failed analysis counts as a page without text
    return true;
}

void CAutoCrop::AverageTextAngle(TextLines& lines, bool horizontal) {
    float sum = 0.0f;
    int kept = 0;
    for (TextLineInfo& l : lines) {
        if (BlockCount(l) < 6) continue;
        float a = 0.0f;
        if (CalTextAngle(l.vecCharRect, horizontal, a) >= 5) sum += a, ++kept;
    }
    m_fAngle = kept ? sum / kept : 0.0f;
}

void CAutoCrop::JudgeTextDirection_RURuzu(CRawImage& image, Rects& rects, bool& horizontal, bool /*flag*/) {
    CAutoLayout layout;
    if (!AnalyseLayout(image, rects, layout)) return;

    TextLines local;
    for (const TextLineInfo& l : layout.m_vecLines) {
        if (BlockCount(l) < 2) continue;
        local.push_back(l);
        m_nAverLineHeight += RectH(l.rcLine);
        m_nAverLineWidth += RectW(l.rcLine);
    }
    if (local.size() < 4) return;  // the sums stay undivided
    m_nAverLineHeight /= static_cast<int>(local.size());
    m_nAverLineWidth /= static_cast<int>(local.size());

    int votesH = 0, votesV = 0;
    for (const TextLineInfo& l : local)
        if (BlockCount(l) >= 4) (RectH(l.rcLine) <= RectW(l.rcLine) ? votesH : votesV)++;
    horizontal = votesH >= votesV;

    // Neighbouring pieces of one text line, end to end within 9 pixels, are joined: the line takes
    // the union of its own first rectangle with the piece's and the piece's blocks.
    std::sort(local.begin(), local.end(), horizontal ? sort_text_top : sort_text_left);
    for (size_t i = 0; i < local.size(); ++i) {
        TextLineInfo& e = local[i];
        const tagRECT own = e.rcLine;
        for (size_t j = i + 1; j < local.size(); ++j) {
            const TextLineInfo& f = local[j];
            const tagRECT& r = f.rcLine;
            if (horizontal) {
                if ((r.top + r.bottom) / 2 > own.bottom) break;
                if (r.top >= own.bottom) continue;
                if (std::llabs(own.right - r.left) > 9 && std::llabs(own.left - r.right) > 9) continue;
            } else {
                if ((r.left + r.right) / 2 > own.right) break;
                if (r.left >= own.right) continue;
                if (std::llabs(own.bottom - r.top) > 9 && std::llabs(own.top - r.bottom) > 9) continue;
            }
            e.rcLine = UnionRect(own, r);
            e.vecCharRect.insert(e.vecCharRect.end(), f.vecCharRect.begin(), f.vecCharRect.end());
        }
    }

    // Keep the lines of the judged direction that look like text: more than 3 blocks, or 2 or 3
    // blocks of similar size.
    for (const TextLineInfo& l : local) {
        const int w = RectW(l.rcLine), h = RectH(l.rcLine), n = BlockCount(l);
        if (horizontal ? h > w : w > h) continue;
        if (n <= 3) {
            int maxH = INT32_MIN, minH = INT32_MAX, maxW = INT32_MIN, minW = INT32_MAX;
            int64_t maxA = INT64_MIN, minA = INT64_MAX;
            for (const tagRECT& b : l.vecCharRect) {
                const int bw = RectW(b), bh = RectH(b);
                maxH = std::max(maxH, bh), minH = std::min(minH, bh);
                maxW = std::max(maxW, bw), minW = std::min(minW, bw);
                const int64_t a = static_cast<int64_t>(bw) * bh;
                maxA = std::max(maxA, a), minA = std::min(minA, a);
            }
            int score = n;
            if (maxH * 0.7 > minH || maxW * 0.4 > minW) --score;
            if (maxA * 0.5 > minA) --score;
            if (score < 2) continue;
        }
        m_vecTextLine.push_back(l);
        rects.push_back(l.rcLine);
    }

    if (m_nCropType == 0) {
        int best = 100;
        for (TextLineInfo& l : layout.m_vecLines) SearchIDNumberLine(image, l, best);
    }
    if (!m_vecIDNumber.empty()) horizontal = Ratio(RectW(m_vecIDNumber[0]), RectH(m_vecIDNumber[0])) > kWide;

    AverageTextAngle(m_vecTextLine, horizontal);
}

void CAutoCrop::JudgeTextDirection(CRawImage& image, Rects& rects, bool& horizontal, bool relax) {
    CAutoLayout layout;
    if (!AnalyseLayout(image, rects, layout)) return;

    int best = 100;
    int maxH = 0, maxW = 0;
    double scoreH = 0, scoreV = 0;
    for (TextLineInfo& l : layout.m_vecLines) {
        if (BlockCount(l) < 2) continue;
        if (m_nCropType == 0) {
            if (!SearchIDNumberLine(image, l, best)) continue;  // a number-line candidate of tiny blocks
        } else if (m_nCropType == 1 || m_nCropType == 2) {
            TestTenCharNumber(l);
        } else if (m_nCropType == 5) {
            TestMrzLine(image, l);
        }
        const int w = RectW(l.rcLine), h = RectH(l.rcLine);
        maxH = std::max(maxH, h);
        maxW = std::max(maxW, w);
        if (w < 11 || h < 11) continue;
        const double r = Ratio(w, h);
        if (r < 0.8)
            scoreV += Ratio(h, w);
        else if (!(r > 0.8 && r < 1.2))
            scoreH += r;
    }
    const bool idVertical = !m_vecIDNumber.empty() && Ratio(RectW(m_vecIDNumber[0]), RectH(m_vecIDNumber[0])) <= 1.2;
    const bool vertical = idVertical || (scoreH < scoreV && maxH > maxW);

    const int64_t h16 = m_nHeight / 16, w16 = m_nWidth / 16;
    for (const TextLineInfo& l : layout.m_vecLines) {
        const int w = RectW(l.rcLine), h = RectH(l.rcLine);
        const double r = Ratio(w, h);
        if (vertical ? (BlockCount(l) < 2 || !(r < kNarrow)) : !(r > 1.2)) continue;
        if ((vertical ? w : h) <= 9) {
            const bool extreme = vertical ? r < 0.2 : r > 2.5;
            const bool central = l.rcLine.top > h16 && l.rcLine.bottom < 15 * m_nHeight / 16 && l.rcLine.left > w16 &&
                                 l.rcLine.right < 15 * m_nWidth / 16;
            if (!(relax && (extreme || central))) continue;
        }
        m_nAverLineHeight += h;
        m_nAverLineWidth += w;
        rects.push_back(l.rcLine);
        m_vecTextLine.push_back(l);
    }
    if (!rects.empty()) {
        m_nAverLineHeight /= static_cast<int>(rects.size());
        m_nAverLineWidth /= static_cast<int>(rects.size());
    }
    horizontal = !vertical;
    AverageTextAngle(layout.m_vecLines, horizontal);
}

int CAutoCrop::CalTextAngle(Rects& boxes, bool horizontal, float& angle) {
    angle = 0.0f;
    if (boxes.empty()) return 0;
    std::sort(boxes.begin(), boxes.end(), horizontal ? sort_x : sort_y);

    // Chains of consecutive boxes of like size, close together and on one centre line.
    size_t bestStart = 0, bestLength = 0, start = 0;
    for (size_t i = 1; i <= boxes.size(); ++i) {
        bool ends = i == boxes.size();
        if (!ends) {
            const tagRECT& last = boxes[i - 1];
            const tagRECT& box = boxes[i];
            const int ls = horizontal ? RectH(last) : RectW(last), is = horizontal ? RectH(box) : RectW(box);
            const int m = std::min(ls / 4, is / 4);
            const int64_t gap = horizontal ? box.left - last.right : box.top - last.bottom;
            const int64_t lc = horizontal ? (last.top + last.bottom) / 2 : (last.left + last.right) / 2;
            const int64_t ic = horizontal ? (box.top + box.bottom) / 2 : (box.left + box.right) / 2;
            ends = std::abs(ls - is) >= m || gap >= static_cast<int64_t>(ls * 1.2) || std::llabs(lc - ic) > m;
        }
        if (ends) {
            if (i - start > bestLength) bestStart = start, bestLength = i - start;
            start = i;
        }
    }
    if (bestLength >= 5) {
        const tagRECT& s = boxes[bestStart + 1];
        const tagRECT& t = boxes[bestStart + bestLength - 1];
        const int64_t sx = (s.left + s.right) / 2, sy = (s.top + s.bottom) / 2;
        const int64_t tx = (t.left + t.right) / 2, ty = (t.top + t.bottom) / 2;
        auto atLeastOne = [](int64_t v) { return static_cast<double>(v > 1 ? v : 1); };
        angle = horizontal ? static_cast<float>(std::atan(static_cast<double>(sy - ty) / atLeastOne(tx - sx)))
                           : static_cast<float>(std::atan(static_cast<double>(tx - sx) / atLeastOne(ty - sy)));
    }
    return static_cast<int>(bestLength);
}

float CAutoCrop::CalAngle(std::vector<int>& counts, std::vector<float>& angles) {
    if (counts.empty() || angles.empty()) return 0.0f;
    float sum = 0.0f;
    for (float a : angles) sum += a;
    return sum / static_cast<float>(angles.size());
}
