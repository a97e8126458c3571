// Feeds arbitrary text to the XML document: the bytes are read as UTF-8, parsed, and the whole
// element tree is walked the way the template readers walk it (find, enter, read attributes and
// data, leave), with every node visited once more through FindNode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/xml/Markup.h"

namespace {

using libRURuzuKernal::CMarkup;

void Walk(CMarkup& xml, int depth, int& budget) {
    while (budget-- > 0 && xml.FindElem()) {
        volatile size_t sink = xml.GetTagName().size() + xml.GetAttrib(L"nIndex").size() +
                               xml.GetAttrib(L"chName").size() + xml.GetData().size();
        (void)sink;
        if (depth < 64 && xml.IntoElem()) {
            Walk(xml, depth + 1, budget);
            xml.OutOfElem();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring text = CCommanfuncRURuzu::s2ws(bytes);
    CMarkup xml;
    xml.SetDoc(text.c_str());
    xml.IsWellFormed();
    int budget = 20000;
    Walk(xml, 0, budget);
    xml.x_SetPos(0, 0, 0);
    for (int nodes = 0; nodes < 20000 && xml.FindNode(); ++nodes) {
        volatile size_t sink = xml.GetData().size();
        (void)sink;
    }
    return 0;
}
