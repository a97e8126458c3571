// Side lines, video corners and the acquisition signal: what the front end hands the
// image-processing side for a camera preview, what it keeps of the answers (the card rectangle,
// the skew, the two corner sets, the crop positions) and the document-presence detector of plain
// grey frames.
#include <algorithm>
#include <cmath>
#include <string>

#include "cardivex/image_process.h"
#include "foundation/log/StaticTime.h"
#include "frontend/Process.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"
#include "kernel/preprocess/WarpSteps.h"

using libRURuzuKernal::CStaticTime;

namespace {

// The smallest card region accepted: 7/10 of the region of interest, 1.5 as the factor.
void SetMinRegionFromROI(const tagRECT& roi) {
    // Multiplying by 7 before dividing by 10 keeps the integer result close: a side of 15 gives
    // 105 / 10 = 10, where dividing first would give 7.
    m_gImageProcess.SetMinRegionInfo(static_cast<int>((roi.right - roi.left) * 7 / 10),
                                     static_cast<int>((roi.bottom - roi.top) * 7 / 10), 1.5);
}

void SetROIOf(const tagRECT& roi) {
    m_gImageProcess.SetROI(static_cast<int>(roi.left), static_cast<int>(roi.top), static_cast<int>(roi.right),
                           static_cast<int>(roi.bottom));
}

// The answer passes through int locals because the rectangle's fields are of another integer type.
void ReadConfirmRegion(tagRECT& card) {
    int l = 0, t = 0, r = 0, b = 0;
    m_gImageProcess.GetConfirmRegion(l, t, r, b);
    card.left = l;
    card.top = t;
    card.right = r;
    card.bottom = b;
}

constexpr int kSideLineStep = 23;
constexpr int kPerspectiveStep = 24;
constexpr int kEightCornersExStep = 30;
// The one failing answer of the eight-corner finder after which ReadSideLineSteps goes on to the
// next step instead of giving up.
constexpr int kLocatorUnavailable = -301;

}  // namespace

// Only stores the rectangle. The image processor gets it later, from the methods that search, so a
// change takes effect with the next search.
int CProcess::SetROI(int left, int top, int right, int bottom) {
    m_rcROI.left = left;
    m_rcROI.top = top;
    m_rcROI.right = right;
    m_rcROI.bottom = bottom;
    return 0;
}

// Searches the caller's pixels rather than the loaded image set. The old skew and card are cleared
// first, and both are then filled whatever the answer is, so callers must check the answer before
// using them. The fourth angle value is the one kept as the skew.
int CProcess::ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float& a1, float& a2,
                              float& a3, float& a4) {
    CStaticTime timer(std::string("CProcess::ConfirmSideLine"));
    m_fSkewAngle = 0;
    m_rcCard = tagRECT{};
    SetMinRegionFromROI(m_rcROI);
    const int answer = m_gImageProcess.ConfirmSideLine(pixels, width, height, bits, a1, a2, a3, a4);
    ReadConfirmRegion(m_rcCard);
    m_fSkewAngle = a4;
    return answer;
}

// Holds until ConfirmVideoSideLine next runs, which sets the method, the half-turn switch and the
// region switch again from the template's steps.
int CProcess::SetConfirmSideMethod(int method) {
    CStaticTime timer(std::string("CProcess::IPSetDetectSideLineMethod"));
    return static_cast<int>(m_gImageProcess.SetDetectSideLineMethod(method));
}

int CProcess::IsDetectRegionValid(bool valid) {
    CStaticTime timer(std::string("CProcess::IPIsDetectRegionValid"));
    m_gImageProcess.m_bDetectRegionValid = valid;
    return 0;
}

int CProcess::IsDetect180Rotate(bool detect) {
    CStaticTime timer(std::string("CProcess::IPIsDetect180Rotate"));
    m_gImageProcess.m_bDetect180Rotate = detect;
    return 0;
}

int CProcess::SetDetectRURuzuType(int type) {
    CStaticTime timer(std::string("CProcess::SetDetectRURuzuType"));
    return static_cast<int>(m_gImageProcess.SetRURuzuType(type));
}

// Cuts the first image to the card rectangle kept by the last side-line search, so that search has
// to come first.
int CProcess::CropBySideLine() {
    if (!m_bInit || !m_bImageLoaded || m_vecImage.empty()) return -1;
    // Region records that refer to the loaded set by its serial must get their copy before the
    // crop changes the image, and before the new serial makes them stop matching.
    HandRegionSet(false);
    m_vecImage.front().m_ColorImage.Crop(nullptr, m_rcCard);
    NewImageSerial();
    return 0;
}

// Finds the card by one of three ways: the eight-corner finder run while the template's steps are
// read, the corner search when a perspective step was seen, or else the plain side-line search.
// Gives -1 without a usable image, -2 without a template and -3 when the image processor does not
// take the image. The corner ways answer with the finder's own value, the side-line way with 0 for
// success.
int CProcess::ConfirmSideLineEx(int mode) {
    CStaticTime timer(std::string("CProcess::ConfirmSideLineEx"));
    if (!m_bInit || !m_bImageLoaded || m_vecImage.empty()) return -1;
    CRawImage& first = m_vecImage.front().m_ColorImage;
    if (first.m_nWidth < 1 || first.m_nHeight < 1) return -1;

    SideLineSettings settings;
    // These results of the previous frame are dropped before the template lookup, so an early
    // return cannot leave them behind. CheckPicIsClearEx reads the perspective flag afterwards.
    m_bClassified = false;
    m_bPerspectiveFound = false;
    m_perspectiveStep = frontend::PerspectiveStepCopy{};

    TemplateGroup* group = FindTemplateGroup(m_nProcessMainID);
    if (!group || group->empty()) return -2;

    int answer = -1;
    // True means that a finder failed for good and its answer ends the call; false lets the other
    // ways run.
    if (ReadSideLineSteps(*group, first, settings, answer)) return answer;

    // An image already handed to the image processor is not loaded twice. The flag serves one call
    // only: it is cleared below, so the next call loads its own image.
    if (!m_bIPImageLoaded) {
        if (IPLoadImageData(first.m_pBits, first.m_nWidth, first.m_nHeight, first.m_nBitCount) != 1) return -3;
    }
    m_bIPImageLoaded = false;

    if (answer >= 1) {
        // A finder that reports cards but leaves no corners behind has not found any.
        if (m_vecCropPos.size() < 9) return -1;
        // The first crop value replaces the finder's answer, and the eight after it are the corner
        // coordinates.
        answer = m_vecCropPos[0];
        const int* p = m_vecCropPos.data() + 1;
        // The last two points change places: points stored as A, B, C, D are kept as A, B, D, C.
        // Both corner sets get this order.
        const int order[8] = {p[0], p[1], p[2], p[3], p[6], p[7], p[4], p[5]};
        std::copy(order, order + 8, m_nCorners);
        std::copy(order, order + 8, m_nVideoCorners);
    } else if (m_bPerspectiveFound) {
        answer = FindVideoCorners(settings);
    } else {
        return ConfirmVideoSideLine(mode, settings);
    }

    // Answers 2 and 3 double as the main identifier of the card, so the corner search also
    // classifies it, with sub identifier 1.
    if (answer == 2 || answer == 3) {
        SetClassified();
        m_nMainID = answer;
        m_nSubID = 1;
    }
    return answer;
}

// Walks the steps of the current process mode in order, gathering settings and running the
// eight-corner finder where a step names it. Returns true only when that finder's answer is final;
// settings from a later step replace those of an earlier one.
bool CProcess::ReadSideLineSteps(TemplateGroup& group, CRawImage& first, SideLineSettings& settings, int& answer) {
    for (libRURuzuKernal::CAutoProcess::AutoProcessMode& processMode : group.front().vecAutoProcess) {
        if (processMode.m_nMode != m_nProcessMode) continue;
        for (libRURuzuKernal::CAutoProcess& step : processMode.m_vecProcess) {
            const int type = step.m_nProcessType;
            if (type == kSideLineStep || type == kPerspectiveStep) {
                step.GetAutoProcessInfo(settings.method, settings.halfTurn, settings.regionValid);
                // Both step types supply the method and the two switches, but only the perspective
                // step has a scale and corners to keep.
                if (type == kSideLineStep) continue;
                step.GetAutoProcessScaleInfo(settings.scaleWidth, settings.scaleHeight);
                KeepPerspectiveStep(step);
                continue;
            }
            if (type != kEightCornersExStep) continue;
            auto* eight = dynamic_cast<libRURuzuKernal::CPerspectiveEightCornersDLEx*>(step.m_pProcess.get());
            // For an object of another class no search runs, and the answer keeps its earlier
            // value: the starting -1 then ends the pass below.
            if (eight) {
                if (eight->m_vecDLKernalInfo.empty()) continue;
                // Zeroed before the search so that a failed one does not leave the corners of an
                // earlier frame; GetRealTimeFourConersEx reads eight zeros as no card.
                std::fill(m_nCorners, m_nCorners + 8, 0);
                std::fill(m_nVideoCorners, m_nVideoCorners + 8, 0);
                m_gImageProcess.SetCardScale(eight->m_nWidth, eight->m_nHeight);
                m_gImageProcess.SetPixClear(m_nPixClear);
                SetROIOf(m_rcROI);
                const libRURuzuKernal::CDLKernalInfo& kernel = eight->m_vecDLKernalInfo.front();
                std::vector<CRawImage> crops;
                // Named strings keep the text alive for the pointers passed to the finder.
                const std::wstring directory(m_strDataDir), model(kernel.strModel);
                answer = m_gImageProcess.CloudPTFindEightCornersDL(directory.c_str(), crops, &first, eight->m_nType,
                                                                   eight->m_nWidth, eight->m_nHeight, kernel.nID,
                                                                   kernel.nIndex, m_nGpuID, model.c_str());
            }
            // Success also sets the perspective flag and fetches the crop positions that
            // ConfirmSideLineEx turns into corners.
            if (answer >= 1) {
                m_bPerspectiveFound = true;
                m_gImageProcess.GetCropPos(m_vecCropPos);
                break;
            }
            // With -301 the scan goes on, and since the answer stays below 1, ConfirmSideLineEx
            // can still use the corner or side-line search. Other answers below 1 are final.
            if (answer == kLocatorUnavailable) continue;
            return true;
        }
    }
    return false;
}

void CProcess::KeepPerspectiveStep(libRURuzuKernal::CAutoProcess& step) {
    // Set before the class of the step is known, so the corner search is chosen even when no step
    // gets kept.
    m_bPerspectiveFound = true;
    // The step is kept as a copy: reloading the templates cannot leave it dangling.  A later type-24
    // step of another class leaves no step.
    m_perspectiveStep = frontend::PerspectiveStepCopy{};
    auto* warp = dynamic_cast<libRURuzuKernal::PerspectiveTransformRURuzu*>(step.m_pProcess.get());
    if (warp) {
        m_perspectiveStep.bPresent = true;
        m_perspectiveStep.nWidth = warp->m_nWidth;
        m_perspectiveStep.nHeight = warp->m_nHeight;
        const int corners[8] = {warp->m_nDstX1, warp->m_nDstY1, warp->m_nDstX2, warp->m_nDstY2,
                                warp->m_nDstX3, warp->m_nDstY3, warp->m_nDstX4, warp->m_nDstY4};
        std::copy(corners, corners + 8, m_perspectiveStep.nCorners);
    }
}

// The settings must reach the image processor before either finder runs. ConfirmSideLineEx has
// loaded the image by then.
int CProcess::FindVideoCorners(const SideLineSettings& settings) {
    m_gImageProcess.m_bDetect180Rotate = settings.halfTurn;
    m_gImageProcess.SetVideoStreamDetectSideLineMethod(settings.method);
    m_gImageProcess.SetCardScale(settings.scaleWidth, settings.scaleHeight);
    m_gImageProcess.SetPixClear(m_nPixClear);
    // The real-time finder fills the corners, and a second call fetches a separate set for
    // drawing. The other finder, used for crop type 0, fills only the first set, so the video
    // corners stay as they were.
    if (m_nVideoCropType != 0) {
        int* c = m_nCorners;
        const int answer = m_gImageProcess.RTFindFourConers(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        int* d = m_nVideoCorners;
        m_gImageProcess.GetDrawCorners(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
        return answer;
    }
    SetROIOf(m_rcROI);
    int* c = m_nCorners;
    return m_gImageProcess.FindRURuzuCorners(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

// Fallback for templates without a perspective step. The region of interest and the smallest card
// size are set before the search, as the image processor works with the values it holds at that
// moment.
int CProcess::ConfirmVideoSideLine(int mode, const SideLineSettings& settings) {
    m_gImageProcess.SetDetectSideLineMethod(settings.method);
    m_gImageProcess.m_bDetect180Rotate = settings.halfTurn;
    m_gImageProcess.m_bDetectRegionValid = settings.regionValid;
    m_fVideoAngle = 0;
    SetROIOf(m_rcROI);
    SetMinRegionFromROI(m_rcROI);
    const int confirmed = m_gImageProcess.ConfirmSideLine(mode, m_fVideoAngle);
    m_rcCard = tagRECT{};
    ReadConfirmRegion(m_rcCard);
    m_bIPImageLoaded = false;
    // These three codes pass through unchanged for the caller to tell apart; of the rest, 1
    // becomes 0 and anything else -4.
    if (confirmed == 1033 || confirmed == 1034 || confirmed == 1036) return confirmed;
    return confirmed == 1 ? 0 : -4;
}

// The caller's array must have room for eight values. It is filled in both cases, with zeros when
// the answer is -1.
int CProcess::GetRealTimeFourConersEx(int* corners) {
    const bool none = std::all_of(m_nVideoCorners, m_nVideoCorners + 8, [](int v) { return v == 0; });
    for (int i = 0; i < 8; ++i) corners[i] = none ? 0 : m_nVideoCorners[i];
    return none ? -1 : 1;
}

// The caller's array must have room for sixteen values.
int CProcess::GetFourSideLines(int* values) {
    if (!m_bInit) return -1;
    int* v = values;
    return m_gImageProcess.GetSideLine(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                       v[12], v[13], v[14], v[15])
               ? 0
               : -2;
}

int CProcess::CheckPicIsClearEx() {
    CStaticTime timer(std::string("CProcess::CheckPicIsClearEx"));
    // After a corner search there may be no card rectangle to measure, so the frame passes without
    // a gradient check.
    if (m_bPerspectiveFound) return 0;
    if (!m_bInit) return -1;
    m_bRotatedRegion = ConfirmRegionTurned();
    // Only one half of the card is measured. For a card from 100 to 900 the middle is 500: the
    // region is 100 to 500, or 500 to 900 when the card is turned.
    const int64_t middle = (m_rcCard.left + m_rcCard.right) / 2;
    const int64_t left = m_bRotatedRegion ? middle : m_rcCard.left;
    const int64_t right = m_bRotatedRegion ? m_rcCard.right : middle;
    m_gImageProcess.SetGradientRegion(static_cast<int>(left), static_cast<int>(m_rcCard.top),
                                      static_cast<int>(right), static_cast<int>(m_rcCard.bottom));
    // The gradient has to exceed 80; exactly 80 still gives -2.
    return IPGetRegionGradientEx(0) > 80 ? 0 : -2;
}

// ---- Acquisition signal ------------------------------------------------------------------------

int CProcess::NextAcquireSignal(bool document) {
    // Signals once per document. The first frame with a document sets the count to 1, the next
    // three raise it to 4, and the fifth in a row returns 1 and moves the state to -1. There it
    // stays silent until a frame without a document resets it, so one missed frame also restarts
    // the count.
    if (!document) {
        m_nStatus = 0;
        m_nFramesCount = 0;
        return 0;
    }
    if (m_nStatus == 0) {
        m_nStatus = 1;
        m_nFramesCount = 1;
        return 0;
    }
    if (m_nStatus == 1) {
        if (m_nFramesCount >= 4) {
            m_nStatus = -1;
            m_nFramesCount = 0;
            return 1;
        }
        ++m_nFramesCount;
    }
    return 0;
}

int CProcess::GetAcquireSignalType(const unsigned char* grey, int width, int height) {
    // Unusable input returns before the state is touched, so it neither counts as a frame nor
    // resets the count.
    if (!grey || width <= 0 || height <= 0) return 0;
    // Leaves out the borders of the frame: at 640 by 480 it reads rows 48 to 383 and columns 128
    // to 575.
    const int top = height / 10, bottom = 4 * height / 5;
    const int left = width / 5, right = 9 * width / 10;
    int64_t sum = 0, squares = 0, count = 0;
    for (int y = top; y < bottom; ++y) {
        // Rows are expected to follow each other without padding, one byte per pixel.
        const unsigned char* row = grey + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = left; x < right; ++x) {
            sum += row[x];
            squares += static_cast<int64_t>(row[x]) * row[x];
            ++count;
        }
    }
    // A frame too small for the window yields no pixels; this avoids dividing by zero.
    if (count < 1) count = 1;
    const int64_t mean = sum / count;
    const double variance = static_cast<double>(squares) / static_cast<double>(count) - static_cast<double>(mean * mean);
    // A document is bright and uneven. Half the pixels at 100 and half at 140 give mean 120 and
    // variance 14800 - 14400 = 400, a deviation of 20, which passes; an evenly lit blank surface
    // has a deviation near 0 and does not.
    return NextAcquireSignal(mean >= 91 && std::sqrt(std::fabs(variance)) > 10);
}

// Judges by the share of black pixels instead of brightness, but advances the same state as
// GetAcquireSignalType, so frames given to either one count together.
int CProcess::GetAcquireSignalTypeEx(const unsigned char* grey, int width, int height) {
    if (!grey || width <= 0 || height <= 0) return 0;
    CRawImage image;
    if (!image.Init(width, height, 8, 300)) return 0;
    for (int y = 0; y < height; ++y)
        std::copy(grey + static_cast<size_t>(y) * width, grey + static_cast<size_t>(y + 1) * width, image.m_ppRows[y]);
    tagRECT window;
    window.left = static_cast<int64_t>(0.4 * width);
    window.top = static_cast<int64_t>(0.1 * height);
    window.right = static_cast<int64_t>(0.87 * width);
    window.bottom = static_cast<int64_t>(0.9 * height);
    CRawImage crop;
    image.Crop(&crop, window);
    // Integer division drops the remainder: a crop 301 wide gives tiles of 100 and its last column
    // is not counted.
    const int tileW = crop.m_nWidth / 3, tileH = crop.m_nHeight / 3;
    int64_t all = 0, black = 0;
    for (int ty = 0; ty < 3 && tileW > 0 && tileH > 0; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            tagRECT r;
            r.left = tx * tileW;
            r.top = ty * tileH;
            r.right = r.left + tileW;
            r.bottom = r.top + tileH;
            CRawImage tile, binary;
            crop.Crop(&tile, r);
            if (tile.IsEmpty()) continue;
            // Each tile is made binary by itself, and the black pixels of all nine are then added
            // up.
            tile.GrayToBinary(&binary, 6);
            for (int y = 0; y < binary.m_nHeight; ++y) {
                for (int x = 0; x < binary.m_nWidth; ++x) {
                    bool isBlack = false;
                    binary.GetBincolor(x, y, &isBlack);
                    black += isBlack ? 1 : 0;
                    ++all;
                }
            }
        }
    }
    // The frame counts as a document while at most 13/20, or 65%, of the pixels are black: of 1000
    // pixels, 650 pass and 651 do not. Whole-number products avoid a division by a zero total.
    return NextAcquireSignal(!(black * 20 > all * 13));
}

int CProcess::GetAcquireSignalTypeEx(const unsigned char* grey, int width, int height, int kind) {
    // Other kinds answer 0 and leave the signal state alone.
    if (kind != 3) return 0;
    return GetAcquireSignalTypeEx(grey, width, height);
}
