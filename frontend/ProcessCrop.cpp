// Cropping and rotation of the image set: the automatic crop through the image-processing side,
// the orientation judgement, the three brightness-edge crops of scanned pages and the choice among
// them, the minimum-size resize, and the multi-light passport reader's crop from its infrared
// image.  Every operation works on the colour images; the next recognition refreshes the work
// images from them.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/log/StaticTime.h"
#include "frontend/Process.h"
#include "ipapi/ImageProcess.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/preprocess/CropSteps.h"
#include "kernel/preprocess/RotateImage.h"

using libRURuzuKernal::CStaticTime;

namespace {

// Brightness measures of a grey image.  Blocks and rows are clipped to the image (the walks
// below reach past its edges for some sizes); an empty block measures 0.
class Brightness {
public:
    // Only 24-bit input is turned grey. An image left at a depth other than 8 makes Block and Row
    // answer 0, so the walks then find no edges.
    explicit Brightness(const CRawImage& source) : m_grey(source) {
        if (m_grey.m_nBitCount == 24) m_grey.TrueColorToGray(nullptr, 0);
    }
    int W() const { return m_grey.m_nWidth; }
    int H() const { return m_grey.m_nHeight; }
    // The far ends x + w and y + h are exclusive and are taken before clipping, so a block that
    // starts left of the image loses width: x = -3 with w = 8 measures columns 0 to 4.
    float Block(int64_t x, int64_t y, int64_t w, int64_t h) const {
        const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
        const int64_t x1 = std::min<int64_t>(x + w, W()), y1 = std::min<int64_t>(y + h, H());
        float mean = 0;
        if (x1 <= x0 || y1 <= y0 || m_grey.m_nBitCount != 8) return 0;
        m_tool.HistogramAnalysisAverage(m_grey.m_ppRows, static_cast<int>(x0), static_cast<int>(y0),
                                        static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), mean);
        return mean;
    }
    // Takes two column positions, not a start and a width as Block does. The second is held to the
    // last column, and a range that shrinks to one column or less measures 0.
    float Row(int64_t r, int64_t x1, int64_t x2) const {
        if (r < 0 || r >= H() || m_grey.m_nBitCount != 8) return 0;
        const int64_t a = std::max<int64_t>(x1, 0), b = std::min<int64_t>(x2, W() - 1);
        float mean = 0;
        if (a >= b) return 0;
        m_tool.LineAnalysisAverage(m_grey.m_ppRows, static_cast<int>(r), static_cast<int>(a), static_cast<int>(b),
                                   mean);
        return mean;
    }

private:
    CRawImage m_grey;
    libRURuzuKernal::CImageTool m_tool;
};

// The "jump" rule of the edge walks: a dark band followed by a brighter one.
struct JumpEdge {
    // Brightness of the area taken as the page. It stays fixed for the whole crop.
    float ref;
    // Strongest jump so far. It is carried over when one JumpEdge serves several walks, so a later
    // side must beat the jumps of the earlier ones or keep its default position.
    float best = 0;
    // Call it with neighbouring bands in walking order. With ref 180, prev 60 and cur 110 the jump
    // of 50 is accepted and stored; a later 70 to 115 is only 45 and is refused. A true answer
    // tells the caller to record its position.
    bool Step(float prev, float cur) {
        if (prev < 100 && cur - prev > best && ref - prev > 30) {
            best = cur - prev;
            return true;
        }
        return false;
    }
};

// Widens the detected corners (TL, TR, BL, BR) by 15 pixels outward inside the image.
void WidenCorners(int* c, int width, int height) {
    // Even indices hold x and odd ones y, so c[0], c[1] is the top left and c[6], c[7] the bottom
    // right. The upper limits are width and height themselves: in a 1000 wide image a right corner
    // at 990 becomes 1000.
    c[0] = std::max(c[0] - 15, 0);
    c[1] = std::max(c[1] - 15, 0);
    c[3] = std::max(c[3] - 15, 0);
    c[4] = std::max(c[4] - 15, 0);
    c[2] = std::min(c[2] + 15, width);
    c[6] = std::min(c[6] + 15, width);
    c[5] = std::min(c[5] + 15, height);
    c[7] = std::min(c[7] + 15, height);
}

// The differences are widened to double before multiplying, so large coordinates cannot overflow
// int. The result is cut, not rounded: (0,0) to (10,10) gives 14.
int Length(int x0, int y0, int x1, int y1) {
    return static_cast<int>(std::sqrt(static_cast<double>(x1 - x0) * (x1 - x0) + static_cast<double>(y1 - y0) * (y1 - y0)));
}

}  // namespace

// Kinds 1 and 2 hand back the answer of the step they call: 1 after a pass over the set, 0 when it
// was refused. Kind 3 and unknown kinds do no work.
int CProcess::ProcessImage(int kind) {
    switch (kind) {
    case 1: return AutoCropImage(2);
    case 2: return RotateImage();
    case 3: return 0;
    default: return 1;
    }
}

// Each image is searched and cut by itself, so the images may end up with different sizes. The
// answer is 1 once the pass has run, even if no image was cut.
int CProcess::AutoCropImage(int type) {
    CStaticTime timer(std::string("CProcess::AutoCropImage"));
    const int kind = libRURuzuKernal::CropperKind(type);
    if (kind < 0 || !m_bImageLoaded || m_vecImage.empty()) return 0;
    // This comes after the checks, so a refused request leaves the hand-region setting and the
    // image serial as they were.
    HandRegionSet(false);
    NewImageSerial();
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        CRawImage copy = entry.m_ColorImage;
        if (copy.IsEmpty()) continue;
        if (type == 2) m_gImageProcess.SetTiltCorrectionInfo(0.005f, 0.3f, 1, 1);
        // The negative start means that a detector call which leaves the count alone is treated as
        // having found nothing.
        int count = -1;
        bool flag = false;
        m_gImageProcess.AutoCropImage(copy.m_ppRows, copy.m_nWidth, copy.m_nHeight, copy.m_nBitCount, kind, count,
                                      flag);
        if (count < 1) continue;
        int l = 0, t = 0, r = 0, b = 0, direction = 0;
        float angle = 0;
        // Only the first region found is used. Its direction and angle are fetched because the
        // call delivers them, but the cut is a plain upright rectangle.
        m_gImageProcess.GetCropRegion(0, l, t, r, b, direction, angle);
        CRawImage cut;
        copy.Crop(&cut, tagRECT{l, t, r, b});
        // An empty cut leaves the image as it was instead of wiping it.
        if (!cut.IsEmpty()) entry.m_ColorImage = cut;
    }
    return 1;
}

int CProcess::RotateImage() {
    CStaticTime timer(std::string("CProcess::RotateImage"));
    if (!m_bImageLoaded || m_vecImage.empty()) return 0;
    HandRegionSet(false);
    NewImageSerial();
    libRURuzuKernal::CRotateImage rotator;
    // The orientation is judged once, on the first image, and the answer is applied to the rest.
    // The loop below starts at index 1 because the first image was handed to the rotator itself.
    const int code = rotator.AutoRotate(m_vecImage.front().m_ColorImage, 3);
    // Here the answer goes to Rotate unchanged as its turn code. With another answer the remaining
    // images stay as they are, and the method still returns 1.
    if (code >= 1 && code <= 3) {
        for (size_t i = 1; i < m_vecImage.size(); ++i) {
            CRawImage& image = m_vecImage[i].m_ColorImage;
            if (!image.IsEmpty()) image.Rotate(nullptr, static_cast<unsigned long>(code), 0);
        }
    }
    return 1;
}

bool CProcess::AutoRotateImage(int mode) {
    CStaticTime timer(std::string("CProcess::AutoRotateImage"));
    if (!m_bImageLoaded || m_vecImage.empty()) return false;
    HandRegionSet(false);
    NewImageSerial();
    libRURuzuKernal::CRotateImage rotator;
    const int answer = rotator.AutoRotate(m_vecImage.front().m_ColorImage, mode);
    for (size_t i = 1; i < m_vecImage.size(); ++i) {
        CRawImage& image = m_vecImage[i].m_ColorImage;
        if (image.IsEmpty()) continue;
        // Unlike RotateImage, the answer is read as two separate turns: 1 means turn code 1, 2
        // means turn code 2, and 3 means code 1 followed by code 2, never Rotate's own code 3.
        if (answer == 1 || answer == 3) image.Rotate(nullptr, 1, 0);
        if (answer == 2 || answer == 3) image.Rotate(nullptr, 2, 0);
    }
    return true;
}

// ---- Brightness-edge crops ---------------------------------------------------------------------

int CProcess::SpecialAutoCropImage() { return SpecialAutoCropImageEx(0); }

int CProcess::SpecialAutoCropImageEx() {
    if (!m_bImageLoaded || m_vecImage.empty()) return 0;
    HandRegionSet(false);
    NewImageSerial();
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        CRawImage out;
        // The crop fills its output with the source before it measures anything, so an image in
        // which it cannot cut comes back whole and can be stored without a check.
        SpecialCropImageEx(entry.m_ColorImage, out);
        entry.m_ColorImage = out;
    }
    return 1;
}

int CProcess::SpecialAutoCropImageEx(int kind) {
    // Kind 3 skips the page judgement and goes straight to SpecialCropImageEx3. Kind 0 judges the
    // first image and uses the verdict for the whole set.
    if (kind != 0 && kind != 3) return 0;
    if (!m_bImageLoaded || m_vecImage.empty()) return 0;
    HandRegionSet(false);
    NewImageSerial();
    bool plain = false;
    if (kind == 0) {
        // The lower right corner region: mostly white after binarisation means a plain page.
        const CRawImage& first = m_vecImage.front().m_ColorImage;
        CRawImage region, grey, binary, back;
        CRawImage source = first;
        source.Crop(&region, tagRECT{1102, 878, first.m_nWidth - 1, first.m_nHeight - 1});
        // If the crop yields no region, plain stays false and SpecialCropImageEx3 is chosen.
        if (!region.IsEmpty()) {
            grey = region;
            if (grey.m_nBitCount == 24) grey.TrueColorToGray(nullptr, 0);
            grey.GrayToBinary(&binary, 6);
            binary.BinToGray(&back);
            int64_t white = 0;
            for (int y = 0; y < back.m_nHeight; ++y)
                for (int x = 0; x < back.m_nWidth; ++x) white += back.m_ppRows[y][x] == 255 ? 1 : 0;
            // Doubling the count avoids a division. More than half must be white: a region of 100
            // by 50 needs at least 2501 of its 5000 pixels.
            plain = white * 2 > static_cast<int64_t>(back.m_nWidth) * back.m_nHeight;
        }
    }
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        CRawImage out;
        if (plain)
            SpecialCropImage(entry.m_ColorImage, out);
        else
            SpecialCropImageEx3(entry.m_ColorImage, out);
        entry.m_ColorImage = out;
    }
    return 1;
}

// Finds top, bottom, right and left in that order, because the two side walks measure only between
// the rows already found. It answers 1 on every path; success shows only in dest.
int CProcess::SpecialCropImageEx3(const CRawImage& source, CRawImage& dest) {
    dest = source;
    const Brightness m(source);
    const int64_t W = m.W(), H = m.H();
    if (W < 1 || H < 1) return 1;
    // The reference covers columns from 35 to 85 percent of the width, and the rows below the
    // first tenth.
    JumpEdge jump{m.Block(35 * W / 100, H / 10, W / 2, 9 * H / 10)};

    int64_t top = 0;
    float prev = m.Block(35 * W / 100, 0, W / 2, 3);
    for (int64_t y = 0; y < 3 * H / 5; y += 3) {
        const float cur = m.Block(35 * W / 100, y, W / 2, 3);
        // y is the first row of the brighter band, so the dark band above it is left out. The
        // first pass compares the band at row 0 with itself and cannot trigger.
        if (jump.Step(prev, cur)) top = y;
        prev = cur;
    }
    int64_t bottom = 98 * H / 100;
    int64_t y = 98 * H / 100 - 3;
    prev = m.Block(4 * W / 10, y, 45 * W / 100, 3);
    for (; y > 2 * H / 5; y -= 3) {
        const float cur = m.Block(4 * W / 10, y - 3, 45 * W / 100, 3);
        // Walking upward, prev is the band that starts at y and cur the one above it, so y is the
        // row where the two meet. For a height of 1000 the walk starts with the band at 977.
        if (jump.Step(prev, cur)) bottom = y;
        prev = cur;
    }
    int64_t right = 98 * W / 100;
    int64_t x = 98 * W / 100 - 3;
    // If the top and bottom walks have crossed, these blocks are empty and measure 0. No jump is
    // seen then, and right keeps its default.
    prev = m.Block(x, top, 3, bottom - top);
    for (; x >= 85 * W / 100; x -= 3) {
        const float cur = m.Block(x - 3, top, 3, bottom - top);
        if (jump.Step(prev, cur)) right = x;
        prev = cur;
    }
    const float a = m.Block(46 * W / 100, top, 38 * W / 100, bottom - top);
    const float b = m.Block(33 * W / 100, top, 15 * W / 100, bottom - top);
    // Compares the brightness of the right part (a) with the left part (b). With a height of 1000,
    // a = 170, b = 150 and 750 rows between the edges, the page is tall and the left walk starts
    // at 10 percent. With only 600 rows it starts at 24 percent, and with a = 210 at 33 percent.
    const bool tall = a - b < 50 && bottom - top > 70 * H / 100;
    const int64_t start = tall ? 10 * W / 100 : (a - b >= 50 ? 33 * W / 100 : 24 * W / 100);
    int64_t left = start;
    prev = m.Block(start, top, 1, bottom - top);
    float best = jump.best;
    for (x = start; x <= 3 * W / 5; ++x) {
        const float cur = m.Block(x, top, 1, bottom - top);
        const float diff = std::fabs(cur - prev);
        // This walk goes column by column and does not use Step, since it also accepts a change
        // that starts from a column more than 30 brighter than the reference, and changes in
        // either direction. The limit still starts from the best jump of the other three walks.
        if ((prev < 100 && diff > best && jump.ref - prev > 30) || (diff > best && prev - jump.ref > 30)) {
            left = x;
            best = diff;
        }
        prev = cur;
    }
    CRawImage cut;
    dest.Crop(&cut, tagRECT{left, top, right, bottom});
    if (cut.IsEmpty()) return 1;
    // The turn must come before the next test, which reads the width and height of the turned cut.
    if (cut.m_nHeight > cut.m_nWidth) cut.Rotate(nullptr, 1, 0);
    // Drops the upper fifth of a tall page whose cut is still high for its width: at 1100 by 1000,
    // 880 is below 1000, so rows 200 to 1000 are kept.
    if (tall && 0.8 * cut.m_nWidth < cut.m_nHeight) {
        const int64_t h2 = cut.m_nHeight;
        CRawImage lower;
        cut.Crop(&lower, tagRECT{0, static_cast<int64_t>(h2 - 0.8 * h2), cut.m_nWidth, h2});
        if (!lower.IsEmpty()) cut = lower;
    }
    dest = cut;
    return 1;
}

// Unlike SpecialCropImageEx3, both side walks measure a fixed band of rows, from 30 to 60 percent
// of the height, so they do not depend on the top and bottom found. Those two only choose the left
// start and the final turn.
int CProcess::SpecialCropImageEx(const CRawImage& source, CRawImage& dest) {
    dest = source;
    const Brightness m(source);
    const int64_t W = m.W(), H = m.H();
    if (W < 1 || H < 1) return 1;
    JumpEdge jump{m.Block(2 * W / 5, 3 * H / 10, 2 * W / 5, 3 * H / 10)};

    int64_t top = 0;
    float prev = m.Block(2 * W / 5, 0, W / 5, 3);
    // With fewer than 10 rows the top walk is skipped and the cut starts at row 0.
    if (H >= 10) {
        for (int64_t y = 3; y < 2 * H / 5; y += 3) {
            const float cur = m.Block(2 * W / 5, y, W / 5, 3);
            if (jump.Step(prev, cur)) top = y;
            prev = cur;
        }
    }
    int64_t bottom = 98 * H / 100;
    int64_t y = 98 * H / 100 - 3;
    prev = m.Block(2 * W / 5, y, W / 5, 3);
    for (; y > 3 * H / 5; y -= 3) {
        const float cur = m.Block(2 * W / 5, y - 3, W / 5, 3);
        if (jump.Step(prev, cur)) bottom = y;
        prev = cur;
    }
    int64_t right = 90 * W / 100;
    int64_t x = 90 * W / 100 - 3;
    prev = m.Block(x, 3 * H / 10, 3, 3 * H / 10);
    for (; x >= 80 * W / 100; x -= 3) {
        const float cur = m.Block(x - 3, 3 * H / 10, 3, 3 * H / 10);
        if (jump.Step(prev, cur)) right = x;
        prev = cur;
    }
    // With a height of 1000, top 100 and bottom 880 give 780 rows, which is within 800, so the
    // left walk starts at 33 percent. A taller span starts at 35 percent and is also turned after
    // the cut.
    const int64_t start = bottom - top <= 4 * H / 5 ? 33 * W / 100 : 35 * W / 100;
    int64_t left = start;
    prev = m.Block(start, 3 * H / 10, 3, 3 * H / 10);
    for (x = start + 3; x <= 45 * W / 100; x += 3) {
        const float cur = m.Block(x, 3 * H / 10, 3, 3 * H / 10);
        if (jump.Step(prev, cur)) left = x;
        prev = cur;
    }
    CRawImage cut;
    dest.Crop(&cut, tagRECT{left, top, right, bottom});
    if (cut.IsEmpty()) return 1;
    if (bottom - top > 4 * H / 5) cut.Rotate(nullptr, 1, 0);
    dest = cut;
    return 1;
}

// Measures the right, top and bottom edges and works out the left one from the height. The right
// edge has to be settled first, because the row measurements run up to it.
int CProcess::SpecialCropImage(const CRawImage& source, CRawImage& dest) {
    dest = source;
    const Brightness m(source);
    const int64_t W = m.W(), H = m.H();
    if (W < 1 || H < 1) return 1;
    const float ref = m.Block(2 * W / 5, 2 * H / 5, 7 * W / 10, 2 * H / 5);

    // Right edge: six card-bright columns in a row, walking leftward from the border.
    int64_t candidate = 93 * W / 100;
    int counter = 0;
    int64_t right = candidate;
    // No column has -2 + 1 as its right neighbour, so the first bright column starts the count at
    // 0.
    int64_t lastBright = -2;
    bool settled = false;
    for (int64_t x = W - 1; x >= 90 * W / 100; --x) {
        const float c = m.Block(x, 2 * H / 5, 1, 2 * H / 5);
        if (ref - c >= 30) continue;
        // The count is of adjacent pairs, so 5 means six columns. Bright columns 950 down to 945
        // reach 5 at 945, and candidate + 5 puts the edge at 950, the outermost of them.
        counter = lastBright == x + 1 ? counter + 1 : 0;
        lastBright = x;
        candidate = x;
        if (counter == 5) {
            right = candidate + 5;
            settled = true;
            break;
        }
    }
    // Without such a run the edge is the last bright column met, or 93 percent of the width if
    // there was none.
    if (!settled) right = candidate;

    // Captures right by reference, so it must not be called before that edge is final.
    auto dark = [&](int64_t r) { return ref - m.Row(r, 2 * W / 5, right) > 30; };
    int64_t top = 0;
    if (H >= 5) {
        int64_t first = -1;
        for (int64_t r = 0; r < H / 5; ++r)
            if (dark(r)) {
                first = r;
                break;
            }
        // If no row in the top fifth is dark, the page is taken to reach the image border and top
        // stays 0.
        if (first >= 0) {
            int run = counter;
            top = 2 * H / 5;
            for (int64_t r = first + 1; r < 2 * H / 5; ++r) {
                if (!dark(r)) ++run;
                if (run > 19) {
                    top = r - 20;
                    break;
                }
            }
        }
    }

    int64_t bottom = 94 * H / 100;
    int64_t firstDark = -1;
    for (int64_t r = 94 * H / 100; r > 9 * H / 10; --r)
        if (dark(r)) {
            firstDark = r;
            break;
        }
    // Without a dark row between 94 and 90 percent of the height, bottom stays at 94 percent.
    if (firstDark >= 0) {
        int run = 0;
        int64_t r = firstDark;
        bottom = r;
        for (; r > 3 * H / 5; --r) {
            bottom = r;
            // Each bright row counts double, so ten are enough. With the first dark row at 930 and
            // rows 929 to 920 bright, run reaches 20 at 920 and bottom becomes 940. If the count
            // is never reached, bottom ends at the last row walked.
            if (!dark(r)) run += 2;
            if (run > 19) {
                bottom = r + 20;
                break;
            }
        }
    }

    const int64_t share = H ? (bottom - top) * 100 / H : 0;
    // Picks the width-to-height factor by which share of the image height is nearer, 82 or 72
    // percent; a tie at 77 takes the first. With a height of 1000 and 800 rows found, the share is
    // 80, the width is 800 * 14512 / 10000 = 1160, and right = 1300 gives left = 140.
    const int64_t factor = std::llabs(share - 82) <= std::llabs(share - 72) ? 14512 : 15401;
    int64_t left = right - (bottom - top) * factor / 10000;
    if (left < 1) left = 0;
    CRawImage cut;
    dest.Crop(&cut, tagRECT{left, top, right, bottom});
    if (!cut.IsEmpty()) dest = cut;
    return 1;
}

int CProcess::ResizeImage(CRawImage& image, int minWidth, int minHeight) {
    const int width = image.m_nWidth, height = image.m_nHeight;
    // The fixed limit is tested before the depth, so a large image of any depth answers 0. Only a
    // smaller one that is neither 8 nor 24 bits answers -1.
    if (width >= 1280 && height >= 960) return 0;
    const int bits = image.m_nBitCount;
    if (bits != 8 && bits != 24) return -1;
    if (width < 1 || height < 1) return 0;
    // The larger ratio lets both sides reach their minimum while the proportions stay. For 640 by
    // 600 with minimums 1280 and 960 the ratios are 2.0 and 1.6, so the result is 1280 by 1200.
    const double s = std::max(static_cast<double>(minWidth) / width, static_cast<double>(minHeight) / height);
    if (!(s > 0)) return 0;
    const int newWidth = static_cast<int>(std::floor(width * s + 0.5));
    const int newHeight = static_cast<int>(std::floor(height * s + 0.5));
    CRawImage out;
    // The result is built in a separate image, so a failed Init leaves the input unchanged, and
    // the answer is still 0.
    if (newWidth < 1 || newHeight < 1 || !out.Init(newWidth, newHeight, bits, 300)) return 0;
    const int channels = bits / 8;
    for (int y = 0; y < newHeight; ++y) {
        const double sy = y / s;
        const int y0 = std::min(static_cast<int>(sy), height - 1);
        // The neighbour is held to the last row, so the bottom edge repeats its pixels instead of
        // reading past the image. Columns are treated alike.
        const int y1 = std::min(y0 + 1, height - 1);
        const double fy = sy - std::floor(sy);
        unsigned char* row = out.m_ppRows[y];
        for (int x = 0; x < newWidth; ++x) {
            // Maps the target column back to the source. At scale 2, column 3 falls on 1.5, so
            // source columns 1 and 2 are mixed half and half.
            const double sx = x / s;
            const int x0 = std::min(static_cast<int>(sx), width - 1);
            const int x1 = std::min(x0 + 1, width - 1);
            const double fx = sx - std::floor(sx);
            for (int c = 0; c < channels; ++c) {
                const double p00 = image.m_ppRows[y0][x0 * channels + c], p01 = image.m_ppRows[y0][x1 * channels + c];
                const double p10 = image.m_ppRows[y1][x0 * channels + c], p11 = image.m_ppRows[y1][x1 * channels + c];
                const double v = (p00 * (1 - fx) + p01 * fx) * (1 - fy) + (p10 * (1 - fx) + p11 * fx) * fy;
                row[x * channels + c] = static_cast<unsigned char>(std::min(v, 255.0));
            }
        }
    }
    image = out;
    return 0;
}

// ---- Multi-light passport reader ---------------------------------------------------------------

int CProcess::DetectCardBorderEx(unsigned char** rows, int width, int height, int bits, bool& perspective,
                                 bool& second, int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3,
                                 bool flagA, float value, int& direction, float& angle, bool flagB) {
    CStaticTime timer(std::string("CProcess::DetectCardBorderEx"));
    m_gImageProcess.SetExpandCardType(m_IP_nProdType, m_IP_nWidth, m_IP_nHeight);
    int answer = 0;
    {
        CStaticTime inner(std::string("CProcess::IPDetectCardBorderEx"));
        answer = m_gImageProcess.DetectCardBorder(rows, width, height, bits, perspective, second, x0, y0, x1, y1, x2,
                                                  y2, x3, y3, flagA, value, flagB);
    }
    // The border detector leaves the product direction and angle behind.
    m_gImageProcess.GetProdDirectAngle(direction, angle);
    // Rewritten by every detection, so after a crop that detects twice it reflects the second
    // pass.
    m_bBorderExpand = answer == 2;
    CStaticTime found(direction);
    return answer;
}

int CProcess::CroppingImagePassportReader() {
    if (!m_bImageLoaded || m_vecImage.size() < 2) return 1;
    const frontend::ImageSetEntry* infrared = nullptr;
    for (const frontend::ImageSetEntry& entry : m_vecImage)
        if (entry.m_nLightType == 2) {
            infrared = &entry;
            break;
        }
    // Without an infrared image there is no border to crop to.
    if (!infrared) return 2;
    // Kept aside now because every image is given this resolution at the end.
    const int xRes = infrared->m_nXResolution, yRes = infrared->m_nYResolution;
    SetExpandCardType(0, 0, 0);
    CRawImage ir = infrared->m_ColorImage;
    if (ir.IsEmpty()) return 2;
    const int W = ir.m_nWidth, H = ir.m_nHeight;
    bool perspective = false, second = false;
    int c[8] = {};
    int direction = 0;
    float angle = 0;
    // Each call overwrites the corners, direction, angle and both flags, so the corners must be
    // widened again after it.
    auto detect = [&](bool last) {
        return DetectCardBorderEx(ir.m_ppRows, ir.m_nWidth, ir.m_nHeight, ir.m_nBitCount, perspective, second, c[0],
                                  c[1], c[2], c[3], c[4], c[5], c[6], c[7], true, 0.5f, direction, angle, last);
    };
    // Up to here the images, the hand regions and the serial are untouched, so answer 2 leaves the
    // set as it was loaded.
    if (detect(false) < 1) return 2;
    WidenCorners(c, W, H);
    HandRegionSet(false);
    NewImageSerial();

    if (perspective) {
        // Opposite sides are averaged: a top side of 1000 and a bottom side of 980 give a width of
        // 990.
        const int width = (Length(c[0], c[1], c[2], c[3]) + Length(c[4], c[5], c[6], c[7])) / 2;
        const int height = (Length(c[0], c[1], c[4], c[5]) + Length(c[2], c[3], c[6], c[7])) / 2;
        // Source corners in target order (top-left, top-right, bottom-left, bottom-right) for each
        // direction, as indices of TL 0, TR 1, BL 2, BR 3.
        static const int kOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
        // A direction outside 0 to 3 has no corner order. The images then stay uncropped, though
        // the method goes on to answer 0.
        if (direction >= 0 && direction <= 3) {
            const int* o = kOrder[direction];
            // For direction 1 the target's top left comes from the source's bottom left, a quarter
            // turn, so a 990 by 700 page must be written as 700 by 990.
            const bool across = direction == 1 || direction == 3;
            for (frontend::ImageSetEntry& entry : m_vecImage) {
                if (entry.m_ColorImage.IsEmpty()) continue;
                CRawImage out;
                entry.m_ColorImage.PerspectiveTransform(&out, c[2 * o[0]], c[2 * o[0] + 1], c[2 * o[1]],
                                                        c[2 * o[1] + 1], c[2 * o[2]], c[2 * o[2] + 1], c[2 * o[3]],
                                                        c[2 * o[3] + 1], across ? height : width,
                                                        across ? width : height);
                if (!out.IsEmpty()) entry.m_ColorImage = out;
            }
        }
    } else {
        bool turned = false;
        // Saved before the second detection replaces angle; every image has to be turned by the
        // same amount as the infrared one.
        const float turnAngle = -angle;
        if (std::fabs(angle) > 0.017f && !second) {
            CRawImage straight;
            ir.RotateSmallAngle(&straight, turnAngle, true);
            if (!straight.IsEmpty()) ir = straight;
            turned = true;
            // The first corners belong to the slanted page, so they are measured again on the
            // straightened image. The direction used for the final turn is also taken from this
            // pass.
            detect(true);
            WidenCorners(c, W, H);
        }
        // Each side is the mean of its two corners, which evens out what slant is left: left
        // corners at x 100 and 110 give 105.
        const tagRECT crop = tagRECT{(c[0] + c[4]) / 2, (c[1] + c[3]) / 2, (c[2] + c[6]) / 2, (c[5] + c[7]) / 2};
        for (frontend::ImageSetEntry& entry : m_vecImage) {
            CRawImage& image = entry.m_ColorImage;
            if (image.IsEmpty()) continue;
            if (turned) {
                CRawImage straight;
                image.RotateSmallAngle(&straight, turnAngle, true);
                if (!straight.IsEmpty()) image = straight;
            }
            // The rectangle is in the coordinates of the straightened but unturned image, so the
            // cut comes after the small rotation and before the turn by direction.
            image.Crop(nullptr, crop);
            if (direction == 2) image.Rotate(nullptr, 2, 0);
            if (direction == 3) image.Rotate(nullptr, 3, 0);
            if (direction == 1) image.Rotate(nullptr, 1, 0);
        }
    }
    for (frontend::ImageSetEntry& entry : m_vecImage) {
        entry.m_nXResolution = xRes;
        entry.m_nYResolution = yRes;
    }
    return 0;
}
