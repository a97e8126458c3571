/*
 * Builds XML as a tree of plain values and turns it into text by recursion. The small makers just
 * fix element names and nesting. Files and CMarkup documents both take their text from Str, so a
 * reader sees the same elements from disk as from memory; the file adds the declaration, and the
 * document gets the text widened.
 */
#include "TemplateXml.h"

#include <fstream>

#include "foundation/text/CommanfuncRURuzu.h"

namespace testsupport {

namespace {

// Works on one input character at a time, so the ampersand of an inserted entity is not escaped
// again. Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

XmlNode::XmlNode(std::string name_, XmlAttrs attrs_, std::vector<XmlNode> children_)
    : name(std::move(name_)), attrs(std::move(attrs_)), children(std::move(children_)) {}

XmlNode& XmlNode::Text(std::string value) {
    text = std::move(value);
    return *this;
}

std::string XmlNode::Str(int depth) const {
    const std::string indent(2 * depth, ' ');
    std::string out = indent + "<" + name;
    for (const auto& [key, value] : attrs) out += " " + key + "=\"" + Escape(value) + "\"";
    if (children.empty() && text.empty()) return out + "/>\n";
    out += ">" + Escape(text);
    // Line breaks and indentation go in only where there are children. An element with text alone
    // stays on one line, so its text gains no white space that a reader would return.
    if (!children.empty()) {
        out += "\n";
        for (const XmlNode& child : children) out += child.Str(depth + 1);
        out += indent;
    }
    return out + "</" + name + ">\n";
}

XmlNode Root(std::vector<XmlNode> children) { return XmlNode("RURUZU", {}, std::move(children)); }

XmlNode Vec(const std::string& container, std::vector<XmlNode> records) {
    return XmlNode(container, {}, std::move(records));
}

XmlNode LightTypes(const std::vector<int>& codes) {
    std::vector<XmlNode> items;
    for (int code : codes) items.push_back(XmlNode("LIGHTTYPE").Text(std::to_string(code)));
    return XmlNode("vecImageLightType", {}, std::move(items));
}

XmlNode Rect(XmlAttrs sides) { return XmlNode("RECT", std::move(sides)); }

XmlNode TemplatePath(const std::string& path) { return XmlNode("TemplatePath").Text(path); }

std::wstring Wide(const std::string& text) { return CCommanfuncRURuzu::s2ws(text); }

std::wstring WriteRawFile(const std::string& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return Wide(path);
}

std::wstring WriteXmlFile(const std::string& dir, const std::string& name, const XmlNode& root) {
    return WriteRawFile(dir, name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root.Str());
}

bool SetMarkup(libRURuzuKernal::CMarkup& xml, const XmlNode& root) {
    return xml.SetDoc(Wide(root.Str()).c_str());
}

}  // namespace testsupport
