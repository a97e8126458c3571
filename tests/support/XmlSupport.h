// Fixture makers for the XML document tests: wide/UTF-8 text, files, the independent parser
// (xmllint, run as an outside program), generated documents and a canonical form of a parsed
// CMarkup document that can be compared with xmllint's canonical output.
#pragma once

#include <string>

#include "foundation/xml/Markup.h"

namespace testsupport {

// UTF-32 wide text to UTF-8 and back (no surrogate handling: one element, one code point).
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& bytes);

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// True when the xmllint program can be run.
bool HaveXmllint();
// Runs xmllint with the given options on a file (stderr discarded); returns its exit status and
// puts its standard output into out.
int RunXmllint(const std::string& options, const std::string& path, std::string* out = nullptr);

// A well-formed document in the shape of the system's templates: nested elements whose
// attributes carry Hungarian prefixes (n, str, b, f), values with the five XML references and
// numeric references, CDATA sections, comments, processing instructions and non-ASCII text.
// The same seed gives the same document.
std::wstring MakeRandomXml(unsigned seed, int maxDepth = 4, int maxChildren = 4);

// The document as W3C canonical XML 1.0 with comments (what xmllint --c14n writes), built from
// what the reader sees: nodes by FindNode, attributes by GetAttribName and x_GetAttrib, text by
// x_GetData.  Attribute values must not hold tabs or line breaks, and the text no CRs (the
// canonical form normalises those and the reader does not).
std::wstring CanonicalForm(libRURuzuKernal::CMarkup& doc);

// Checks the invariants of the element records: the first child alone carries the first-child
// mark and names the last child, the last child ends the list, parents are right, offsets lie
// inside the text, start tags begin with '<' and end tags with "</".  Empty when they hold.
std::string CheckRecords(const libRURuzuKernal::CMarkup& doc);

}  // namespace testsupport
