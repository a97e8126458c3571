// Reading template records from generated XML: the records are placed as children of a "Doc"
// element, and the reader is positioned inside it, before the first child, the way a record's
// reader finds itself inside its parent element.
//
//     CMarkup xml;
//     ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("CLine", {{"nIndex", "2"}})}));
//     CLine line;
//     EXPECT_TRUE(line.Read(xml));
#pragma once

#include <vector>

#include "TemplateXml.h"
#include "foundation/xml/Markup.h"

namespace testsupport {

// Makes <Doc>children</Doc> the document of xml and enters "Doc".
bool EnterDoc(libRURuzuKernal::CMarkup& xml, std::vector<XmlNode> children);

// Reads one record of type T with its own Read from the given element.
template <class T>
T ReadOne(const XmlNode& element, T record = T()) {
    libRURuzuKernal::CMarkup xml;
    if (EnterDoc(xml, {element})) record.Read(xml);
    return record;
}

}  // namespace testsupport
