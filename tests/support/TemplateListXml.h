// Positions a generated document for the list readers of the template classes: the records'
// container stands among the children of a root "Doc", and the reader starts inside that root.
#pragma once

#include <vector>

#include "TemplateXml.h"

namespace testsupport {

// Makes xml a document whose root "Doc" holds children, and enters the root.
bool EnterDocument(libRURuzuKernal::CMarkup& xml, std::vector<XmlNode> children);

}  // namespace testsupport
