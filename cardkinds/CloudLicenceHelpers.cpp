// Skew helpers of the licence ("DV") roads and the business-card point road, and a few licence
// members that no road reaches.
//
//   PointGetBCAngleVV     crops the grey image to the corners' bounding box (tall when higher
//                         than wide) and measures the skew by the text-line estimator
//   GetValidHorTextLine   horizontal text lines of character boxes, most boxes first
//   GetHorText            greedy left-to-right chaining (JudgeIsValidNNC); lines of 4 boxes or more
//   CalDVCardAngle        median slope of the five longest lines, first box centre to last
//
// Angles are radians, positive when the text rises to the right.  Box sides are integer
// differences right - left and bottom - top.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/DetectDirectNew.h"
#include "crop/AutoCrop.h"
#include "detect/ImageScale.h"

namespace {

int Width(const tagRECT& r) { return int(r.right - r.left); }
int Height(const tagRECT& r) { return int(r.bottom - r.top); }

// Whether the larger of two sides exceeds 1.8 times the smaller (quotient in double, kept as a
// float).  A zero or negative smaller side against a positive larger one always exceeds; two
// empty sides never do.
bool SidesDiffer(int a, int b) {
    // At exactly 1.8 the sides still count as alike: 18 against 10 gives a float just under the
    // double 1.8, while 19 against 10 gives 1.9 and exceeds it.
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo <= 0) return hi > 0;
    return float(double(hi) / double(lo)) > 1.8;
}

}  // namespace

// The corners come in the order top left, top right, bottom left, bottom right, and the box takes
// the outermost value on each side, so a tilted card fits inside it. An empty image leaves `tall`
// and `angle` as the caller had them. A box reaching the width or height of the grey image leaves
// them false and 0, with the grey image uncropped.
void CCloudGeneral::PointGetBCAngleVV(CRawImage& grey, CRawImage& binary, FOUR_POINTS& corners, bool& tall,
                                      float& angle) {
    if (grey.IsEmpty() || binary.IsEmpty()) return;
    tall = false;
    angle = 0.0f;
    const tagPOINT *tl = &corners.pt[0], *tr = &corners.pt[1], *bl = &corners.pt[2], *br = &corners.pt[3];
    const tagRECT box{std::min(tl->x, bl->x), std::min(tl->y, tr->y), std::max(tr->x, br->x),
                      std::max(bl->y, br->y)};
    if (box.bottom >= grey.m_nHeight || box.top >= grey.m_nHeight || box.left >= grey.m_nWidth ||
        box.right >= grey.m_nWidth)
        return;
    // With no target image given, the crop replaces the caller's grey image, so the corners no
    // longer match its coordinates afterwards.
    grey.Crop(nullptr, box);
    tall = (box.right - box.left) < (box.bottom - box.top);
    // The estimator measures the binary image as passed: the whole photograph.
    GetAngle(grey, binary);
    // GetAngle leaves its result in the member m_fAngle, which has to be read before another
    // measurement overwrites it.
    angle = m_fAngle;
}

void CCloudGeneral::GetValidHorTextLine(const CRawImage& /*image*/, std::vector<tagRECT> boxes,
                                        std::vector<std::vector<tagRECT>>& lines, bool& /*flag*/) {
    std::vector<std::vector<tagRECT>> found;
    // The boxes are chained into a fresh list because GetHorText appends; the swap then replaces
    // whatever the caller's `lines` held.
    GetHorText(std::move(boxes), found);
    std::sort(found.begin(), found.end(), sort_text_long);
    lines.swap(found);
}

// Each candidate is compared with the box that joined last, not with the one that opened the line,
// so a chain can follow slanted text. A box that does not fit is passed over and stays free for a
// later line. The sort must come first, since the inner loop only looks forward from the opening
// box.
void CCloudGeneral::GetHorText(std::vector<tagRECT> boxes, std::vector<std::vector<tagRECT>>& lines) {
    std::sort(boxes.begin(), boxes.end(), sort_rcx);
    std::vector<bool> taken(boxes.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        std::vector<tagRECT> line{boxes[i]};
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (taken[j] || !JudgeIsValidNNC(line.back(), boxes[j], true)) continue;
            line.push_back(boxes[j]);
            taken[j] = true;
        }
        // The boxes of a chain that is too short stay marked as taken, so they are not tried again
        // in another line.
        if (line.size() >= 4) lines.push_back(std::move(line));
    }
}

// Decides whether `candidate` continues a line after `previous`; the order matters, as the gap is
// measured from the end of `previous` and limited by its size. For horizontal text with heights 22
// and 26, the smaller is 22: the height difference 4 is below 11, the gap must be under 13 (0.6 *
// 22 truncated) and the centres may lie at most 17 pixels apart. Overlapping boxes have a negative
// gap, which passes that test. Vertical text swaps the roles of width and height.
bool CCloudGeneral::JudgeIsValidNNC(const tagRECT& previous, const tagRECT& candidate, bool horizontal) {
    const int w1 = Width(previous), w2 = Width(candidate), h1 = Height(previous), h2 = Height(candidate);
    if (w1 <= 0 && w2 <= 0 && h1 <= 0 && h2 <= 0) return false;
    if (SidesDiffer(h1, h2) || SidesDiffer(w1, w2)) return false;
    if (horizontal) {
        const int m = std::min(h1, h2);
        const int64_t gap = candidate.left - previous.right;
        const int64_t centres =
            std::llabs((candidate.top + candidate.bottom) / 2 - (previous.top + previous.bottom) / 2);
        return 0.5 * m > std::abs(h1 - h2) && gap < int64_t(0.6 * h1) && double(centres) <= 0.8 * m;
    }
    const int m = std::min(w1, w2);
    const int64_t gap = candidate.top - previous.bottom;
    const int64_t centres = std::llabs((candidate.left + candidate.right) / 2 - (previous.left + previous.right) / 2);
    return 0.5 * m > std::abs(w1 - w2) && gap < int64_t(0.6 * w1) && double(centres) <= 0.8 * m;
}

// Only the first five lines are measured, so the caller must pass them longest first, as
// GetValidHorTextLine returns them. The median keeps one badly chained line from deciding the
// angle. Without a usable line the answer is false and the angle stays 0.
bool CCloudGeneral::CalDVCardAngle(std::vector<std::vector<tagRECT>> lines, bool horizontal, float& angle) {
    angle = 0.0f;
    std::vector<float> slopes;
    const size_t n = std::min<size_t>(lines.size(), 5);
    for (size_t i = 0; i < n; ++i) {
        if (lines[i].empty()) continue;
        const tagRECT& a = lines[i].front();
        const tagRECT& b = lines[i].back();
        const int64_t x0 = (a.left + a.right) / 2, y0 = (a.top + a.bottom) / 2;
        const int64_t x1 = (b.left + b.right) / 2, y1 = (b.top + b.bottom) / 2;
        if (horizontal) {
            int64_t d = x1 - x0;
            // The floor of 1 prevents a division by zero when both centres share a column, as in a
            // line of a single box, whose slope is then 0.
            if (d < 2) d = 1;
            // Image rows grow downwards, hence y0 - y1: a line from (100, 200) to (300, 190) gives
            // atan(10 / 200), about 0.05.
            slopes.push_back(std::atan(float(y0 - y1) / float(d)));
        } else {
            int64_t d = y1 - y0;
            if (d < 2) d = 1;
            slopes.push_back(std::atan(float(x1 - x0) / float(d)));
        }
    }
    if (slopes.empty()) return false;
    std::sort(slopes.begin(), slopes.end(), sort_f_valid);
    angle = slopes[slopes.size() / 2];
    const float halfPi = float(M_PI / 2);
    return angle > -halfPi && angle < halfPi;
}

// ---- members no road calls ------------------------------------------------------------------

bool CCloudGeneral::fullImage(CRawImage& image, libIPLayout::CAutoLayout& layout, tagRECT region, bool flag) {
    return CConfirmRURuzuCorners().fullImage(image, layout, region, flag);
}

bool CCloudGeneral::IsBlackImageEx(CRawImage& grey) { return CConfirmRURuzuCorners().IsBlackImageEx(grey); }

// Boxes are filtered by size and neighbourhood, their union becomes the text area, and the card's
// side lines are then sought around it. `region` already holds that text area when the line search
// fails, so a false answer can still change it; only an empty box list leaves it untouched.
bool CCloudGeneral::CalVLTextLineRegion(CRawImage& grey, std::vector<tagRECT>& boxes, tagRECT& region,
                                        bool horizontal) {
    if (boxes.empty()) return false;
    double meanW = 0.0, meanH = 0.0;
    for (const tagRECT& r : boxes) {
        meanW += Width(r);
        meanH += Height(r);
    }
    meanW /= double(boxes.size());
    meanH /= double(boxes.size());
    // Sharing a range of columns or of rows with another box is enough; the boxes need not touch.
    // The comparison runs over all the boxes, including those the size test rejects.
    auto overlapsAnother = [&](size_t i) {
        const tagRECT& a = boxes[i];
        for (size_t j = 0; j < boxes.size(); ++j) {
            if (j == i) continue;
            const tagRECT& b = boxes[j];
            const bool xOverlap = a.left < b.right && b.left < a.right;
            const bool yOverlap = a.top < b.bottom && b.top < a.bottom;
            if (xOverlap || yOverlap) return true;
        }
        return false;
    };
    std::vector<tagRECT> kept;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const tagRECT& r = boxes[i];
        const bool sized = horizontal ? (Height(r) >= 8 && Width(r) >= 0.5 * meanW)
                                      : (Width(r) >= 8 && Height(r) >= meanH / 3.0);
        if (!sized) continue;
        const double along = horizontal ? Width(r) : Height(r);
        const double mean = horizontal ? meanW : meanH;
        // A box longer than 1.5 times the mean is kept even when it stands alone; a shorter one
        // needs a neighbour in its row or column.
        if (along > 1.5 * mean || overlapsAnother(i)) kept.push_back(r);
    }
    bool any = false;
    tagRECT text{};
    for (const tagRECT& r : kept) {
        const double across = horizontal ? Height(r) : Width(r);
        // Thin boxes do not stretch the text area, but they remain in `kept` and are still handed
        // to SelectLineProcess.
        if (across < (horizontal ? meanH : meanW) / 3.0) continue;
        // The first box is taken as it is, so the zero rectangle never enters the union.
        text = any ? UnionRect(text, r) : r;
        any = true;
    }
    region = text;
    Lines vertical, horizontalLines;
    DetectSideLine(grey, vertical, horizontalLines, 0.5f);
    // Four sides need at least two lines in each direction.
    if (vertical.size() < 2 || horizontalLines.size() < 2) return false;
    std::vector<FOUR_POINTS> corners;
    if (!SelectLineProcess(text, kept, vertical, horizontalLines, corners) || corners.empty()) return false;
    // The upright result is spanned by corners 0 and 3 of the first candidate; the other two
    // corners are not used.
    region = tagRECT{corners[0].pt[0].x, corners[0].pt[0].y, corners[0].pt[3].x, corners[0].pt[3].y};
    return true;
}

// Only kinds 5 and 6 are tested; any other kind is accepted whatever the count. Kind 5 needs at
// least 11 components, and kind 6 needs 11 with `flag` set or 5 without it.
bool CCloudGeneral::JudgeKeyWordIsValid(CRawImage& binary, tagRECT& rect, int kind, bool flag) {
    // The count of roughly square, character-sized components inside the rectangle.  (A debug
    // drawing of them is not kept.)
    CRawImage cut;
    binary.Crop(&cut, rect);
    int count = 0;
    for (const tagRECT& r : corners::ConnectedRects(cut)) {
        const int w = Width(r), h = Height(r);
        if (w < 11 || w > 99 || h < 11 || h > 99) continue;
        const double ratio = double(w) / h;
        if (ratio >= 0.6 && ratio <= 1.5) ++count;
    }
    if (kind == 5) return count > 10;
    if (kind == 6) return flag ? count > 10 : count > 4;
    return true;
}

// The pixels must be packed without row padding: a 24-bit row of width 101 takes exactly 303
// bytes. Bad arguments answer 0 and leave `direction` alone, while a mode outside 1 to 3 answers 1
// with direction 0. The work is done on a copy, so the caller's buffer is unchanged.
int CCloudGeneral::JudgeTextDirect(unsigned char* data, int width, int height, int bits, int mode, int& direction) {
    if (!data || width <= 0 || height <= 0 || (bits != 8 && bits != 24)) return 0;
    direction = 0;
    if (mode < 1 || mode > 3) return 1;
    CRawImage image;
    if (!image.Init(width, height, bits, 300)) return 0;
    const int rowBytes = width * (bits / 8);
    for (int y = 0; y < height; ++y) std::copy(data + size_t(y) * rowBytes, data + size_t(y + 1) * rowBytes, image.m_ppRows[y]);
    if (bits == 24) image.TrueColorToGray(nullptr, 0);
    if (mode != 3) IsBlackImageEx(image);
    CRawImage grey(image), binary;
    grey.GrayToBinary(&binary, 6);
    direction = CDetectDirectNew().CheckDirect2017(grey, binary, false, mode == 3 ? 7 : 12);
    return 1;
}

namespace {

// The cropper's working factor by pixel count: kinds 1 and 2 only halve the largest pictures.
float CropperScale(int64_t pixels, int kind) {
    // A 4000 by 3000 picture has 12,000,000 pixels: kinds 1 and 2 halve it, other kinds reduce it
    // to 0.3. Under 800,000 pixels the other kinds enlarge by 1.5.
    if (kind == 1 || kind == 2) return pixels > 5009999 ? 0.5f : 1.0f;
    if (pixels > 15009999) return 0.25f;
    if (pixels >= 10010000) return 0.3f;
    if (pixels >= 7010000) return 0.4f;
    if (pixels > 5009999) return 0.5f;
    if (pixels >= 3010000) return 0.6f;
    if (pixels >= 2010000) return 0.9f;
    if (pixels >= 800000) return 1.0f;
    return 1.5f;
}

}  // namespace

// The card is located on a rescaled copy but cut from the full-size picture, so the output keeps
// the original resolution. Only the first rectangle, direction and angle of the cropper are used.
// A card is appended to `out` only when the answer is 1; every failure returns 0 before that.
int CCloudGeneral::CropVLCardByAutoCrop(unsigned char** rows, int width, int height, int bits, int kind,
                                        Images& out) {
    if (!rows || width <= 0 || height <= 0 || (bits != 8 && bits != 24)) return 0;
    CRawImage image;
    if (!image.Init(width, height, bits, 300)) return 0;
    const size_t rowBytes = size_t(width) * size_t(bits / 8);
    for (int y = 0; y < height; ++y) {
        if (!rows[y]) return 0;
        std::copy(rows[y], rows[y] + rowBytes, image.m_ppRows[y]);
    }
    const float scale = CropperScale(int64_t(width) * height, kind);
    CRawImage reduced(image);
    if (scale != 1.0f) CImageScale::ResizeImage(reduced, scale);
    CAutoCrop cropper;
    if (!cropper.AutoCrop(reduced, kind) || cropper.m_vecCropRect.empty()) return 0;
    const tagRECT r = cropper.m_vecCropRect.front();
    // Dividing by the factor undoes the resize: at 0.5, a left edge of 120 becomes 240.
    const tagRECT back{int64_t(r.left / scale), int64_t(r.top / scale), int64_t(r.right / scale),
                       int64_t(r.bottom / scale)};
    CRawImage card;
    if (!image.Crop(&card, back) || card.IsEmpty()) return 0;
    const int code = cropper.m_vecDirect.empty() ? 0 : cropper.m_vecDirect.front();
    int turn = 0;
    // Code 0, or no code at all, means the cropper gave no direction, so the text itself is asked;
    // if that fails, `turn` stays 0. Code 1 falls through both branches and leaves the card
    // unturned.
    if (code == 0) {
        CRawImage grey(card);
        if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
        // JudgeTextDirect expects one contiguous block, so the rows are copied out through their
        // pointers instead of passing the bitmap's own memory.
        std::vector<unsigned char> packed(size_t(grey.m_nWidth) * size_t(grey.m_nHeight));
        for (int y = 0; y < grey.m_nHeight; ++y)
            std::copy(grey.m_ppRows[y], grey.m_ppRows[y] + grey.m_nWidth, packed.begin() + ptrdiff_t(y) * grey.m_nWidth);
        JudgeTextDirect(packed.data(), grey.m_nWidth, grey.m_nHeight, 8, 1, turn);
    } else if (code >= 2 && code <= 4) {
        turn = code - 1;  // a quarter, a half or three quarters of a turn
    }
    if (turn != 0) card.RotateEx(nullptr, static_cast<unsigned long>(turn), 0.0, 0, 0, 0);
    const float angle = cropper.m_vecAngle.empty() ? 0.0f : cropper.m_vecAngle.front();
    // The fine skew is removed after the quarter turns. Angles under 0.017 (about 1 degree) are
    // ignored, and those over 0.3 (about 17 degrees) are not applied.
    if (std::fabs(angle) >= 0.017f && std::fabs(angle) <= 0.3f) card.RotateEx(nullptr, 0, angle, 1, 0, 0);
    out.push_back(card);
    return 1;
}

// Builds the input of CheckIsSingle from the member images: text lines of at least two characters
// and the rectangle around them. An empty binary image or no such line answers false, and the
// `vertical` result is dropped.
bool CCloudGeneral::CheckIsSingleEx() {
    CRawImage grey, binary;
    GetGrayBinImgDV(grey, binary);
    if (binary.IsEmpty()) return false;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    // The analysed area stays one pixel inside the image border.
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);
    TextLines lines;
    for (const auto& line : layout.m_vecLines)
        if (line.vecCharRect.size() >= 2) lines.push_back(line);
    if (lines.empty()) return false;
    tagRECT box = lines.front().rcLine;
    for (const auto& line : lines) box = UnionRect(box, line.rcLine);
    bool vertical = false;
    return CheckIsSingle(box, lines, vertical);
}
