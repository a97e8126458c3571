// CTextClassifier: filter type 2 of the card classifier.  The front end reads the image once
// with the card template the description names ("RecogInfo"); the recognised characters of the
// chosen output fields ("ValidFieldIndex") become text lines, which are compared with line
// patterns: first the filter's per-class patterns pick a text class, then every candidate's own
// patterns (its CTextInfoFeature) rank the candidates.  The best-ranked candidate is named.
//
// Scores come from the line pattern matcher (matching type 1): a list of patterns against the
// lines, 0 to 1000.  The matcher is reached through a process-wide LinePatternScorer, the line
// pattern matcher CRegexProcessor unless a test installs another with SetLinePatternScorer.
//
// Process answers 0 (passed, also when no candidate has a feature of this filter), -1 when the
// front end could not read the image with the reading template, -2 when there is no valid field
// or a valid field holds no characters; after -1 and -2 the candidates are empty.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/engines/ClassifierBase.h"

namespace libRURuzuKernal {

// The line pattern matcher as the text filter calls it: the score (0 to 1000) of the patterns
// against the lines, each line an array of characters with its count in counts.
using LinePatternScorer = double (*)(const std::vector<std::wstring>& patterns,
                                     const std::vector<_OCR_RESULT*>& lines, const std::vector<int>& counts);
// Installs the matcher (tests script it); null puts back the default, the line pattern matcher
// CRegexProcessor with matching type 1.
void SetLinePatternScorer(LinePatternScorer scorer);

// One text class of the filter: its "Type" and its line patterns.
struct CANDIDATE_TPL_INFO {
    int nType = 0;
    std::vector<std::wstring> vecTextLine;
};

// A template's text feature: its text class and one list of line patterns per "TextInfo".
class CTextInfoFeature : public CClassFeatureBase {
public:
    // Reads the "ClassInfo" child of the template's "FilterInfo": 0, or -1 without it.
    int ReadXml(CMarkup& xml) override;

    std::vector<std::vector<std::wstring>> m_vecTextInfo;
    int m_nClassType = 0;
};

class CTextClassifier : public CIDClassifierBase {
public:
    // Reads "RecogInfo" (-1 without it) and "ClassInfoList" (-2 without it); 0.
    int Init(const std::wstring& dataDir, CMarkup& xml, int initType) override;
    int Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                CClassifierHost* host, std::vector<CID>& cids, CardID& answer) override;
    // Empties the field indexes and the classes; the reading template's identifiers stay.
    void Free() override;

    // The best score of the feature's pattern lists against the lines; 0 without lists.
    static int CalcSimilarity(const CTextInfoFeature* feature, const std::vector<_OCR_RESULT*>& lines,
                              const std::vector<int>& counts);
    // The score of one pattern list, also stored in the pair's int; 0 for an empty list.
    static int CalcSimilarity(std::pair<std::vector<std::wstring>, int>& patterns,
                              const std::vector<_OCR_RESULT*>& lines, const std::vector<int>& counts);
    // Sorting order: the higher confidence first.
    static bool CompareConf(const CIDClassTemplate* first, const CIDClassTemplate* second);

    int m_nMainID = 0;
    int m_nSubID = 0;
    std::vector<int> m_vecValidFieldIndex;
    std::vector<CANDIDATE_TPL_INFO> m_vecClassInfo;

private:
    // The candidate's text feature for this filter, or null.
    const CTextInfoFeature* TextFeature(const CIDClassTemplate* candidate) const;
    // Process's steps.  False when there is no valid field or one holds no characters.
    bool ReadValidFields(CClassifierHost* host, std::vector<std::vector<_OCR_RESULT>>& fields,
                         std::wstring& text) const;
    void KeepFirstCharacterFits(std::vector<CIDClassTemplate*>& candidates, wchar_t first) const;
    void KeepBestTextClass(std::vector<CIDClassTemplate*>& candidates, const std::vector<_OCR_RESULT*>& lines,
                           const std::vector<int>& counts) const;
    // Leaves candidates and answer alone when no candidate has a text feature.
    void RankByOwnPatterns(std::vector<CIDClassTemplate*>& candidates, const std::vector<_OCR_RESULT*>& lines,
                           const std::vector<int>& counts, CardID& answer) const;
};

}  // namespace libRURuzuKernal
