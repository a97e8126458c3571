// Result queries of the last recognition: field texts, names, confidences and rectangles of the
// working template (through the post-processor's accessors), their mapping onto the source
// image, the recognition units and characters, the per-card records of the whole-flow
// recognition, the cloud queries and the crop positions of the last video frame.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/Process.h"
#include "kernel/preprocess/CropSteps.h"
#include "kernel/preprocess/TiltCorrection.h"

using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogUnit;

namespace {

// Maps a rectangle of the straightened image onto the source image: turned back about its centre
// by half the kept tilt angle, moved by the kept border area and up by offsetY.  Corners in the
// order left-top, right-bottom, left-bottom, right-top, each as x then y.
void MapToSource(const tagRECT& rc, int offsetY, int* corners) {
    // The angle and the area are asked of newly made objects, so the mapping follows the values
    // these classes kept, not any state of this process. The angle goes into cos and sin
    // unconverted and is therefore in radians. With angle 0, area origin (5, 7) and offsetY 2, the
    // point (10, 20) becomes (15, 25).
    double angle = 0;
    libRURuzuKernal::CTiltCorrection().GetPosAngle(angle);
    tagRECT area;
    libRURuzuKernal::CEraseBlackBorderEx().GetArea(area);
    const double theta = -0.5 * angle;
    const float cx = static_cast<float>((rc.left + rc.right) * 0.5);
    const float cy = static_cast<float>((rc.top + rc.bottom) * 0.5);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Four points of two coordinates are written, so corners must have room for eight integers.
    const long points[4][2] = {{rc.left, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}, {rc.right, rc.top}};
    for (int i = 0; i < 4; ++i) {
        const double dx = points[i][0] - cx;
        const double dy = points[i][1] - cy;
        // The cast drops the fraction, so a result may lie up to a pixel towards zero.
        const int x = static_cast<int>(cx + dx * c - dy * s);
        const int y = static_cast<int>(cy + dx * s + dy * c);
        corners[2 * i] = x + static_cast<int>(area.left);
        corners[2 * i + 1] = y + static_cast<int>(area.top) - offsetY;
    }
}

void WriteRect(const tagRECT& rc, int& left, int& top, int& right, int& bottom) {
    left = static_cast<int>(rc.left);
    top = static_cast<int>(rc.top);
    right = static_cast<int>(rc.right);
    bottom = static_cast<int>(rc.bottom);
}

// 1 not a positioned field; otherwise its rectangle written and 2 when it is empty, else 0.
int FieldRectAnswer(const COutPutResult& field, int& left, int& top, int& right, int& bottom) {
    // With answer 1 the outputs are left untouched, while with 2 the empty rectangle has still
    // been written.
    if (!field.bHasPosition || (field.nContentType != 1 && field.nContentType != 3)) return 1;
    WriteRect(field.rcField, left, top, right, bottom);
    return left == right || top == bottom ? 2 : 0;
}

// The n-th unit (from 0, in list order) whose nIndex is field, or null.
template <class Units>
const CRecogUnit* NthUnit(const Units& units, int field, int& n) {
    // n is counted down by reference, so a caller can carry the rest of the count into another
    // list. A negative n never reaches 0 and finds nothing.
    for (const CRecogUnit& unit : units)
        if (unit.nIndex == field && n-- == 0) return &unit;
    return nullptr;
}

// The n-th unit of field over every kept card record of mainID, or null.
const CRecogUnit* NthCardUnit(const std::vector<RECOGUNIT>& records, int mainID, int field, int n) {
    for (const RECOGUNIT& record : records) {
        // The count runs on across records. If the first record of the card has two units of the
        // field and the second has three, n = 3 leaves 1 after the first record and picks the
        // second unit of the next.
        if (record.nMainID != mainID) continue;
        if (const CRecogUnit* unit = NthUnit(record.vecUnit, field, n)) return unit;
    }
    return nullptr;
}

// -3 when c is not a character of unit; else 0 with the character's rectangle written (nothing
// written without a unit).
int UnitCharAnswer(const CRecogUnit* unit, int c, int* left, int* top, int* right, int* bottom) {
    // A missing unit also answers 0, so callers should set the outputs beforehand to tell the two
    // cases apart.
    if (!unit) return 0;
    const auto& chars = unit->recogInfo.vecRawResult;
    if (c < 0 || static_cast<size_t>(c) >= chars.size()) return -3;
    int l = 0, t = 0, r = 0, b = 0;
    WriteRect(chars[static_cast<size_t>(c)].rcChar, l, t, r, b);
    // Each output pointer may be null on its own; that side is then left out.
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = r;
    if (bottom) *bottom = b;
    return 0;
}

// Per-card text: -1 nothing kept, 3 no record answers, else as CopyResultText.
template <class Pick>
int CardText(const std::vector<RECOGRESULT>& records, int mainID, int position, wchar_t* buffer, int& capacity,
             Pick pick) {
    if (records.empty()) return -1;
    for (const RECOGRESULT& record : records) {
        const auto& texts = pick(record);
        // A record of the right card that is too short does not end the search, so a later record
        // of the same card can still answer.
        if (record.nMainID == mainID && position >= 0 && static_cast<size_t>(position) < texts.size())
            return libRURuzuKernal::CopyResultText(texts[static_cast<size_t>(position)], buffer, capacity);
    }
    return 3;
}

}  // namespace

libRURuzuKernal::CPostProcess& CProcess::PostProcessor() {
    // The post-processor is made on first use and then kept, so queries work before any
    // recognition and later ones see the settings the last recognition gave it.
    if (!m_postProcess) m_postProcess = std::make_unique<libRURuzuKernal::CPostProcess>();
    return *m_postProcess;
}

int CProcess::GetRecogResult(int field, wchar_t* buffer, int& capacity) {
    return PostProcessor().GetRecogResult(m_workTemplate.vecOutPutResult, field, buffer, capacity);
}

int CProcess::GetFieldName(int field, wchar_t* buffer, int& capacity) {
    return PostProcessor().GetFieldName(m_workTemplate.vecOutPutResult, field, m_nLanguage, buffer, capacity);
}

int CProcess::GetFieldConf(int field) { return PostProcessor().GetFieldConf(m_workTemplate.vecOutPutResult, field); }

int CProcess::GetFieldAttribute(int field) {
    return PostProcessor().GetFieldAttribute(m_workTemplate.vecOutPutResult, field);
}

int CProcess::GetRURuzuName(wchar_t* buffer, int& capacity) {
    libRURuzuKernal::CPostProcess& post = PostProcessor();
    if (post.m_strDataPath.empty()) post.m_strDataPath = m_strDataDir;  // for the country dictionary
    return post.GetRURuzuName(m_workTemplate, m_nLanguage, buffer, capacity);
}

int CProcess::GetLoadImageError(wchar_t* buffer, int& capacity) {
    // An answer of 3 means no load error is stored; the buffer is then left untouched.
    if (m_strLoadError.empty()) return 3;
    return libRURuzuKernal::CopyResultText(CStdStr<wchar_t>(CCommanfuncRURuzu::s2ws(m_strLoadError).c_str()), buffer,
                                           capacity);
}

int CProcess::GetRecogFieldPos(int field, int& left, int& top, int& right, int& bottom) {
    return PostProcessor().GetRecogFieldPos(m_workTemplate.vecOutPutResult, field, left, top, right, bottom);
}

int CProcess::GetSrcRecogFieldPos(int field, int* corners) {
    int l = 0, t = 0, r = 0, b = 0;
    const int answer = GetRecogFieldPos(field, l, t, r, b);
    tagRECT rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    // The corners are written whatever the answer is, so they mean something only after the answer
    // has been checked.
    MapToSource(rc, m_nOffsetY, corners);
    return answer;
}

int CProcess::GetSrcRecogResultPos(int field, int unit, int* corners) {
    std::vector<std::vector<tagRECT>> rects;
    std::vector<int> indices;
    m_fullImage.GetAllRecogResultPos(m_workTemplate, rects, indices);
    // The two lists are read in parallel, so only the common length is used. Signed 64-bit values
    // let an empty list give count - 1 = -1, which ends the loop at once, and keep field - 1 from
    // overflowing.
    const long long count = static_cast<long long>(std::min(rects.size(), indices.size()));
    const long long low = std::max(static_cast<long long>(field) - 1, 0LL);
    tagRECT taken;
    // Only positions field and field - 1 are looked at, from the higher to the lower. For field 5
    // these are 5 and 4, and if both carry the index 5 the rectangle from position 4 is taken.
    for (long long p = std::min(count - 1, static_cast<long long>(field)); p >= low; --p) {
        if (indices[static_cast<size_t>(p)] != field) continue;
        const auto& list = rects[static_cast<size_t>(p)];
        // A unit outside the list of a matching position ends the query with 3, and corners stays
        // unwritten.
        if (unit < 0 || static_cast<size_t>(unit) >= list.size()) return 3;
        taken = list[static_cast<size_t>(unit)];
    }
    MapToSource(taken, m_nOffsetY, corners);
    return 0;
}

int CProcess::GetRURuzuRecogResult(int mainID, int position, wchar_t* buffer, int& capacity) {
    return CardText(m_vecRecogResult, mainID, position, buffer, capacity,
                    [](const RECOGRESULT& r) -> const auto& { return r.vecResult; });
}

int CProcess::GetRURuzuRecogFieldName(int mainID, int position, wchar_t* buffer, int& capacity) {
    return CardText(m_vecRecogResult, mainID, position, buffer, capacity,
                    [](const RECOGRESULT& r) -> const auto& { return r.vecFieldName; });
}

int CProcess::RegionPos4Cloud(int mainID, int field, int& left, int& top, int& right, int& bottom) {
    for (const REGIONPOS& record : m_vecRegionPos) {
        if (record.nMainID != mainID) continue;
        // The first record of the card that contains the field answers, even if its field has no
        // position. An answer of 3 means no record of the card has the field.
        if (const COutPutResult* found = libRURuzuKernal::FindOutputField(record.vecOutPut, field))
            return FieldRectAnswer(*found, left, top, right, bottom);
    }
    return 3;
}

int CProcess::SaveRecImg4Cloud(int mainID, const wchar_t* path) {
    const REGIONPOS* last = nullptr;
    for (const REGIONPOS& record : m_vecRegionPos)
        if (record.nMainID == mainID) last = &record;
    if (!last || RegionSet(*last).empty() || !path) return 1;
    const frontend::ImageSet& images = RegionSet(*last);
    const std::wstring base(path);
    const bool tagged = images.size() > 1;
    for (const libRURuzuKernal::CRawImagePlus& entry : images) {
        std::wstring name = base;
        const wchar_t* tag = entry.m_nLightType == 4 ? L"UV" : entry.m_nLightType == 2 ? L"IR" : nullptr;
        // The tag goes in front of the last four characters, taken to be the extension: card.jpg
        // becomes cardUV.jpg. A set of one image keeps the plain name, while in a larger set the
        // tag keeps the images from overwriting each other.
        if (tagged && tag) name.insert(name.size() >= 4 ? name.size() - 4 : name.size(), tag);
        if (entry.m_WorkImage.IsEmpty()) continue;
        // The ending must be all lower or all upper case to select format 2; other names are saved
        // with format 0.
        const bool png = name.size() >= 4 && (name.compare(name.size() - 4, 4, L".png") == 0 ||
                                              name.compare(name.size() - 4, 4, L".PNG") == 0);
        const int format = png ? 2 : 0;
        const int light = entry.m_nLightType;
        // For these light types a global ratio of 2 or more is taken back before saving. The ratio
        // is that of the latest recognition, so the images should be saved before another one
        // starts.
        if ((light == 1 || light == 2 || light == 4) && m_nGlobalRatio >= 2) {
            CRawImage source;
            // The reduction works on a copy, and the kept image set stays as it is.
            source.Copy(&entry.m_WorkImage);
            CRawImage reduced;
            source.ReduceImage(&reduced, m_nGlobalRatio);
            reduced.Save(name.c_str(), format);
        } else {
            CRawImage copy;
            copy.Copy(&entry.m_WorkImage);
            copy.Save(name.c_str(), format);
        }
    }
    return 0;
}

int CProcess::GetFieldRecogUnitsNum(int field) {
    const auto& units = m_workTemplate.m_vecAllRecogUnit;
    // -1 means that no units are kept at all, while 0 means that this field has none.
    if (units.empty()) return -1;
    return static_cast<int>(
        std::count_if(units.begin(), units.end(), [field](const CRecogUnit& u) { return u.nIndex == field; }));
}

int CProcess::GetFieldRecogUnitPos(int field, int n, int& left, int& top, int& right, int& bottom) {
    const auto& units = m_workTemplate.m_vecAllRecogUnit;
    if (units.empty()) return -1;
    // If the field has no n-th unit, the answer is still 0 and the rectangle is not written. Valid
    // values of n run from 0 to GetFieldRecogUnitsNum - 1.
    if (const CRecogUnit* unit = NthUnit(units, field, n)) WriteRect(unit->rcUnit, left, top, right, bottom);
    return 0;
}

int CProcess::GetFieldRecogUnitCharsPos(int field, int n, int c, int* left, int* top, int* right, int* bottom) {
    const auto& units = m_workTemplate.m_vecAllRecogUnit;
    if (units.empty()) return -1;
    // -3 is given only for a character index outside an existing unit.
    return UnitCharAnswer(NthUnit(units, field, n), c, left, top, right, bottom);
}

int CProcess::GetFieldRecogUnitResult(int field, int n, wchar_t* buffer, int& capacity) {
    const auto& units = m_workTemplate.m_vecAllRecogUnit;
    if (units.empty()) return -1;
    const CRecogUnit* unit = NthUnit(units, field, n);
    // Without such a unit the answer is 0 and neither buffer nor capacity is touched.
    return unit ? libRURuzuKernal::CopyResultText(unit->strResult, buffer, capacity) : 0;
}

int CProcess::GetRUruzuFieldRecogUnitsNum(int mainID, int field) {
    // The units of every record of the card are added up, which matches the way NthCardUnit
    // numbers them. Unlike the count for the working template, this one answers 0 when nothing is
    // kept.
    int count = 0;
    for (const RECOGUNIT& record : m_vecRecogUnit)
        if (record.nMainID == mainID)
            count += static_cast<int>(std::count_if(record.vecUnit.begin(), record.vecUnit.end(),
                                                    [field](const CRecogUnit& u) { return u.nIndex == field; }));
    return count;
}

int CProcess::GetRUruzuFieldRecogUnitCharsPos(int mainID, int field, int n, int c, int* left, int* top, int* right,
                                              int* bottom) {
    // Here n runs over all records of the card. With nothing kept the answer is 0, not the -1 of
    // the query on the working template.
    const CRecogUnit* unit = NthCardUnit(m_vecRecogUnit, mainID, field, n);
    return UnitCharAnswer(unit, c, left, top, right, bottom);
}

int CProcess::GetRUruzuFieldRecogUnitResult(int mainID, int field, int n, wchar_t* buffer, int& capacity) {
    const CRecogUnit* unit = NthCardUnit(m_vecRecogUnit, mainID, field, n);
    return unit ? libRURuzuKernal::CopyResultText(unit->strResult, buffer, capacity) : 0;
}

void CProcess::GetCropPos(int* out) {
    // The list is handed over only with 9 or 18 values, so the caller's buffer needs room for 18.
    if (!out || (m_vecCropPos.size() != 9 && m_vecCropPos.size() != 18)) return;
    std::copy(m_vecCropPos.begin(), m_vecCropPos.end(), out);
    // The positions can be fetched once; until new ones are stored, another call leaves out
    // unchanged.
    m_vecCropPos.clear();
}
