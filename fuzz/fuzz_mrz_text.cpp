// Machine-readable-zone texts from outside: the zone verification, the second-line check, the
// zone analysis with its getters, and the zone checks and line corrections over recognised lines
// built from the text.  The first byte picks the document type and a line split (and seeds the
// candidates' distances); every further byte is one character.  A second line whose check digits
// all agree, its dates in digits and fillers, must come back from the corrections unchanged (the
// program aborts otherwise).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/MrzVerify.h"
#include "kernel/dictionaries/Analyse_MRZ.h"
#include "kernel/dictionaries/MRZCheck.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/postprocess/MRZ.h"

namespace {

// The character a zone character is most often mistaken for: the letter or digit of the same
// shape, a 7 for a 1 and the other way round, else the filler.
uint16_t LookAlike(wchar_t c, size_t i) {
    switch (c) {
        case L'0': return 'O';
        case L'O': return '0';
        case L'1': return i % 8 < 4 ? 'I' : '7';
        case L'I': return '1';
        case L'7': return '1';
        default: return '<';
    }
}

// One reading per character of text, boxes side by side: the character first, then (at distances
// that fall within a fifth of the first's or beyond it, as the text and seed make them) its
// look-alike and the next character of the text, so the repairs that act on uncertain readings
// are reached.
std::vector<_OCR_RESULT> Line(const std::wstring& text, int top, unsigned seed) {
    std::vector<_OCR_RESULT> line(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        _OCR_RESULT& r = line[i];
        r.rcChar = {static_cast<int64_t>(i) * 12, top, static_cast<int64_t>(i) * 12 + 10, top + 20};
        r.wCandidate[0] = static_cast<uint16_t>(text[i]);
        r.wCandidate[1 + (i + 1) % 4] = LookAlike(text[i], i);
        r.wCandidate[1 + i % 4] = static_cast<uint16_t>(text[(i + 1) % text.size()]);
        r.wDistance[0] = 100;
        for (int k = 1; k < 10; ++k)
            r.wDistance[k] = static_cast<uint16_t>(100 + (static_cast<unsigned>(text[i]) * 31u + i * 7u + seed * 13u + k) % 50u);
    }
    return line;
}

// A second line whose check digits all agree: of 44 characters (document number, dates, personal
// number, composite) or of 36 (document number and dates), its dates in digits and fillers as a
// date prints.  A date read with letters is no date however its check digit agrees (two letters
// whose weights cancel): the repairs take its letters for the digits they are offered, and it may
// then fail, as it should.
bool AllChecksAgree(const std::vector<_OCR_RESULT>& line2) {
    using namespace libRURuzuKernal::mrz;
    const std::wstring text = LineText(line2);
    for (const size_t start : {size_t{13}, size_t{21}})
        for (size_t p = start; p < start + 6 && p < text.size(); ++p)
            if (text[p] != L'<' && (text[p] < L'0' || text[p] > L'9')) return false;
    if (text.size() == 44) return ScanLine(text, PassportLine2Checks()).result == 0;
    if (text.size() == 36) return ScanLine(text, DocumentDateChecks()).result == 0;
    return false;
}

// A line whose check digits all agree comes back unchanged from the corrections, or settled to
// its characters' own candidates and still agreeing, but for the
// nationality (positions 10-12, which no check digit covers and the country-code reconciliation
// may take from line 1) and, with `optionalData`, positions 28 on (a visa's optional data, which
// no check digit covers either, and a card's, which the checks compared here do not).
void ExpectUnchanged(const std::vector<_OCR_RESULT>& before, const std::vector<_OCR_RESULT>& after, bool wholeLine,
                     bool optionalData = false) {
    std::wstring was = libRURuzuKernal::mrz::LineText(before), now = libRURuzuKernal::mrz::LineText(after);
    if (!wholeLine && was.size() >= 13 && now.size() == was.size()) {
        was.replace(10, 3, L"...");
        now.replace(10, 3, L"...");
    }
    if (optionalData && was.size() > 28 && now.size() == was.size()) {
        was.resize(28);
        now.resize(28);
    }
    if (was == now) return;
    // A field that agrees may still be settled (a character among fillers taken for the filler,
    // letters between digits for their digits): only to the reader's own candidates, and the
    // line still agreeing.
    if (now.size() != was.size() || !AllChecksAgree(after)) abort();
    for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
        if (now[i] == was[i]) continue;
        bool offered = false;
        for (uint16_t c : before[i].wCandidate) offered = offered || c == now[i];
        if (!offered) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const int kTypes[] = {13, 12, 2009, 15, 22, 26, 2006, 9, 29, 14};
    const int type = kTypes[data[0] % 10];
    std::wstring text(data + 1, data + size);
    std::string narrow(data + 1, data + size);

    int mask = 0;
    int fields[10];
    for (int length : {static_cast<int>(text.size()), 88, 90, 72, 30}) {
        MrzVerify(type, data[0] % 4, text.c_str(), length, &mask, fields, 0);
    }
    CheckMRZ(text.c_str());

    libRURuzuKernal::CAnalyse_MRZ analyser;
    analyser.setLanguage(data[0] & 1);
    analyser.Analyse_MRZ(text.c_str(), type, data[0] % 3 == 0 ? 10201 : data[0] % 4);
    wchar_t buffer[64];
    for (int i = -1; i < 14; ++i) {
        int length = 64;
        analyser.GetAnalyseMRZResult(i, buffer, length);
        length = data[0] % 8;
        analyser.GetAnalyseMRZFieldName(i, buffer, length);
    }

    const size_t split = text.empty() ? 0 : (data[0] * 7u) % (text.size() + 1);
    const std::wstring first = text.substr(0, split), second = text.substr(split);
    libRURuzuKernal::CMRZ mrz;
    libRURuzuKernal::CMRZCheck check;
    const unsigned seed = data[0];
    auto l2 = Line(second, 0, seed);
    mrz.CheckMRZ2(l2);
    mrz.CheckMRZ2Visa(l2);
    mrz.CheckTD2(l2);
    auto whole = Line(text, 0, seed);
    mrz.CheckTD1(whole);
    mrz.HKAndMacao(text, data[0] % 3);
    mrz.Taiwan(text);
    mrz.CheckSingleField(first);
    std::vector<int> failed;
    check.CheckTD1(narrow, failed);
    check.CheckMRZ2(narrow, failed);
    check.HKAndMacao(narrow, data[0] % 3, failed);
    check.CheckSingleField(narrow.substr(0, split));

    const std::vector<_OCR_RESULT> read2 = Line(second, 0, seed);
    const bool agreeing = AllChecksAgree(read2);
    const bool visaLine1 = !first.empty() && first[0] == L'V';
    auto a1 = Line(first, 0, seed), a2 = Line(second, data[0] % 40, seed);
    mrz.ModifyPPMRZ(a1, a2, data[0] & 1);
    if (agreeing && read2.size() == 44) ExpectUnchanged(read2, a2, false, (data[0] & 1) || visaLine1);
    auto b1 = Line(first, 0, seed), b2 = read2;
    check.ModifyPPMRZ(b1, b2, data[0] & 2);
    if (agreeing && read2.size() == 44) ExpectUnchanged(read2, b2, false, (data[0] & 2) || visaLine1);
    auto c1 = Line(first, 0, seed), c2 = read2;
    mrz.ModifyVSMRZ(c1, c2, false);
    if (agreeing) ExpectUnchanged(read2, c2, false, true);
    auto e1 = Line(first, 0, seed), e2 = read2;
    libRURuzuKernal::mrz::ModifyTD1MRZ(e1, e2);
    libRURuzuKernal::mrz::SettleCountryCodes(e1, e2);
    auto d2 = read2;
    mrz.ModifyPPMRZ2(d2, first.size() >= 5 ? first.substr(2, 3) : std::wstring(L"UTO"));
    if (agreeing) ExpectUnchanged(read2, d2, true);
    return 0;
}
