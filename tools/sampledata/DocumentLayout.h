// The sample document kinds: their page sizes, where every printed line lies, which lines the
// card templates read, and the fields (with their true values) a recognition of them gives.
// One description serves both the template writer (make_templates) and the specimen renderer
// (make_documents), so the templates' positions and the rendered pages always agree.
//
// Positions are in template units: 1/10000 of the page width (x) or height (y).  Kinds with a
// machine-readable zone print it in OCR-B at the ICAO pitch of 2.54 mm (10 pixels per mm here);
// the zone-less card prints its values in DejaVu Sans Mono.  All persons are fictitious and the
// issuing state is the specimen state "UTO".
#pragma once

#include <random>
#include <string>
#include <vector>

namespace sampledata {

enum class Face { OcrB, DejaVu, DejaVuMono, NotoCjk };

struct PrintedLine {
    Face face = Face::DejaVu;
    int x = 0, y = 0;    // top-left corner of the line's ink, template units
    int pixelSize = 24;  // em size in pixels on the page
    std::string text;    // UTF-8
    int pitch = 0;       // fixed character pitch in pixels (zone lines), 0 for the face's own spacing
    bool read = false;   // a template line reads it
    int kernel = 0;      // the grey recogniser's sub type reading it
    int filter = -1;     // its character filter (-1 every class; number-and-capital recogniser: 1
                         // digits, 2 capitals)
    int chars = 0;       // most characters read (zone lines: the fixed line length)
    int minChars = 0;    // fewest characters read
    std::string pattern; // the characters' order in the recognition pattern language, or empty
    // The gaps between neighbouring characters (pixels on the page, narrowest and widest) that
    // are the blank between two words: the reading puts a blank into each.  0: none is read.
    int wordGap = 0, wordGapMax = 0;
};

// A field the recognition hands back: the output field's name and the value it must read.
// A field cut out of a read line names that line (source, by its index among the read lines) and
// either fixed positions, the name-splitting rule or the document-number rule (fixed positions
// whose fillers are dropped; on a card of three lines the number ends where the zone puts its
// end: at 13, or for a longer number continued in the optional data, before the check digit
// that follows the continuation).
struct Field {
    std::string name;
    std::string value;
    int source = -1;             // -1: the field is a read line itself
    int first = 0, last = 0;     // fixed positions in the source line (inclusive)
    enum Cut { Fixed, Surname, GivenNames, Number } cut = Fixed;
};

struct Kind {
    int mainID = 0;
    std::string code;     // short name used in file names: td3, td1, td2, mrva, mrvb, card
    std::string name;     // document name
    int width = 0, height = 0;
    int zoneLines = 0, zoneLength = 0;  // 0 for the zone-less card
};

// A fictitious holder and document.
struct Person {
    std::string surname, givenNames;   // capitals, words separated by spaces
    std::string number;                // 9 characters for zone kinds
    std::string birth, expiry;         // YYMMDD
    char sex = 'F';
    std::string nationality = "UTO";
    std::string address;               // zone-less card only
};

struct Document {
    const Kind* kind = nullptr;
    Person person;
    std::vector<PrintedLine> lines;     // everything printed, the read lines among them
    std::vector<std::string> zone;      // zone lines (empty for the card)
    std::vector<Field> fields;          // output fields in template order
};

const std::vector<Kind>& Kinds();
const Kind* FindKind(const std::string& code);

// The specimen person of each kind (what the committed samples show), and random ones.
Person SamplePerson(const Kind& kind);
Person RandomPerson(std::mt19937& random);

// The page of a kind for a person.
Document MakeDocument(const Kind& kind, const Person& person);

// The read lines of a document, in template order.
std::vector<const PrintedLine*> ReadLines(const Document& doc);

// The portrait's box on the page, in pixels (left, top, right, bottom).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Box PhotoBox(const Document& doc);

// The ICAO check digit of a zone field.
char CheckDigit(const std::string& field);

}  // namespace sampledata
