// Writes the XML files of the sample data directory under DATADIR/IDCDF/: the card templates of
// the sample kinds (from the same layout the specimen renderer draws), the zone-only templates
// that the zone entries use, the fixed zone and judging templates, the four template lists, the
// classifier descriptions and the card and region information files.
//
//   make_templates DATADIR
//
// A card template reads every read line of its layout (one region, one template line and one
// recognition unit per read line; characters located by connected components on the binarised
// line and read by the grey recogniser of the line's face) into an output field of the same
// index, and cuts the zone fields out of the zone lines with derive units.  The units of lines
// that print words (the zone-less card's name, date of birth and address) put a blank into every
// gap between characters as wide as the one between two words (character insertion).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sampledata/DocumentLayout.h"

using namespace sampledata;

namespace {

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// One element: name, attributes in order, children.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<Node> children;
    std::string text;

    Node& Attr(const std::string& key, const std::string& value) {
        attrs.emplace_back(key, value);
        return *this;
    }
    Node& Attr(const std::string& key, int value) { return Attr(key, std::to_string(value)); }
    Node& Add(Node child) {
        children.push_back(std::move(child));
        return *this;
    }
    void Write(std::string& out, int depth) const {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        out += indent + "<" + name;
        for (const auto& [key, value] : attrs) out += " " + key + "=\"" + Escape(value) + "\"";
        if (children.empty() && text.empty()) {
            out += "/>\n";
            return;
        }
        out += ">" + Escape(text);
        if (!children.empty()) {
            out += "\n";
            for (const Node& child : children) child.Write(out, depth + 1);
            out += indent;
        }
        out += "</" + name + ">\n";
    }
};

Node N(std::string name) { return Node{std::move(name), {}, {}, {}}; }

Node Rect(int left, int top, int right, int bottom) {
    return N("RECT").Attr("Left", left).Attr("Top", top).Attr("Right", right).Attr("Bottom", bottom);
}

Node LightTypes() {
    Node light = N("LIGHTTYPE");
    light.text = "1";
    return N("vecImageLightType").Add(light);
}

// Grey, then a binarisation by the whole-image threshold (method 6).
Node BinariseSteps() {
    return N("vecProcessImage")
        .Add(N("CProcessImage").Attr("processType", 1).Add(N("CTrueColorToGrayEx").Attr("nFilter", 0)))
        .Add(N("CProcessImage")
                 .Attr("processType", 2)
                 .Add(N("CGrayToBinaryEx")
                          .Add(N("vecBinaryParam").Add(N("BINARYPARAM").Attr("nBlockNum", 1).Attr("nMethod", 6)))));
}

Node Method(int kind) {
    return N("vecCLocateMethod").Add(N("CLocateMethod").Attr("nLocateMethod", kind).Add(BinariseSteps()));
}

bool WriteFile(const std::string& path, const Node& root) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    root.Write(text, 0);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string Repeat(const std::string& unit, int n) { return unit + "{" + std::to_string(n) + "}"; }

// A read line laid out from top to bottom in template units.
struct ReadLine {
    int left, top, right, bottom;  // expected box, template units
    int kernel, filter;
    int minChars, chars;
    int maxCharWidth;  // widest character box, template units
    int maxSpace;      // widest gap between neighbouring characters, template units
    bool zone;
    std::string pattern;
    int blankGap = 0, blankGapMax = 0;  // gaps read as the blank between words, template units
};

// One region of read lines (number `index`); the lines' units feed the output fields from
// firstField on.  The region covers the lines with a margin.
Node Region(int index, const std::vector<ReadLine>& lines, int firstField) {
    int top = 10000, bottom = 0, left = 10000, right = 0;
    for (const ReadLine& l : lines) {
        top = std::min(top, l.top);
        bottom = std::max(bottom, l.bottom);
        left = std::min(left, l.left);
        right = std::max(right, l.right);
    }
    const bool zone = !lines.empty() && lines.front().zone;
    const int lineHeight = lines.empty() ? 0 : lines.front().bottom - lines.front().top;
    Node vecLine = N("vecLine");
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReadLine& l = lines[i];
        Node locate = N("CLocateInfo")
                          .Attr("nNumType", 0)
                          .Attr("nMinElementNum", l.minChars)
                          .Attr("nMaxElementNum", l.chars)
                          .Attr("nMinWidth", 0)
                          .Attr("nMaxWidth", l.maxCharWidth)
                          .Attr("nMinHeight", 0)
                          .Attr("nMaxHeight", 10000)
                          .Attr("nMinSpace", 0)
                          .Attr("nMaxSpace", l.maxSpace)
                          .Attr("nMinWHRatio", 0)
                          .Attr("nMaxWHRatio", zone ? 300 : 150)
                          .Attr("bPostProcess", 1)
                          .Attr("bEraseStart", 0)
                          .Add(LightTypes())
                          .Add(Method(1));
        Node kernel = N("CKernalInfo")
                          .Attr("kernalMainType", 1)
                          .Attr("nKernalSubType", l.kernel)
                          .Attr("nFilterType", l.filter)
                          .Attr("nFillingMethod", 1)
                          .Attr("strFilterPlus", "")
                          .Attr("nRecogType", 1)
                          .Attr("nRecogImgeType", 0)
                          .Add(N("vecCharRatio").Add(
                              N("CCharRatio").Attr("charType", 0).Attr("nWHRatio", zone ? 70 : 65).Attr("strChars", "")));
        Node info = N("CRecogInfo")
                        .Attr("bMatchRegExp", l.pattern.empty() ? 0 : 1)
                        .Attr("charOrder", l.pattern)
                        .Attr("bIgnorePoint", 1)
                        .Attr("nMaxPointWidth", 8)
                        .Attr("nMaxPointHeight", 8)
                        .Attr("nKernelType", 0)
                        .Attr("nProcessOrder", 0)
                        .Add(LightTypes())
                        .Add(locate)
                        .Add(N("vecKernal").Add(kernel));
        Node unit = N("CRecogUnit").Attr("nIndex", firstField + static_cast<int>(i)).Attr("bLocate", 0).Attr("bRecog", 0);
        if (l.blankGap > 0)
            unit.Add(N("vecCInsertChar").Add(N("CInsertChar")
                                                  .Attr("nInsertType", 0)
                                                  .Attr("nMinSpace", l.blankGap)
                                                  .Attr("nMaxSpce", l.blankGapMax)
                                                  .Attr("nCharPos", 0)
                                                  .Attr("strInsert", " ")));
        vecLine.Add(N("CLine")
                        .Attr("nIndex", static_cast<int>(i))
                        .Attr("bStartOffset", 1)
                        .Attr("bExist", 1)
                        .Attr("bNeedRecog", 1)
                        .Add(Rect(l.left, l.top, l.right, l.bottom))
                        .Add(N("vecRecogInfo").Add(info))
                        .Add(N("vecRecogUnit").Add(unit)));
    }
    const int margin = zone ? lineHeight : lineHeight / 4;
    Node lineLocate = N("CLocateInfo")
                          .Attr("nMinElementNum", static_cast<int>(lines.size()))
                          .Attr("nMaxElementNum", static_cast<int>(lines.size()) + (zone ? 0 : 4))
                          .Attr("nMinWidth", 0)
                          .Attr("nMaxWidth", 10000)
                          .Attr("nMinHeight", lineHeight / 3)
                          .Attr("nMaxHeight", lineHeight * 2)
                          .Attr("nMinSpace", 0)
                          .Attr("nMaxSpace", 10000)
                          .Attr("nMaxWHRatio", 300)
                          .Attr("bPostProcess", 1)
                          .Add(LightTypes())
                          .Add(Method(1));
    // The region's sides lie at fixed distances from the page anchor (index 0, never enabled).
    // A zone's region reaches three line heights above it: a photographed page cropped by its
    // corner finder often comes out with its top cut, which moves the zone up the crop, and the
    // blank band above a zone leaves no other line to find there.
    const int above = zone ? 3 * margin : margin;
    const int regionBox[4] = {std::max(0, left - 150), std::min(9980, right + 150), std::max(0, top - above),
                              std::min(9980, bottom + margin)};
    Node sides = N("vecAnchorLocateInfo");
    for (int side = 0; side < 4; ++side)
        sides.Add(N("CAnchorLocateInfo").Attr("nAnchorIndex", 0).Attr("nDisToAnchor", regionBox[side]).Attr("anchorType", side + 1));
    return N("CRegion")
                      .Attr("nIndex", index)
                      .Attr("nRegionType", 1)
                      .Attr("nProcessOrder", index)
                      .Add(LightTypes())
                      .Add(N("CLocateRegion")
                               .Attr("bAccurateLocate", 0)
                               .Add(LightTypes())
                               .Add(Rect(regionBox[0], regionBox[2], regionBox[1], regionBox[3]))
                               .Add(sides))
                      .Add(N("CLocateLine")
                               .Add(Rect(0, 0, 100, 100))
                               .Add(Rect(0, 0, 100, 100))
                               .Add(lineLocate)
                               // The projection keeps the rows where most ink lies: widen the
                               // located lines so that the characters' outer strokes stay in.
                               .Add(N("positionPlus")
                                        .Attr("nLeftPlus", -100)
                                        .Attr("nRightPlus", 100)
                                        .Attr("nTopPlus", -lineHeight / 6)
                                        .Attr("nBottomPlus", lineHeight / 6)))
                      .Add(vecLine);
}

// What a reading must show to be trusted.  The zone lines (and on the zone-less card the name and
// the number) are main fields: a reading that leaves one empty or below its confidence threshold
// is not credible.  The zone lines also carry the checks of their layout: the document letter of
// line 1, the check digits of the passport's line 2 (the zone corrections run on that pair too),
// the check digits of lines 1 and 2 of the zone-alone template of three lines.  The kind
// templates' other zone lines (the card of three lines, cards and visas of 36, visas of 44, whose
// line has no personal-number and composite digits) are judged by their text and confidence
// alone: a card classified by its zone takes the zone as printed, a check digit printed wrong
// included.
//
// The zone-alone template of two lines of 36, which the zone entries read for cards and visas
// alike, marks its lines as a visa zone's (25, 26): that pair gets the repair of line 2 of 36
// (letters and digits read uncertainly in a checked field settled where its check digit then
// agrees).  With the credibility check asked for, its line 2 must then pass a card's check digits
// of 36 (composite included).
struct FieldCheck {
    int recogType = 20;
    bool main = false;
    bool checkZone = false;
};

FieldCheck CheckOf(const Kind& kind, const Field& f, bool zoneAlone) {
    if (f.source >= 0) return {};  // cut out of a zone line
    if (kind.zoneLines == 0) return {20, f.name == "Name" || f.name == "Document number", false};
    const int line = f.name.empty() ? 0 : f.name.back() - '1';
    if (zoneAlone && kind.zoneLines == 2 && kind.zoneLength == 36) return {line == 0 ? 25 : 26, true, false};
    if (kind.zoneLines == 3) return {zoneAlone ? (line == 0 ? 32 : line == 1 ? 33 : 20) : 20, true, false};
    const bool visa = kind.code == "mrva" || kind.code == "mrvb";
    const bool passport = !visa && kind.zoneLength == 44;
    if (line == 0) return {visa ? 10 : 8, true, passport};
    return {passport ? 9 : 20, true, passport};
}

// Zone lines share one region; every other read line has a region of its own, so that the
// labels printed above the values stay outside.
Node CardTemplate(int mainID, const Kind& kind, const std::string& name, const std::vector<ReadLine>& lines,
                  const std::vector<Field>& fields, int sizeType, Node autoProcess = N("vecAutoProcess"),
                  bool zoneAlone = false) {
    Node regions = N("vecRegion");
    std::vector<ReadLine> zone;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].zone) {
            zone.push_back(lines[i]);
        } else {
            regions.Add(Region(static_cast<int>(i) + 1, {lines[i]}, static_cast<int>(i)));
        }
    }
    if (!zone.empty()) regions.Add(Region(static_cast<int>(lines.size()) + 1, zone, 0));

    Node derive = N("vecDeriveUnit");
    Node outputs = N("vecOutPutResult");
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const FieldCheck check = CheckOf(kind, f, zoneAlone);
        Node output = N("COutPutResult")
                          .Attr("nIndex", static_cast<int>(i))
                          .Attr("cellRecogType", check.recogType)
                          .Attr("cellName", f.name)
                          .Attr("cellNameEng", f.name)
                          .Attr("bMainField", check.main ? 1 : 0)
                          .Attr("bCheckMRZ", check.checkZone ? 1 : 0);
        if (f.cut == Field::Surname || f.cut == Field::GivenNames) {
            // Names cut out of a zone hold blanks where the zone has fillers between their parts.
            output.Attr("bFormatResult", 1)
                .Add(N("CFormatInfo").Add(N("vecCReplaceChar").Add(N("CReplaceChar").Attr("oldChar", "<").Attr("newChar", " "))));
        } else if (f.cut == Field::Number) {
            // A document number drops its fillers as the names do: those after a short number,
            // and the one between a card's nine first characters and the continuation of a longer
            // number.
            auto replace = [](const std::string& pattern, const std::string& by) {
                return N("CRegex").Attr("nOperateType", 1).Attr("regexStr1", pattern).Attr("regexStr2", by);
            };
            output.Attr("bFormatResult", 1)
                .Add(N("CFormatInfo").Add(N("vecCRegex").Add(replace("<+$", "")).Add(replace("^(.{9})<", "$1"))));
        }
        outputs.Add(output);
        if (f.source < 0) continue;
        Node unit = N("CDeriveUnit")
                        .Attr("nIndex", static_cast<int>(i))
                        .Attr("nType", 0)
                        .Attr("nSrcRecogUnitIndex", f.source);
        Node flags = N("vecFlagFind");
        auto flag = [](int findType, const std::string& text, bool forward, int start, int posType, int plus) {
            return N("CFlagFind")
                .Attr("nFindType", findType)
                .Attr("strFlag", text)
                .Attr("bStart", forward ? 1 : 0)
                .Attr("nStartIndex", start)
                .Attr("nNum", 1)
                .Attr("nPosType", posType)
                .Attr("nIndexPlus", plus);
        };
        if (f.cut == Field::Number && kind.zoneLines == 3) {
            // A card's number ends at 13 when a check digit follows, else where its continuation
            // in the optional data ends (the zone-end search).
            unit.Attr("nStartCharIndex", f.first).Attr("nEndCharIndex", -1);
            flags.Add(flag(3, "<", true, 0, 1, 0));
        } else if (f.cut == Field::Fixed || f.cut == Field::Number) {
            unit.Attr("nStartCharIndex", f.first).Attr("nEndCharIndex", f.last);
        } else if (f.cut == Field::Surname) {
            // From the name's start to before the first "<<".
            unit.Attr("nStartCharIndex", f.first).Attr("nEndCharIndex", -1);
            flags.Add(flag(0, "<<", true, f.first, 1, -1));
        } else {
            // From after the first "<<" to the last letter.
            unit.Attr("nStartCharIndex", -1).Attr("nEndCharIndex", -1);
            flags.Add(flag(0, "<<", true, f.first, 0, 2));
            flags.Add(flag(1, "\\C", false, 0, 1, 0));
        }
        derive.Add(unit.Add(flags));
    }
    return N("RURUZU").Add(N("CRURuzuTemplate")
                               .Attr("nMainDocumentID", mainID)
                               .Attr("chDocumentName", name)
                               .Attr("engDocumentName", name)
                               .Attr("imageSizeType", sizeType)
                               .Add(std::move(autoProcess))
                               .Add(N("vecProcessImage"))
                               .Add(N("vecDetectTextLine"))
                               .Add(regions)
                               .Add(derive)
                               .Add(N("vecAnchor").Add(N("CAnchor")
                                                           .Attr("nIndex", 0)
                                                           .Attr("anchorType", 0)
                                                           .Attr("nMinPos", 0)
                                                           .Attr("nMaxPos", 0)
                                                           .Attr("anchorPos", 0)
                                                           .Attr("bEnable", 0)
                                                           .Attr("bInherited", 0)))
                               .Add(outputs)
                               .Add(N("vecMergeUnit")));
}

int SizeType(const Kind& kind) { return kind.width > 1000 ? 3 : 1; }

// The automatic processing of a kind: the passport page is found in a photograph by the corner
// finder of kind 13 and straightened to the page size (processing mode 1, selected by
// SetParameter(1, main identifier) before a whole-flow reading); other kinds have none.
Node CornerStep(const Kind& kind) {
    Node steps = N("vecAutoProcess");
    if (kind.code != "td3") return steps;
    return steps.Add(N("vecProcessMode")
                         .Attr("nMode", 1)
                         .Add(N("CAutoProcess")
                                  .Attr("processType", 25)
                                  .Add(N("PerspectiveTransformEx")
                                           .Attr("nType", 13)
                                           .Attr("nWidth", kind.width)
                                           .Attr("nHeight", kind.height))));
}

// The widest gap between neighbouring zone characters, in template units: a little over one
// character pitch (the widest gap the font leaves, beside a filler, is about half a pitch; a
// crop of a photographed page may enlarge the page by a sixth).  Anything farther from the
// zone's characters, such as the dark edge of the desk or of the page at the end of a zone
// line in a loosely cropped photograph, is not one of them.
int MaxZoneGap(int pitch, int width) { return pitch * 10000 * 6 / 5 / width; }

// The template of a kind: read lines at their places on the page.
Node KindTemplate(const Kind& kind) {
    const Document doc = MakeDocument(kind, SamplePerson(kind));
    std::vector<ReadLine> lines;
    for (const PrintedLine* line : ReadLines(doc)) {
        const int height = line->pixelSize * 10000 / kind.height;
        const int right = line->pitch > 0 ? line->x + line->chars * line->pitch * 10000 / kind.width + 60 : 9700;
        lines.push_back({std::max(0, line->x - 60), std::max(0, line->y - height / 4), std::min(10000, right),
                         line->y + height, line->kernel, line->filter, line->minChars, line->chars,
                         line->pitch > 0 ? 2 * line->pitch * 10000 / kind.width : line->pixelSize * 10000 / kind.width,
                         line->pitch > 0 ? MaxZoneGap(line->pitch, kind.width) : 10000, line->pitch > 0, line->pattern});
        lines.back().blankGap = line->wordGap * 10000 / kind.width;
        lines.back().blankGapMax = line->wordGapMax * 10000 / kind.width;
    }
    return CardTemplate(kind.mainID, kind, kind.name, lines, doc.fields, SizeType(kind), CornerStep(kind));
}

// The character order of line `line` of a zone template, which serves every document with that
// zone layout (passports and visas of 44, cards and visas of 36, cards of 30), national layouts
// and printed faults included: names are letters and fillers, dates digits, codes letters or
// fillers; document numbers, optional data and check digits may be any zone character (a check
// digit misread as a letter is settled by the check, and a zone printed with a wrong one comes
// back as printed).  The second line of 36 is left free: national layouts put names there.  A
// zone's first character is its document's kind: P a passport, V a visa, A, C or I the other
// travel documents (cards and the documents of two lines of 36).
std::string ZoneEntryPattern(const Kind& kind, int line) {
    const std::string any = "(\\C|\\D|<)", name = "(\\C|<)", code = Repeat(name, 3);
    const std::string date = "\\D{6}" + any;
    if (kind.zoneLines == 3) {
        if (line == 0) return "[ACI]" + any + code + Repeat(any, 25);
        if (line == 1) return date + "[MF<]" + date + code + Repeat(any, 12);
        return Repeat(name, 30);
    }
    const int n = kind.zoneLength;
    if (line == 0) return (n == 44 ? "[PV]" : "[ACIV]") + name + code + Repeat(name, n - 5);
    if (n != 44) return Repeat(any, n);
    return Repeat(any, 10) + code + date + "[MF<]" + date + Repeat(any, 16);
}

// A template of a zone alone (the zone entries crop the image to the zone first): its lines
// share the image's height evenly; the fields are those of the kind.
Node ZoneTemplate(int mainID, const Kind& kind) {
    const Document doc = MakeDocument(kind, SamplePerson(kind));
    std::vector<ReadLine> lines;
    const int n = kind.zoneLines;
    for (int i = 0; i < n; ++i)
        lines.push_back({0, i * 10000 / n, 10000, (i + 1) * 10000 / n, ReadLines(doc)[static_cast<size_t>(i)]->kernel, -1,
                         kind.zoneLength * 3 / 4, kind.zoneLength, 10000 / kind.zoneLength * 2, 10000, true,
                         ZoneEntryPattern(kind, i)});
    return CardTemplate(mainID, kind, kind.name + " zone", lines, doc.fields, 0, N("vecAutoProcess"), true);
}

// The judging templates: one empty region.
Node JudgeTemplate(int mainID) {
    return N("RURUZU").Add(N("CRURuzuTemplate")
                               .Attr("nMainDocumentID", mainID)
                               .Attr("chDocumentName", "Judge " + std::to_string(mainID))
                               .Attr("engDocumentName", "Judge " + std::to_string(mainID))
                               .Add(N("vecRegion").Add(N("CRegion")
                                                           .Attr("nIndex", 0)
                                                           .Attr("nRegionType", 1)
                                                           .Attr("nProcessOrder", 0)
                                                           .Add(LightTypes()))));
}

// The image classifier of the sample kinds: one model (trained by scripts/make-data.sh with
// varisort_train on rendered specimens, one label folder per main identifier) that names every
// kind.  Its SVM identifier is that of the card classifier's third road, so every road reaches it.
constexpr int kSvmID = 101;
constexpr const char* kModelFolder = "IDCDF/Varisort/";
constexpr const char* kModelDescription = "IDCDF/Varisort/Varisort.xml";

// The image classifier library's description of that model: a label per kind, its main
// identifier, answering the kind's template (sub identifier 1); white-light images, the default
// feature window.
Node ModelDescription() {
    Node entry = N("SVMClassfier")
                     .Attr("SVMID", kSvmID)
                     .Attr("imageType", 1)
                     .Attr("sizeType", 0)
                     .Attr("name", "sample kinds")
                     .Attr("dataPath", kModelFolder);
    for (const Kind& kind : Kinds())
        entry.Add(N("ID")
                      .Attr("subClassFierID", kind.mainID)
                      .Attr("mainID", kind.mainID)
                      .Attr("subID", 1)
                      .Attr("name", kind.name));
    return N("vecSVMClassfier").Add(entry);
}

// The zone classifier's text classes, one per zone layout: the text filter's ClassInfo type and
// the line length of each layout.
struct ZoneLayout {
    int type, length;
};
constexpr ZoneLayout kZoneLayouts[] = {{1, 44}, {2, 36}, {3, 30}};

int ZoneClassType(const Kind& kind) {
    for (const ZoneLayout& layout : kZoneLayouts)
        if (layout.length == kind.zoneLength) return layout.type;
    return 0;
}

// A zone line of `length` characters in the text filter's pattern language, opening with `first`
// (a bracket set of the document codes a kind prints first), or with any zone character.
std::string ZoneLinePattern(int length, const std::string& first) {
    const std::string any = "[\\D\\U<]";
    if (first.empty()) return any + "{" + std::to_string(length) + "}";
    return first + any + "{" + std::to_string(length - 1) + "}";
}

// The document codes a kind's zone opens with: P a passport, V a visa, A, C or I a card.
std::string DocumentCodes(const Kind& kind) {
    if (kind.code == "td3") return "P";
    if (kind.code == "mrva" || kind.code == "mrvb") return "V";
    return "[ACI]";
}

// A classification template of a kind.  In the zone classifier a kind with a zone carries a text
// feature (its layout's class and the patterns of its first two lines) and the card without one
// the image classifier's feature; in the card classifier every kind has the image classifier's.
Node ClassTemplate(const Kind& kind, bool mrz) {
    Node feature = N("FilterInfo");
    if (mrz && kind.zoneLines > 0) {
        Node lines = N("TextInfo");
        for (const std::string& pattern : {ZoneLinePattern(kind.zoneLength, DocumentCodes(kind)),
                                           ZoneLinePattern(kind.zoneLength, "")}) {
            Node line = N("TextLine");
            line.text = pattern;
            lines.Add(line);
        }
        feature.Attr("Index", 1).Attr("Type", 2).Add(N("ClassInfo").Attr("Type", ZoneClassType(kind)).Add(lines));
    } else {
        feature.Attr("Index", mrz ? 2 : 1).Attr("Type", 3).Add(N("SVMFilter").Attr("classfierID", kSvmID));
    }
    return N("Template")
        .Attr("MainID", kind.mainID)
        .Attr("SubID", 1)
        .Attr("Enable", 1)
        .Attr("SizeType", SizeType(kind))
        .Attr("Name", kind.name)
        .Add(N("FilterInfoList").Add(feature));
}

// A classifier description.  The card classifier's image-classifier filter names the kind.  The
// zone classifier reads the zone first (its text filter names the zone templates of two lines of
// 44, which the front end reads where the zone entries find a zone of any layout), picks the
// layout by the lines' lengths and the kind by the document code; a single white-light image
// without a zone (which only the zone road takes) finds no zone there, and the image classifier
// of the card classifier then names the card without one.
Node Classifier(bool mrz) {
    Node templates = N("TemplateList");
    for (const Kind& kind : Kinds()) templates.Add(ClassTemplate(kind, mrz));
    Node svm = N("SVMClassfier")
                   .Attr("SVMID", kSvmID)
                   .Attr("dataPath", kModelFolder)
                   .Attr("configPath", kModelDescription)
                   .Attr("name", "sample kinds");
    Node imageFilter =
        N("Filter").Attr("Index", mrz ? 2 : 1).Attr("Type", 3).Attr("ValidThresh", 0).Add(N("vecSVMClassfier").Add(svm));
    Node filters = N("FilterList");
    if (mrz) {
        Node recog = N("RecogInfo").Attr("MainID", 1034).Attr("SubID", 1);
        for (const char* field : {"0", "1"}) {
            Node index = N("ValidFieldIndex");
            index.text = field;
            recog.Add(index);
        }
        Node classes = N("ClassInfoList");
        for (const ZoneLayout& layout : kZoneLayouts) {
            Node info = N("ClassInfo").Attr("Type", layout.type);
            for (int line = 0; line < 2; ++line) {
                Node text = N("TextLine");
                text.text = ZoneLinePattern(layout.length, "");
                info.Add(text);
            }
            classes.Add(info);
        }
        filters.Add(N("Filter").Attr("Index", 1).Attr("Type", 2).Attr("ValidThresh", 0).Add(recog).Add(classes));
    }
    filters.Add(imageFilter);
    return N("Classifier").Attr("bMRZ", mrz ? 1 : 0).Attr("nPlatform", 2).Add(filters).Add(templates);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATADIR\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/IDCDF/";
    std::filesystem::create_directories(dir);
    bool ok = true;
    std::vector<std::string> listed;
    for (const Kind& kind : Kinds()) {
        const std::string file = std::to_string(kind.mainID) + ".xml";
        ok &= WriteFile(dir + file, KindTemplate(kind));
        listed.push_back("IDCDF/" + file);
    }
    // Zone-only templates of the zone entries: 1020 and 1034 two lines of 44 (the fixed file
    // "IDCMRZ2.xml" and its variants hold 1034), 1033 three lines of 30, 1036 two lines of 36.
    const Kind& td3 = *FindKind("td3");
    const Kind& td1 = *FindKind("td1");
    const Kind& td2 = *FindKind("td2");
    ok &= WriteFile(dir + "1020.xml", ZoneTemplate(1020, td3));
    ok &= WriteFile(dir + "1036.xml", ZoneTemplate(1036, td2));
    listed.push_back("IDCDF/1020.xml");
    listed.push_back("IDCDF/1036.xml");
    for (const char* file : {"IDCMRZ2.xml", "IDCMRZ2_S.xml", "IDCMRZ2_M.xml"})
        ok &= WriteFile(dir + file, ZoneTemplate(1034 + (file[7] == 'S' ? 1000 : file[7] == 'M' ? 2000 : 0), td3));
    for (const char* file : {"IDCMRZ3.xml", "IDCMRZ3_S.xml", "IDCMRZ3_M.xml"})
        ok &= WriteFile(dir + file, ZoneTemplate(1033 + (file[7] == 'S' ? 1000 : file[7] == 'M' ? 2000 : 0), td1));
    ok &= WriteFile(dir + "Judge2_31.xml", JudgeTemplate(18006));
    ok &= WriteFile(dir + "Judge22_29.xml", JudgeTemplate(30003));

    Node list = N("RURUZU");
    for (const std::string& file : listed) {
        Node path = N("TemplatePath");
        path.text = file;
        list.Add(path);
    }
    for (const char* file : {"RURUZUS.xml", "RURUZUMS.xml", "RURUZUMSVER.xml", "RURUZUV.xml"})
        ok &= WriteFile(dir + file, list);
    for (const char* file : {"IDKClassifier.xml", "IDKClassifier_S.xml"}) ok &= WriteFile(dir + file, Classifier(false));
    for (const char* file : {"IDKClassifierMRZ.xml", "IDKClassifierMRZ_S.xml"})
        ok &= WriteFile(dir + file, Classifier(true));
    std::filesystem::create_directories(dir + "Varisort");
    ok &= WriteFile(std::string(argv[1]) + "/" + kModelDescription, ModelDescription());

    Node cards = N("RURUZU");
    for (const Kind& kind : Kinds())
        cards.Add(N("CardInfo")
                      .Attr("chnName", kind.name)
                      .Attr("engName", kind.name)
                      .Attr("mainId", kind.mainID)
                      .Attr("autoClass", 1)
                      .Attr("regionCode", 999)
                      .Attr("sizeType", SizeType(kind)));
    ok &= WriteFile(dir + "CARDINFO.xml", cards);
    ok &= WriteFile(dir + "COUNTRY_REGION_INFO.xml",
                    N("RURUZU").Add(N("RegionInfo").Attr("chnName", "乌托邦").Attr("engName", "Utopia").Attr("code", 999)));
    if (!ok) {
        std::fprintf(stderr, "cannot write the templates into %s\n", dir.c_str());
        return 1;
    }
    std::printf("templates and descriptions written to %s\n", dir.c_str());
    return 0;
}
