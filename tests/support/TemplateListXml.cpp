/*
 * Parses, finds and enters the root in that order, stopping at the first failure.
 */
#include "TemplateListXml.h"

namespace testsupport {

bool EnterDocument(libRURuzuKernal::CMarkup& xml, std::vector<XmlNode> children) {
    return SetMarkup(xml, XmlNode("Doc", {}, std::move(children))) && xml.FindElem(L"Doc") && xml.IntoElem();
}

}  // namespace testsupport
