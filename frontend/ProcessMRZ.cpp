// The machine-readable-zone entries of CProcess: the acquisition signals (which kind of zone a
// preview frame shows, confirmed over four frames in a row), the recognition entries that find
// the zone in the loaded image set, crop the set to it and recognise it with the fixed template
// of its kind, the recognition of a grey frame region, the zone text analysis and the template-free
// zone reading (CDetectMRZ).
//
// Lines are measured alike everywhere: connected components of a binary image, text-line bands
// (CImageTool::CalWordLinePos, which span the image's width) and the components of each band
// (CalCurTextLine, the bands in order).  Rectangles a caller hands in are clamped to its frame; a
// region left empty is treated like a missing frame.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/log/StaticTime.h"
#include "frontend/Nv21.h"
#include "frontend/zone/PhotoZone.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/engines/DetectMRZ.h"
#include "kernel/flow/ImageTool.h"

using frontend::MeasureLines;
using frontend::MeasuredLines;
using libRURuzuKernal::CImageTool;

namespace {

// The union of the listed lines; false when it is empty.
bool UnionOf(const MeasuredLines& measured, const std::vector<size_t>& which, tagRECT& out) {
    if (which.empty()) return false;
    out = frontend::UnionOfLines(measured.lines, which);
    return out.left < out.right && out.top < out.bottom;
}

// The caller's region clamped to a frame of width x height; false when nothing is left.
bool ClampRegion(int width, int height, int& left, int& right, int& top, int& bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    return left < right && top < bottom;
}

// An 8-bit image of the region of a grey buffer (stride bytes a row): the luma plane of a frame.
bool GreyRegion(const unsigned char* pixels, int stride, int height, int left, int right, int top, int bottom,
                CRawImage& out) {
    return frontend::Nv21Frame(pixels, stride, height).CopyBlock(left, top, right - left, bottom - top, 8, out);
}

int Scale(int64_t value, int factor) { return static_cast<int>(factor ? value * factor : value); }

}  // namespace

// ---- acquisition signals -----------------------------------------------------------------------

int CProcess::GetAcquireMRZSignal(const unsigned char* pixels, int width, int height, int& left, int& top,
                                  int& right, int& bottom) {
    if (!pixels || width <= 0 || height <= 0) return 0;
    CRawImage frame;
    if (!GreyRegion(pixels, width, height, 0, width, 0, height, frame)) return 0;
    const int factor = height >= 300 ? height / 300 : 1;
    CRawImage analysed(frame);
    if (factor > 1) frame.ReduceImage(&analysed, factor);
    analysed.GrayToBinary(nullptr, 8);
    const MeasuredLines measured = MeasureLines(analysed);
    std::vector<size_t> kept;
    for (size_t i = 0; i < measured.lines.size(); ++i) {
        const tagRECT& r = measured.lines[i];
        if (measured.counts[i] > 40 && (r.right - r.left) > 0.7 * analysed.m_nWidth) kept.push_back(i);
    }
    tagRECT u;
    if (kept.size() < 2 || !UnionOf(measured, kept, u)) return 0;
    // Widened by 10 analysed pixels, scaled back to the frame, then kept inside it.
    left = std::max(static_cast<int>((u.left - 10) * factor), 0);
    top = std::max(static_cast<int>((u.top - 10) * factor), 0);
    right = std::min(static_cast<int>((u.right + 10) * factor), width - 1);
    bottom = std::min(static_cast<int>((u.bottom + 10) * factor), height - 1);
    return 1;
}

namespace {

// Counts the short (25..31 components), middle (32..38) and long (39 and more) lines of a grey
// frame region, turned by a quarter when rotation is 1 or 3.
void CountZoneLines(CRawImage& region, int rotation, int& g, int& h, int& l) {
    if (rotation == 1 || rotation == 3) region.Rotate(nullptr, 1, 0);
    region.GrayToBinary(nullptr, 6);
    const MeasuredLines measured = MeasureLines(region);
    g = h = l = 0;
    for (size_t n : measured.counts) {
        if (n >= 39) ++l;
        else if (n >= 32) ++h;
        else if (n >= 25) ++g;
    }
}

}  // namespace

// The counters of the signal: a kind is reported on the fourth frame in a row that shows it.
static int AdvanceMRZCounters(CProcess& p, int g, int h, int l) {
    if (g + h + l < 2) return 0;
    if (l == 2 || (l == 1 && g + h == 1)) {
        if (p.m_nMRZ44Frames == 3) {
            p.m_nMRZ44Frames = p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
            return 1;
        }
        ++p.m_nMRZ44Frames;
        p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
    }
    if (h == 2 || (h == 1 && g == 1)) {
        p.m_nMRZ44Frames = 0;
        if (p.m_nMRZ36Frames == 3) {
            p.m_nMRZ36Frames = p.m_nMRZ30Frames = 0;
            return 2;
        }
        ++p.m_nMRZ36Frames;
        p.m_nMRZ30Frames = 0;
    }
    if (g == 3) {
        p.m_nMRZ44Frames = p.m_nMRZ36Frames = 0;
        if (p.m_nMRZ30Frames == 3) {
            p.m_nMRZ30Frames = 0;
            return 3;
        }
        ++p.m_nMRZ30Frames;
    }
    return 0;
}

int CProcess::GetAcquireMRZSignalEx(const unsigned char* pixels, int stride, int height, int left, int right,
                                    int top, int bottom, int rotation) {
    if (!pixels || stride <= 0 || height <= 0) return 0;
    if (!ClampRegion(stride, height, left, right, top, bottom)) return 0;
    CRawImage region;
    if (!GreyRegion(pixels, stride, height, left, right, top, bottom, region)) return 0;
    int g = 0, h = 0, l = 0;
    CountZoneLines(region, rotation, g, h, l);
    return AdvanceMRZCounters(*this, g, h, l);
}

int CProcess::GetAcquireMRZSignalIOS(unsigned char* const* rows, int width, int height, int left, int right,
                                     int top, int bottom, int rotation) {
    if (!rows || width <= 0 || height <= 0) return 0;
    if (!ClampRegion(width, height, left, right, top, bottom)) return 0;
    for (int y = top; y < bottom; ++y)
        if (!rows[y]) return 0;
    CRawImage region;
    if (!region.Init(right - left, bottom - top, 8, 300)) return 0;
    for (int y = top; y < bottom; ++y) {
        const unsigned char* bgr = rows[y] + static_cast<size_t>(left) * 3;
        unsigned char* out = region.m_ppRows[y - top];
        for (int x = 0; x < right - left; ++x, bgr += 3)
            out[x] = static_cast<unsigned char>((114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2]) / 1000);
    }
    int g = 0, h = 0, l = 0;
    CountZoneLines(region, rotation, g, h, l);
    return AdvanceMRZCounters(*this, g, h, l);
}

// ---- recognition of a frame region and of the zone in the loaded set -----------------------------

int CProcess::RecogNV21ImageEx(const unsigned char* pixels, int stride, int height, int left, int right, int top,
                               int bottom, int rotation, int mainID, int subID) {
    if (!pixels || stride <= 0 || height <= 0) return 0;
    if (!ClampRegion(stride, height, left, right, top, bottom)) return 0;
    frontend::ImageSetEntry entry;
    if (!GreyRegion(pixels, stride, height, left, right, top, bottom, entry.m_ColorImage)) return 0;
    if (rotation >= 1 && rotation <= 3)
        entry.m_ColorImage.Rotate(nullptr, static_cast<unsigned long>(4 - rotation), 0);
    entry.m_nLightType = 0;
    HandRegionSet(true);
    m_vecImage.clear();
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
    NewLoad();
    return RecogActual({frontend::RequestedCard{mainID, {subID}}});
}

namespace {

// The answer of a zone entry whose recognition answered `answer` with `reading`: a reading in
// which no field holds text read nothing, and fails as a reading judged not credible does (-6).
int UnlessNothingRead(int answer, const libRURuzuKernal::CRURuzuTemplate& reading) {
    if (answer <= 0) return answer;
    for (const libRURuzuKernal::COutPutResult& field : reading.vecOutPutResult)
        if (!field.strResult.empty()) return answer;
    return -6;
}

// The answer of a zone search entry whose recognition answered `answer` with `reading`, a zone of
// `lines` lines: a reading that leaves one of the zone's lines without text (a band of the photograph
// that is no zone read as one, the other line lost) has not read the zone, and fails as a reading
// judged not credible does (-6).  The caller's road then tries the zone of another layout.  Where
// the layout's line length is given, a line read shorter or longer (a character lost under a
// stain) has not read the zone either: the lines stay as read, the fields cut from them empty.
int UnlessLineMissing(int answer, const libRURuzuKernal::CRURuzuTemplate& reading, size_t lines, size_t length = 0) {
    answer = UnlessNothingRead(answer, reading);
    if (answer <= 0) return answer;
    if (reading.vecOutPutResult.size() < lines) return -6;
    for (size_t i = 0; i < lines; ++i) {
        const size_t n = reading.vecOutPutResult[i].strResult.size();
        if (n == 0 || (length > 0 && n != length)) return -6;
    }
    return answer;
}

}  // namespace

namespace {

// A zone the caller placed by its rectangle (clamped to the image): cut out as it stands, its
// pixels kept (no change of pitch), read as two lines of 44.
frontend::ZoneCandidate PlacedZone(const tagRECT& r) {
    frontend::ZoneCandidate zone;
    zone.lines = 2;
    zone.characters = 44;
    zone.layouts = frontend::LayoutsFitting(zone.lines, zone.characters);
    zone.pitch = frontend::kZoneRoad.cutPitch;
    zone.height = static_cast<double>(r.bottom - r.top) / 4;
    const double corners[4][2] = {{static_cast<double>(r.left), static_cast<double>(r.top)},
                                  {static_cast<double>(r.right), static_cast<double>(r.top)},
                                  {static_cast<double>(r.left), static_cast<double>(r.bottom)},
                                  {static_cast<double>(r.right), static_cast<double>(r.bottom)}};
    for (int i = 0; i < 4; ++i) {
        zone.corners[i][0] = corners[i][0];
        zone.corners[i][1] = corners[i][1];
    }
    return zone;
}

// The portrait of a passport page whose zone is `zone` (in the image's pixels): left of the page's
// middle, above the zone by about six times its height.
tagRECT PortraitAbove(const frontend::ZoneCandidate& zone, int width) {
    double x0 = zone.corners[0][0], x1 = x0, y0 = zone.corners[0][1], y1 = y0;
    for (const auto& p : zone.corners) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const double w = x1 - x0, h = y1 - y0;
    tagRECT r;
    r.left = std::max<int64_t>(static_cast<int64_t>(x0 - w / 37), 0);
    r.top = std::max<int64_t>(static_cast<int64_t>(y0 - 6 * h), 0);
    r.right = std::min<int64_t>(static_cast<int64_t>(x0 + 32 * w / 111), width - 1);
    r.bottom = std::max<int64_t>(static_cast<int64_t>(y0 - 10 * h / 9), 0);
    return r;
}

}  // namespace

int CProcess::RecogMRZ(int left, int top, int right, int bottom, bool locate) {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::RecogMRZ"));
    if (!m_bImageLoaded || m_vecImage.empty()) return -1;
    const CRawImage& first = m_vecImage.front().m_ColorImage;
    frontend::ZoneCandidate zone;
    tagRECT portrait{0, 0, 0, 0};
    if (locate) {
        const frontend::ZoneCandidate* found = nullptr;
        for (const frontend::ZoneCandidate& candidate : LocatedZones())
            if (frontend::FitsLayout(candidate, frontend::kTwoLinesOf44)) {
                found = &candidate;
                break;
            }
        if (!found) return -10;
        zone = *found;
        portrait = PortraitAbove(zone, first.m_nWidth);
    } else {
        // A rectangle that leaves nothing of the image reads the image whole.
        if (!ClampRegion(first.m_nWidth, first.m_nHeight, left, right, top, bottom)) {
            left = top = 0;
            right = first.m_nWidth;
            bottom = first.m_nHeight;
        }
        zone = PlacedZone(tagRECT{left, top, right, bottom});
        portrait = tagRECT{left, top, right, bottom};
    }
    // The first image as loaded, kept for the portrait.
    const CRawImage kept = first;
    int answer = ReadZoneOf(zone, frontend::kPassportEntryZone);
    answer = UnlessNothingRead(answer, m_workTemplate);
    if (portrait.left < portrait.right && portrait.top < portrait.bottom) {
        CRawImage head;
        if (const_cast<CRawImage&>(kept).Crop(&head, portrait) && !head.IsEmpty()) m_imgHead = std::move(head);
    }
    return answer;
}

int CProcess::RecogMRZEx() {
    return UnlessLineMissing(ReadZoneRoad({frontend::kTwoLinesOf44}), m_workTemplate, 2,
                             static_cast<size_t>(frontend::kTwoLinesOf44.length));
}
int CProcess::RecogThreeLinesMRZ() {
    return UnlessLineMissing(ReadZoneRoad({frontend::kThreeLinesOf30}), m_workTemplate, 3,
                             static_cast<size_t>(frontend::kThreeLinesOf30.length));
}
int CProcess::RecogTwoLines36MRZ() {
    return UnlessLineMissing(ReadZoneRoad({frontend::kTwoLinesOf36}), m_workTemplate, 2,
                             static_cast<size_t>(frontend::kTwoLinesOf36.length));
}


namespace {

// Writes the readings of the output fields read by one unit back into that unit: the repairs of
// the post-processing (and of the zone entries) work on the fields' copies, and whoever takes the
// template's units over takes the repaired readings.
void KeepFieldReadings(libRURuzuKernal::CRURuzuTemplate& tmpl) {
    for (const libRURuzuKernal::COutPutResult& field : tmpl.vecOutPutResult) {
        if (field.vecFieldUnit.size() != 1) continue;
        int region = -1, line = -1, unit = -1;
        if (!tmpl.GetLayerIndex(field.nIndex, region, line, unit) || region < 0 || line < 0 || unit < 0 ||
            static_cast<size_t>(region) >= tmpl.vecRegion.size())
            continue;
        libRURuzuKernal::CRegion& r = tmpl.vecRegion[static_cast<size_t>(region)];
        if (static_cast<size_t>(line) >= r.vecLine.size()) continue;
        libRURuzuKernal::CLine& l = r.vecLine[static_cast<size_t>(line)];
        if (static_cast<size_t>(unit) >= l.vecRecogUnit.size()) continue;
        l.vecRecogUnit[static_cast<size_t>(unit)].recogInfo.vecResult = field.vecFieldUnit.front().recogInfo.vecResult;
    }
}

}  // namespace

int CProcess::RecogZoneClass() {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::RecogZoneClass"));
    if (!m_bImageLoaded || m_vecImage.empty()) return -10;
    const std::vector<frontend::ZoneLayout> layouts(std::begin(frontend::kZoneLayouts), std::end(frontend::kZoneLayouts));
    const frontend::ZoneLayout* layout = nullptr;
    frontend::ZoneReading best = ZoneRoadReading(layouts, &layout);
    const frontend::ZoneScore score = best.answer > 0 ? best.score : frontend::ZoneScore();
    // The reading becomes the working template, its positions on the set as loaded, which stays
    // the image set as it was, its entries where they were: views of the set made before (the
    // classifiers') stay valid.
    int answer = best.answer > 0 ? PlaceZoneReading(std::move(best), false) : best.answer;
    if (answer > 0 && layout) answer = UnlessLineMissing(answer, m_workTemplate, static_cast<size_t>(layout->lines));
    if (answer > 0) {
        m_classTemplate = m_workTemplate;
        KeepFieldReadings(m_classTemplate);
    }
    m_nZoneClassSerial = m_nImageSerial;
    m_nZoneClassAnswer = answer > 0 ? answer : -10;
    m_zoneClassScore = score;
    return answer > 0 ? answer : -10;
}


int CProcess::RecogIDNumber() {
    if (!m_bImageLoaded) return -2;
    if (m_vecImage.empty()) return -1;
    CRawImage first(m_vecImage.front().m_ColorImage);
    CRawImage analysed(first);
    const int factor = first.m_nHeight >= 400 ? first.m_nHeight / 400 : 0;
    if (factor > 1) first.ReduceImage(&analysed, factor);
    if (analysed.m_nBitCount == 24) analysed.TrueColorToGray(nullptr, 0);
    if (analysed.m_nBitCount == 8) analysed.GrayToBinary(nullptr, 8);
    const MeasuredLines measured = MeasureLines(analysed, true);
    size_t line = measured.lines.size();
    for (size_t i = 0; i < measured.lines.size(); ++i)
        if (measured.counts[i] >= 16 && measured.counts[i] <= 19) line = i;
    if (line == measured.lines.size()) return -10;
    const tagRECT& r = measured.lines[line];
    const tagRECT zone{Scale(std::max<int64_t>(r.left - 5, 0), factor), Scale(std::max<int64_t>(r.top - 5, 0), factor),
                       Scale(std::min<int64_t>(r.right + 5, analysed.m_nWidth - 1), factor),
                       Scale(std::min<int64_t>(r.bottom + 5, analysed.m_nHeight - 1), factor)};
    HandRegionSet(false);
    for (frontend::ImageSetEntry& entry : m_vecImage) entry.m_ColorImage.Crop(nullptr, zone);
    NewImageSerial();
    return UnlessNothingRead(RecogRURuzuEX(1102, 1), m_workTemplate);
}

// ---- zone text ---------------------------------------------------------------------------------

int CProcess::Analyse_MRZ(const wchar_t* text, int mainID, int subID) {
    m_analyseMRZ.setLanguage(m_nLanguage);
    return m_analyseMRZ.Analyse_MRZ(text, mainID, subID);
}

int CProcess::GetAnalyseMRZFieldName(int index, wchar_t* buffer, int& capacity) {
    return m_analyseMRZ.GetAnalyseMRZFieldName(index, buffer, capacity);
}

int CProcess::GetAnalyseMRZResult(int index, wchar_t* buffer, int& capacity) {
    return m_analyseMRZ.GetAnalyseMRZResult(index, buffer, capacity);
}

int CProcess::DetectRecogMRZ(unsigned char** rows, int width, int height, int bitCount, wchar_t* buffer,
                             int& capacity) {
    if (!m_bInit) return -1;
    const int answer = libRURuzuKernal::CDetectMRZ().Process(rows, width, height, bitCount, buffer, capacity);
    return answer == -1 ? 255 : answer;
}
