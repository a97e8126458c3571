// Machine-readable-zone texts from outside: the zone verification, the second-line check, the
// zone analysis with its getters, and the zone checks and line corrections over recognised lines
// built from the text.  The first byte picks the document type and a line split; every further
// byte is one character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/MrzVerify.h"
#include "kernel/dictionaries/Analyse_MRZ.h"
#include "kernel/dictionaries/MRZCheck.h"
#include "kernel/postprocess/MRZ.h"

namespace {

std::vector<_OCR_RESULT> Line(const std::wstring& text, int top) {
    std::vector<_OCR_RESULT> line(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        line[i].rcChar = {static_cast<int64_t>(i) * 12, top, static_cast<int64_t>(i) * 12 + 10, top + 20};
        line[i].wCandidate[0] = static_cast<uint16_t>(text[i]);
        line[i].wCandidate[1 + i % 4] = static_cast<uint16_t>(text[(i + 1) % text.size()]);
    }
    return line;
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
    auto l2 = Line(second, 0);
    mrz.CheckMRZ2(l2);
    mrz.CheckMRZ2Visa(l2);
    mrz.CheckTD2(l2);
    auto whole = Line(text, 0);
    mrz.CheckTD1(whole);
    mrz.HKAndMacao(text, data[0] % 3);
    mrz.Taiwan(text);
    mrz.CheckSingleField(first);
    std::vector<int> failed;
    check.CheckTD1(narrow, failed);
    check.CheckMRZ2(narrow, failed);
    check.HKAndMacao(narrow, data[0] % 3, failed);
    check.CheckSingleField(narrow.substr(0, split));

    auto a1 = Line(first, 0), a2 = Line(second, data[0] % 40);
    mrz.ModifyPPMRZ(a1, a2, data[0] & 1);
    auto b1 = Line(first, 0), b2 = Line(second, 0);
    check.ModifyPPMRZ(b1, b2, data[0] & 2);
    auto c1 = Line(first, 0), c2 = Line(second, 0);
    mrz.ModifyVSMRZ(c1, c2, false);
    return 0;
}
