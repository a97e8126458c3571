// Generated XML for the template and configuration readers: elements are built in code (name,
// attributes in the order given, children or text), serialised with escaping, and written to
// files or handed to a CMarkup document.
//
//     using testsupport::XmlNode;
//     XmlNode file = testsupport::Root({
//         XmlNode("CRURuzuTemplate", {{"nMainDocumentID", "7"}}, {
//             testsupport::Vec("vecRegion", {XmlNode("CRegion", {{"nIndex", "1"}})}),
//         }),
//     });
//     std::wstring path = testsupport::WriteXmlFile(dir, "card7.xml", file);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/xml/Markup.h"

namespace testsupport {

using XmlAttrs = std::vector<std::pair<std::string, std::string>>;

struct XmlNode {
    std::string name;
    XmlAttrs attrs;                 // written in this order
    std::vector<XmlNode> children;  // written after the text
    std::string text;               // element text (escaped when written)

    XmlNode(std::string name, XmlAttrs attrs = {}, std::vector<XmlNode> children = {});
    // Sets the element's text; returns the node for chaining.
    XmlNode& Text(std::string value);
    // The element as UTF-8 XML text, indented by depth.
    std::string Str(int depth = 0) const;
};

// "RURUZU", the root of template, list and information files.
XmlNode Root(std::vector<XmlNode> children);
// A list container such as "vecRegion" holding the given records.
XmlNode Vec(const std::string& container, std::vector<XmlNode> records);
// "vecImageLightType" with one "LIGHTTYPE" element per code.
XmlNode LightTypes(const std::vector<int>& codes);
// "RECT" with exactly the attributes given ("Left", "Top", "Right", "Bottom").
XmlNode Rect(XmlAttrs sides);
// "TemplatePath" whose text is a template file path.
XmlNode TemplatePath(const std::string& path);

// UTF-8 text to wide text.
std::wstring Wide(const std::string& text);
// Writes the document (with an XML declaration) as UTF-8 into dir/name; returns the wide path.
std::wstring WriteXmlFile(const std::string& dir, const std::string& name, const XmlNode& root);
// Writes raw bytes into dir/name (for damaged files); returns the wide path.
std::wstring WriteRawFile(const std::string& dir, const std::string& name, const std::string& bytes);
// Makes the document the text of xml, positioned before its root element.
bool SetMarkup(libRURuzuKernal::CMarkup& xml, const XmlNode& root);

}  // namespace testsupport
