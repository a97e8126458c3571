// Makers of working templates for the post-processor tests: output fields, recognition units
// holding recognised characters, and a template whose one region and line hold the units.
#pragma once

#include <string>
#include <vector>

#include "BoxImages.h"
#include "OcrLines.h"
#include "kernel/postprocess/PostProcess.h"

namespace postprocess_test {

using namespace libRURuzuKernal;

using testsupport::Rect;

inline COutPutResult Field(int index, int type) {
    COutPutResult field;
    field.nIndex = index;
    field.cellRecogType = type;
    return field;
}

// A unit of output index index whose main and first result lists both read text; character i
// lies at (10 i, 0)-(10 i + 8, 10) from left.
inline CRecogUnit Unit(int index, const std::wstring& text, int64_t left = 0) {
    CRecogUnit unit;
    unit.nIndex = index;
    unit.recogInfo.vecResult = testsupport::OcrLine(text);
    for (size_t i = 0; i < text.size(); ++i)
        unit.recogInfo.vecResult[i].rcChar = Rect(left + 10 * int64_t(i), 0, left + 10 * int64_t(i) + 8, 10);
    unit.recogInfo.vecRawResult = unit.recogInfo.vecResult;
    unit.rcUnit = Rect(left, 0, left + 10 * int64_t(text.size()), 10);
    return unit;
}

// A template with the fields and one region whose one line holds the units, in order.
inline CRURuzuTemplate Template(std::vector<COutPutResult> fields, std::vector<CRecogUnit> units = {}) {
    CRURuzuTemplate tpl;
    tpl.vecOutPutResult = std::move(fields);
    tpl.vecRegion.emplace_back();
    tpl.vecRegion[0].vecLine.emplace_back();
    tpl.vecRegion[0].vecLine[0].vecRecogUnit = std::move(units);
    return tpl;
}

// A field whose text and attached unit read text (as after RecogResultProcess).
inline COutPutResult FilledField(int index, int type, const std::wstring& text, bool main = true) {
    COutPutResult field = Field(index, type);
    field.strResult = text;
    field.bMainField = main;
    field.nConfidence = 90;
    field.vecFieldUnit.push_back(Unit(index, text));
    field.vecFieldUnit[0].GetRecogString();
    return field;
}

// The text of a field of output index 0 and type after post's driver; the field goes first in
// tpl's output list and its units, given index 0, at the end of the first line of tpl.
inline std::wstring Processed(CPostProcess& post, int type, std::vector<CRecogUnit> units, const std::wstring& dataPath,
                              CRURuzuTemplate tpl = CRURuzuTemplate()) {
    tpl.vecOutPutResult.insert(tpl.vecOutPutResult.begin(), Field(0, type));
    if (tpl.vecRegion.empty()) tpl.vecRegion.emplace_back();
    if (tpl.vecRegion[0].vecLine.empty()) tpl.vecRegion[0].vecLine.emplace_back();
    for (CRecogUnit& unit : units) {
        unit.nIndex = 0;
        tpl.vecRegion[0].vecLine[0].vecRecogUnit.push_back(std::move(unit));
    }
    post.RecogResultProcess(tpl, dataPath);
    for (const COutPutResult& field : tpl.vecOutPutResult)
        if (field.nIndex == 0) return field.strResult.c_str();
    return L"<missing>";
}

}  // namespace postprocess_test
