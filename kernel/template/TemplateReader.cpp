/*
 * Implements the non-template helpers that template classes use to move through the XML and turn
 * attributes or element text into values. Both number readers and the boolean forms build on the
 * same text fetch, so a missing attribute reaches them as empty text.
 */
#include "kernel/template/TemplateReader.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {
namespace xmlread {

namespace {
const wchar_t kLightTypeList[] = L"vecImageLightType";
const wchar_t kLightType[] = L"LIGHTTYPE";
}  // namespace

void ReenterAtFirstChild(CMarkup& xml) {
    xml.OutOfElem();
    // OutOfElem remembers the child just left, and IntoElem would resume after it. Passing 0 as
    // the child position makes the next search start at the first child.
    xml.x_SetPos(xml.m_iPosParent, xml.m_iPos, 0);
    xml.IntoElem();
}

bool FindRoot(CMarkup& xml, const wchar_t* name) {
    xml.x_SetPos(0, 0, 0);
    return xml.FindElem(name);
}

bool LoadFile(CMarkup& xml, const wchar_t* path) {
    if (!path) return false;
    // The whole path is converted: a name cut to fit a buffer would open another file.
    return xml.Load(CCommanfuncRURuzu::ws2s(path).c_str()) != 0;
}

CStdStr<wchar_t> Text(CMarkup& xml, const wchar_t* attr) { return xml.x_GetAttrib(xml.m_iPos, attr); }

int Int(CMarkup& xml, const wchar_t* attr) { return CCommanfuncRURuzu::Wtoi(Text(xml, attr).c_str()); }

bool NonZero(CMarkup& xml, const wchar_t* attr) { return Int(xml, attr) != 0; }

// Compares the parsed number, so "1x" passes here but fails TextOne.
bool EqualsOne(CMarkup& xml, const wchar_t* attr) { return Int(xml, attr) == 1; }

bool TextOne(CMarkup& xml, const wchar_t* attr) { return Text(xml, attr) == L"1"; }

void LeadingOne(CMarkup& xml, const wchar_t* attr, bool& member) {
    const CStdStr<wchar_t> text = Text(xml, attr);
    // Looks at one character only: "10" gives true, "0" gives false.
    if (!text.empty()) member = text[0] == L'1';
}

void FixedText(CMarkup& xml, const wchar_t* attr, wchar_t* out, int capacity) {
    if (!out || capacity < 1) return;
    const CStdStr<wchar_t> text = Text(xml, attr);
    // One place is kept for the terminator: with capacity 255, a text of 300 characters is cut to
    // 254 and out[254] ends it.
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::wmemcpy(out, text.data(), count);
    out[count] = L'\0';
}

CStdStr<wchar_t> DataText(CMarkup& xml) { return xml.x_GetData(xml.m_iPos); }

int DataInt(CMarkup& xml) { return CCommanfuncRURuzu::Wtoi(DataText(xml).c_str()); }

bool LightTypes(CMarkup& xml, std::vector<LIGHTTYPE>& list) {
    if (!Find(xml, kLightTypeList)) return false;
    // Cleared only after the container is found, so a missing one leaves the caller's codes alone.
    list.clear();
    Inside(xml, [&] {
        while (Find(xml, kLightType)) list.push_back(DataInt(xml));
    });
    return true;
}

}  // namespace xmlread
}  // namespace libRURuzuKernal
