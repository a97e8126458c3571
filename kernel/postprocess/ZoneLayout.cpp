// Zone layout identification: a two-line machine-readable zone read into fields of types 42 and
// 43 is scored against the line patterns of every known layout whose line 1 starts with the same
// character; the best layout's general line-2 pattern then re-checks (and may correct) line 2.
//
// The scoring patterns are in the line pattern matcher's language (\D digit, \U upper-case
// letter, [..] set, {n} count, \C the letter C); the general patterns in the template pattern
// engine's (\D digit, \C upper-case letter).  The tables are filled once by the constructor.
#include <algorithm>

#include "kernel/flow/Recog.h"
#include "kernel/postprocess/PostProcess.h"
#include "kernel/postprocess/RegexProcessor.h"

namespace libRURuzuKernal {

namespace {

struct LayoutRow {
    int mainId, subId;
    const wchar_t* line1;
    const wchar_t* line2;
    const wchar_t* general1;
    const wchar_t* general2;
};

const LayoutRow kLayouts[] = {
    {13, 256, L"P<CHN[\\U<]{36}\\U{3}", L"X\\D{9}CHN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\D<]{13}[\\D<]{3}"},
    {13, 257, L"PLCHN[\\U<]{39}", L"R\\D{9}CHN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\D\\C<]{13}[\\D<]{3}"},
    {13, 259, L"P[O0]CHN[\\U<]{39}", L"G\\D{9}CHN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\C<]{13}[\\D<]{3}"},
    // The line-2 scoring pattern of this layout is kept as issued: "]D{8}" reads a literal ']'
    // and eight letters D, so a real line of this layout scores low on it.
    {13, 260, L"P[O0]CHN[\\U<]{39}", L"E\\D\\U]D{8}CHN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\C<]{13}[\\D<]{3}"},
    {13, 273, L"P[PS]CHN[\\U<]{39}", L"[PS]E\\D{8}CHN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\C<]{13}[\\D<]{3}"},
    {13, 274, L"P<TWN[\\U<]{39}", L"\\D{10}TWN\\D{7}[FM]\\D{7}[\\D\\U<]{16}", L"P[<\\C]\\C[\\C<]{2}[\\C<]{39}",
     L"[\\D\\C<]{9}\\D\\C[\\C<]{2}\\D{2}[\\D<]{4}\\D{1}[MF<]\\D{7}[\\D\\C<]{14}[\\D<]\\D"},
    {15, 20, L"CRH\\D{19}[FM]\\D{7}", L"[\\C<]{19}[\\C\\D][\\C\\D<]{10}", L"CRH\\D{19}[FM]\\D{7}",
     L"[\\C<]{19}[\\C][\\C\\D<]{10}"},
    {15, 21, L"CRM\\D{19}[FM]\\D{7}", L"[\\C<]{19}[\\C\\D][\\C\\D<]{10}", L"CRM\\D{19}[FM]\\D{7}",
     L"[\\C<]{19}[\\D][\\C\\D<]{10}"},
};

// Score 0..1000 of a layout's line patterns against the recognised lines: the line pattern
// matcher's mean over the patterns, truncated.
int LayoutScore(const CPostProcess::TextList& patterns, const std::vector<_OCR_RESULT*>& lines,
                const std::vector<int>& counts) {
    CRegexProcessor matcher;
    matcher.SetMatchingType(1);
    int matched = 0;
    std::vector<CRegexProcessor::MatchResultElem> results;
    return static_cast<int>(matcher.Match(patterns, lines, counts, matched, results));
}

}  // namespace

void CPostProcess::BuildZoneLayouts() {
    for (const LayoutRow& row : kLayouts) {
        TextList scoring{row.line1, row.line2};
        m_mapMRZPatterns[{row.mainId, row.subId}] = scoring;
        m_mapMRZGeneralPatterns[scoring] = TextList{row.general1, row.general2};
    }
}

void CPostProcess::IdentifyZoneLayout(std::vector<COutPutResult>& fields, const ZoneFields& zone) {
    m_vecMRZCandidates.clear();
    CStdStr<wchar_t> text;
    std::vector<std::vector<_OCR_RESULT>> records;
    std::vector<int> counts;
    for (int at : {zone.layout1, zone.layout2}) {
        if (fields[at].vecFieldUnit.empty()) continue;
        const std::vector<_OCR_RESULT>& line = fields[at].vecFieldUnit.front().recogInfo.vecResult;
        if (line.empty()) continue;
        for (const _OCR_RESULT& ch : line) text += static_cast<wchar_t>(ch.wCandidate[0]);
        text += L'\n';
        records.push_back(line);
        counts.push_back(static_cast<int>(line.size()));
    }
    if (!text.empty())
        for (const auto& [key, patterns] : m_mapMRZPatterns)
            if (!patterns.empty() && !patterns[0].empty() && patterns[0][0] == text[0])
                m_vecMRZCandidates.emplace_back(patterns, -1);
    m_vecMRZCandidates.erase(std::remove_if(m_vecMRZCandidates.begin(), m_vecMRZCandidates.end(),
                                            [](const auto& c) { return c.first.size() != 2; }),
                             m_vecMRZCandidates.end());
    std::vector<_OCR_RESULT*> lines;
    for (auto& line : records) lines.push_back(line.data());
    for (auto& candidate : m_vecMRZCandidates) candidate.second = LayoutScore(candidate.first, lines, counts);
    // Equal scores keep the tables' key order.
    std::stable_sort(m_vecMRZCandidates.begin(), m_vecMRZCandidates.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    if (zone.line2 < 0 || static_cast<size_t>(zone.line2) >= fields.size() || fields[zone.line2].vecFieldUnit.empty())
        return;
    CRecogInfo& item = fields[zone.line2].vecFieldUnit.front().recogInfo;
    CRecogInfo copy = item;
    if (static_cast<long long>(copy.vecResult.size()) < copy.locateInfo.nMinElementNum) return;
    if (!m_vecMRZCandidates.empty()) {
        const auto general = m_mapMRZGeneralPatterns.find(m_vecMRZCandidates.front().first);
        if (general != m_mapMRZGeneralPatterns.end() && general->second.size() == 2)
            copy.charOrder = general->second[1];
    }
    if (CRecog().ProcessRecogResult(copy) != 0) {
        item.vecResult = copy.vecResult;
        item.vecRawResult = copy.vecRawResult;
    }
}

}  // namespace libRURuzuKernal
