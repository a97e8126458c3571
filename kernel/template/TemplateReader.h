// The reader shape shared by every card-template class.
//
// A template file is walked with one CMarkup reader whose position only ever moves forward among
// siblings.  Every template class follows the same rules, which live here once:
//
//  * Names.  A class keeps its element names in static members mark_<Element> and its attribute
//    names in attrN_<Attribute> (plain constant wide strings).  Names are case-sensitive.
//  * Read(CMarkup&) -> bool.  Find the class's element among the siblings that follow the current
//    position (Find); none: return false and change nothing.  Read the attributes in their fixed
//    order from the element just found, enter it for its children (Inside), return true.
//  * Children are asked for in a fixed order.  A failed search does not move the position, so any
//    child may be missing, but a child standing before one already found is never seen.  Unknown
//    elements and attributes are skipped.
//  * Integers are the leading decimal number of the attribute text (Int): a missing attribute
//    reads 0, never the constructor value.  Booleans come in four forms: NonZero, EqualsOne,
//    LeadingOne (only a non-empty attribute changes the member) and TextOne (exactly "1").
//  * A list is a "vec..." container whose children are the records.  It is read through one
//    working object that is copied into the list after every successful Read (List), so a member
//    that Read sets only under a condition carries over from the previous record of the same
//    list.  ListFresh reads each record into a new object instead.  Most lists are emptied before
//    the container is looked for (EmptyList::First); a few keep their old contents when the
//    container is missing (EmptyList::WhenFound).
//  * Save and the SaveAll... list savers write nothing and answer success: templates are never
//    written back.
//  * Positions and sizes are stored in 1/10000 of the work image's width or height; Convert
//    operations scale them with ToPixels.
//
// A record class therefore states only its own element, attributes and children:
//
//     bool CAnchorLocateInfo::Read(CMarkup& xml) {
//         if (!xmlread::Find(xml, mark_CAnchorLocateInfo)) return false;
//         nAnchorIndex = xmlread::Int(xml, attrN_nAnchorIndex);
//         nDisToAnchor = xmlread::Int(xml, attrN_nDisToAnchor);
//         anchorType = xmlread::Int(xml, attrN_anchorType);
//         return true;
//     }
//     bool CAnchorLocateInfo::ReadAllAnchorLocateInfo(CMarkup& xml, std::vector<CAnchorLocateInfo>& list) {
//         CAnchorLocateInfo working;
//         return xmlread::List(xml, mark_vecAnchorLocateInfo, list, working, xmlread::EmptyList::WhenFound);
//     }
//
// and an element with children reads them inside the element, in file order:
//
//     xmlread::Inside(xml, [&] {
//         CProcessImage::ReadAllProcessInfo(xml, vecProcessImage);
//         xmlread::LightTypes(xml, vecImageLightType);
//         locateRegion.Read(xml);
//     });
//
// The files themselves are opened with LoadFile, which takes the wide path the way every template
// reader does (UTF-8, at most 1023 bytes); it fails for a file that cannot be read or that is not
// well-formed XML, so a damaged file is rejected before anything of it is read.
#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/text/StdStr.h"
#include "foundation/xml/Markup.h"

namespace libRURuzuKernal {

// Light type of an image-set entry (0 unspecified, 1 white light, 2 infrared, 4 ultraviolet);
// template records keep every code read from the file.
typedef int LIGHTTYPE;

namespace xmlread {

// ---- Moving through the document -------------------------------------------------------------

// Forward-only search for the next sibling element called name; on success it becomes the
// current element, otherwise nothing moves.
inline bool Find(CMarkup& xml, const wchar_t* name) { return xml.FindElem(name); }

// Enters the current element, runs body (which reads the children in file order) and leaves it.
template <class Body>
void Inside(CMarkup& xml, Body&& body) {
    if (!xml.IntoElem()) return;
    body();
    xml.OutOfElem();
}

// Leaves the element being read and enters it again at its first child, for the readers whose
// children may come in either order.
void ReenterAtFirstChild(CMarkup& xml);

// Goes back to the start of the document and finds its root element called name.
bool FindRoot(CMarkup& xml, const wchar_t* name);

// Loads a template or configuration file.  The wide path is converted to UTF-8 in a buffer of
// 1024 bytes, so at most its first 1023 bytes are used.  False for a null path, a file that
// cannot be read, or a document that is not well formed.
bool LoadFile(CMarkup& xml, const wchar_t* path);

// ---- Attributes and data of the current element ----------------------------------------------

// The attribute's text, empty when it is missing.
CStdStr<wchar_t> Text(CMarkup& xml, const wchar_t* attr);
// The leading decimal number of the attribute (white space and a sign allowed); 0 when missing
// or not a number.
int Int(CMarkup& xml, const wchar_t* attr);
// Boolean forms.
bool NonZero(CMarkup& xml, const wchar_t* attr);     // the number is not 0
bool EqualsOne(CMarkup& xml, const wchar_t* attr);   // the number is exactly 1
bool TextOne(CMarkup& xml, const wchar_t* attr);     // the text is exactly "1"
// Only a non-empty attribute changes member: true when its first character is '1'.
void LeadingOne(CMarkup& xml, const wchar_t* attr, bool& member);
// Copies the attribute into a fixed array, cut to leave room for the terminator.
void FixedText(CMarkup& xml, const wchar_t* attr, wchar_t* out, int capacity);
template <int N>
void FixedText(CMarkup& xml, const wchar_t* attr, wchar_t (&out)[N]) {
    FixedText(xml, attr, out, N);
}
// The element's own text, and its leading decimal number.
CStdStr<wchar_t> DataText(CMarkup& xml);
int DataInt(CMarkup& xml);

// ---- Lists -----------------------------------------------------------------------------------

enum class EmptyList {
    First,      // the list is emptied before the container is looked for
    WhenFound,  // the list keeps its contents when the container is missing
};

// Reads the container element and its records through working, appending a copy after every
// record read by readOne(working); answers whether the container was found.
template <class T, class ReadOne>
bool List(CMarkup& xml, const wchar_t* container, std::vector<T>& list, T& working, EmptyList when,
          ReadOne&& readOne) {
    if (when == EmptyList::First) list.clear();
    if (!Find(xml, container)) return false;
    if (when == EmptyList::WhenFound) list.clear();
    Inside(xml, [&] {
        while (readOne(working)) list.push_back(working);
    });
    return true;
}

// The same with the record's own Read.
template <class T>
bool List(CMarkup& xml, const wchar_t* container, std::vector<T>& list, T& working,
          EmptyList when = EmptyList::First) {
    return List(xml, container, list, working, when, [&xml](T& record) { return record.Read(xml); });
}

// Reads the container's records each into a freshly constructed object with readOne(record);
// the list is emptied first.  Answers whether the container was found.
template <class T, class ReadOne>
bool ListFresh(CMarkup& xml, const wchar_t* container, std::vector<T>& list, ReadOne&& readOne) {
    list.clear();
    if (!Find(xml, container)) return false;
    Inside(xml, [&] {
        for (T record; readOne(record); record = T()) list.push_back(std::move(record));
    });
    return true;
}

// The same with the record's own Read.
template <class T>
bool ListFresh(CMarkup& xml, const wchar_t* container, std::vector<T>& list) {
    return ListFresh(xml, container, list, [&xml](T& record) { return record.Read(xml); });
}

// Reads every following sibling record through working, for callers that have entered the
// container themselves; the list is emptied first.
template <class T>
void Siblings(CMarkup& xml, std::vector<T>& list, T& working) {
    list.clear();
    while (working.Read(xml)) list.push_back(working);
}

// The "vecImageLightType" child with one "LIGHTTYPE" element per code.  When it is found the list
// is replaced by the codes in order (a text that is not a number gives 0); otherwise the list
// keeps its contents.  Answers whether the child was found.
bool LightTypes(CMarkup& xml, std::vector<LIGHTTYPE>& list);

// ---- Units -----------------------------------------------------------------------------------

// value × size / 10000, truncated towards zero (template units to pixels).  The product is formed
// in 64 bits and the result clamped to the int range, so large values cannot overflow.
inline int ToPixels(int value, int size) {
    const int64_t scaled = static_cast<int64_t>(value) * size / 10000;
    if (scaled > INT_MAX) return INT_MAX;
    if (scaled < INT_MIN) return INT_MIN;
    return static_cast<int>(scaled);
}

}  // namespace xmlread
}  // namespace libRURuzuKernal
