// The temporary identity card road: the card rectangle from the card's printed field labels or,
// failing them, from its 18-character number line, then the line-based cropping of the temporary
// card.
//
// Field labels: square components 9..99 pixels are read one by one (kernel 1/7) in top order; a
// label is found when all its characters were read and neighbouring characters' tops differ by
// at most 6 pixels.  A found label places the card's edges at fixed multiples of its average
// character height H (top, bottom: from its average top T) and width W (left, right: from its
// average left L); each edge comes from the first found label of its priority list.  Number line:
// the line nearest 18 characters (the later one on a tie) with at least 3 narrow characters
// places the card by its character pitch and height.  Edges are truncated toward zero; a top or
// left below 2 becomes 1, a bottom or right at the image's size or beyond becomes size - 1.
// When neither source gives a rectangle none is handed on, and the road answers -5.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"
#include "corners/CornerPorts.h"

namespace {

using corners::TruncToInt;

struct Label {
    std::vector<uint16_t> codes;
    double a, b, c, d;  // top = T - aH, bottom = T + bH, left = L - cW, right = L + dW
    bool givesLeft;
};

// The labels in table order: name, sex, ethnicity, birth, address, validity period, issuing
// authority, citizen number.
const Label kLabels[8] = {
    {{0x59D3, 0x540D}, 2.4, 18.01, 2.1, 29.5, true},
    {{0x6027, 0x522B}, 5.1, 15.6, 2.1, 29.5, true},
    {{0x6C11, 0x65CF}, 5.1, 15.6, 0.0, 23.8, false},
    {{0x51FA, 0x751F}, 7.7, 13.3, 2.1, 29.5, true},
    {{0x4F4F, 0x5740}, 10.01, 11.07, 2.1, 29.5, true},
    {{0x6709, 0x6548, 0x671F, 0x9650}, 15.5, 6.1, 3.78, 30.8, true},
    {{0x7B7E, 0x53D1, 0x673A, 0x5173}, 16.25, 4.5, 3.78, 30.8, true},
    {{0x516C, 0x6C11, 0x8EAB, 0x4EFD, 0x53F7, 0x7801}, 18.2, 3.7, 4.3, 30.1, true},
};

// Priority of the labels for each edge, first wins.
constexpr int kTopOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr int kBottomOrder[8] = {7, 6, 5, 4, 3, 2, 1, 0};
constexpr int kLeftOrder[7] = {0, 1, 3, 4, 5, 6, 7};
constexpr int kRightOrder[8] = {2, 0, 1, 3, 4, 5, 6, 7};

CCloudGeneral::KeyTable KeyWord(const Label& label) {
    CCloudGeneral::KeyTable key;
    for (uint16_t code : label.codes) {
        OCR_RESULT entry{};
        entry.wCandidate[0] = code;
        key.emplace_back(entry, 0);
    }
    return key;
}

// Clamps a card rectangle's edges into the work image.
void Clamp(tagRECT& r, int W, int H) {
    if (r.left < 2) r.left = 1;
    if (r.top < 2) r.top = 1;
    if (r.right >= W) r.right = W - 1;
    if (r.bottom >= H) r.bottom = H - 1;
}

int RectW(const tagRECT& r) { return int(r.right - r.left); }
int RectH(const tagRECT& r) { return int(r.bottom - r.top); }

// Height as a divisor: below 2 counts as 1.
int Divisor(int h) { return h < 2 ? 1 : h; }

}  // namespace

int CCloudGeneral::ProcessTemporaryRURuzuFast(Images& out, CRawImage& image, int kind, int height, int width) {
    CRawImage grey, binary;
    const int opened =
        OpenTextRoad(out, image, height, width, {&CCloudGeneral::GetGrayBinImgTemporaryID, 18, false}, grey, binary);
    if (opened != 0) return opened;

    std::vector<tagRECT> rects;
    GetTemporaryRURuzuRectFast(grey, binary, rects);
    return GetTemporaryRURuzuDstRcFast(out, grey, rects, kind);
}

int CCloudGeneral::GetTemporaryRURuzuRectFast(CRawImage grey, CRawImage binary, std::vector<tagRECT>& rects) {
    m_vecIDRects.clear();
    rects.clear();
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, false);
    layout.Analyze(binary, tagRECT{0, 0, m_nWorkWidth - 1, m_nWorkHeight - 1}, 300);
    TextLines lines;
    for (const auto& line : layout.m_vecLines)
        if (line.vecCharRect.size() > 1) lines.push_back(line);
    if (lines.empty()) return 0;

    // A label rectangle starts at zero: a card without a left-giving label reaches the image's
    // left edge after the clamps.
    tagRECT card{0, 0, 0, 0};
    if (GetTemporaryIDFiledRect(lines, grey, binary, card)) {
        rects.push_back(card);
        return 0;
    }
    GetTemporaryIDRect(lines);
    if (m_vecIDRects.size() < 2) return 0;

    const tagRECT line = m_vecIDRects.front();
    const tagRECT last = m_vecIDRects.back();
    const int n = int(m_vecIDRects.size()) - 1;
    int units = 0;
    for (size_t i = 1; i < m_vecIDRects.size(); ++i) {
        const int h = RectH(m_vecIDRects[i]), w = RectW(m_vecIDRects[i]);
        m_fCharHeight += float(h);
        const float ratio = float(double(w) / Divisor(h));
        if (ratio < 2.0f) {
            m_fCharWidth += float(w);
            units += ratio < 0.7f ? 1 : ratio < 1.5f ? 2 : 3;
        }
    }
    m_fCharHeight /= float(n);
    if (units != 0) m_fCharWidth /= float(units);
    card.left = TruncToInt(double(last.left) - 43.28 * m_fCharWidth);
    card.top = TruncToInt(double(line.top) - 16.17 * m_fCharHeight);
    card.right = TruncToInt(double(last.right) + 15.46 * m_fCharWidth);
    card.bottom = TruncToInt(double(line.bottom) + 1.8 * m_fCharHeight);
    Clamp(card, m_nWorkWidth, m_nWorkHeight);
    rects.push_back(card);
    return 0;
}

bool CCloudGeneral::GetTemporaryIDFiledRect(TextLines lines, CRawImage& grey, CRawImage& binary, tagRECT& rect) {
    if (lines.empty()) return false;
    CRawImage binaryCopy(binary);
    const std::vector<tagRECT> squares = SquareCharacters(binaryCopy);

    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, 7, 1, 0);
    CRawImage greyCopy(grey);
    std::vector<OCR_RESULT> read;
    for (const tagRECT& box : squares) {
        OCR_RESULT result{};
        result.rcChar = box;
        if (recog.RecogChar(greyCopy, result, box) != 0) continue;
        result.rcChar = box;
        read.push_back(result);
    }

    bool found[8] = {};
    int T[8] = {}, L[8] = {}, W[8] = {}, H[8] = {};
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        KeyTable key = KeyWord(kLabels[i]);
        if (!MatchMapChar(read, key)) continue;
        found[i] = any = true;
        GetMapCharAvg(key, W[i], H[i], L[i], T[i]);
    }
    if (!any) return false;

    auto first = [&](const int* order, int count) {
        for (int k = 0; k < count; ++k)
            if (found[order[k]]) return order[k];
        return -1;
    };
    if (const int i = first(kTopOrder, 8); i >= 0) rect.top = TruncToInt(T[i] - kLabels[i].a * H[i]);
    if (const int i = first(kBottomOrder, 8); i >= 0) rect.bottom = TruncToInt(T[i] + kLabels[i].b * H[i]);
    if (const int i = first(kLeftOrder, 7); i >= 0) rect.left = TruncToInt(L[i] - kLabels[i].c * W[i]);
    if (const int i = first(kRightOrder, 8); i >= 0) rect.right = TruncToInt(L[i] + kLabels[i].d * W[i]);
    Clamp(rect, m_nWorkWidth, m_nWorkHeight);
    return rect.left < rect.right && rect.top < rect.bottom;
}

void CCloudGeneral::GetTemporaryIDRect(TextLines& lines) {
    int best = 100;
    for (libIPLayout::TextLineInfo& line : lines) {
        std::vector<tagRECT>& chars = line.vecCharRect;
        const int n = int(chars.size());
        if (n < 6) continue;
        const int distance = std::abs(n - 18);
        if (distance > best) continue;
        int64_t sumH = 0, narrowW = 0;
        int narrow = 0;
        for (const tagRECT& r : chars) {
            const int h = RectH(r), w = RectW(r);
            sumH += h;
            if (double(w) / Divisor(h) < 0.6) {
                narrowW += w;
                ++narrow;
            }
        }
        const int64_t avgH = sumH / n, avgNarrow = narrow ? narrowW / narrow : 0;
        if (avgH < 12 || avgNarrow < 6 || narrow < 3) continue;
        if (float(avgNarrow) / float(avgH) > 0.75f) continue;
        std::stable_sort(chars.begin(), chars.end(), sort_rcx);
        m_vecIDRects.clear();
        m_vecIDRects.push_back(line.rcLine);
        m_vecIDRects.insert(m_vecIDRects.end(), chars.begin(), chars.end());
        best = distance;
    }
}

std::vector<tagRECT> CCloudGeneral::SquareCharacters(CRawImage& binary) {
    std::vector<tagRECT> squares;
    for (const tagRECT& r : corners::ConnectedRects(binary)) {
        const int w = RectW(r), h = RectH(r);
        if (w < 9 || w > 99 || h < 9 || h > 99) continue;
        const double wh = double(w) / h, hw = double(h) / w;
        if (wh > 0.7 && wh < 1.3 && hw > 0.7 && hw < 1.3) squares.push_back(r);
    }
    std::stable_sort(squares.begin(), squares.end(), [](const tagRECT& a, const tagRECT& b) { return a.top < b.top; });
    return squares;
}

bool CCloudGeneral::MatchMapChar(std::vector<OCR_RESULT>& chars, KeyTable& key) {
    if (key.empty()) return false;
    if (chars.empty()) {
        key.clear();
        return false;
    }
    for (const OCR_RESULT& c : chars) {
        for (auto& entry : key)
            if (entry.first.wCandidate[0] == c.wCandidate[0]) {
                entry.first = c;
                entry.second = 1;
            }
        bool complete = std::all_of(key.begin(), key.end(), [](const auto& e) { return e.second == 1; });
        for (size_t i = 1; complete && i < key.size(); ++i)
            complete = std::llabs(key[i].first.rcChar.top - key[i - 1].first.rcChar.top) <= 6;
        if (complete) return true;
    }
    key.clear();
    return false;
}

void CCloudGeneral::GetMapCharAvg(KeyTable& key, int& width, int& height, int& left, int& top) {
    if (key.empty()) return;
    for (const auto& entry : key) {
        if (entry.second != 1) continue;
        const tagRECT& r = entry.first.rcChar;
        width += RectW(r);
        height += RectH(r);
        left += int(r.left);
        top += int(r.top);
    }
    const int n = int(key.size());
    width /= n;
    height /= n;
    left /= n;
    top /= n;
}

int CCloudGeneral::recogOneTextLine(CRawImage& image, libIPLayout::TextLineInfo& line, std::wstring& text) {
    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, 7, 1, 1);
    int count = 0;
    for (const tagRECT& box : line.vecCharRect) {
        OCR_RESULT result{};
        result.rcChar = box;
        if (recog.RecogChar(image, result, box) != 0) continue;
        text += static_cast<wchar_t>(result.wCandidate[0]);
        ++count;
    }
    return count;
}
