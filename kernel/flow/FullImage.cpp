/*
 * Drives the recognition of a whole card image set against a template. Pass first sends each
 * region of a wanted type through the region processor, then in a second loop recognises the units
 * of those regions. Between the two, the ordinary path may find that a line's text fixes where the
 * card's origin lies; the work images are then re-cut in place to that origin, and the template's
 * coordinates follow. Such a re-cut happens at most once per template, guarded by m_bReconverted.
 * The head picture and its rectangle are kept as members for the getters to hand out afterwards.
 */
#include "kernel/flow/FullImage.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/log/StaticTime.h"
#include "foundation/text/SequenceMatch.h"
#include "kernel/flow/KeyWordProcess.h"

namespace libRURuzuKernal {

namespace {

const CRawImage* WorkImage(const FlowImageSet& images, size_t i) {
    return i < images.size() ? images[i].pWorkImage : nullptr;
}

// Each side is clamped at 0 separately, so a box partly off the new image is narrowed and one
// wholly off it collapses: with dx -40, a left of 30 and a right of 60 become 0 and 20.
void ShiftRect(tagRECT& r, int64_t dx, int64_t dy) {
    r.left = std::max<int64_t>(r.left + dx, 0);
    r.right = std::max<int64_t>(r.right + dx, 0);
    r.top = std::max<int64_t>(r.top + dy, 0);
    r.bottom = std::max<int64_t>(r.bottom + dy, 0);
}

// Where the card's origin lies by the reference of line (its characters matched against the
// reference text give the scale): false when the line cannot serve as the reference.
bool ReferenceOrigin(const CLine& line, int w, int h, int64_t maxX, int64_t maxY, int64_t& left, int64_t& top) {
    const CReconvertInfo& ref = line.reconvertInfo;
    // A reference without a character size or ratio gives no scale.
    if (ref.nThreshold < 1 || ref.strContent.size() < 2 || ref.nCharWidth == 0 || ref.nCharHeight == 0 ||
        ref.nWHRatio == 0)
        return false;
    const std::vector<_OCR_RESULT>& chars = line.recogInfo.vecResult;
    const std::vector<wchar_t> pattern(ref.strContent.begin(), ref.strContent.end());
    std::vector<wchar_t> text;
    // One entry a character, so that a match index into this text is also an index into chars.
    for (const _OCR_RESULT& c : chars) text.push_back(static_cast<wchar_t>(c.wCandidate[0]));
    std::vector<CMatch> matches;
    const int64_t score = CTextMatch::MatchChars(pattern, 0, text, matches);
    // The score is averaged over the whole reference length, so characters missed in the line pull
    // it down: 800 over 10 reference characters gives 80, which is held against nThreshold.
    if (score / static_cast<int64_t>(pattern.size()) < ref.nThreshold) return false;
    int64_t sumTop = 0, sumH = 0, sumW = 0, firstLeft = 0, lastRight = 0, firstK = -1, lastK = -1;
    for (size_t k = 0; k < matches.size(); ++k) {
        // k is the place in the reference text and t the place in the recognised line; places
        // without a valid t add nothing to the sums.
        const int t = matches[k].nMatchIndex;
        if (t < 0 || static_cast<size_t>(t) >= chars.size()) continue;
        const tagRECT& r = chars[t].rcChar;
        sumTop += r.top;
        sumH += r.bottom - r.top;
        sumW += r.right - r.left;
        if (firstK < 0) {
            firstK = static_cast<int64_t>(k);
            firstLeft = r.left;
        }
        lastK = static_cast<int64_t>(k);
        lastRight = r.right;
    }
    // Each 100 points of score count as one matched character, so 800 makes 8 the divisor of the
    // sums below. Less than 100 would make it zero.
    const int64_t n = score / 100;
    if (n < 1 || firstK < 0) return false;
    const int64_t meanW = sumW / n;
    // Scales are in ten-thousandths: characters 30 pixels wide against a reference width of 20
    // give 15000, one and a half times the reference size.
    const int64_t scaleX = meanW * 10000 / ref.nCharWidth;
    if (scaleX < 1) return false;
    // The measured height is averaged with the one the width implies, nWHRatio being the width as
    // a percentage of the height: width 30 at ratio 60 implies 50, and with 46 measured the mean
    // is 48.
    const int64_t meanH = (sumH / n + meanW * 100 / ref.nWHRatio) / 2;
    const int64_t scaleY = meanH * 10000 / ref.nCharHeight;
    // Two matches at different places of the reference are needed, since the distance between them
    // divides the span below.
    if (scaleY < 1 || lastRight - firstLeft < 1 || lastK <= firstK) return false;
    const int64_t pitch = meanW + (lastRight - firstLeft - meanW * (lastK - firstK)) / (lastK - firstK);
    // The reference position is scaled to pixels and taken off the mean top: tops averaging 200,
    // nPosY 100 and a scale of 15000 put the origin at 200 - 150 = 50.
    top = sumTop / n - ref.nPosY * scaleY / 10000;
    if (top > maxY) return false;
    // When the first reference characters found no match, firstK pitches lead back to where the
    // text would have begun.
    left = firstLeft - ref.nPosX * scaleX / 10000 - firstK * pitch;
    if (left > maxX) return false;
    // A reference that would place the card more than an image size outside the image is not
    // believed (the re-cut images would grow without bound).
    return left >= -static_cast<int64_t>(w) && top >= -static_cast<int64_t>(h);
}

// Re-cuts every work image in place so that (left, top) becomes its origin, keeping its light type.
void RecutImages(FlowImageSet& images, int64_t left, int64_t top, int64_t maxX, int64_t maxY) {
    // A positive origin cuts the image down and a negative one grows it: with maxX 999, left 50
    // gives 950 columns and left -50 gives 1050.
    const int64_t newW = maxX - left + 1, newH = maxY - top + 1;
    for (FlowImageEntry& entry : images) {
        CRawImage* image = entry.pWorkImage;
        if (!image || image->IsEmpty()) continue;
        // The wanted part is copied out first, because Init then reshapes the very image it comes
        // from.
        CRawImage crop;
        image->Crop(&crop, {std::max<int64_t>(left, 0), std::max<int64_t>(top, 0), maxX, maxY});
        const int light = image->m_nLightType;
        const int depth = crop.IsEmpty() ? image->m_nBitCount : crop.m_nBitCount;
        if (!image->Init(static_cast<int>(newW), static_cast<int>(newH), depth, 300)) continue;
        // Start white: a fresh 1-bit image is white already, deeper ones are black until inverted.
        if (depth != 1) image->Invert(nullptr, tagRECT());
        image->m_nLightType = light;
        // With a negative origin the old content is set in by that amount, leaving a white margin
        // at the left or top.
        if (!crop.IsEmpty()) image->Paste(&crop, {std::max<int64_t>(-left, 0), std::max<int64_t>(-top, 0)});
    }
}

// Moves what the reference line has already found, and the anchors its rules name, to the re-cut images.
void ShiftToOrigin(CRURuzuTemplate& tmpl, CRegion& region, CLine& line, int64_t left, int64_t top) {
    const int64_t dx = -left, dy = -top;
    for (tagRECT& r : region.locateLine.locateInfo.vecRect) ShiftRect(r, dx, dy);
    ShiftRect(line.rcLine, dx, dy);
    ShiftRect(line.recogInfo.rcItem, dx, dy);
    for (_OCR_RESULT& c : line.recogInfo.vecResult) ShiftRect(c.rcChar, dx, dy);
    for (_OCR_RESULT& c : line.recogInfo.vecRawResult) ShiftRect(c.rcChar, dx, dy);
    // True for an anchor that a rule of the line itself or of one of its key words refers to.
    // Enabled anchors outside these rules are not shifted.
    auto named = [&](int index) {
        for (const CKeyWord& keyword : line.vecLineKeyWord)
            for (const CLocateAnchor& rule : keyword.vecCLocateAnchor)
                if (rule.nAnchorIndex == index) return true;
        for (const CLocateAnchor& rule : line.vecCLocateAnchor)
            if (rule.nAnchorIndex == index) return true;
        return false;
    };
    for (CAnchor& anchor : tmpl.vecAnchor) {
        if (!anchor.bEnable || !named(anchor.nIndex)) continue;
        // The type decides which coordinate anchorPos holds: types 3 to 5 move with top, types 1,
        // 2 and 6 with left, and other types stay put.
        const bool vertical = anchor.anchorType >= 3 && anchor.anchorType <= 5;
        const bool horizontal = anchor.anchorType == 1 || anchor.anchorType == 2 || anchor.anchorType == 6;
        if (vertical) anchor.anchorPos = static_cast<int>(std::max<int64_t>(anchor.anchorPos - top, 0));
        if (horizontal) anchor.anchorPos = static_cast<int>(std::max<int64_t>(anchor.anchorPos - left, 0));
    }
    ShiftRect(region.rcRegion, dx, dy);
}

}  // namespace

int CFullImage::SetDLRecogAttribute(std::map<int, int> attributes, int value) {
    m_mapDLAttribute = std::move(attributes);
    m_nGpuID = value;
    return 0;
}

// Compares height over width, in thousandths, with the value for the size type; a difference of 35
// or more fails, as does an unlisted type. For type 1, an image 1000 by 700 measures about 700, 15
// away from 685, and passes.
bool CFullImage::ConfirmImageRatio(int imageSizeType, int width, int height) {
    int reference;
    switch (imageSizeType) {
        case 1: reference = 685; break;
        case 2: reference = 641; break;
        case 3: reference = 695; break;
        case 4: reference = 686; break;
        case 18: reference = 211; break;
        default: return false;
    }
    if (width <= 0) return false;
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    const int measured = static_cast<int>(ratio * 1000.0f);
    return std::abs(reference - measured) < 35;
}

// An empty type list selects no region, so Pass then processes none.
bool CFullImage::IsNeedProcess(const CRegion& region) const {
    return !m_vecRegionType.empty() &&
           std::find(m_vecRegionType.begin(), m_vecRegionType.end(), region.nRegionType) != m_vecRegionType.end();
}

int CFullImage::Convert(CRURuzuTemplate& tmpl, int width, int height) {
    for (CAnchor& anchor : tmpl.vecAnchor) CAnchor::Convert(anchor, width, height);
    return 1;
}

// The shared body of Process and ClassifyMRZCard. With mrz set, regions go through ProcessMRZCard,
// and the text line rectangles, the head position and the re-cut are left out.
int CFullImage::Pass(CRURuzuTemplate& tmpl, FlowImageSet& images, bool mrz) {
    const CRawImage* first = WorkImage(images, 0);
    const int W = first ? first->m_nWidth : 0, H = first ? first->m_nHeight : 0;
    Convert(tmpl, W, H);
    m_regionProcess.m_bRatioMatched = ConfirmImageRatio(tmpl.imageSizeType, W, H);
    if (m_regionProcess.m_bRatioMatched && !tmpl.vecAnchor.empty()) tmpl.vecAnchor.front().bEnable = true;
    std::vector<const CRawImage*> pointers;
    // RecutImages changes the images in place, so these pointers still lead to the current pixels
    // after a re-cut.
    for (const FlowImageEntry& entry : images) pointers.push_back(entry.pWorkImage);
    m_regionProcess.SetFullImage(pointers);

    for (size_t i = 0; i < tmpl.vecRegion.size(); ++i) {
        CRegion& region = tmpl.vecRegion[i];
        if (!IsNeedProcess(region) || region.m_bProcessed) continue;
        // The size is read afresh for each region, since an earlier region may have caused a
        // re-cut. The first light type of the region's list that has an image decides, and an
        // entry of type 0 serves any light.
        int w = 0, h = 0;
        bool converted = false;
        for (LIGHTTYPE light : region.vecImageLightType) {
            for (const FlowImageEntry& entry : images)
                if ((entry.nLightType == light || entry.nLightType == 0) && entry.pWorkImage) {
                    w = entry.pWorkImage->m_nWidth;
                    h = entry.pWorkImage->m_nHeight;
                    converted = true;
                    break;
                }
            if (converted) break;
        }
        if (converted) CRegionProcess::Convert(region, w, h);
        m_regionProcess.SetDLRecogAttribute(m_mapDLAttribute, m_nGpuID);
        if (!mrz) m_regionProcess.SetTextLinesRect(m_vecTextLinePoints);
        const int r = mrz ? m_regionProcess.ProcessMRZCard(region, tmpl.vecAnchor)
                          : m_regionProcess.Process(region, tmpl.vecAnchor);
        if (r == 0 && region.nRegionType == 0) {
            m_regionProcess.GetRegionImage(region, m_headImage);
            if (!mrz) m_regionProcess.GetRegionImagePos(region, m_rcHead);
        }
        if (!mrz) reconvert(tmpl, static_cast<int>(i), images, w, h);
    }

    // Units wait for this second loop so that every wanted region has been through the first one,
    // and any re-cut is done, before the anchors are used again.
    for (CRegion& region : tmpl.vecRegion) {
        if (!IsNeedProcess(region) || region.m_bProcessed) continue;
        // Stays -1 when no output field asks for the O/0 decision; where several do, the last one
        // gives both the position and the index text.
        int position = -1;
        for (size_t f = 0; f < tmpl.vecOutPutResult.size(); ++f)
            if (tmpl.vecOutPutResult[f].bRecogOand0) {
                position = static_cast<int>(f);
                m_strOand0Index = tmpl.vecOutPutResult[f].oand0Classify.strAllIndex;
            }
        m_regionProcess.RecogUnitProcess(region, tmpl.vecAnchor, position, m_strOand0Index);
        // Marks the region done, so a later pass over the same template skips it.
        region.m_bProcessed = true;
    }
    return 0;
}

int CFullImage::Process(CRURuzuTemplate& tmpl, FlowImageSet& images) {
    CStaticTime timer(std::string("CFullImage::Process"));
    m_headImage.Unload();
    m_rcHead = tagRECT();
    return Pass(tmpl, images, false);
}

int CFullImage::ClassifyMRZCard(CRURuzuTemplate& tmpl, FlowImageSet& images) {
    CStaticTime timer(std::string("CFullImage::ClassifyMRZCard"));
    m_headImage.Unload();
    return Pass(tmpl, images, true);
}

bool CFullImage::ReconvertByLine(CRURuzuTemplate& tmpl, CRegion& region, CLine& line, FlowImageSet& images, int w,
                                 int h) {
    // Last column and row of the image. w and h must be positive, as they divide below; reconvert
    // checks that before calling.
    const int64_t maxX = w < 2 ? 0 : w - 1, maxY = h < 2 ? 0 : h - 1;
    int64_t left = 0, top = 0;
    if (!ReferenceOrigin(line, w, h, maxX, maxY, left, top)) return false;

    const int64_t newW = maxX - left + 1, newH = maxY - top + 1;
    RecutImages(images, left, top, maxX, maxY);
    // The new size in ten-thousandths of the old: 950 columns left of 1000 give 9500. The
    // conversions come before ShiftToOrigin, which then applies its pixel offsets to converted
    // values.
    const int rw = static_cast<int>(newW * 10000 / w), rh = static_cast<int>(newH * 10000 / h);
    for (CAnchor& anchor : tmpl.vecAnchor) CAnchor::Convert(anchor, rw, rh);
    CRegionProcess::Convert(region, rw, rh);
    tmpl.m_bReconverted = true;
    ShiftToOrigin(tmpl, region, line, left, top);
    return true;
}

int CFullImage::reconvert(CRURuzuTemplate& tmpl, int index, FlowImageSet& images, int width, int height) {
    CStaticTime timer(std::string("CFullImage::reconvert"));
    const CRawImage* first = WorkImage(images, 0);
    if (tmpl.m_bReconverted || !first || index < 0 || static_cast<size_t>(index) >= tmpl.vecRegion.size()) return 0;
    // One origin and one extent are applied to all the images, so the region's own image must have
    // the size of the first. A region that found no image arrives with 0 and stops here.
    if (width != first->m_nWidth || height != first->m_nHeight || width <= 0 || height <= 0) return 0;
    CRegion& region = tmpl.vecRegion[index];
    // Lines are tried in order, and the first one able to serve as the reference ends the search.
    for (CLine& line : region.vecLine) {
        if (tmpl.m_bReconverted) break;
        if (ReconvertByLine(tmpl, region, line, images, width, height)) break;
    }
    return 0;
}

int CFullImage::GetHeadImage(CRawImage& out) {
    CStaticTime timer(std::string("CFullImage::GetHeadImage"));
    out = m_headImage;
    return 0;
}

int CFullImage::GetHeadImagePos(tagRECT& out) {
    out = m_rcHead;
    return 0;
}

// An empty image is ignored and the head picture already held stays.
void CFullImage::SetHeadImage(const CRawImage& image) {
    if (!image.IsEmpty()) m_headImage = image;
}

// Gives one list of character boxes per output field, in field order. Units sharing the field's
// index add to the same list wherever they lie, and a field without units gets an empty list, so
// the positions still correspond.
int CFullImage::GetAllRecogResultPos(CRURuzuTemplate tmpl, std::vector<std::vector<tagRECT>>& rects,
                                     std::vector<int>& indices) {
    rects.clear();
    for (const COutPutResult& field : tmpl.vecOutPutResult) {
        indices.push_back(field.nIndex);
        std::vector<tagRECT> list;
        for (const CRegion& region : tmpl.vecRegion)
            for (const CLine& line : region.vecLine)
                for (const CRecogUnit& unit : line.vecRecogUnit)
                    if (unit.nIndex == field.nIndex)
                        for (const _OCR_RESULT& c : unit.recogInfo.vecResult) list.push_back(c.rcChar);
        rects.push_back(std::move(list));
    }
    return 0;
}

}  // namespace libRURuzuKernal
