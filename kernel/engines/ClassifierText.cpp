/*
 * Ranks the candidate templates by how well recognised text matches their line patterns. Process
 * has the host recognise the image, collects the valid fields as lines, and passes the candidates
 * through three steps: first character, text class, own patterns. The first two only narrow the
 * list, and leave it alone when nothing fits; the last one orders it and names the winner. All
 * pattern scores go through the replaceable function held by Scorer, so the matcher can be
 * exchanged without touching the steps.
 */
#include "kernel/engines/ClassifierText.h"

#include <algorithm>
#include <cmath>

#include "kernel/engines/ClassifierXml.h"
#include "kernel/postprocess/RegexProcessor.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

using namespace classifierxml;

namespace {

// The line pattern matcher with matching type 1.
double LinePatternScore(const std::vector<std::wstring>& patterns, const std::vector<_OCR_RESULT*>& lines,
                        const std::vector<int>& counts) {
    CRegexProcessor matcher;
    matcher.SetMatchingType(1);
    const std::vector<CStdStr<wchar_t>> list(patterns.begin(), patterns.end());
    int matched = 0;
    std::vector<CRegexProcessor::MatchResultElem> results;
    return matcher.Match(list, lines, counts, matched, results);
}

LinePatternScorer& Scorer() {
    // The static reference is what lets SetLinePatternScorer replace the function for all later
    // calls in the process.
    static LinePatternScorer scorer = LinePatternScore;
    return scorer;
}

// The texts of the "TextLine" children at the current level, in order.
std::vector<std::wstring> ReadTextLines(CMarkup& xml) {
    std::vector<std::wstring> lines;
    while (xmlread::Find(xml, mark_TextLine)) lines.push_back(xmlread::DataText(xml));
    return lines;
}

// The matcher's score truncated to int (a score outside 0 to 1000 is brought into it).
int TruncatedScore(double score) {
    // Written as a negation so that a NaN score also ends as 0; converting NaN to int would be
    // undefined.
    if (!(score > 0.0)) return 0;
    return score >= 1000.0 ? 1000 : static_cast<int>(score);
}

// The first-character test: the first pattern of the feature's first list begins with the
// recognised first character, or opens with a bracket set "[...]" without backslash whose
// characters after "[" up to and including "]" hold it.  A feature without a first pattern
// does not pass.
bool FirstCharacterFits(const CTextInfoFeature& feature, wchar_t first) {
    if (feature.m_vecTextInfo.empty() || feature.m_vecTextInfo.front().empty()) return false;
    const std::wstring& pattern = feature.m_vecTextInfo.front().front();
    if (pattern.empty()) return false;
    if (pattern[0] == first) return true;
    if (pattern.size() < 2 || pattern[0] != L'[') return false;
    const size_t close = pattern.find(L']', 1);
    if (close == std::wstring::npos) return false;
    // The length equals close because the substring starts at 1, so "]" is included: for "[AB]x",
    // close is 3 and the set is "AB]".
    const std::wstring set = pattern.substr(1, close);
    return set.find(L'\\') == std::wstring::npos && set.find(first) != std::wstring::npos;
}

}  // namespace

void SetLinePatternScorer(LinePatternScorer scorer) { Scorer() = scorer ? scorer : LinePatternScore; }

int CTextInfoFeature::ReadXml(CMarkup& xml) {
    m_vecTextInfo.clear();
    if (!xmlread::Find(xml, mark_ClassInfo)) return -1;
    m_nClassType = xmlread::Int(xml, attrN_Type);
    xmlread::Inside(xml, [&] {
        while (xmlread::Find(xml, mark_TextInfo)) {
            std::vector<std::wstring> lines;
            xmlread::Inside(xml, [&] { lines = ReadTextLines(xml); });
            // A "TextInfo" without lines still adds an empty list. That list scores 0 and, if it
            // comes first, makes the feature fail the first-character test.
            m_vecTextInfo.push_back(std::move(lines));
        }
    });
    return 0;
}

int CTextClassifier::Init(const std::wstring&, CMarkup& xml, int) {
    if (!xmlread::Find(xml, mark_RecogInfo)) return -1;
    m_nMainID = xmlread::Int(xml, attrN_MainID);
    m_nSubID = xmlread::Int(xml, attrN_SubID);
    m_vecValidFieldIndex.clear();
    xmlread::Inside(xml, [&] {
        while (xmlread::Find(xml, mark_ValidFieldIndex)) m_vecValidFieldIndex.push_back(xmlread::DataInt(xml));
    });
    if (!xmlread::Find(xml, mark_ClassInfoList)) return -2;
    m_vecClassInfo.clear();
    xmlread::Inside(xml, [&] {
        while (xmlread::Find(xml, mark_ClassInfo)) {
            CANDIDATE_TPL_INFO info;
            info.nType = xmlread::Int(xml, attrN_Type);
            xmlread::Inside(xml, [&] { info.vecTextLine = ReadTextLines(xml); });
            m_vecClassInfo.push_back(std::move(info));
        }
    });
    return 0;
}

void CTextClassifier::Free() {
    m_vecValidFieldIndex.clear();
    m_vecClassInfo.clear();
}

int CTextClassifier::CalcSimilarity(const CTextInfoFeature* feature, const std::vector<_OCR_RESULT*>& lines,
                                    const std::vector<int>& counts) {
    int best = 0;
    if (feature == nullptr) return best;
    for (const std::vector<std::wstring>& patterns : feature->m_vecTextInfo) {
        // Copied into a pair because the overload below writes its score there; the feature itself
        // stays unchanged. The lists are alternatives, so the best single score counts and scores
        // are not added up.
        std::pair<std::vector<std::wstring>, int> list(patterns, 0);
        best = std::max(best, CalcSimilarity(list, lines, counts));
    }
    return best;
}

int CTextClassifier::CalcSimilarity(std::pair<std::vector<std::wstring>, int>& patterns,
                                    const std::vector<_OCR_RESULT*>& lines, const std::vector<int>& counts) {
    patterns.second = patterns.first.empty() ? 0 : TruncatedScore(Scorer()(patterns.first, lines, counts));
    return patterns.second;
}

bool CTextClassifier::CompareConf(const CIDClassTemplate* first, const CIDClassTemplate* second) {
    // Must stay a strict comparison: sorting needs equal elements to compare false both ways, and
    // equal confidences then keep their order.
    return first->m_nConf > second->m_nConf;
}

const CTextInfoFeature* CTextClassifier::TextFeature(const CIDClassTemplate* candidate) const {
    // Null also when the feature with this index is of another type. IsHit looks at the index
    // alone, so a candidate can pass the check at the start of Process and still have no text
    // feature here.
    return dynamic_cast<const CTextInfoFeature*>(candidate->GetClassFeature(m_nIndex));
}

// The recognised lines, one per valid field, and their text (first candidates, CR LF after
// each line).
bool CTextClassifier::ReadValidFields(CClassifierHost* host, std::vector<std::vector<_OCR_RESULT>>& fields,
                                      std::wstring& text) const {
    if (m_vecValidFieldIndex.empty()) return false;
    for (const int fieldIndex : m_vecValidFieldIndex) {
        std::vector<_OCR_RESULT> chars;
        host->GetOcrResult(fieldIndex, chars);
        // One empty field fails the whole reading. This also guarantees that text has a first
        // character when Process takes text[0].
        if (chars.empty()) return false;
        // Fields reading "AB" and "C" give "AB", CR LF, "C", CR LF. The text must be built before
        // chars is moved into fields below.
        for (const _OCR_RESULT& c : chars) text += static_cast<wchar_t>(c.wCandidate[0]);
        text += L"\r\n";
        fields.push_back(std::move(chars));
    }
    return true;
}

// First-character test; when nobody passes, everybody goes on.
void CTextClassifier::KeepFirstCharacterFits(std::vector<CIDClassTemplate*>& candidates, wchar_t first) const {
    std::vector<CIDClassTemplate*> passed;
    for (CIDClassTemplate* candidate : candidates) {
        const CTextInfoFeature* feature = TextFeature(candidate);
        if (feature && FirstCharacterFits(*feature, first)) passed.push_back(candidate);
    }
    // Once somebody passes, candidates without a text feature for this filter are dropped along
    // with those that failed the test.
    if (!passed.empty()) candidates = std::move(passed);
}

// Text class: the first class with the highest score above 0 among the classes some
// candidate belongs to.
void CTextClassifier::KeepBestTextClass(std::vector<CIDClassTemplate*>& candidates,
                                        const std::vector<_OCR_RESULT*>& lines, const std::vector<int>& counts) const {
    auto hasClass = [&](const CIDClassTemplate* t, int type) {
        const CTextInfoFeature* feature = TextFeature(t);
        return feature && feature->m_nClassType == type;
    };
    const CANDIDATE_TPL_INFO* chosen = nullptr;
    int bestClassScore = 0;
    for (const CANDIDATE_TPL_INFO& info : m_vecClassInfo) {
        // Skipping classes that no candidate belongs to ensures that narrowing to the chosen class
        // leaves at least one candidate.
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&](const CIDClassTemplate* t) { return hasClass(t, info.nType); })) {
            continue;
        }
        std::pair<std::vector<std::wstring>, int> list(info.vecTextLine, 0);
        const int score = CalcSimilarity(list, lines, counts);
        // Class scores of 0, 700 and 700 choose the second class. If all are 0, chosen stays null
        // and the candidates are not narrowed.
        if (score > bestClassScore) {
            bestClassScore = score;
            chosen = &info;
        }
    }
    if (chosen) {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](const CIDClassTemplate* t) { return !hasClass(t, chosen->nType); }),
                         candidates.end());
    }
}

// Ranking by the candidates' own patterns.
void CTextClassifier::RankByOwnPatterns(std::vector<CIDClassTemplate*>& candidates,
                                        const std::vector<_OCR_RESULT*>& lines, const std::vector<int>& counts,
                                        CardID& answer) const {
    std::vector<CIDClassTemplate*> ranked;
    for (CIDClassTemplate* candidate : candidates) {
        const CTextInfoFeature* feature = TextFeature(candidate);
        if (!feature) continue;
        // The confidence is stored in the template itself, so it lasts beyond this call until a
        // later ranking overwrites it.
        candidate->m_nConf = CalcSimilarity(feature, lines, counts);
        ranked.push_back(candidate);
    }
    if (ranked.empty()) return;
    // Stable, so templates of equal confidence stay in candidate order, which decides the winner
    // among them.
    std::stable_sort(ranked.begin(), ranked.end(), CompareConf);
    // A base variant yields first place to the first non-base template of equal confidence.
    if (ranked.front()->m_bIsBase) {
        // The list is sorted, so the loop can stop at the first lower confidence. With base 900,
        // non-base 900 and non-base 850, the first two change places and the third is not
        // considered.
        for (size_t i = 1; i < ranked.size() && ranked[i]->m_nConf == ranked.front()->m_nConf; ++i) {
            if (!ranked[i]->m_bIsBase) {
                std::swap(ranked.front(), ranked[i]);
                break;
            }
        }
    }
    candidates = std::move(ranked);
    // No minimum applies here: the first template is named even if its confidence is 0.
    answer = CardID{candidates.front()->m_nMainID, candidates.front()->m_nSubID};
}

int CTextClassifier::Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet&,
                             CClassifierHost* host, std::vector<CID>&, CardID& answer) {
    // Checked before recognition, so the image is not read when no candidate could use the text.
    // The candidates and the answer then stay as they were.
    if (std::none_of(candidates.begin(), candidates.end(),
                     [&](const CIDClassTemplate* t) { return t->IsHit(m_nIndex); })) {
        return 0;
    }
    // Recognition must come before ReadValidFields, which asks the host for the recognised fields.
    if (host == nullptr || host->RecogRURuzuClass(m_nMainID, m_nSubID) < 1) {
        candidates.clear();
        return -1;
    }
    std::vector<std::vector<_OCR_RESULT>> fields;
    std::wstring text;
    if (!ReadValidFields(host, fields, text)) {
        candidates.clear();
        return -2;
    }
    std::vector<_OCR_RESULT*> lines;
    std::vector<int> counts;
    for (std::vector<_OCR_RESULT>& field : fields) {
        // These pointers refer to the buffers inside fields, so fields must stay alive and
        // unchanged until the ranking is done. Entry i of counts is the length of line i.
        lines.push_back(field.data());
        counts.push_back(static_cast<int>(field.size()));
    }
    // The order matters: each step sees only what the previous one kept, so a class is scored only
    // if a candidate that survived the first-character test belongs to it.
    KeepFirstCharacterFits(candidates, text[0]);
    KeepBestTextClass(candidates, lines, counts);
    RankByOwnPatterns(candidates, lines, counts, answer);
    return 0;
}

}  // namespace libRURuzuKernal
