// Merge rules that change the form of a text: 8, 12, 13, 14, 16 (case and trimming) and 39
// (allowed characters).  Casing changes the ASCII letters only.
#include <algorithm>

#include "foundation/text/SequenceMatch.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {
namespace {

// These wrappers give each change the same one-argument form, so that ChangeBoth can take any of
// them.
void Upper(CStdStr<wchar_t>& text) { text.ToUpper(std::locale()); }
void Lower(CStdStr<wchar_t>& text) { text.ToLower(std::locale()); }
void TrimLeft(CStdStr<wchar_t>& text) { text.TrimLeft(); }
void TrimRight(CStdStr<wchar_t>& text) { text.TrimRight(); }

}  // namespace

// Applies change to D (when found) and, when synchronous, to S (when found and not D); false
// when D is missing.
template <typename Change>
static bool ChangeBoth(CStdStr<wchar_t>* source, CStdStr<wchar_t>* dest, const CMergeUnit& rule, Change change) {
    // The two texts are handled independently: a synchronous S is changed even when D is missing,
    // although the answer is then false. Comparing the pointers keeps a shared text from being
    // changed twice.
    if (dest) change(*dest);
    if (rule.bSynchronous == 1 && source && source != dest) change(*source);
    return dest != nullptr;
}

bool COutputOptimizationProcess::UpperUniTString(const CMergeUnit& rule) {
    return ChangeBoth(Text(rule.nSrcUnitIndex, rule.nSrcUnitType), Text(rule.nDestUnitIndex, rule.nDestUnitType),
                      rule, Upper);
}

bool COutputOptimizationProcess::LowerUniTString(const CMergeUnit& rule) {
    return ChangeBoth(Text(rule.nSrcUnitIndex, rule.nSrcUnitType), Text(rule.nDestUnitIndex, rule.nDestUnitType),
                      rule, Lower);
}

bool COutputOptimizationProcess::ConditionMatchUpperUnit(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    // At least 1, so that an empty text does not lead to a division by zero.
    const size_t shorter = std::max<size_t>(std::min(source->size(), dest->size()), 1);
    // The match value per character of the shorter text, with the fraction cut off. A match value
    // of 250 for texts of 3 and 5 characters gives 83, which passes a limit of 82 but not one of
    // 83.
    const int score = static_cast<int>(static_cast<float>(CTextMatch::MatchTString(*source, *dest)) /
                                       static_cast<float>(shorter));
    if (score > rule.nProcessPos) Upper(*dest);
    // The score decides only about the destination; the source follows bSynchronous alone.
    if (rule.bSynchronous == 1 && source != dest) Upper(*source);
    return true;
}

bool COutputOptimizationProcess::TrimUnitLeft(const CMergeUnit& rule) {
    return ChangeBoth(Text(rule.nSrcUnitIndex, rule.nSrcUnitType), Text(rule.nDestUnitIndex, rule.nDestUnitType),
                      rule, TrimLeft);
}

bool COutputOptimizationProcess::TrimUnitRight(const CMergeUnit& rule) {
    return ChangeBoth(Text(rule.nSrcUnitIndex, rule.nSrcUnitType), Text(rule.nDestUnitIndex, rule.nDestUnitType),
                      rule, TrimRight);
}

bool COutputOptimizationProcess::ConditionUpperUnit(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    // An empty strSrc gives no set to count against, so the rule fails and leaves both texts
    // alone.
    if (!dest || rule.strSrc.empty()) return false;
    size_t in = 0;
    for (wchar_t ch : *dest)
        if (rule.strSrc.find(ch) != std::wstring::npos) ++in;
    // The percentage of D's characters that occur in strSrc, repeats counted each time. With 6 of
    // 8 the share is 75, so a limit of 74 triggers the casing and a limit of 75 does not. An empty
    // D has a share of 0.
    const float share = static_cast<float>(in) * 100.0f / static_cast<float>(std::max<size_t>(dest->size(), 1));
    // D alone is measured, yet S is cased along with it when the rule is synchronous.
    if (share > static_cast<float>(rule.nProcessPos)) ChangeBoth(source, dest, rule, Upper);
    return true;
}

bool COutputOptimizationProcess::filterByCharset(const CMergeUnit& rule) {
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    // An empty strDest fails here; otherwise the loop below would keep nothing and empty the text.
    if (!dest || rule.strDest.empty()) return false;
    CStdStr<wchar_t> kept;
    for (wchar_t ch : *dest)
        if (rule.strDest.find(ch) != std::wstring::npos) kept += ch;
    *dest = kept;
    return true;
}

}  // namespace libRURuzuKernal
