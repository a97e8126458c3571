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
// Room for a file path converted to UTF-8, terminator included.
constexpr int kPathBytes = 1024;
}  // namespace

void ReenterAtFirstChild(CMarkup& xml) {
    xml.OutOfElem();
    xml.x_SetPos(xml.m_iPosParent, xml.m_iPos, 0);
    xml.IntoElem();
}

bool FindRoot(CMarkup& xml, const wchar_t* name) {
    xml.x_SetPos(0, 0, 0);
    return xml.FindElem(name);
}

namespace {

// Reads a UTF-8 file (a leading byte-order mark dropped) and parses it into xml.  Serves until
// the document reads files itself.
bool LoadUtf8Text(CMarkup& xml, const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::string bytes;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return xml.SetDoc(CCommanfuncRURuzu::s2ws(bytes).c_str()) != 0;
}

// The document's own Load when it has one, otherwise LoadUtf8Text.
template <class Markup>
auto LoadPath(Markup& xml, const char* path, int) -> decltype(bool(xml.Load(path))) {
    return xml.Load(path);
}
template <class Markup>
bool LoadPath(Markup& xml, const char* path, long) {
    return LoadUtf8Text(xml, path);
}

}  // namespace

bool LoadFile(CMarkup& xml, const wchar_t* path) {
    if (!path) return false;
    char utf8[kPathBytes] = {};
    CCommanfuncRURuzu::WCharToUTF8Char(utf8, path, kPathBytes);
    return LoadPath(xml, utf8, 0);
}

CStdStr<wchar_t> Text(CMarkup& xml, const wchar_t* attr) { return xml.x_GetAttrib(xml.m_iPos, attr); }

int Int(CMarkup& xml, const wchar_t* attr) { return CCommanfuncRURuzu::Wtoi(Text(xml, attr).c_str()); }

bool NonZero(CMarkup& xml, const wchar_t* attr) { return Int(xml, attr) != 0; }

bool EqualsOne(CMarkup& xml, const wchar_t* attr) { return Int(xml, attr) == 1; }

bool TextOne(CMarkup& xml, const wchar_t* attr) { return Text(xml, attr) == L"1"; }

void LeadingOne(CMarkup& xml, const wchar_t* attr, bool& member) {
    const CStdStr<wchar_t> text = Text(xml, attr);
    if (!text.empty()) member = text[0] == L'1';
}

void FixedText(CMarkup& xml, const wchar_t* attr, wchar_t* out, int capacity) {
    if (!out || capacity < 1) return;
    const CStdStr<wchar_t> text = Text(xml, attr);
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::wmemcpy(out, text.data(), count);
    out[count] = L'\0';
}

CStdStr<wchar_t> DataText(CMarkup& xml) { return xml.x_GetData(xml.m_iPos); }

int DataInt(CMarkup& xml) { return CCommanfuncRURuzu::Wtoi(DataText(xml).c_str()); }

bool LightTypes(CMarkup& xml, std::vector<LIGHTTYPE>& list) {
    if (!Find(xml, kLightTypeList)) return false;
    list.clear();
    Inside(xml, [&] {
        while (Find(xml, kLightType)) list.push_back(DataInt(xml));
    });
    return true;
}

}  // namespace xmlread
}  // namespace libRURuzuKernal
