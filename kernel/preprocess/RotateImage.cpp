/*
 * Finds how far a page is turned from upright and turns it back in place. AutoRotate settles a
 * quarter turn first, through CJudgeLayMode, and then a half turn: InitImage makes a grey image,
 * its half-turned twin and a binary image, boxes from the binary are merged and chained to text
 * lines, and characters read at those boxes in both grey images vote. The three prepared images
 * must share one size, because a box found in one is used in the others. CRotateEx turns by a
 * configured option without judging, and CAutoRotateInTemplate lets AutoRotate judge a copy and
 * repeats its turn on the full image.
 */
#include "kernel/preprocess/RotateImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/log/StaticTime.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/flow/Recog.h"
#include "kernel/preprocess/JudgeLayMode.h"
#include "kernel/preprocess/OrientationVote.h"
#include "kernel/preprocess/ResizeSteps.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

namespace {

// Rotation options of CRawImage::Rotate.
constexpr unsigned long kClockwise = 1, kHalfTurn = 2;

// The null target makes the image its own destination, so the caller's pixels are replaced.
void Turn(CRawImage& image, unsigned long option) { image.Rotate(nullptr, option, 0); }

// Whether characters can be read at all: the general recogniser loads from the engine directory.
bool CanReadCharacters() { return COcrEngine::LoadOneKenal(1, 7, CRecog::lpInstallDir) == 0; }

// Reads one character of a grey image with the general recogniser; an empty result when it
// cannot (no kernel, an empty rectangle).
void ReadCharacter(CRecog& reader, const CRawImage& grey, const tagRECT& rect, _OCR_RESULT& result) {
    result = _OCR_RESULT{};
    // Cleared again on failure, so nothing the call may have written can vote; the zero code left
    // behind counts as a look-alike and the character is dropped.
    if (reader.RecogCharEx(const_cast<CRawImage*>(&grey), result, rect) != 0) result = _OCR_RESULT{};
}

// Rectangles of every component of a 1-bit image (the image tool's analysis, nothing erased).
std::vector<tagRECT> Components(CRawImage& binary) {
    std::vector<tagRECT> boxes;
    CImageTool().GetConnectedComponentEx(binary, tagRECT{}, boxes, 1);
    return boxes;
}

}  // namespace

// ---- CRotateImage ------------------------------------------------------------------------------

bool CRotateImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRotateImage)) return false;
    m_bRotate = xmlread::NonZero(xml, attrN_bRotate);
    GetProcessRect(xml);
    return true;
}

int CRotateImage::Process(CRawImage& image) {
    CStaticTime timer("CRotateImage::Process");
    return AutoRotate(image, 3);
}

int CRotateImage::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    // With a refused index no image is filled or marked.
    if (!InSet(images, index)) return 1;
    for (size_t i = 0; i < images.size(); ++i) {
        // An image marked by an earlier call is passed over, otherwise a second call would judge
        // and turn it again.
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        images[i].FillWorkImage();
        if (m_bRotate) AutoRotate(images[i].m_WorkImage, 3);
        // Marked even when m_bRotate is off, since the filled work image is then the step's whole
        // result.
        MarkHandled(static_cast<int>(i));
    }
    return 0;
}

int CRotateImage::AutoRotate(CRawImage& image, int type) {
    CStaticTime timer("CRotateImage::AutoRotate");
    if (image.IsEmpty()) return -1;
    int result = 0;
    if (type != 2) {
        // The quarter turn is made at once, not just noted, because the half-turn stage below
        // looks for horizontal rows of characters in the same image. Type 2 skips this and relies
        // on the rows being horizontal already.
        if (CJudgeLayMode().JudgeLayMode(image) == 1) {
            Turn(image, kClockwise);
            result = 1;
        }
        if (type == 1) return result;
    }
    // Without a reader no character votes and the stage cannot turn the image: its components and
    // text lines would serve nothing.
    if (!CanReadCharacters()) {
        // Drops the lines kept from an earlier call, as none are built on this path.
        m_vecTextLines.clear();
        return result;
    }
    CRawImage grey, grey180, binary;
    InitImage(image, grey, grey180, binary);
    // The image is already turned when this returns true; only the answer is completed here, so 1
    // + 2 = 3 reports both turns.
    if (Auto180Rotate(image, grey, grey180, binary)) result += 2;
    return result;
}

// Builds the three images for the half-turn vote and leaves the caller's image unchanged. The
// pixel count picks the way: 1200 x 900 = 1,080,000 in 24-bit is converted directly, 900 x 700 =
// 630,000 is first enlarged with factor 1.5, and 600 x 800 = 480,000 with factor 2.
int CRotateImage::InitImage(const CRawImage& image, CRawImage& grey, CRawImage& grey180, CRawImage& binary) {
    const int64_t pixels = static_cast<int64_t>(image.m_nWidth) * image.m_nHeight;
    if (pixels > 799999 && image.m_nBitCount == 24) {
        // Not enlarged: the grey image is converted straight from the caller's pixels.
        const_cast<CRawImage&>(image).TrueColorToGray(&grey, 0);
        grey.Rotate(&grey180, kHalfTurn, 0);
        grey.GrayToBinary(&binary, 8);
        binary.binClose(nullptr, 3, 5);
        return 0;
    }
    // The enlargement works in place, so it needs a copy; the caller still has to turn its image
    // at the old size.
    CRawImage copy(image);
    // ResizeImage changes 8- and 24-bit images only, so a 1-bit image keeps its size whatever its
    // pixel count.
    if (pixels <= 799999) CReSizeImage().ResizeImage(copy, pixels < 500000 ? 2.0f : 1.5f);
    switch (copy.m_nBitCount) {
        case 1:
            binary = copy;
            copy.BinToGray(&grey);
            grey.Rotate(&grey180, kHalfTurn, 0);
            return 0;
        // Converted in place, which leaves the copy 8-bit and fit for the next case.
        case 24: copy.TrueColorToGray(nullptr, 0); [[fallthrough]];
        case 8:
            grey = copy;
            grey.Rotate(&grey180, kHalfTurn, 0);
            grey.GrayToBinary(&binary, 8);
            binary.binClose(nullptr, 3, 5);
            return 0;
        default: return 0;
    }
}

// Merging has to come before the line search, as overlapping pieces of one character would
// otherwise stand as neighbours in a line. If the lines give no clear answer, the merged
// components vote without regard to lines.
bool CRotateImage::Auto180Rotate(CRawImage& image, CRawImage& grey, CRawImage& grey180, CRawImage& binary) {
    std::vector<tagRECT> components;
    CalculateCCN(binary, components);
    MergeCharVertical(components);
    std::vector<std::vector<tagRECT>> lines;
    GenerateTextLines(binary, components, lines);
    bool upsideDown = false;
    if (!Evaluate180OrientationByTextLines(grey, grey180, lines, upsideDown))
        Evaluate180OrientationByCCN(grey, grey180, components, upsideDown);
    // These rectangles are in the coordinates of the prepared images before any half turn; after
    // an enlargement they do not match the pixels of the caller's image.
    m_vecTextLines = lines;
    if (upsideDown) Turn(image, kHalfTurn);
    return upsideDown;
}

// Keeps boxes shaped and placed like characters and appends them to components. On a 2000 x 1500
// image a box must lie between rows 30 and 1470 and at least 10 pixels from the sides. A 40 x 50
// box passes; 160 x 50 fails because 3 * 50 is not above 160, and 8 x 50 fails because 5 * 8 is
// below 50.
int CRotateImage::CalculateCCN(CRawImage& binary, std::vector<tagRECT>& components) {
    const int64_t W = binary.m_nWidth, H = binary.m_nHeight;
    for (const tagRECT& b : Components(binary)) {
        const int64_t w = b.right - b.left, h = b.bottom - b.top, area = w * h;
        if (area >= 10 && area <= 15000 && b.top >= H / 50 && b.bottom <= 49 * H / 50 && b.left >= 10 &&
            b.right <= W - 10 && b.top >= 10 && b.bottom <= H - 10 && 3 * w <= W && 3 * h <= H && 3 * h > w &&
            5 * w >= h)
            components.push_back(b);
    }
    return 1;
}

// Selects with side margins of a fiftieth and sizes up to half the image, and also blanks the
// rejected boxes in binary, so the image is changed. The caller must initialise box, since it is
// only widened: starting from all zeros, left and top could not rise above 0.
int CRotateImage::CalculateCCNEx(CRawImage& binary, std::vector<tagRECT>& components, tagRECT& box) {
    const int64_t W = binary.m_nWidth, H = binary.m_nHeight;
    std::vector<tagRECT> rejected;
    for (const tagRECT& b : Components(binary)) {
        // The width is tested before the division h / w. That division is whole: 79 / 20 gives 3
        // and passes, 80 / 20 gives 4 and fails.
        const int64_t w = b.right - b.left, h = b.bottom - b.top;
        if (b.top >= H / 50 && b.bottom <= 49 * H / 50 && b.left >= W / 50 && b.right <= 49 * W / 50 && 2 * w <= W &&
            2 * h <= H && 2 * h > w && w > 0 && h / w < 4 && w * h <= 15000) {
            box.left = std::min(box.left, b.left);
            box.top = std::min(box.top, b.top);
            box.right = std::max(box.right, b.right);
            box.bottom = std::max(box.bottom, b.bottom);
            components.push_back(b);
        } else {
            rejected.push_back(b);
        }
    }
    for (const tagRECT& r : rejected) EraseBlackRect(binary, r);
    return 1;
}

void CRotateImage::EraseBlackRect(CRawImage& binary, const tagRECT& rect) { CImageTool().EraseBlackRect(binary, rect); }

// Grows box i to cover box j and removes j, so indices after j move down by one. Needs i <= j <
// size, else it returns 0 and changes nothing. The reference to box i outlives the erase because i
// lies before j.
int CRotateImage::MergeChar(std::vector<tagRECT>& boxes, int i, int j) {
    if (i < 0 || i > j || static_cast<size_t>(j) >= boxes.size()) return 0;
    if (i == j) return 1;
    tagRECT& a = boxes[i];
    const tagRECT b = boxes[j];
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
    boxes.erase(boxes.begin() + j);
    return 1;
}

// Joins boxes until no two overlap, whichever way they lie. {0,0,10,10} and {8,5,20,15} share 2 x
// 5 pixels and become {0,0,20,15}; boxes that merely touch stay apart. Passes repeat because a box
// that grew later in the list may now reach one already passed. Each join removes a box, so the
// loop ends.
int CRotateImage::MergeCharVertical(std::vector<tagRECT>& components) {
    if (components.size() < 2) return 1;
    bool merged = true;
    while (merged) {
        merged = false;
        size_t c = 0;
        while (c < components.size()) {
            const tagRECT& box = components[c];
            if (box.right - box.left < 1 || box.bottom - box.top < 1) {
                // The erase brings the next box to position c, hence no step forward.
                components.erase(components.begin() + c);
                continue;
            }
            bool joined = false;
            for (size_t k = c + 1; k < components.size(); ++k) {
                const tagRECT& o = components[k];
                if (std::min(box.right, o.right) - std::max(box.left, o.left) > 0 &&
                    std::min(box.bottom, o.bottom) - std::max(box.top, o.top) > 0) {
                    MergeChar(components, static_cast<int>(c), static_cast<int>(k));
                    joined = merged = true;
                    // The erase made the reference o invalid, so the search must stop; c stays,
                    // and the grown box is compared again with all boxes after it.
                    break;
                }
            }
            if (!joined) ++c;
        }
    }
    return 1;
}

int CRotateImage::GenerateTextLines(CRawImage& image, std::vector<tagRECT>& components,
                                    std::vector<std::vector<tagRECT>>& lines) {
    std::vector<tagRECT> bands;
    CalWordLinePos(image, components, bands);
    for (const tagRECT& band : bands) CalCurTextLine(band, components, lines);
    // Longest lines first, so the vote begins with the line that offers the most characters and
    // may end there. The stable sort keeps equal lines in band order.
    std::stable_sort(lines.begin(), lines.end(), sort_knnc);
    return 1;
}

// Builds a row profile in which each component weighs most at its middle row. A box from 10 to 20
// adds 0 at row 10, 1 at row 15 and 0.2 at row 19, so rows where many middles meet stand out as
// peaks. An image without height yields no bands.
int CRotateImage::CalWordLinePos(CRawImage& image, const std::vector<tagRECT>& components, std::vector<tagRECT>& bands) {
    const int H = image.m_nHeight;
    if (H <= 0) return 1;
    std::vector<double> profile(static_cast<size_t>(H), 0.0);
    for (const tagRECT& b : components) {
        const int64_t t = b.top, bottom = b.bottom, h = bottom - t;
        const float span = h < 2 ? 1.0f : static_cast<float>(h);
        // Clamped to the image, as the profile has just H entries.
        for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(bottom, H); ++y)
            profile[y] += 1.0 - static_cast<float>(std::llabs(t + bottom - 2 * y)) / span;
    }
    // Median smoothing and the band scan are the image tool's.
    return CImageTool().CalWordLinePos(profile.data(), H, image.m_nWidth, bands);
}

int CRotateImage::mid(int a, int b, int c) { return CImageTool::mid(a, b, c); }

// Tells whether next continues the line after last, measured by the height of last. At height 50,
// next must be 41 to 59 high, start less than 60 pixels after last ends, and have its middle less
// than 10 away. An overlap gives a negative gap and passes that test. Below height 5 the tolerance
// is 0 and nothing matches.
bool CRotateImage::IsValidNNC(const tagRECT& last, const tagRECT& next) {
    const int64_t hL = last.bottom - last.top, hJ = next.bottom - next.top;
    const int64_t fifth = hL / 5;
    return std::llabs(hL - hJ) < fifth && next.left - last.right < static_cast<int64_t>(1.2 * hL) &&
           std::llabs((next.top + next.bottom) / 2 - (last.top + last.bottom) / 2) < fifth;
}

// Takes the components that overlap the band, orders them from left to right and cuts the chain
// wherever a neighbour does not fit. A component reaching into two bands can enter lines of both.
int CRotateImage::CalCurTextLine(tagRECT band, const std::vector<tagRECT>& components,
                                 std::vector<std::vector<tagRECT>>& lines) {
    std::vector<tagRECT> inside;
    for (const tagRECT& b : components)
        if (std::max(b.left, band.left) < std::min(b.right, band.right) &&
            std::max(b.top, band.top) < std::min(b.bottom, band.bottom))
            inside.push_back(b);
    if (inside.empty()) return 0;
    std::stable_sort(inside.begin(), inside.end(), sort_x);
    std::vector<tagRECT> line;
    auto close = [&] {
        // A lone box is dropped: it has no neighbour to confirm that it is part of a text line.
        if (line.size() >= 2) lines.push_back(line);
        line.clear();
    };
    for (const tagRECT& b : inside) {
        if (!line.empty() && !IsValidNNC(line.back(), b)) close();
        line.push_back(b);
    }
    close();
    return 1;
}

bool CRotateImage::IsEngDigChar(uint16_t c) { return orientation::IsEngDigChar(c); }

bool CRotateImage::IsChineseChar(uint16_t c) { return orientation::IsChineseChar(c); }

bool CRotateImage::IsLookAlike(uint16_t c) { return orientation::InSet(c, orientation::kLookAlikes); }

// Reads each box both ways up and keeps the pair only if neither reading is a look-alike. Both
// lists therefore grow together, and entry k of each is the same character.
int CRotateImage::RecognizeSingleLine(const CRawImage& grey, const CRawImage& grey180, const std::vector<tagRECT>& rects,
                                      std::vector<_OCR_RESULT>& upright, std::vector<_OCR_RESULT>& turned) {
    CRecog reader;
    const int64_t W = grey.m_nWidth, H = grey.m_nHeight;
    for (const tagRECT& r : rects) {
        _OCR_RESULT first{};
        ReadCharacter(reader, grey, r, first);
        if (IsLookAlike(first.wCandidate[0])) continue;
        _OCR_RESULT second{};
        // The half turn mirrors both axes, so left and right swap roles. With W = 1000, a box from
        // 100 to 140 becomes 860 to 900; no -1 is needed because the right and bottom edges are
        // exclusive.
        ReadCharacter(reader, grey180, tagRECT{W - r.right, H - r.bottom, W - r.left, H - r.top}, second);
        if (IsLookAlike(second.wCandidate[0])) continue;
        upright.push_back(first);
        turned.push_back(second);
    }
    return 1;
}

bool CRotateImage::EvaluateOrientationBySingleLine(const std::vector<_OCR_RESULT>& upright,
                                                   const std::vector<_OCR_RESULT>& turned, bool& upsideDown) {
    return orientation::SingleLine(upright, turned, upsideDown);
}

int CRotateImage::CaculateOrientationWeight(const std::vector<_OCR_RESULT>& upright,
                                            const std::vector<_OCR_RESULT>& turned, int& uprightWeight,
                                            int& turnedWeight) {
    orientation::Weights(upright, turned, uprightWeight, turnedWeight);
    return 1;
}

// True means the question is settled, not that the page is upside down; that is in upsideDown. One
// line may settle it alone, otherwise the weights decide after the last line.
bool CRotateImage::Evaluate180OrientationByTextLines(const CRawImage& grey, const CRawImage& grey180,
                                                     const std::vector<std::vector<tagRECT>>& lines, bool& upsideDown) {
    if (lines.empty()) return false;
    int up = 0, down = 0;
    for (const std::vector<tagRECT>& line : lines) {
        std::vector<_OCR_RESULT> upright, turned;
        RecognizeSingleLine(grey, grey180, line, upright, turned);
        if (EvaluateOrientationBySingleLine(upright, turned, upsideDown)) return true;
        CaculateOrientationWeight(upright, turned, up, down);
    }
    if (up < down) upsideDown = true;
    // Weights of 4 or less on both sides are too thin to trust, so the caller goes on to the
    // components. 2 against 5 settles for a half turn, 6 against 2 for none.
    return up > 4 || down > 4;
}

// The last resort: all components are read as one list and only the weights count. With equal
// weights upsideDown keeps the value passed in.
int CRotateImage::Evaluate180OrientationByCCN(const CRawImage& grey, const CRawImage& grey180,
                                              const std::vector<tagRECT>& components, bool& upsideDown) {
    std::vector<_OCR_RESULT> upright, turned;
    RecognizeSingleLine(grey, grey180, components, upright, turned);
    int up = 0, down = 0;
    CaculateOrientationWeight(upright, turned, up, down);
    if (up < down) upsideDown = true;
    return 1;
}

// ---- CRotateEx ---------------------------------------------------------------------------------

bool CRotateEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRotateEx)) return false;
    m_nRotateType = xmlread::Int(xml, attrN_nRotateType);
    GetProcessRect(xml);
    return true;
}

int CRotateEx::Process(CRawImage& image) {
    CStaticTime timer("CRotateEx::Process");
    // No pixels means nothing to turn and is not reported as an error; otherwise the answer is
    // that of the rotation.
    if (image.IsEmpty()) return 0;
    return image.Rotate(nullptr, static_cast<unsigned long>(m_nRotateType), 0);
}

int CRotateEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled);
}

// ---- CAutoRotateInTemplate ---------------------------------------------------------------------

bool CAutoRotateInTemplate::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoRotateInTemplate)) return false;
    // Passed to AutoRotate as the kind of judgement, not as a rotation option as in CRotateEx; 0
    // therefore judges both turns.
    m_nRotateType = xmlread::Int(xml, mark_nRotateType);
    return true;
}

int CAutoRotateInTemplate::Process(CRawImage& image) {
    if (image.IsEmpty()) return -1;
    // A large image is judged on a block-averaged copy (a resize by a fraction would leave none).
    const int64_t pixels = static_cast<int64_t>(image.m_nWidth) * image.m_nHeight;
    CRawImage copy;
    // 2000 x 1500 = 3,000,000 pixels is judged at half size, 2048 x 1536 = 3,145,728 at a quarter.
    if (pixels >= 1010000) image.ReduceImage(&copy, pixels >= 3010000 ? 4 : 2);
    if (copy.IsEmpty()) copy = image;  // small, or a depth the reduction does not take
    const int r = CRotateImage().AutoRotate(copy, m_nRotateType);
    // Covers both 0, already upright, and -1, no pixels.
    if (r < 1) return -1;
    // AutoRotate turned just the copy, so its turns are repeated here on the full-size image; 3
    // makes both.
    if (r & 1) Turn(image, kClockwise);
    if (r & 2) Turn(image, kHalfTurn);
    return 0;
}

int CAutoRotateInTemplate::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    // The result is dropped, so the caller gets 1 even if no image was turned.
    RunEach(images, index, Fill::WhenHandled);
    return 1;
}

}  // namespace libRURuzuKernal
