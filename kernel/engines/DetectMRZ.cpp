#include "kernel/engines/DetectMRZ.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/log/StaticTime.h"
#include "kernel/engines/OcrRegionImage.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/preprocess/RotateImage.h"

namespace libRURuzuKernal {

namespace {

// The zone kernel loaded from the engine directory and set up for reading: true when ready.
bool PrepareZoneKernal() {
    std::string directory = CRecogUnitProcess::lpDir;
    if (KernalInit(CDetectMRZ::kKernalMainType, CDetectMRZ::kKernalSubType, directory.data()) != 0) return false;
    return KernalSetParameter(CDetectMRZ::kKernalMainType, CDetectMRZ::kKernalSubType, 0, 1) == 0;
}

// Byte j of a 1-bit row of width pixels with the bits past the width cleared.
unsigned char UsedBits(const unsigned char* row, int j, int width) {
    const int left = width - 8 * j;
    return left >= 8 ? row[j] : static_cast<unsigned char>(row[j] & (0xFF00 >> left));
}

// Black pixels of row y of a 1-bit image.
int64_t BlackInRow(const CRawImage& image, int y) {
    int64_t count = 0;
    const unsigned char* row = image.m_ppRows[y];
    for (int j = 0; j < (image.m_nWidth + 7) / 8; ++j) count += __builtin_popcount(UsedBits(row, j, image.m_nWidth));
    return count;
}

// Black pixels of every column of a 1-bit image.
std::vector<int64_t> BlackPerColumn(const CRawImage& image) {
    std::vector<int64_t> counts(static_cast<size_t>(image.m_nWidth) + 8, 0);
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        for (int j = 0; j < (image.m_nWidth + 7) / 8; ++j) {
            const unsigned bits = UsedBits(row, j, image.m_nWidth);
            if (bits == 0) continue;
            int64_t* column = &counts[8 * static_cast<size_t>(j)];
            for (int k = 0; k < 8; ++k) column[k] += (bits >> (7 - k)) & 1u;
        }
    }
    counts.resize(static_cast<size_t>(image.m_nWidth));
    return counts;
}

bool IsZoneCode(uint16_t code) {
    return (code >= L'0' && code <= L'9') || code == L'<' || (code >= L'A' && code <= L'Z');
}

}  // namespace

// ---- CDetectMRZ ----------------------------------------------------------------------------------

void CDetectMRZ::Binarise(CRawImage& image) {
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 8) image.GrayToBinary(nullptr, 6);
}

void CDetectMRZ::GreyAndBinary(CRawImage& image, CRawImage& grey, CRawImage& binary) {
    grey = CRawImage();
    if (image.m_nBitCount == 24) {
        image.TrueColorToGray(&grey, 0);
        grey.GrayToBinary(&binary, 6);
    } else if (image.m_nBitCount == 8) {
        image.GrayToBinary(&binary, 6);
    } else {
        binary = image;
    }
}

wchar_t CDetectMRZ::ZoneCandidate(const _OCR_RESULT& result) {
    for (uint16_t code : result.wCandidate)
        if (IsZoneCode(code)) return static_cast<wchar_t>(code);
    return static_cast<wchar_t>(result.wCandidate[0]);
}

int CDetectMRZ::Process(unsigned char** rows, int width, int height, int bitCount, wchar_t* buffer, int& length) {
    CStaticTime timer("CDetectMRZ::Process");
    if (!rows || !buffer || width <= 0 || height <= 0) return 0;
    if (bitCount != 1 && bitCount != 8 && bitCount != 24) return 0;
    CRawImage work;
    if (!work.Init(width, height, bitCount, 300)) return 0;
    for (int y = 0; y < height; ++y) {
        if (!rows[y]) return 0;
        std::memcpy(work.m_ppRows[y], rows[y], static_cast<size_t>(work.m_nRowBytes));
    }

    // The reading image starts as a copy of the working image and is turned and cut with it, so
    // the working image itself serves as the reading image.  Grey conversion goes pixel by pixel:
    // the grey copy made for the binarisation is also the reading image's grey, turned and cut
    // alike.  The working image is binarised once and the binary copy serves the skew, the border
    // and the lines (cropping a binarised image equals binarising the crop away from its edges);
    // both are made again only when the image is straightened.
    CRawImage grey, binary;
    GreyAndBinary(work, grey, binary);
    float angle = 0;
    CalculateSkewDetectMRZ(binary, angle);
    const float size = std::fabs(angle);
    // The straightened image is written beside the page rather than over it (no copy of the page).
    CRawImage straightened;
    CRawImage* page = &work;
    if (size >= 0.017f && size <= 0.3f) {
        work.RotateEx(&straightened, 0, angle, 1, 1, 1);
        page = &straightened;
        GreyAndBinary(*page, grey, binary);
    }

    const int turn = CRotateImage().AutoRotate(*page, 3);
    if (turn >= 1) {
        if (!grey.IsEmpty()) grey.Rotate(nullptr, static_cast<unsigned long>(turn), 0);
        binary.Rotate(nullptr, static_cast<unsigned long>(turn), 0);
    }
    // The reading image in the depth the reading step works in: grey for a colour image.
    CRawImage& reading = grey.IsEmpty() ? *page : grey;

    tagRECT border{0, 0, 0, 0};
    CalculateBlackBorderDetectMRZ(binary, border);
    if (border.right <= border.left || border.bottom <= border.top) return 0;
    CRawImage lineImage, readingCut;
    binary.Crop(&lineImage, border);
    reading.Crop(&readingCut, border);
    if (lineImage.IsEmpty() || readingCut.IsEmpty()) return 0;

    const CImageTool tool;
    std::vector<tagRECT> boxes, lines;
    tool.GetConnectedComponentEx(lineImage, tagRECT{0, 0, 0, 0}, boxes, 1);
    tool.CalWordLinePos(lineImage, boxes, lines);

    std::vector<std::vector<tagRECT>> lineBoxes;
    ScreenWordLineDetectMRZ(lineImage, lines, lineBoxes);
    if (lines.size() != 2) return 0;

    std::wstring text;
    if (RecogMRZDetectMRZ(readingCut, lines, lineBoxes, text) != 0) return 0;
    // Nothing read (no recogniser, or no dictionary): no zone, rather than an empty one.
    if (text.find_first_not_of(L"\r\n") == std::wstring::npos) return 0;
    ZeroForO(text);

    // The buffer holds length characters; the text needs one more for its terminator.
    const int needed = static_cast<int>(text.size());
    if (length <= needed) {
        length = needed;
        return -1;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[needed] = L'\0';
    length = needed;
    return 1;
}

void CDetectMRZ::ZeroForO(std::wstring& text) {
    const size_t breakAt = text.find(L"\r\n");
    if (breakAt == std::wstring::npos) return;
    const size_t second = breakAt + 2;
    const size_t size = text.size() - second;
    if ((size != 36 && size != 44) || breakAt != size) return;
    // Line 1 holds the document code, the issuing state and the names: letters and fillers only.
    std::replace(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(breakAt), L'0', L'O');
    // Line 2: check digits, birth and expiry dates and the final check digits are digits; the
    // nationality and the sex are letters.  The document number and optional data hold both.
    auto isDigitField = [size](size_t i) {
        return i == 9 || (i >= 13 && i <= 19) || (i >= 21 && i <= 27) || i == size - 1 || (size == 44 && i == 42);
    };
    auto isLetterField = [](size_t i) { return (i >= 10 && i <= 12) || i == 20; };
    for (size_t i = 0; i < size; ++i) {
        wchar_t& c = text[second + i];
        if (isDigitField(i) && c == L'O') c = L'0';
        if (isLetterField(i) && c == L'0') c = L'O';
    }
}

int CDetectMRZ::CalculateSkewDetectMRZ(CRawImage image, float& angle) {
    angle = 0;
    if (image.IsEmpty()) return 0;
    const int64_t w = image.m_nWidth, h = image.m_nHeight;
    CRawImage area;
    image.Crop(&area, tagRECT{w / 40, h / 20, 39 * w / 40, 49 * h / 50});
    if (area.IsEmpty()) return 0;
    Binarise(area);
    angle = static_cast<float>(area.CalculateSkew());
    return 1;
}

int CDetectMRZ::CalculateBlackBorderDetectMRZ(CRawImage image, tagRECT& rect) {
    rect = tagRECT{0, 0, 0, 0};
    if (image.IsEmpty()) return 0;
    Binarise(image);
    if (image.m_nBitCount != 1) return 0;
    const int w = image.m_nWidth, h = image.m_nHeight;
    const int64_t rowLimit = static_cast<int64_t>(w) * 3 / 4, columnLimit = static_cast<int64_t>(h) * 3 / 4;
    // The binarisation leaves the first and the last row white (it decides no pixel there): an
    // edge row counts as border when the row beside it does.
    auto rowIsBorder = [&](int y) {
        const int judged = h > 2 && y == 0 ? 1 : h > 2 && y == h - 1 ? h - 2 : y;
        return BlackInRow(image, y) >= rowLimit || BlackInRow(image, judged) >= rowLimit;
    };
    const std::vector<int64_t> columns = BlackPerColumn(image);
    auto columnIsBorder = [&](int x) { return columns[static_cast<size_t>(x)] >= columnLimit; };

    // The first index from `first` to `last` (inclusive, by step) that is not border; 0 when none is.
    auto firstInside = [](int first, int last, int step, auto isBorder) {
        for (int i = first; step > 0 ? i <= last : i >= last; i += step)
            if (!isBorder(i)) return i;
        return 0;
    };
    rect.top = firstInside(0, h - 1, 1, rowIsBorder);
    rect.bottom = firstInside(h - 1, 1, -1, rowIsBorder);
    rect.left = firstInside(0, w - 1, 1, columnIsBorder);
    rect.right = firstInside(w - 1, 1, -1, columnIsBorder);
    return 1;
}

int CDetectMRZ::ScreenWordLineDetectMRZ(CRawImage image, std::vector<tagRECT>& lines,
                                        std::vector<std::vector<tagRECT>>& boxes) {
    const int64_t H = image.m_nHeight, W = image.m_nWidth;
    boxes.clear();
    if (image.IsEmpty() || H <= 0 || W <= 0) {
        lines.clear();
        return 0;
    }
    const CImageTool tool;
    std::vector<tagRECT> kept;
    for (const tagRECT& line : lines) {
        const int64_t ratio = (line.bottom - line.top) * 10000 / H;
        if (ratio < 200 || ratio > 560) continue;

        // The band of a line that is still slightly turned cuts the characters at its ends; the
        // strip reaches a quarter of the band's height beyond it so that they stay whole.
        const int64_t margin = (line.bottom - line.top) / 4;
        const tagRECT band{line.left, std::max<int64_t>(line.top - margin, 0), line.right,
                           std::min<int64_t>(line.bottom + margin, H)};
        CRawImage strip;
        image.Crop(&strip, band);
        if (strip.IsEmpty()) continue;
        Binarise(strip);
        std::vector<tagRECT> components;
        tool.GetConnectedComponentEx(strip, tagRECT{0, 0, 0, 0}, components, 1);
        std::stable_sort(components.begin(), components.end(), sort_X);

        std::vector<tagRECT> chars;
        int64_t widthSum = 0, gapSum = 0;
        for (size_t i = 0; i < components.size(); ++i) {
            const tagRECT& c = components[i];
            const int64_t share = (c.right - c.left) * (c.bottom - c.top) * 10000 / (H * W);
            if (share < 2 || share > 11) continue;
            chars.push_back(c);
            widthSum += c.right - c.left;
            if (i + 1 < components.size()) gapSum += components[i + 1].left - c.right;
        }
        const int64_t n = static_cast<int64_t>(chars.size());
        const int64_t meanWidth = widthSum / std::max<int64_t>(n, 1);
        const int64_t meanGap = gapSum / ((n == 1 || n == 2) ? 1 : std::max<int64_t>(n - 1, 1));
        if (meanGap > 2 * meanWidth || n < 25 || n > 55) continue;
        kept.push_back(band);
        boxes.push_back(std::move(chars));
    }
    lines.swap(kept);
    return 0;
}

int CDetectMRZ::RecogMRZDetectMRZ(CRawImage image, std::vector<tagRECT>& lines,
                                  std::vector<std::vector<tagRECT>>& boxes, std::wstring& text) {
    if (boxes.size() != lines.size()) return -1;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 1) image.BinToGray(nullptr);

    const bool ready = !image.IsEmpty() && PrepareZoneKernal();
    std::wstring read;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) read += L"\r\n";
        const tagRECT& line = lines[l];
        for (const tagRECT& box : boxes[l]) {
            tagRECT r{std::max<int64_t>(box.left + line.left, 0), std::max<int64_t>(box.top + line.top, 0),
                      std::min<int64_t>(box.right + line.left, image.m_nWidth),
                      std::min<int64_t>(box.bottom + line.top, image.m_nHeight)};
            _OCR_RESULT result{};
            if (ready && r.left < r.right && r.top < r.bottom) {
                const OCR_REGION region = OcrRegionOf(image, r);
                KernalRecogChar(&region, &result);
            }
            const wchar_t code = ZoneCandidate(result);
            if (code != 0) read += code;
        }
    }
    text = read;
    return 0;
}

}  // namespace libRURuzuKernal
