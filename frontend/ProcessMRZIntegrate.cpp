// Classification by the machine-readable zone and the zone's integration into the working
// template.  The zone classifier has read the zone lines into the classification template; the
// integration checks them with the check-digit rule of their kind, then carries their positions
// and readings over into the working template and marks them as read, so that recognising the
// card does not read the zone again and the zone fields come out exactly as checked.
//
// A classification field finds its working field by name (cellName); the places (region, line,
// unit) of both come from their nIndex.  A field without a counterpart, or whose place is not in
// its template, is passed over in both phases.
#include <string>

#include "foundation/log/StaticTime.h"
#include "frontend/Process.h"
#include "kernel/flow/KeyWordProcess.h"
#include "kernel/flow/LineProcess.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/postprocess/MRZ.h"

using libRURuzuKernal::CLine;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::CRURuzuTemplate;
using libRURuzuKernal::CRegion;
using libRURuzuKernal::CRegionRecogInfo;

namespace {

// A field's place in its template.
struct Place {
    int region = -1, line = -1, unit = -1;
};

bool FindPlace(const libRURuzuKernal::CRURuzuTemplate& tmpl, int fieldIndex, Place& place) {
    if (!tmpl.GetLayerIndex(fieldIndex, place.region, place.line, place.unit)) return false;
    if (place.region < 0 || static_cast<size_t>(place.region) >= tmpl.vecRegion.size()) return false;
    const CRegion& region = tmpl.vecRegion[static_cast<size_t>(place.region)];
    if (place.line < 0 || static_cast<size_t>(place.line) >= region.vecLine.size()) return false;
    const CLine& line = region.vecLine[static_cast<size_t>(place.line)];
    return place.unit >= 0 && static_cast<size_t>(place.unit) < line.vecRecogUnit.size();
}

// A classification field with its working counterpart and both places.
struct FieldPair {
    int work = -1;
    Place classPlace, workPlace;
};

bool PairField(const libRURuzuKernal::CRURuzuTemplate& classTemplate,
               const libRURuzuKernal::CRURuzuTemplate& workTemplate, const COutPutResult& field, FieldPair& pair) {
    pair.work = workTemplate.GetOutputResultIndex(field.cellName);
    if (pair.work < 0) return false;
    return FindPlace(classTemplate, field.nIndex, pair.classPlace) &&
           FindPlace(workTemplate, workTemplate.vecOutPutResult[static_cast<size_t>(pair.work)].nIndex, pair.workPlace);
}

CRegion& RegionAt(libRURuzuKernal::CRURuzuTemplate& tmpl, const Place& p) {
    return tmpl.vecRegion[static_cast<size_t>(p.region)];
}
CLine& LineAt(libRURuzuKernal::CRURuzuTemplate& tmpl, const Place& p) {
    return RegionAt(tmpl, p).vecLine[static_cast<size_t>(p.line)];
}
CRecogUnit& UnitAt(libRURuzuKernal::CRURuzuTemplate& tmpl, const Place& p) {
    return LineAt(tmpl, p).vecRecogUnit[static_cast<size_t>(p.unit)];
}

template <class Item>
void MarkRead(Item& item) {
    item.m_bPending = false;
    item.m_bDone = true;
}

}  // namespace

int CProcess::DetectRecognizeMRZ(int& mainID, int& subID) {
    libRURuzuKernal::CStaticTime timer(std::string("CProcess::DetectRecognizeMRZ"));
    const int classified = ClassifyRURuzuML(1, mainID, subID);
    if (classified == 0 || classified == 1) {
        const int integrated = IntegrateMRZ(0);
        m_nStepsMainID = mainID;
        return integrated != 0 ? -8 : classified;
    }
    m_nStepsMainID = -1;
    HandRegionSet(false);
    for (frontend::ImageSetEntry& entry : m_vecImage)
        if (entry.m_nLightType == 1 || entry.m_nLightType == 2) entry.m_WorkImage.Unload();
    return -6;
}

bool CProcess::GetFieldProcessRecogResult(CRecogInfo item, int classRegion, int classLine, int workRegion,
                                          int workLine, std::vector<_OCR_RESULT>& out) {
    const Place classPlace{classRegion, classLine, -1}, workPlace{workRegion, workLine, -1};
    auto valid = [](const Template& t, const Place& p) {
        return p.region >= 0 && static_cast<size_t>(p.region) < t.vecRegion.size() && p.line >= 0 &&
               static_cast<size_t>(p.line) < t.vecRegion[static_cast<size_t>(p.region)].vecLine.size();
    };
    if (!valid(m_classTemplate, classPlace) || !valid(m_workTemplate, workPlace)) return false;
    const int minimum = LineAt(m_workTemplate, workPlace).recogInfo.locateInfo.nMinElementNum;
    if (static_cast<int64_t>(item.vecResult.size()) < minimum) return false;
    if (libRURuzuKernal::CRecog().ProcessRecogResult(item) == 0) return false;
    CRecogInfo& classInfo = LineAt(m_classTemplate, classPlace).recogInfo;
    classInfo.vecResult = item.vecResult;
    classInfo.vecRawResult = item.vecRawResult;
    out = item.vecResult;
    return true;
}

namespace {

// Whether a zone line read by the classifier (chars, of field type `type`) passes the check-digit
// rule of its kind; a three-line card's lines are gathered in cardLines and checked at the last.
// A field that sets the zone's first line apart names it in skipName (its post-check is left out
// when it is carried over).
bool PassesZoneCheck(libRURuzuKernal::CMRZ& checker, int type, int subID, std::vector<_OCR_RESULT>& chars,
                     std::vector<_OCR_RESULT>& cardLines, std::wstring& skipName) {
    switch (type) {
        case 37:
            skipName = L"MRZ1";
            return checker.Taiwan(chars);
        case 26: return checker.CheckMRZ2Visa(chars) == 0;
        case 9: return checker.CheckMRZ2(chars) == 0;
        case 32: cardLines.insert(cardLines.end(), chars.begin(), chars.end()); return true;
        case 33:
            cardLines.insert(cardLines.end(), chars.begin(), chars.end());
            return checker.CheckTD1(cardLines) == 0;
        case 35:
        case 36:
            if (subID == 2) skipName = L"MRZ1";
            return checker.HKAndMacao(chars, subID);
        case 47: return checker.CheckTD2(chars) == 0;
        default: return true;
    }
}

// A classification field's place and its located rectangle carried over to its working field.
void CarryGeometry(CRURuzuTemplate& classTemplate, CRURuzuTemplate& workTemplate, const FieldPair& pair) {
    CRegion& classRegion = RegionAt(classTemplate, pair.classPlace);
    CRegion& workRegion = RegionAt(workTemplate, pair.workPlace);
    workRegion.rcRegion = classRegion.rcRegion;
    LineAt(workTemplate, pair.workPlace).rcLine = LineAt(classTemplate, pair.classPlace).rcLine;
    std::vector<tagRECT>& located = workRegion.locateLine.locateInfo.vecRect;
    located.resize(workRegion.vecLine.size());
    const std::vector<tagRECT>& classLocated = classRegion.locateLine.locateInfo.vecRect;
    if (static_cast<size_t>(pair.classPlace.line) < classLocated.size())
        located[static_cast<size_t>(pair.workPlace.line)] = classLocated[static_cast<size_t>(pair.classPlace.line)];
    UnitAt(workTemplate, pair.workPlace).rcUnit = UnitAt(classTemplate, pair.classPlace).rcUnit;
}

// A classification field's readings carried over to its working field and marked as read, by the
// kind of kernel that read them; the characters' boxes then stand in the working unit's frame.
void CarryReadings(CRURuzuTemplate& classTemplate, CRURuzuTemplate& workTemplate, const FieldPair& pair) {
    CLine& classLine = LineAt(classTemplate, pair.classPlace);
    CRecogUnit& classUnit = UnitAt(classTemplate, pair.classPlace);
    CLine& workLine = LineAt(workTemplate, pair.workPlace);
    CRecogUnit& workUnit = UnitAt(workTemplate, pair.workPlace);
    if (classUnit.recogInfo.nKernelType == 0) {
        workLine.recogInfo = classLine.recogInfo;
        MarkRead(workLine.recogInfo);
        if (!workUnit.bRecog) {
            workUnit.recogInfo = classUnit.recogInfo;
            MarkRead(workUnit.recogInfo);
        }
    } else if (classUnit.recogInfo.nKernelType == 1) {
        for (CRegionRecogInfo& item : workLine.vecRegionRecogInfo) item.m_bPending = false;
        CRegionRecogInfo read;
        read.vecResult = classUnit.recogInfo.vecResult;
        read.m_bDone = true;
        workUnit.vecRegionRecogInfo.insert(workUnit.vecRegionRecogInfo.begin(), read);
        for (CRegionRecogInfo& item : workUnit.vecRegionRecogInfo) item.m_bPending = false;
        if (!classLine.recogInfo.m_bPending || !classUnit.recogInfo.m_bPending) {
            workLine.recogInfo = classLine.recogInfo;
            MarkRead(workLine.recogInfo);
            if (workUnit.bRecog) {
                workUnit.recogInfo = classUnit.recogInfo;
                MarkRead(workUnit.recogInfo);
            }
        }
    }
    CRecogInfo& unitInfo = workUnit.recogInfo;
    for (_OCR_RESULT& r : unitInfo.vecResult) {
        r.rcChar.left += unitInfo.rcItem.left;
        r.rcChar.right += unitInfo.rcItem.left;
        r.rcChar.top += unitInfo.rcItem.top;
        r.rcChar.bottom += unitInfo.rcItem.top;
    }
}

// The working line's anchors confirmed as the line is now read (or, for a line not to be read,
// as it stands); false for a line not to be read, which takes nothing more.
bool ConfirmAnchors(CRURuzuTemplate& workTemplate, const FieldPair& pair) {
    CRegion& workRegion = RegionAt(workTemplate, pair.workPlace);
    CLine& workLine = LineAt(workTemplate, pair.workPlace);
    std::vector<libRURuzuKernal::CAnchor>& anchors = workTemplate.vecAnchor;
    if (!workLine.bNeedRecog) {
        libRURuzuKernal::CLineProcess().ConfirmLineAnchor(workRegion, pair.workPlace.line, anchors);
        return false;
    }
    workLine.m_bRecognized = true;
    if (workRegion.nRegionType == 2) {
        libRURuzuKernal::CKeyWordProcess().ActiveAnchor(workRegion, pair.workPlace.line, anchors);
    } else {
        libRURuzuKernal::CLineProcess().ConfirmLineAnchor(workRegion, pair.workPlace.line, anchors);
        libRURuzuKernal::CKeyWordProcess().ConfirmKeyWordInfo(workLine, anchors);
    }
    return true;
}

}  // namespace

int CProcess::CheckMRZFields(std::wstring& skipName) {
    libRURuzuKernal::CMRZ checker;
    std::vector<_OCR_RESULT> cardLines;  // the lines of a three-line zone, joined
    for (const COutPutResult& field : m_classTemplate.vecOutPutResult) {
        FieldPair pair;
        if (!PairField(m_classTemplate, m_workTemplate, field, pair)) continue;
        const int type = m_workTemplate.vecOutPutResult[static_cast<size_t>(pair.work)].cellRecogType;
        if (type == 26 && m_nClassifierMode == 3) return 0;
        if (type != 37 && type != 26 && type != 9 && type != 32 && type != 33 && type != 35 && type != 36 && type != 47)
            continue;
        CRecogInfo item = LineAt(m_workTemplate, pair.workPlace).recogInfo;
        item.vecResult = UnitAt(m_classTemplate, pair.classPlace).recogInfo.vecResult;
        std::vector<_OCR_RESULT> chars;
        if (!GetFieldProcessRecogResult(item, pair.classPlace.region, pair.classPlace.line, pair.workPlace.region,
                                        pair.workPlace.line, chars))
            return 1;
        if (!PassesZoneCheck(checker, type, m_nSubID, chars, cardLines, skipName)) return 1;
    }
    return -1;
}

int CProcess::CarryMRZField(const COutPutResult& field, const std::wstring& skipName) {
    FieldPair pair;
    if (!PairField(m_classTemplate, m_workTemplate, field, pair)) return 0;
    const COutPutResult& work = m_workTemplate.vecOutPutResult[static_cast<size_t>(pair.work)];
    if (field.cellName == L"MRZ1" && m_nMainID == 13 &&
        UnitAt(m_classTemplate, pair.classPlace).recogInfo.vecResult.size() != 44)
        return 2;
    CarryGeometry(m_classTemplate, m_workTemplate, pair);
    CarryReadings(m_classTemplate, m_workTemplate, pair);
    if (!ConfirmAnchors(m_workTemplate, pair)) return 0;
    // O against 0, the post-check, character insertion.
    CRecogUnit& workUnit = UnitAt(m_workTemplate, pair.workPlace);
    CRecogInfo& unitInfo = workUnit.recogInfo;
    if (work.bRecogOand0 && unitInfo.nKernelType == 0) {
        CStdStr<wchar_t> positions = work.oand0Classify.strAllIndex;
        CStdStr<wchar_t> directory = m_strDataDir;
        m_oand0Processor.Predict(positions, unitInfo, directory);
    }
    const bool mrzName = field.cellName == L"MRZ1" || field.cellName == L"MRZ2";
    const bool skipped = m_nMainID == 2009 ? mrzName : field.cellName == skipName;
    if (!skipped) libRURuzuKernal::CRecog().ProcessRecogResult(unitInfo);
    for (const libRURuzuKernal::CInsertChar& rule : workUnit.vecCInsertChar) rule.InSertChar(unitInfo.vecResult);
    return 0;
}

int CProcess::IntegrateMRZ(int skipChecks) {
    std::wstring skipName = L"MRZ2";
    if (!skipChecks) {
        const int checked = CheckMRZFields(skipName);
        if (checked >= 0) return checked;
    }
    for (const COutPutResult& field : m_classTemplate.vecOutPutResult)
        if (CarryMRZField(field, skipName) != 0) return 2;
    // A region whose every line to read was carried over is not located and read again: the zone
    // may have been read from a crop of it, and the region's place on the page need not hold it.
    for (CRegion& region : m_workTemplate.vecRegion) {
        bool carried = !region.vecLine.empty();
        for (const CLine& line : region.vecLine) carried = carried && (!line.bNeedRecog || line.m_bRecognized);
        if (carried) region.m_bProcessed = true;
    }
    return 0;
}
