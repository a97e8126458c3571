// Merge rules that replace or delete text of D at the place where strSrc stands in S:
// 5, 7, 10, 11, 45, 46.  A position found in S is applied to D unchanged.
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::ClampToInt;
using mergetext::Length;

namespace {

// Replaces the strSrc-long part of text at p by strDest (appended when p is then past the end).
void ReplaceAt(CStdStr<wchar_t>& text, int p, const CMergeUnit& rule) {
    if (p < Length(text)) text.Delete(p, Length(rule.strSrc));
    text.Insert(p, rule.strDest.c_str());
}

// text without any occurrence of c.
CStdStr<wchar_t> Filtered(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& removed) {
    if (removed.empty()) return text;  // no character to remove
    CStdStr<wchar_t> kept;
    for (wchar_t ch : text)
        if (ch != removed[0]) kept += ch;
    return kept;
}

// Rule 11's change of one text at match position p (p inside the text).
void DeleteSpecifiedChar(CStdStr<wchar_t>& text, int p, const CMergeUnit& rule) {
    const int e = ClampToInt(static_cast<long long>(p) + Length(rule.strSrc));
    switch (rule.nProcessPos) {
        case -1: text = Filtered(text.Left(p), rule.strDest) + text.Mid(p, Length(text)); break;
        case 0: text.Delete(p, Length(rule.strSrc)); break;
        case 1: text = text.Left(e) + Filtered(text.Mid(e, Length(text)), rule.strDest); break;
        default: break;
    }
}

// Rule 10's change of one text at match position p: mode -1 the part before the match, 0 the
// match, 1 everything after the match and one further character, 10 (D only) from the match on.
void DeleteAroundMatch(CStdStr<wchar_t>& text, int p, const CMergeUnit& rule, bool isDest) {
    const long long e = static_cast<long long>(p) + Length(rule.strSrc);
    switch (rule.nProcessPos) {
        case -1: text.Delete(0, p); break;
        case 0: text.Delete(p, Length(rule.strSrc)); break;
        case 1:
            if (e + 1 < Length(text)) text.Delete(ClampToInt(e + 1), -1);
            break;
        case 10:
            if (isDest) text.Delete(p, -1);
            break;
        default: break;
    }
}

// Rules 45 and 46 once the cut position p in S is known.
void CutAndPrefix(CStdStr<wchar_t>& dest, int p, const CMergeUnit& rule, bool before) {
    if (p >= Length(dest)) return;
    if (before) {
        dest.Delete(0, p);
    } else if (p + 1 < Length(dest)) {
        dest.Delete(p + 1, -1);
    }
    dest.Insert(0, rule.strDest.c_str());
}

}  // namespace

bool COutputOptimizationProcess::ConditionReplace(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const bool found = source->Find(rule.strSrc.c_str()) >= 0;
    if ((found && rule.bMeet == 1) || (!found && rule.bMeet == 0)) {
        *dest = rule.strDest;
        if (rule.bSynchronous == 1 && source != dest) *source = rule.strDest;
    }
    return true;
}

bool COutputOptimizationProcess::ConditionReplaceString(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const int first = source->Find(rule.strSrc.c_str());
    if (first < 0) return false;
    if (rule.nProcessPos == -1) {
        // When S is D and each replacement makes a new occurrence further on (strDest holding
        // strSrc, an empty strSrc) the walk would never end: it stops after as many
        // replacements as S had characters, plus one.
        const size_t rounds = source->size() + 1;
        int p = first;
        for (size_t round = 0; round < rounds && p >= 0; ++round) {
            ReplaceAt(*dest, p, rule);
            p = source->Find(rule.strSrc.c_str(), p + 1);
        }
    } else if (rule.nProcessPos >= 0 && first < rule.nProcessPos) {
        ReplaceAt(*dest, first, rule);
    }
    if (rule.bSynchronous == 1 && source != dest) {
        if (rule.nProcessPos == -1) {
            source->Replace(rule.strSrc.c_str(), rule.strDest.c_str());
        } else if (rule.nProcessPos >= 0 && first < rule.nProcessPos) {
            ReplaceAt(*source, first, rule);
        }
    }
    return true;
}

bool COutputOptimizationProcess::ConditonMatchDelete(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return false;
    const int mode = rule.nProcessPos;
    const int p = source->Find(rule.strSrc.c_str());
    if (p < 0) {
        if (mode == -1 || mode == 0 || mode == 1) return false;
        // No match: the mode is a count of characters cut from the end of S.
        const long long length = static_cast<long long>(source->size());
        const long long start = std::max<long long>(length - mode, 0);
        if (start < length) source->Delete(ClampToInt(start), mode);
        return true;
    }
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest) return false;
    if (p >= Length(*dest)) return true;
    DeleteAroundMatch(*dest, p, rule, true);
    if (rule.bSynchronous == 1 && source != dest) DeleteAroundMatch(*source, p, rule, false);
    return true;
}

bool COutputOptimizationProcess::ConditonMatchDeleteSpecifiedChar(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return false;
    const int p = source->Find(rule.strSrc.c_str());
    if (p < 0) return false;
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest) return false;
    if (p >= Length(*dest)) return true;
    // An empty strDest names no character: the filtering modes then remove nothing.
    DeleteSpecifiedChar(*dest, p, rule);
    if (rule.bSynchronous == 1 && source != dest) DeleteSpecifiedChar(*source, p, rule);
    return true;
}

bool COutputOptimizationProcess::CutAtMatch(const CMergeUnit& rule, bool before) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const int p = source->Find(rule.strSrc.c_str());
    if (p >= 0 && rule.bMeet == 1) CutAndPrefix(*dest, p, rule, before);
    return true;
}

bool COutputOptimizationProcess::delete_content_before_detiction(const CMergeUnit& rule) {
    return CutAtMatch(rule, true);
}

bool COutputOptimizationProcess::delete_content_after_detiction(const CMergeUnit& rule) {
    return CutAtMatch(rule, false);
}

bool COutputOptimizationProcess::delete_content_before_detiction_like(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    int p = source->Find(rule.strSrc.c_str());
    if (rule.bMeet == 1) {
        for (int i = Length(*source) - 1; i >= 0; --i) {
            if (static_cast<unsigned long>((*source)[static_cast<size_t>(i)]) >= 160) {
                p = i;
                break;
            }
        }
    }
    if (p >= 0) CutAndPrefix(*dest, p, rule, true);
    return true;
}

}  // namespace libRURuzuKernal
