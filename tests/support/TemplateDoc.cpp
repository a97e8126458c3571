/*
 * Each step needs the one before, so the first failure ends the chain.
 */
#include "TemplateDoc.h"

namespace testsupport {

bool EnterDoc(libRURuzuKernal::CMarkup& xml, std::vector<XmlNode> children) {
    if (!SetMarkup(xml, XmlNode("Doc", {}, std::move(children)))) return false;
    return xml.FindElem(L"Doc") && xml.IntoElem();
}

}  // namespace testsupport
