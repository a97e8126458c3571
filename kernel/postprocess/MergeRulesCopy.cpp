// Merge rules that copy, insert or edit text at fixed positions: 1, 2, 4, 21, 22, 29, 42, 44, 47.
#include <algorithm>

#include "kernel/postprocess/DateProcess.h"
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::ClampToInt;
using mergetext::InsertAt;
using mergetext::Length;

// Copies the text together with its rectangle, so the destination also takes over the place of the
// source. A raw output field may be the source but not the destination.
bool COutputOptimizationProcess::ReplaceUnit(const CMergeUnit& rule) {
    if (!m_pCurTemplate) return false;
    const CMergeRef source = FindMergeRef(*m_pCurTemplate, rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source.text) return false;
    if (rule.nDestUnitType == CMergeUnit::kOutputFieldRaw) return false;
    const CMergeRef dest = FindMergeRef(*m_pCurTemplate, rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest.text) return false;
    if (dest.text != source.text) *dest.text = *source.text;
    *dest.rect = *source.rect;
    return true;
}

bool COutputOptimizationProcess::InsertUnit(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const CStdStr<wchar_t> inserted = *source;  // S may be D
    // A position outside the destination, including one equal to its length, changes nothing, yet
    // the rule still answers true. Appending needs -1.
    InsertAt(*dest, rule.nProcessPos, inserted);
    return true;
}

bool COutputOptimizationProcess::InsertString(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (dest) InsertAt(*dest, rule.nProcessPos, rule.strSrc);
    // The position is checked against each text's own length, so a longer S can receive the string
    // while a shorter D stays unchanged.
    if (rule.bSynchronous == 1 && source && source != dest) InsertAt(*source, rule.nProcessPos, rule.strSrc);
    return dest != nullptr;
}

namespace {

// Rules 21 and 22: the destination rebuilt around strSrc, n characters after its start or before
// its end; n = -1 empties it.
bool InsertFromPos(CStdStr<wchar_t>* dest, const CMergeUnit& rule, bool fromStart) {
    if (!dest) return false;
    const CStdStr<wchar_t> text = *dest;
    const long long n = rule.nProcessPos;
    const long long length = static_cast<long long>(text.size());
    CStdStr<wchar_t> result;
    if (n != -1) {
        // For "ABCDEF" and n = 2, counting from the start gives "AB" + strSrc + "CDEF", and
        // counting from the end gives "ABCD" + strSrc + "EF". When n exceeds the length, the
        // clamped cuts put strSrc after the whole text or before it.
        const int left = ClampToInt(fromStart ? n : length - n);
        const int right = ClampToInt(fromStart ? length - n : n);
        result = text.Left(left) + rule.strSrc + text.Right(right);
    }
    *dest = result;
    return true;
}

}  // namespace

bool COutputOptimizationProcess::InsertFromStartPos(const CMergeUnit& rule) {
    return InsertFromPos(Text(rule.nDestUnitIndex, rule.nDestUnitType), rule, true);
}

bool COutputOptimizationProcess::InsertFromEndPos(const CMergeUnit& rule) {
    return InsertFromPos(Text(rule.nDestUnitIndex, rule.nDestUnitType), rule, false);
}

// Keeps the two ends of the source and drops the middle. Here bMeet and bSynchronous are character
// counts, not flags: the first is taken from the left and the second from the right.
bool COutputOptimizationProcess::DeriveBothSideResultInText(const CMergeUnit& rule) {
    if (!m_pCurTemplate) return false;
    if (rule.nSrcUnitType == CMergeUnit::kOutputFieldRaw || rule.nDestUnitType == CMergeUnit::kOutputFieldRaw)
        return false;
    const CMergeRef source = FindMergeRef(*m_pCurTemplate, rule.nSrcUnitIndex, rule.nSrcUnitType);
    const CMergeRef dest = FindMergeRef(*m_pCurTemplate, rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source.text || !dest.text) return false;
    // A text without a field gets type 20, which matches neither date type below, so that side
    // never starts a date conversion.
    const RECOGTYPE sourceType = source.field ? source.field->cellRecogType : 20;
    const RECOGTYPE destType = dest.field ? dest.field->cellRecogType : 20;
    // Emptiness is tested before trimming, so a source of white space alone passes and ends as an
    // empty text.
    if (source.text->empty() || rule.bSynchronous < 0 || rule.bMeet < 0) return false;

    CStdStr<wchar_t>& s = *source.text;
    s.TrimLeft();
    s.TrimRight();
    // Counts that together exceed the length repeat the overlap: "ABCDE" with 4 and 3 gives
    // "ABCDCDE".
    CStdStr<wchar_t> both = s.Left(rule.bMeet) + s.Right(rule.bSynchronous);
    if (rule.nProcessPos == 1 && rule.nSrcUnitIndex == rule.nDestUnitIndex) {
        const CDateProcess dates;
        // If one side has type 4 and the other type 5, both passes run, and the second reads what
        // the first produced.
        for (RECOGTYPE type : {4, 5}) {
            if (destType != type && sourceType != type) continue;
            const CStdStr<wchar_t> text = both;
            dates.ProcessDateInfo(rule.strSrc, text, rule.strDest, both, type);
        }
    }
    // The source is overwritten as well, so both texts end up equal.
    s = both;
    *dest.text = both;
    return true;
}

// nProcessPos selects the behaviour: above 0 it names one character to replace, 0 watches the
// start of D and -1 its end. The source must exist, although its text is not read.
bool COutputOptimizationProcess::ReplaceString(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    CStdStr<wchar_t>& d = *dest;
    const int p = rule.nProcessPos;
    // A position outside D is not an error; the text stays as it is.
    if (p < -1 || p >= Length(d)) return true;
    if (p > 0) {
        // One character gives way to the whole of strDest, whatever strSrc holds: "ABC" with p = 1
        // and strDest "xy" becomes "AxyC".
        d.Delete(p, 1);
        d.Insert(p, rule.strDest.c_str());
        return true;
    }
    if (p == 0 && d.empty()) return true;
    // Replacing at the watched end until strSrc no longer stands there.  When each replacement
    // puts strSrc back (strDest beginning with it, an empty strSrc) this would never end; the
    // loop stops after as many rounds as D had characters, plus one.
    CStdStr<wchar_t> watched = d;
    // Reversing lets one loop serve both ends. strSrc is then compared with the reversed text, so
    // "AB" matches a D that ends in "BA".
    if (p == -1) std::reverse(watched.begin(), watched.end());
    const size_t rounds = d.size() + 1;
    for (size_t round = 0; round < rounds && watched.Find(rule.strSrc.c_str()) == 0; ++round) {
        // Each round removes one character, however long strSrc is. With strSrc "0" and an empty
        // strDest, "00123" becomes "0123", then "123", and the loop stops.
        watched.Delete(0, 1);
        watched.Insert(0, rule.strDest.c_str());  // at -1 it ends up reversed
        if (watched.empty()) break;
    }
    if (p == -1) std::reverse(watched.begin(), watched.end());
    d = watched;
    return true;
}

bool COutputOptimizationProcess::ConditionUnemptyReplace(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    // An empty source leaves the destination as it is and still counts as success.
    if (!source->empty() && source != dest) *dest = *source;
    return true;
}

bool COutputOptimizationProcess::DeleteFromEndPos(const CMergeUnit& rule) {
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest) return false;
    const CStdStr<wchar_t> text = *dest;
    const long long n = rule.nProcessPos;
    const long long length = static_cast<long long>(text.size());
    CStdStr<wchar_t> result;
    // Drops the one character that has n characters after it: "ABCDE" with n = 1 becomes "ABC" +
    // "E", and n = 0 drops the last character. With n = -1, or n at or beyond the length, result
    // stays empty and D is cleared.
    if (n != -1 && n < length) result = text.Left(ClampToInt(length - n - 1)) + text.Right(ClampToInt(n));
    *dest = result;
    return true;
}

}  // namespace libRURuzuKernal
