/*
 * Loads insertion rules from the template markup and applies them in place to a list of
 * recognition results. InSertCharEx chooses the route by engine, InsertAtPosition or InsertAtGaps
 * picks the place and the model record, and InsertCopies does the insertion. Convert overwrites
 * the gap limits, so it belongs once between reading and applying; a second call would scale them
 * again.
 */
#include "kernel/template/InsertChar.h"

namespace libRURuzuKernal {

bool CInsertChar::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CInsertChar)) return false;
    nInsertType = xmlread::Int(xml, attrN_nInsertType);
    nMinSpace = xmlread::Int(xml, attrN_nMinSpace);
    nMaxSpce = xmlread::Int(xml, attrN_nMaxSpce);
    nCharPos = xmlread::Int(xml, attrN_nCharPos);
    strInsert = xmlread::Text(xml, attrN_strInsert);
    return true;
}

bool CInsertChar::ReadAllInfo(CMarkup& xml, std::vector<CInsertChar>& list) {
    CInsertChar working;
    xmlread::List(xml, mark_vecCInsertChar, list, working);
    return true;
}

int CInsertChar::Convert(int width, int) {
    // The product is formed in 64 bits so that it cannot overflow int. For width 2000, a minimum
    // of 50 gives 100000 / 10000 = 10, while 4 gives 8000 and is raised to 1.
    const int64_t minimum = static_cast<int64_t>(width) * nMinSpace;
    nMinSpace = minimum < 10000 ? 1 : static_cast<int>(minimum / 10000);
    nMaxSpce = static_cast<int>(static_cast<int64_t>(width) * nMaxSpce / 10000);
    return 1;
}

void CInsertChar::InsertCopies(std::vector<_OCR_RESULT>& results, size_t position, const _OCR_RESULT& model) const {
    // The copies are completed before results changes, because model may refer to an element of
    // results that the insertion moves.
    std::vector<_OCR_RESULT> copies;
    for (size_t k = 0; k < strInsert.size(); ++k) {
        _OCR_RESULT r = model;
        r.wCandidate[0] = static_cast<uint16_t>(strInsert[k]);
        copies.push_back(r);
    }
    results.insert(results.begin() + static_cast<std::ptrdiff_t>(position), copies.begin(), copies.end());
}

void CInsertChar::InsertAtPosition(std::vector<_OCR_RESULT>& results) const {
    const int64_t n = static_cast<int64_t>(results.size()), p = nCharPos;
    if (p == -1) {
        InsertCopies(results, results.size(), results.back());
    } else if (p >= 0 && p < n) {
        InsertCopies(results, static_cast<size_t>(p), results[static_cast<size_t>(p)]);
    } else if (p <= -2 && p >= -(n + 1)) {
        // Counts back from the end: with n = 5, -2 gives index 4, before the last character, and
        // -6 gives index 0.
        InsertCopies(results, static_cast<size_t>(n + p + 1), results.front());
    }
}

void CInsertChar::InsertAtGaps(std::vector<_OCR_RESULT>& results) const {
    const size_t n = results.size();
    // For type 3, nCharPos is only a condition on the character count, not a place; a negative
    // value passes it.
    if (nInsertType == 3 && !(nCharPos < static_cast<int64_t>(n) && n > 1)) return;
    // i walks the characters present at the start; at is its current place in the list.
    size_t at = 1;
    for (size_t i = 1; i < n; ++i, ++at) {
        const _OCR_RESULT& before = results[at - 1];
        const _OCR_RESULT& here = results[at];
        const int64_t gap = here.rcChar.left - before.rcChar.right;
        if (gap < nMinSpace || gap > nMaxSpce) continue;
        // A separate copy is stretched over the gap, so every inserted character gets the whole
        // gap as its horizontal extent.
        _OCR_RESULT model = here;
        model.rcChar.left = before.rcChar.right;
        model.rcChar.right = here.rcChar.left;
        InsertCopies(results, at, model);
        // Skips the insertion: two characters put in at 1 move here to 3, and the loop step then
        // makes at 4, with here as its left neighbour.
        at += strInsert.size();
        if (nInsertType == 1 || nInsertType == 3) return;
    }
}

bool CInsertChar::InSertChar(std::vector<_OCR_RESULT>& results) const {
    if (results.empty()) return false;
    if (nInsertType == 2)
        InsertAtPosition(results);
    else
        InsertAtGaps(results);
    return true;
}

bool CInsertChar::InSertCharForTESSERACT(std::vector<_OCR_RESULT>& results) const {
    if (results.empty()) return false;
    if (nInsertType == 2) InsertAtPosition(results);
    return true;
}

bool CInsertChar::InSertCharEx(CRecogInfo& info) const {
    if (info.vecKernalIndex.empty()) return false;
    if (info.vecKernalIndex.front().nMainType == 4) return InSertCharForTESSERACT(info.vecResult);
    return InSertChar(info.vecResult);
}

}  // namespace libRURuzuKernal
