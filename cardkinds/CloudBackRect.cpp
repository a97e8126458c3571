// The back side of the identity card, which carries no number line: found by reading its key
// words (the national title 中华人民共和国 and the labels 签发机关 and 有效期限 in front of the
// issuing authority and the validity period, table entries 0..6, 7..10 and 11..14), or by the
// layout of its lines alone.
//
// Both finders also set m_nBackBottom, the y below which the side selection looks for the back
// side's bottom edge.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/KeyCharacters.h"
#include "corners/CornerPorts.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// The usable characters of one key group: F the first valid one in print order, L the last.
struct Group {
    int count = 0;
    int first = -1, last = -1;  // positions in the group
    tagRECT F, L;
};

// A seen entry is valid when its box is about square (the single-precision 1.2 as the limit).
Group Summarise(const CCloudGeneral::KeyTable& table, int base, std::initializer_list<int> positions) {
    // Walks the positions in print order, so the first entry that passes gives F and the last
    // gives L; a single valid entry serves as both.
    Group g;
    for (int p : positions) {
        const auto& entry = table[size_t(base + p)];
        if (entry.second != 1) continue;
        const tagRECT& r = entry.first.rcChar;
        const int w = Width(r), h = Height(r);
        // A box 20 wide passes with heights 17 to 30. Written as negated comparisons so that a box
        // of zero width or height, whose quotient is infinite or NaN, is rejected as well.
        if (!(double(h) / w <= 1.5) || !(double(w) / h <= double(1.2f))) continue;
        if (g.first < 0) {
            g.first = p;
            g.F = r;
        }
        g.last = p;
        g.L = r;
        ++g.count;
    }
    // Characters that come first and last in print must also lie in that order from left to right;
    // otherwise the whole group counts as not found.
    if (g.count > 0 && g.F.left > g.L.left) g.count = 0;
    return g;
}

// Rounds toward zero, so negative values move up: -3.7 becomes -3.
int64_t Trunc(double v) { return int64_t(v); }

}  // namespace

// The order of the codes is a contract with GetBackRect8Recog, which addresses the groups by
// offsets 0, 7 and 11 and takes an entry's place in its group as its place in the printed words.
void CCloudGeneral::SetMap(KeyTable& table) {
    table = cardkinds::KeyCharacterTable({0x4E2D, 0x534E, 0x4EBA, 0x6C11, 0x5171, 0x548C, 0x56FD, 0x7B7E, 0x53D1,
                                          0x673A, 0x5173, 0x6709, 0x6548, 0x671F, 0x9650});
}

bool CCloudGeneral::GetBackRectFast(TextLines& lines, CRawImage& image, tagRECT& back) {
    return GetBackRect8Recog(lines, image, back);
}

// Reads each character box, keeps the best reading of each key character, then extrapolates from
// those found to the full printed words and from there to the card's edges. Two agreeing labels
// are preferred; the title is the fallback.
bool CCloudGeneral::GetBackRect8Recog(TextLines& lines, CRawImage& image, tagRECT& back) {
    if (lines.empty()) return false;
    m_nBackBottom = 0;
    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, 18, 257, 1);
    KeyTable table;
    SetMap(table);

    for (const auto& line : lines) {
        if (line.vecCharRect.size() < 2) continue;
        for (const tagRECT& box : line.vecCharRect) {
            OCR_RESULT reading{};
            if (recog.RecogChar(image, reading, box) != 0) continue;
            reading.rcChar = box;
            auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) {
                return e.first.wCandidate[0] == reading.wCandidate[0];
            });
            if (entry == table.end()) continue;
            // A smaller distance wins: with 40 stored, a reading at 50 is dropped, while one at 40
            // or less replaces it.
            if (entry->second == 1 && entry->first.wDistance[0] < reading.wDistance[0]) continue;
            entry->first = reading;
            entry->second = 1;
        }
    }

    const Group title = Summarise(table, 0, {0, 1, 2, 4, 5, 6});
    const Group authority = Summarise(table, 7, {0, 1, 2, 3});
    const Group validity = Summarise(table, 11, {0, 1, 2, 3});
    if (title.count == 0 && authority.count == 0 && validity.count == 0) return false;
    const int64_t imgW = image.m_nWidth, imgH = image.m_nHeight;
    const int64_t t2 = std::min(authority.F.top, authority.L.top), b2 = std::max(authority.F.bottom, authority.L.bottom);
    const int64_t t3 = std::min(validity.F.top, validity.L.top), b3 = std::max(validity.F.bottom, validity.L.bottom);

    if (authority.count > 0 && validity.count > 0) {
        // Both labels are four characters long and start in one column.
        const int meanW = (Width(authority.F) + Width(authority.L) + Width(validity.F) + Width(validity.L)) / 4;
        const double pitch = 1.1 * meanW;
        // Fills in label characters that weren't read by stepping 1.1 mean widths for each. With
        // meanW 20 the pitch is 22: a first character at position 1 with left 122 puts the start
        // at 100, and a last one at position 2 with right 164 puts the end at 186.
        const int64_t s2 = Trunc(double(authority.F.left) - pitch * authority.first);
        const int64_t s3 = Trunc(double(validity.F.left) - pitch * validity.first);
        const int64_t e2 = Trunc(double(authority.L.right) + pitch * (3 - authority.last));
        const int64_t e3 = Trunc(double(validity.L.right) + pitch * (3 - validity.last));
        // The two extrapolated labels must agree at both ends to within one character width, with
        // the validity label wholly below the authority label. Otherwise the title has to decide.
        if (std::llabs(s2 - s3) < meanW && std::llabs(e2 - e3) < meanW && t3 > b2) {
            const int64_t len = ((e2 + e3) - (s2 + s3)) / 2, hm = ((b2 + b3) - (t2 + t3)) / 2;
            // Scales the card from the mean label length and height. With both labels spanning 400
            // to 486, len is 86, so left becomes 228 and right 873, before clamping to the image.
            back.left = std::max<int64_t>(0, s2 - 2 * len);
            back.right = std::min<int64_t>(imgW - 1, Trunc(double(e2) + 4.5 * double(len)));
            back.top = std::max<int64_t>(0, Trunc(double(t2) - 3.5 * double(len)));
            back.bottom = std::min<int64_t>(imgH - 1, Trunc(double(b3) + 2.5 * double(hm)));
            m_nBackBottom = int(back.bottom - hm);
            return true;
        }
    }
    // A single label, or two that disagree, can't place the card without the title.
    if (title.count == 0) return false;

    // The title is seven characters long; 民 (position 3) is never used.
    const int mw = (Width(title.L) + Width(title.F)) / 2;
    // Whole-pixel pitch of about 1.4 character widths: mw 20 gives 28, so a first character at
    // position 2 with left 356 puts the title's start at 300.
    const int64_t pitch = mw + Trunc(0.4 * mw);
    const int64_t s1 = title.F.left - pitch * title.first;
    const int64_t e1 = title.L.right + pitch * (6 - title.last);
    const int64_t t1 = std::min(title.F.top, title.L.top), b1 = std::max(title.F.bottom, title.L.bottom);
    const int64_t len = e1 - s1, h = b1 - t1;
    back.left = std::max<int64_t>(0, Trunc(double(s1) - 0.66 * double(len)));
    back.top = std::max<int64_t>(0, t1 - h);
    back.right = std::min<int64_t>(imgW - 1, Trunc(double(e1) + 0.3 * double(len)));
    back.bottom = std::min<int64_t>(imgH - 1, Trunc(double(b1) + 7.7 * double(h)));
    // The bottom estimated from the title is replaced when a label was read: 20 pixels below the
    // validity label if there is one, else four label heights below the authority label. With the
    // title alone, the search limit sits 1.5 title heights above the estimated bottom.
    if (validity.count > 0) {
        back.bottom = std::min<int64_t>(imgH - 1, b3 + 20);
        m_nBackBottom = int(back.bottom);
    } else if (authority.count > 0) {
        back.bottom = std::min<int64_t>(imgH - 1, b2 + 4 * (b2 - t2));
        m_nBackBottom = int(back.bottom);
    } else {
        m_nBackBottom = int(Trunc(double(back.bottom) - 1.5 * double(h)));
    }
    return true;
}

// Works without recognition, from the number of character boxes in each line and the lines'
// geometry, in coordinates of the working image. The label pair is tried first, then the title
// line.
bool CCloudGeneral::GetBackRect(TextLines& lines, tagRECT& back) {
    m_nBackBottom = 0;
    if (lines.empty()) return false;
    const int64_t W = m_nWorkWidth, H = m_nWorkHeight;
    TextLines labels, titles;
    for (const auto& line : lines) {
        const size_t k = line.vecCharRect.size();
        if (k == 3 || k == 4) labels.push_back(line);
        if (k == 5 || k == 6) titles.push_back(line);
    }

    // Two label lines of about one size, one below the other, starting in one column.
    if (labels.size() >= 2) {
        // The inner loop's break at a left offset above 9 relies on the labels coming in ascending
        // order of their left edges. The pointers taken below point into this vector, so it
        // mustn't change afterwards.
        std::stable_sort(labels.begin(), labels.end(), sort_tx);
        const tagRECT* upper = nullptr;
        const tagRECT* lower = nullptr;
        for (size_t i = 0; i < labels.size() && !upper; ++i) {
            const tagRECT& A = labels[i].rcLine;
            for (size_t j = i + 1; j < labels.size(); ++j) {
                const tagRECT& B = labels[j].rcLine;
                if (B.left - A.left > 9) break;
                const int wA = Width(A), wB = Width(B), hA = Height(A), hB = Height(B);
                if (std::abs(hB - hA) > 9 || std::abs(wB - wA) > 9) continue;
                const int64_t dTop = std::llabs(A.top - B.top);
                if (dTop >= std::min(wA, wB)) continue;
                if (std::llabs((A.top + A.bottom) / 2 - (B.top + B.bottom) / 2) <= 2 * std::min(hA, hB)) continue;
                // Lines of three characters were collected too, but a pair is accepted only when
                // both have four.
                if (labels[i].vecCharRect.size() < 4 || labels[j].vecCharRect.size() < 4) continue;
                // Row distance over mean label width: rows 60 apart with labels 100 wide give 0.6,
                // which passes.
                const float r = float(double(dTop) / double((wA + wB) / 2));
                if (!(r > 0.55f && r < 0.7f)) continue;
                // The list is ordered by left edge, so either label of the pair may be the upper
                // one.
                upper = A.top < B.top ? &A : &B;
                lower = A.top < B.top ? &B : &A;
                break;
            }
        }
        if (upper) {
            const tagRECT& U = *upper;
            const tagRECT& D = *lower;
            const int64_t mW = ((U.right + D.right) - (U.left + D.left)) / 2, dy = D.top - U.top;
            // Takes the label width as 11 units across and the row distance as 7 units down,
            // making a card of 86 by 54 units. With mW 110, dy 70 and the upper label at (300,
            // 450), the box runs from (90, 60) to (950, 600).
            const int64_t left = std::max<int64_t>(0, Trunc(double(U.left) - 21.0 * double(mW) / 11));
            const int64_t right = std::min<int64_t>(W - 1, Trunc(double(U.left) + 65.0 * double(mW) / 11));
            const int64_t top = std::max<int64_t>(0, Trunc(double(U.top) - 39.0 * double(dy) / 7));
            const int64_t bottom = std::min<int64_t>(H - 1, Trunc(double(U.top) + 15.0 * double(dy) / 7));
            const bool small = bottom - top <= 50 && right - left <= 50;
            // Clamping at the image border or a wrong pair distorts the proportions, so a box too
            // far from the target's aspect ratio is refused and the title line gets its turn.
            const float misfit = std::fabs(
                float(double(right - left) / double(bottom - top) - double(m_nDstWidth) / double(m_nDstHeight)));
            if (!small && misfit < 0.15f) {
                // One label height below the lower label, kept inside the image.
                m_nBackBottom = int(std::min<int64_t>(H - 1, 2 * D.bottom - D.top));
                back = tagRECT{left, top, right, bottom};
                return true;
            }
        }
    }

    // The title line: the largest line of five or six characters, with text above it.
    const tagRECT* title = nullptr;
    int64_t bestArea = 0;
    for (const auto& line : titles) {
        const int64_t area = int64_t(int32_t(int64_t(Width(line.rcLine)) * Height(line.rcLine)));
        // Strictly larger, so the first of several equal areas stays.
        if (!title || area > bestArea) {
            title = &line.rcLine;
            bestArea = area;
        }
    }
    if (title) {
        const int64_t l = title->left, t = title->top, r = title->right, b = title->bottom;
        const int w = Width(*title), h = Height(*title);
        const int64_t yl = std::max<int64_t>(1, Trunc(double(t) - 1.5 * h));
        size_t above = 0;
        for (const auto& line : lines) {
            const tagRECT& q = line.rcLine;
            // Counts characters of lines lying wholly within the title's width and in the band of
            // 1.5 title heights above it; five are needed for the title to be believed.
            if (q.left > l && q.right < r && q.top > yl && q.bottom < t) above += line.vecCharRect.size();
        }
        const float shape = float(w) / float(h);
        if (above >= 5 && shape > 5.0f && shape < 8.0f) {
            // Here the title's width is 52 units, again giving 86 by 54: for w 520 the box reaches
            // 260 left and 600 right of the title's left edge, and 210 above and 330 below its
            // bottom.
            const int64_t left = std::max<int64_t>(0, l - w / 2);
            const int64_t right = std::min<int64_t>(W - 1, Trunc(double(l) + 60.0 * w / 52));
            const int64_t top = std::max<int64_t>(0, Trunc(double(b) - 21.0 * w / 52));
            const int64_t bottom = std::min<int64_t>(H - 1, Trunc(double(b) + 33.0 * w / 52));
            const int64_t below = Trunc(double((top + bottom) / 2) + 0.6 * h);
            int64_t lowest = 0;
            for (const auto& line : lines) {
                const tagRECT& q = line.rcLine;
                // Looks for the lowest text line in the lower part of the box, allowing a start up
                // to a fifth of the title's width further left. With no such line, m_nBackBottom
                // becomes 0.
                if (q.left > l - w / 5 && q.right < r && q.top > below && q.bottom < bottom)
                    lowest = std::max(lowest, q.bottom);
            }
            m_nBackBottom = int(lowest);
            back = tagRECT{left, top, right, bottom};
            return true;
        }
    }
    m_nBackBottom = 0;
    return false;
}
