/*
 * Decides whether an image shows a wanted card side by finding character-sized components, reading
 * them and counting digits and key characters. The identity-card entry points share members: they
 * set m_pSrcImage and m_nCardType, the crop step cuts the image in place, ConnectAnalyse fills
 * m_vecCharRect, RecogChar fills m_vecOcrResult, and Exclusive judges those results. The order
 * matters because a step reads what earlier ones left; VsProcess brings its own boxes and starts
 * at the reading. Negative results tell which step failed, while 0 and 1 are the verdict. The
 * vehicle licence goes through ProcessEx instead, which keeps its data in locals.
 */
#include "corners/ExclusiveCard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "corners/CornerImages.h"

namespace {

const wchar_t kNumberKeys[] = L"公民身份号码";       // 6 key characters of the number side
const wchar_t kAuthorityKeys[] = L"签发机关有效期限";  // two groups of 4
const wchar_t kLicenceTitle[] = L"中国人民共和国机动车行驶证";
const wchar_t kIssueDate[] = L"发证日期";

// An identity number may end in X in place of its last digit; a small x is not accepted.
bool IsDigitCode(uint16_t c) { return c == u'X' || (c >= u'0' && c <= u'9'); }

int Width(const tagRECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const tagRECT& r) { return static_cast<int>(r.bottom - r.top); }

// Grey and binary copies of an image for the component search: 24-bit is turned grey in place.
bool BinaryOf(CRawImage& image, CRawImage& binary) {
    if (image.IsEmpty()) return false;
    // ConnectAnalyse passes the stored source itself, so RecogChar afterwards reads the grey
    // image, not the colour one.
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, -1);
    if (image.m_nBitCount == 8) return image.GrayToBinary(&binary, 6) && !binary.IsEmpty();
    if (image.m_nBitCount == 1) {
        binary = image;
        return true;
    }
    return false;
}

}  // namespace

ExclusiveCard::ExclusiveCard(tagRECT* numberRegion) : m_pCardRect(new tagRECT()) {
    // The region is copied, so the caller's rectangle may go away afterwards. A null or all-zero
    // one leaves m_pNumberRect null, and CropImg then takes its band from the card rectangle.
    if (!IsCropRegionEmpty(numberRegion)) m_pNumberRect.reset(new tagRECT(*numberRegion));
}

ExclusiveCard::~ExclusiveCard() = default;

bool ExclusiveCard::IsCropRegionEmpty(const tagRECT* r) {
    return r == nullptr || (r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0);
}

// Replaces the stored image by its cut-out, so rectangles measured before the crop no longer fit
// it.
bool ExclusiveCard::CropStored(tagRECT rect) {
    if (m_pSrcImage == nullptr || m_pSrcImage->IsEmpty()) return false;
    return m_pSrcImage->Crop(nullptr, rect) != 0 && !m_pSrcImage->IsEmpty();
}

// ---- components and reading ----

bool ExclusiveCard::ConnectAnalyse() {
    if (m_pSrcImage == nullptr || m_pSrcImage->IsEmpty()) return false;
    CRawImage binary;
    if (!BinaryOf(*m_pSrcImage, binary)) return false;
    m_vecCharRect.clear();
    for (const tagRECT& r : corners::ConnectedRects(binary)) {
        const int w = Width(r), h = Height(r);
        if (w < 8 || h < 8) continue;
        // Width as a whole percentage of height: 8 x 32 gives 25 and stays, 8 x 33 gives 24 and is
        // dropped.
        const int ratio = w * 100 / std::max(h, 1);
        if (ratio >= 25 && ratio <= 400) m_vecCharRect.push_back(r);
    }
    const int n = static_cast<int>(m_vecCharRect.size());
    // Too few components end the check before any reading; kinds other than 4 and 5 have no
    // minimum.
    if (m_nCardType == 4 && n < 15) return false;
    if (m_nCardType == 5 && n < 6) return false;
    return true;
}

// Reads the boxes from left to right out of the stored image, so both must share one coordinate
// frame. A box whose read returns nonzero is dropped, and the method fails when no character
// remains.
bool ExclusiveCard::RecogChar() {
    m_vecOcrResult.clear();
    if (m_pSrcImage == nullptr) return false;
    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, 18, 257, 1);
    std::stable_sort(m_vecCharRect.begin(), m_vecCharRect.end(), compareRecgLeft);
    for (const tagRECT& box : m_vecCharRect) {
        OCR_RESULT result{};
        if (recog.RecogChar(*m_pSrcImage, result, box) == 0) m_vecOcrResult.push_back(result);
    }
    return !m_vecOcrResult.empty();
}

bool ExclusiveCard::RecognizeEx(std::vector<OCR_RESULT>& characters, CRawImage image, corners::RecogPort& recog,
                                std::vector<tagRECT> boxes) {
    characters.clear();
    for (const tagRECT& box : boxes) {
        OCR_RESULT result{};
        if (recog.RecogChar(image, result, box) == 0) characters.push_back(result);
    }
    return !characters.empty();
}

// ---- key-word decisions ----

int ExclusiveCard::MatchChar(std::map<wchar_t, int>& keys) {
    keys.clear();
    const wchar_t* words = m_nCardType == 4 ? kNumberKeys : m_nCardType == 5 ? kAuthorityKeys : nullptr;
    if (words == nullptr) return 0;
    for (const wchar_t* k = words; *k; ++k) keys[*k] = 0;
    // A key counts once however often it was read, since the inner loop stops at the first hit.
    // Only the first candidate of a character is compared.
    for (auto& key : keys)
        for (const OCR_RESULT& c : m_vecOcrResult)
            if (c.wCandidate[0] == static_cast<uint16_t>(key.first)) {
                key.second += 1;
                break;
            }
    return 1;
}

int ExclusiveCard::CountFound(const std::map<wchar_t, int>& keys, const wchar_t* from, int count) const {
    int found = 0;
    for (int i = 0; i < count; ++i) {
        auto it = keys.find(from[i]);
        if (it != keys.end() && it->second > 0) ++found;
    }
    return found;
}

int ExclusiveCard::Exclusive(int mode) {
    // -6 stands for no characters or a kind without key words, so callers can tell it from a
    // verdict of 0.
    if (m_vecOcrResult.empty()) return -6;
    std::map<wchar_t, int> keys;
    if (MatchChar(keys) != 1) return -6;
    if (m_nCardType == 5) return ExclusiveReverseSide(keys, mode);
    if (m_nCardType == 4) return ExclusiveObverseSide(keys, mode);
    return -6;
}

// Mode 1 decides by counts alone. Modes 0 and 2 also test where the digits lie across the image,
// so m_pSrcImage must still be the image the boxes were read from.
int ExclusiveCard::ExclusiveObverseSide(std::map<wchar_t, int>& keys, int mode) {
    if (keys.empty() || m_vecOcrResult.empty()) return -6;
    std::vector<tagRECT> digits;
    for (const OCR_RESULT& c : m_vecOcrResult)
        if (IsDigitCode(c.wCandidate[0])) digits.push_back(c.rcChar);
    const int n = static_cast<int>(digits.size());
    int k = 0;
    for (const auto& key : keys) k += key.second > 0 ? 1 : 0;
    // Fourteen digits are enough without a key character; thirteen need at least one.
    if (mode == 1) return (n >= 14 || (n == 13 && k >= 1)) ? 1 : 0;
    if (mode != 0 && mode != 2) return 0;
    if (n < 14 || k < 2) return 0;
    // sort_x orders by falling left edge, so the cut keeps the 18 rightmost digits and drops
    // strays to the left of them. n still holds the count from before the cut.
    std::stable_sort(digits.begin(), digits.end(), sort_x);
    digits.resize(static_cast<size_t>(std::min(n, 18)));
    const int W = m_pSrcImage ? m_pSrcImage->m_nWidth : 0;
    if (W <= 0) return 0;
    int minLeft = W - 1, maxRight = 0;
    for (const tagRECT& r : digits) {
        minLeft = std::min(minLeft, static_cast<int>(r.left));
        maxRight = std::max(maxRight, static_cast<int>(r.right));
    }
    const double right = static_cast<double>(maxRight) / W, left = static_cast<double>(minLeft) / W;
    const double span = static_cast<double>(maxRight - minLeft) / W;
    // A count below 18 that reaches the right end is refused, and so is a nearly full count
    // squeezed into less than 48 percent of the width. With W = 800, 18 digits from 344 to 720
    // give left 0.43 and span 0.47, so the second test refuses them.
    if (right > 0.95 && n < 18) return 0;
    if (left > 0.42 && n >= 17 && span < 0.48) return 0;
    if (n >= 17 && right < 0.82 && span < 0.48) return 0;
    return 1;
}

int ExclusiveCard::ExclusiveReverseSide(std::map<wchar_t, int>& keys, int mode) {
    if (keys.empty()) return -6;
    const int a = CountFound(keys, kAuthorityKeys, 4), b = CountFound(keys, kAuthorityKeys + 4, 4);
    // One key from each group of four is enough, or three in total. a = 2 with b = 0 fails here
    // but passes the looser test below.
    if (mode == 0 || mode == 2) return ((a >= 1 && b >= 1) || a + b >= 3) ? 1 : 0;
    return a + b >= 2 ? 1 : 0;
}

int ExclusiveCard::ExclusiveEx(std::vector<OCR_RESULT>& characters, const wchar_t* keys, int keyCount, int minimum) {
    if (characters.empty()) return -100;
    std::set<wchar_t> wanted;
    // keyCount includes the string's terminator, so the loop stops one short. The set counts a
    // repeated key once: the 13 characters of the licence title give 12 keys.
    for (int i = 0; keys != nullptr && i < keyCount - 1 && keys[i] != 0; ++i) wanted.insert(keys[i]);
    int found = 0;
    for (wchar_t key : wanted)
        for (const OCR_RESULT& c : characters)
            if (c.wCandidate[0] == static_cast<uint16_t>(key)) {
                ++found;
                break;
            }
    return !wanted.empty() && found >= minimum ? 100 : -100;
}

// ---- entry points ----

bool ExclusiveCard::RTCropImg() {
    if (m_pSrcImage == nullptr || m_pSrcImage->IsEmpty()) return false;
    const int w = m_pSrcImage->m_nWidth, h = m_pSrcImage->m_nHeight;
    // Only the two identity-card sides have a band; other kinds are read whole.
    if (m_nCardType != 4 && m_nCardType != 5) return true;
    tagRECT band{0, 0, w - 1, h - 1};
    {
        const bool number = m_nCardType == 4;
        const int left = number ? 10 : 190, right = number ? 840 : 320;
        band.top = std::min(h, number ? 430 : 370);
        band.bottom = std::min(h, number ? 500 : 490);
        // The band is cut at its full width when the image is wide enough, else up to the last
        // column, else it is left without width. A width of 856 gives kind 4 columns 10 to 840.
        if (w > right + 1) {
            band.left = left;
            band.right = right;
        } else if (w >= left + 2) {
            band.left = left;
            band.right = w - 1;
        } else {
            band.left = band.right = w - 1;
        }
    }
    return CropStored(band);
}

int ExclusiveCard::RTprocess(CRawImage image, const int& kind) {
    if (image.IsEmpty()) return -1;
    m_pSrcImage = &image;
    m_nCardType = kind;
    RTCropImg();
    if (!ConnectAnalyse()) return -4;
    // The slant test needs the boxes but no characters, so it sits between finding and reading.
    if (kind == 4 && !RTCheckNumSlant()) return -9;
    if (!RecogChar()) return -5;
    return Exclusive(2);
}

bool ExclusiveCard::CropImgEx() {
    if (m_pSrcImage == nullptr || m_pSrcImage->IsEmpty()) return false;
    const int w = m_pSrcImage->m_nWidth, h = m_pSrcImage->m_nHeight;
    tagRECT band{0, 0, w - 1, h - 1};
    // The band scales with the card: 856 x 540 gives kind 5 columns 171 to 427 and rows from 323,
    // and kind 4 rows from 404. Other kinds keep the whole range.
    if (m_nCardType == 5)
        band = tagRECT{static_cast<int64_t>((w - 1) * 0.2), static_cast<int64_t>((h - 1) * 0.6),
                       static_cast<int64_t>((w - 1) * 0.5), h - 1};
    else if (m_nCardType == 4)
        band = tagRECT{0, (3 * h - 3) / 4, w - 1, h - 1};
    return CropStored(band);
}

int ExclusiveCard::process(CRawImage image, const int& kind) {
    if (image.IsEmpty() || image.m_nWidth < image.m_nHeight) return -1;
    m_pSrcImage = &image;
    m_nCardType = kind;
    CropImgEx();
    if (!ConnectAnalyse()) return -4;
    if (!RecogChar()) return -5;
    return Exclusive(1);
}

int ExclusiveCard::VsProcess(CRawImage& image, int kind, std::vector<tagRECT> boxes) {
    m_pSrcImage = &image;
    m_nCardType = kind;
    // The caller's boxes replace the component search, so its size filter and minimum counts do
    // not apply. They must be in the coordinates of the image, which is not cropped here.
    m_vecCharRect.swap(boxes);
    if (!RecogChar()) return -5;
    return Exclusive(0);
}

bool ExclusiveCard::init(CRawImage* image, int rotation, const std::vector<tagPOINT>& points, const int& kind) {
    // The corners are read as four points: fewer cannot describe a card.
    if (image == nullptr || image->IsEmpty() || points.size() < 4) return false;
    m_pSrcImage = image;
    m_nRotate = rotation;
    m_vecPoints = points;
    m_nCardType = kind;
    return true;
}

int ExclusiveCard::process(CRawImage* image, int rotation, const std::vector<tagPOINT>& points, const int& kind) {
    if (!init(image, rotation, points, kind)) return -1;
    // Has to precede CropImg, because it sets the card rectangle that the band is cut from or
    // bounded by.
    if (!RotateImg()) return -2;
    if (!CropImg()) return -3;
    if (!ConnectAnalyse()) return -4;
    if (!RecogChar()) return -5;
    return Exclusive(0);
}

bool ExclusiveCard::RotateImg() {
    if (m_pSrcImage == nullptr || m_vecPoints.size() < 4) return false;
    auto lo = [](int64_t v) { return static_cast<int64_t>(static_cast<int32_t>(v)); };
    const tagPOINT* P = m_vecPoints.data();
    // The points are read as top left, top right, bottom left, bottom right and reduced to their
    // upright bounding box.
    const int64_t left = std::min(lo(P[0].x), lo(P[2].x)), top = std::min(lo(P[0].y), lo(P[1].y));
    const int64_t right = std::max(lo(P[1].x), lo(P[3].x)), bottom = std::max(lo(P[2].y), lo(P[3].y));
    if (m_nRotate == 0) {
        *m_pCardRect = tagRECT{left, top, right, bottom};
        return true;
    }
    if (m_nRotate != 2) return false;
    // A half turn maps x to W - x, so the edges swap roles: with W = 1000, columns 100 to 700
    // become 300 to 900.
    const int64_t W = m_pSrcImage->m_nWidth, H = m_pSrcImage->m_nHeight;
    *m_pCardRect = tagRECT{W - right, H - bottom, W - left, H - top};
    return m_pSrcImage->Rotate(nullptr, 2, 0.0) != 0;
}

bool ExclusiveCard::CalCropRegion() {
    tagRECT& C = *m_pCardRect;
    // Both sizes are taken before any edge moves. On a 900 x 550 card, kind 4 moves the top by 440
    // and the left by 50; kind 5 keeps columns from 20 to 40 percent and rows from 60 percent
    // down.
    const int w = static_cast<int>(C.right - C.left), h = static_cast<int>(C.bottom - C.top);
    if (m_nCardType == 5) {
        C.left += static_cast<int64_t>(0.2 * w);
        C.top += static_cast<int64_t>(0.6 * h);
        C.right -= static_cast<int64_t>(0.6 * w);
        return true;
    }
    if (m_nCardType == 4) {
        C.top += 4 * h / 5;
        C.left += w / 18;
        return true;
    }
    return false;
}

bool ExclusiveCard::CropImg() {
    if (m_pNumberRect && !IsCropRegionEmpty(m_pNumberRect.get())) {
        ExpandNumberRegion();
        return CropStored(*m_pNumberRect);
    }
    CalCropRegion();
    return CropStored(*m_pCardRect);
}

// Widens the stored number rectangle in place, so a second call would widen it again. For rotation
// 2 the region is taken as measured on the unturned image and is mirrored here.
bool ExclusiveCard::ExpandNumberRegion() {
    if (!m_pNumberRect) return true;
    tagRECT& N = *m_pNumberRect;
    const tagRECT& C = *m_pCardRect;
    if (m_nRotate == 2 && m_pSrcImage != nullptr) {
        const int64_t W = m_pSrcImage->m_nWidth, H = m_pSrcImage->m_nHeight;
        N = tagRECT{W - N.right, H - N.bottom, W - N.left, H - N.top};
    } else if (m_nRotate != 0) {
        return false;
    }
    // A number at 300 to 800 in a card at 50 to 1000 grows to 50 to 900: three fifths of its width
    // leftwards, stopped by the card, and half of the gap rightwards. Rows grow by a third of the
    // height each way within the card.
    const int64_t nw = N.right - N.left, t = (N.bottom - N.top) / 3;
    N.left = nw >= 1 ? std::max(N.left - 3 * nw / 5, C.left) : std::min(N.left, C.left);
    if (C.right - N.right >= 1) N.right += (C.right - N.right) / 2;
    N.top = std::max(N.top - t, C.top);
    N.bottom = std::min(N.bottom + t, C.bottom);
    return true;
}

// ---- vehicle licence ----

bool ExclusiveCard::ProcessEx(CRawImage image, tagRECT band, const wchar_t* keys, int keyCount, int minimum,
                              int subType) {
    if (image.IsEmpty()) return false;
    CRawImage crop;
    image.Crop(&crop, band);
    CRawImage grey, binary;
    // A crop of any other depth leaves grey empty and ends the check.
    if (crop.m_nBitCount == 8) grey = crop;
    else if (crop.m_nBitCount == 24) crop.TrueColorToGray(&grey, -1);
    if (grey.IsEmpty()) return false;
    grey.GrayToBinary(&binary, 6);
    std::vector<tagRECT> boxes;
    for (const tagRECT& r : corners::ConnectedRects(binary)) {
        const int64_t area = static_cast<int64_t>(Width(r)) * Height(r);
        if (area >= 20 && area <= 20000) boxes.push_back(r);
    }
    // minimum serves twice: as the least number of boxes to go on with and, in ExclusiveEx, as the
    // least number of distinct keys.
    if (static_cast<int>(boxes.size()) < minimum) return false;
    corners::RecogPort& recog = corners::Recog();
    recog.RecogKernerInit(1, subType, 257, 1);
    std::vector<OCR_RESULT> characters;
    if (!RecognizeEx(characters, grey, recog, boxes)) return false;
    return ExclusiveEx(characters, keys, keyCount, minimum) > 0;
}

bool ExclusiveCard::RTDrivingProcess(CRawImage image) {
    if (image.IsEmpty()) return false;
    // Both bands must pass: three distinct title characters first, then one character of the issue
    // date.
    if (!ProcessEx(image, tagRECT{100, 10, 800, 90}, kLicenceTitle, 14, 3, 17)) return false;
    return ProcessEx(image, tagRECT{500, 490, 700, 610}, kIssueDate, 5, 1, 17);
}

// ---- number line shape ----

bool ExclusiveCard::RTCheckNumSlant() {
    // Tests whether the boxes form one level row of similar size. ConnectAnalyse must have filled
    // m_vecCharRect, which is left unchanged.
    if (m_vecCharRect.empty()) return false;
    float sumH = 0, sumW = 0;
    int typical = 0;
    for (const tagRECT& r : m_vecCharRect) {
        const int h = Height(r);
        if (h < 15 || h > 45) continue;
        sumH += static_cast<float>(h);
        sumW += static_cast<float>(Width(r));
        ++typical;
    }
    if (typical == 0) return false;
    const float meanH = sumH / typical, meanW = sumW / typical;
    std::vector<tagRECT> kept;
    // The casts drop the fraction, so a box 10.9 rows off the mean height still passes.
    for (const tagRECT& r : m_vecCharRect)
        if (std::abs(static_cast<int>(Height(r) - meanH)) <= 10 && std::abs(static_cast<int>(Width(r) - meanW)) <= 15)
            kept.push_back(r);
    if (kept.size() < 4) return false;
    // From 22 boxes on, the 18 reaching furthest right are kept; 18 to 21 boxes stay as they are.
    if (kept.size() >= 22) {
        std::stable_sort(kept.begin(), kept.end(), sort_right);
        kept.resize(18);
    }
    const int m = static_cast<int>(kept.size());
    float centre = 0, height = 0;
    for (const tagRECT& r : kept) {
        centre = static_cast<float>(centre + static_cast<double>(r.top + r.bottom) * 0.5 / m);
        height = static_cast<float>(height + static_cast<double>(Height(r)) / m);
    }
    if (height < 24) return false;
    float deviation = 0;
    for (const tagRECT& r : kept) deviation += std::fabs(centre - static_cast<float>((r.top + r.bottom) * 0.5));
    deviation /= static_cast<float>(m);
    // The measure is the mean distance of box centres from their common row. Centres alternating
    // between 33 and 36 give 1.5 and pass; 32 and 36 give 2.0, which passes with 20 or 21 boxes
    // only.
    return deviation <= 1.8f || ((m == 20 || m == 21) && deviation <= 3.0f);
}

// Kind 5 passes unmeasured; for the rest the stored boxes are tested and the image argument is not
// read.
bool ExclusiveCard::RTCheckSlant(CRawImage) { return m_nCardType == 5 ? true : RTCheckNumSlant(); }

bool ExclusiveCard::RTCheckCharSlant(CRawImage image) {
    if (image.IsEmpty()) return false;
    CRawImage crop;
    image.Crop(&crop, tagRECT{40, 60, 140, 120});
    if (crop.m_nBitCount == 24) crop.TrueColorToGray(nullptr, 1);
    if (crop.IsEmpty() || crop.m_nBitCount != 8) return false;
    CRawImage binary;
    crop.GrayToBinary(&binary, 10);
    std::vector<tagRECT> boxes = corners::ConnectedRects(binary);
    // Merging comes first so that the 15 x 15 limit applies to the merged boxes. Two such boxes
    // are enough, and their slope is not measured.
    MergeCCN(boxes);
    if (boxes.size() < 2) return false;
    int kept = 0;
    for (const tagRECT& r : boxes)
        if (Height(r) >= 15 && Width(r) >= 15) ++kept;
    return kept >= 2;
}

void ExclusiveCard::MergeCCN(std::vector<tagRECT>& boxes) {
    std::vector<tagRECT> merged(boxes);
    corners::Orientation().MergeCharVertical(merged);
    boxes.swap(merged);
}
