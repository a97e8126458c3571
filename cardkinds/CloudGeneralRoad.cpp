// The general card road: a card of a kind without a road of its own, taken from a photograph.
//
//   ProcessTY           scale, judge the text direction and turn upright, estimate the text
//                       rectangle; then, in this order, a card predicted from its printed title or
//                       number line (kinds 14 and 25), the whole image when it already is the card,
//                       four border lines corrected by perspective, or the video-frame corner
//                       search on the unscaled input when the text is weak
//   ReCheckImgTY        deskews each result by its text lines and re-crops kinds 14 and 25
//   GetProximateRect    text rectangle from the direction judge's character boxes
//   predCropPos         card rectangle from a title line or a number line (kinds 14 and 25)
//   CheckIsCropedRect   whether the photograph already is the card
//   DetectSideLine      LSD border candidates of the whole grey image
//   SelectLineProcess   the three four-line selections, first success wins
//   PtProcess           perspective correction of the first corner set, turned when upside down
//
// Coordinates are work-image pixels (the image scaled by PreProcess and turned upright).  The
// colour image m_imgSrc follows the work image through the same scaling and turns, so the crops
// are cut from it without a further factor.
#include <algorithm>
#include <cmath>
#include <string>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "cardkinds/CloudRoadSteps.h"
#include "corners/CornerImages.h"
#include "corners/CornerPorts.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// The two mainland travel permits whose outline is predicted from their printed text.
const std::wstring kTitle14 = L"\u6E2F\u6FB3\u5C45\u6C11\u6765\u5F80\u5185\u5730\u901A\u884C\u8BC1";
const std::wstring kTitle25 = L"\u53F0\u6E7E\u5C45\u6C11\u6765\u5F80\u5927\u9646\u901A\u884C\u8BC1";
const std::wstring kNumber14 = L"HM0123456789OoI";

int CountIn(const std::wstring& text, const std::wstring& set) {
    int n = 0;
    for (wchar_t c : text)
        if (set.find(c) != std::wstring::npos) ++n;
    return n;
}

// Edge factors of a predicted card, in multiples of the line's width (left, right) and height
// (top, bottom): left = L - kl w, top = T - kt h, right = L + kr w, bottom = B + kb h.
struct Prediction {
    double kl, kt, kr, kb;
};
constexpr Prediction kTitleRule14{67.0 / 205.0, 1.0, 272.0 / 205.0, 11.0};
constexpr Prediction kTitleRule25{84.0 / 307.0, 1.0, 166.0 / 123.0, 532.0 / 47.0};
constexpr Prediction kNumberRule14{410.0 / 213.0, 41.0 / 23.0, 263.0 / 213.0, 358.0 / 23.0};

tagRECT Predict(const tagRECT& line, const Prediction& p, int workWidth, int workHeight) {
    const int w = Width(line), h = Height(line);
    const double L = double(line.left), T = double(line.top), B = double(line.bottom);
    int64_t left = int64_t(L - p.kl * w), top = int64_t(T - p.kt * h);
    int64_t right = int64_t(L + p.kr * w), bottom = int64_t(B + p.kb * h);
    if (left <= 0) left = 0;
    if (top <= 0) top = 0;
    if (right >= workWidth) right = workWidth - 1;
    if (bottom >= workHeight) bottom = workHeight - 1;
    return tagRECT{left, top, right, bottom};
}

}  // namespace

int CCloudGeneral::ProcessTY(Images& out, CRawImage& image, int kind, int height, int width) {
    CRawImage grey, binary;
    const int start = cardkinds::StartRoad(*this, out, image, height, width, grey, binary);
    if (start < 0) return start;
    std::vector<tagRECT> upright, turned;
    cardkinds::JudgeAndTurn(*this, grey, binary, upright, turned, kind == 2080);  // 2080 is never turned

    tagRECT text{};
    std::vector<tagRECT> chars;
    GetProximateRect(text, chars, upright, turned);
    tagRECT card{};
    if (predCropPos(binary, grey, kind, card)) {
        text.left = std::min(text.left, card.left + 30);
        text.top = std::min(text.top, card.top + 30);
        text.right = std::max(text.right, card.right - 30);
        text.bottom = std::max(text.bottom, card.bottom - 30);
    } else if (CheckIsCropedRect(text, chars, kind)) {
        out.push_back(m_imgSrc);
        return kind;
    }
    const bool weak = cardkinds::IsWeakText(text, chars.size());

    Lines vertical, horizontal;
    if (!DetectSideLine(grey, vertical, horizontal, 0.5f)) {
        out.push_back(m_imgSrc);
        return kind;
    }
    if (!weak) {
        std::vector<FOUR_POINTS> corners;
        if (!SelectLineProcess(text, chars, vertical, horizontal, corners)) {
            out.push_back(m_imgSrc);
            return kind;
        }
        const int answer = PtProcess(out, m_imgSrc, corners, 1.0f);
        return answer < 0 ? answer : kind;
    }
    return cardkinds::FinishWeakText(*this, out, image, vertical.size(), horizontal.size(), kind, height, width);
}

int CCloudGeneral::ReCheckImgTY(Images& out, int kind) {
    Images items;
    items.swap(out);
    for (CRawImage& item : items) {
        CRawImage grey, binary;
        cardkinds::GreyBinaryOf(item, grey, binary);
        m_fAngle = 0.0f;
        if (GetAngle(grey, binary)) {
            item.RotateEx(nullptr, 0, m_fAngle, 1, 0, 0);
            tagRECT card{};
            CRawImage layoutCopy(item);
            if (predCropPos(layoutCopy, item, kind, card)) item.Crop(nullptr, card);
        }
        out.push_back(item);
    }
    return 0;
}

void CCloudGeneral::GetProximateRect(tagRECT& text, std::vector<tagRECT>& chars, std::vector<tagRECT>& upright,
                                     std::vector<tagRECT>& turned) {
    chars.clear();
    text = tagRECT{};
    const std::vector<tagRECT>& source = (m_nDirect == 2 || m_nDirect == 3) ? turned : upright;
    for (const tagRECT& r : source) {
        const int w = Width(r), h = Height(r);
        if (h >= 12 && w >= 5 && double(w) <= 1.5 * double(h)) chars.push_back(r);
    }
    std::vector<std::vector<tagRECT>> lines;
    cardkinds::LineGrouping().GenerateTextLinesNew(m_imgWork, chars, lines);
    if (lines.empty()) return;

    tagRECT r{m_nWorkWidth - 1, m_nWorkHeight - 1, 1, 1};
    auto extend = [&r](const tagRECT& b) {
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    };
    for (const auto& line : lines)
        if (line.size() >= 2)
            for (const tagRECT& b : line) extend(b);
    const int w = Width(r), h = Height(r);
    // A rectangle that no line widened stays inverted; its side ratios are not measured.
    if (w > 0 && h > 0 && (double(w) / h > 2.5 || double(h) / w > 2.5))
        for (const tagRECT& b : chars) extend(b);
    text = r;
    upright.clear();
    turned.clear();
}

bool CCloudGeneral::predCropPos(CRawImage& layoutImage, CRawImage& readImage, int kind, tagRECT& card) {
    if (layoutImage.IsEmpty() || readImage.IsEmpty()) return false;
    CRawImage binary(layoutImage);
    if (binary.m_nBitCount == 24) binary.TrueColorToGray(nullptr, -1);
    if (binary.m_nBitCount == 8) binary.GrayToBinary(nullptr, 6);
    CRawImage grey(readImage);
    if (grey.m_nBitCount == 24)
        grey.TrueColorToGray(nullptr, -1);
    else if (grey.m_nBitCount == 1)
        grey.BinToGray(nullptr);
    if (binary.m_nBitCount != 1 || binary.m_nWidth < 3 || binary.m_nHeight < 3) return false;

    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, false);
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);

    const std::wstring* title = nullptr;
    if (kind == 14) title = &kTitle14;
    if (kind == 25) title = &kTitle25;
    if (!title || title->size() < 2 || layout.m_vecLines.empty()) return false;
    const size_t half = title->size() / 2;
    const float length = float(title->size());

    for (const libIPLayout::TextLineInfo& found : layout.m_vecLines) {
        if (found.vecCharRect.size() < half) continue;
        libIPLayout::TextLineInfo line = found;
        std::sort(line.vecCharRect.begin(), line.vecCharRect.end(), sort_rcx);
        std::wstring text;
        recogOneTextLine(grey, line, text);
        const int titleHits = CountIn(text, *title);
        if (float(titleHits) / length > 0.5f) {
            card = Predict(found.rcLine, kind == 14 ? kTitleRule14 : kTitleRule25, m_nWorkWidth, m_nWorkHeight);
            return true;
        }
        if (kind != 14) continue;
        if (CountIn(text, kNumber14) >= 11) {
            card = Predict(found.rcLine, kNumberRule14, m_nWorkWidth, m_nWorkHeight);
            return true;
        }
        if (text.empty() || (text[0] != L'M' && text[0] != L'H')) continue;
        // A number line the analyser split badly: read it again by its own components.
        CRawImage cut;
        binary.Crop(&cut, found.rcLine);
        std::vector<tagRECT> components(1000);
        int count = int(components.size());
        if (cut.IsEmpty() || !cut.GetConnectedComponent(10, components.data(), count) || count < 10) continue;
        libIPLayout::TextLineInfo split = found;
        split.vecCharRect.clear();
        for (int i = 0; i < count; ++i) {
            tagRECT r = components[size_t(i)];
            r.left += found.rcLine.left;
            r.right += found.rcLine.left;
            r.top += found.rcLine.top;
            r.bottom += found.rcLine.top;
            split.vecCharRect.push_back(r);
        }
        std::sort(split.vecCharRect.begin(), split.vecCharRect.end(), sort_rcx);
        text.clear();
        recogOneTextLine(grey, split, text);
        if (CountIn(text, kNumber14) > 9) {
            card = Predict(found.rcLine, kNumberRule14, m_nWorkWidth, m_nWorkHeight);
            return true;
        }
    }
    return false;
}

bool CCloudGeneral::CheckRaito() {
    if (m_imgSrc.IsEmpty() || m_nDstHeight == 0 || m_imgSrc.m_nHeight == 0) return false;
    const double wanted = double(m_nDstWidth) / m_nDstHeight;
    const double seen = double(m_imgSrc.m_nWidth) / m_imgSrc.m_nHeight;
    return float(std::fabs(wanted - seen)) < 0.1f;
}

bool CCloudGeneral::CheckIsCropedRect(tagRECT text, std::vector<tagRECT>& chars, int kind) {
    if (kind != 14 && kind != 25 && CheckRaito()) return true;
    const int w = Width(text), h = Height(text);
    if (h < 10 || w < 10 || chars.size() < 4) return false;
    if (m_nWorkWidth <= 0 || m_nWorkHeight <= 0) return false;
    const float share = float(double(w) * double(h) / m_nWorkWidth / m_nWorkHeight);
    const float ratio = float(m_nWorkWidth) / float(m_nWorkHeight);
    return share >= 0.6f && std::fabs(ratio - m_fDstRatio) < 0.3f;
}

bool CCloudGeneral::DetectSideLine(CRawImage& grey, Lines& vertical, Lines& horizontal, float scale) {
    vertical.clear();
    horizontal.clear();
    if (grey.IsEmpty()) return false;
    CRawImage copy(grey);
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, 0);
    if (copy.m_nBitCount == 1) copy.BinToGray(nullptr);
    CQXLineDetector detector;
    detector.qxlsdFrameLineForCG(copy.m_ppRows, copy.m_nWidth, copy.m_nHeight, scale, horizontal, vertical);
    if (vertical.empty() && horizontal.empty()) return false;
    ResetLinePoint(vertical, horizontal);
    return true;
}

bool CCloudGeneral::SelectLineProcess(tagRECT text, std::vector<tagRECT>& chars, Lines& vertical,
                                      Lines& horizontal, std::vector<FOUR_POINTS>& corners) {
    if (SelectLinesNew(vertical, horizontal, corners, chars, true, 70, 90)) return true;
    FilterLines(text, vertical, horizontal);
    if (SelectLines(text, vertical, horizontal, corners, chars)) return true;
    return SelectLinesEx(text, vertical, horizontal, corners);
}

int CCloudGeneral::PtProcess(Images& out, CRawImage source, std::vector<FOUR_POINTS>& corners, float scale) {
    if (corners.empty() || source.IsEmpty() || std::fabs(scale) < 1e-6f) return -5;
    out.clear();
    int x[4], y[4];
    cardkinds::ClampCorners(corners.front(), m_nWorkWidth, m_nWorkHeight, x, y);
    for (int i = 0; i < 4; ++i) {
        x[i] = int(float(x[i]) / scale);
        y[i] = int(float(y[i]) / scale);
    }
    CRawImage card;
    if (m_nDstWidth > 0 && m_nDstHeight > 0)
        source.PerspectiveTransform(&card, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], m_nDstWidth, m_nDstHeight);
    if (!card.IsEmpty() && card.m_nBitCount != 1) {
        CRawImage grey, binary, greyTurned;
        if (card.m_nBitCount == 8)
            grey = card;
        else
            card.TrueColorToGray(&grey, 0);
        grey.GrayToBinary(&binary, 6);
        grey.RotateEx(&greyTurned, 2, 0.0, 0, 1, 0);
        std::vector<tagRECT> upright, turned;
        if (corners::Orientation().Auto180Judge(false, card, grey, greyTurned, binary, upright, turned))
            card.RotateEx(nullptr, 2, 0.0, 0, 1, 0);
    }
    if (card.IsEmpty()) return -5;
    out.push_back(card);
    m_bPtCropped = true;
    return 0;
}

// ---- members no road calls ------------------------------------------------------------------

void CCloudGeneral::ResizeUseImg(CRawImage& image) {
    if (image.IsEmpty()) return;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    const int longer = std::max(image.m_nWidth, image.m_nHeight);
    if (longer > 0) CImageScale::ResizeImage(image, float(1280.0 / longer));
}

bool CCloudGeneral::AutoLayout(CRawImage image, std::vector<tagRECT>& rects) {
    if (image.IsEmpty()) return false;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 8) image.GrayToBinary(nullptr, 6);
    bool any = false;
    for (const tagRECT& r : corners::ConnectedRects(image)) {
        const int w = Width(r), h = Height(r);
        if (h < 10 || w <= 0) continue;
        const int area = w * h;
        if (area < 100 || area > 2000 || h / w > 3 || w / h > 3) continue;
        rects.push_back(r);
        any = true;
    }
    return any;
}

int CCloudGeneral::ProcessEx(Images& out, CRawImage& image, int kind, int height, int width) {
    if (!cardkinds::IsRoadInput(image)) return -1;
    out.clear();
    m_imgSrc = image;
    m_imgWork = image;
    m_nDstHeight = height;
    m_nDstWidth = width;
    bool resized = false;
    float scale = 1.0f;
    if (PreProcess(resized, scale) < 0) return -2;
    CRawImage grey, binary;
    GetGrayBinImg(grey, binary);
    Lines vertical, horizontal;
    if (!DetectSideLine(grey, vertical, horizontal, 0.6f)) return -3;
    std::vector<FOUR_POINTS> corners;
    if (!SlantSelectLines(vertical, horizontal, corners)) return -5;
    const int answer = PtProcess(out, grey, corners, 1.0f);
    return answer < 0 ? answer : kind;
}
