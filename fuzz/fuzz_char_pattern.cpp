// Feeds arbitrary text to the character-order pattern engine: the bytes are read as UTF-8; the
// first line is the pattern and the rest the recognised characters (first candidates).  The
// pattern is compiled and matched, the no-match report is read back and its symbols and states
// fed to TransitNFA, and the deterministic tables are built and walked over the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/postprocess/RegExp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring input = CCommanfuncRURuzu::s2ws(bytes);
    const size_t cut = input.find(L'\n');
    const std::wstring pattern = input.substr(0, cut);
    const std::wstring text = cut == std::wstring::npos ? std::wstring() : input.substr(cut + 1, 256);
    std::vector<_OCR_RESULT> chars(text.size());
    for (size_t i = 0; i < text.size(); ++i) chars[i].wCandidate[0] = static_cast<uint16_t>(text[i]);

    libRURuzuKernal::CRegExp engine;
    if (!engine.MatchCharacters(pattern.c_str(), chars.data(), chars.size(), 0)) {
        std::vector<wchar_t> labels;
        std::vector<int> states, next;
        int position = -1;
        engine.GetNFANoMatchInfo(labels, states, position);
        for (wchar_t label : labels) engine.TransitNFA(states, static_cast<unsigned short>(label), next);
        if (position >= 0 && static_cast<size_t>(position) < text.size())
            engine.TransitNFA(states, static_cast<unsigned short>(text[position]), next);
    }
    if (engine.ConvertRegExpToDFA(pattern.c_str())) {
        int state = 0;
        for (size_t i = 0; i < text.size() && state >= 0; ++i)
            state = engine.TransitDFA(state, static_cast<unsigned short>(text[i]));
    }
    return 0;
}
