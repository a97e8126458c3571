#include "tools/sampledata/DocumentLayout.h"

#include <algorithm>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace sampledata {

namespace {

constexpr int kZonePitch = 25;      // 2.54 mm at 10 pixels per mm
constexpr int kZoneSize = 34;       // OCR-B em size giving characters about 2.4 mm high
constexpr int kOcrBSubType = 23;    // grey recogniser of "KAVEL_ocrb.lib"
constexpr int kNumCharSubType = 11; // grey recogniser of "KAVEL_Num_Char.lib"

constexpr int kZoneInkHeight = 24; // the OCR-B capitals' height at kZoneSize, pixels

struct ZoneGeometry {
    int x;                 // left edge in pixels
    std::vector<int> tops; // top of each zone line in pixels
};

// Where ICAO Doc 9303 prints the zone on each document size (its nominal place, which real
// documents keep within a millimetre or two): the first character's left edge and each line's
// centre line, in tenths of a millimetre from the left and the bottom edge of the page (10
// pixels per mm here).  Passports (TD3, 125 x 88 mm) and both visa formats (MRV-A 120 x 80 mm,
// MRV-B 105 x 80 mm) print two lines 6.3 mm apart; the cards print theirs closer: TD2 (105 x 74
// mm) two lines 4.9 mm apart, TD1 (85.6 x 54 mm, on the back) three lines 4.3 mm apart.  Every
// zone is at the bottom of its page.
struct ZonePlace {
    int left;                  // first character's left edge, 0.1 mm
    std::vector<int> centres;  // each line's centre line above the bottom edge, 0.1 mm, line 1 first
};

ZonePlace IcaoPlace(const Kind& kind) {
    if (kind.code == "td3") return {60, {158, 95}};
    if (kind.code == "mrva") return {40, {133, 70}};
    if (kind.code == "mrvb") return {70, {133, 70}};
    if (kind.code == "td2") return {70, {128, 79}};
    return {45, {138, 95, 52}};  // td1
}

ZoneGeometry Geometry(const Kind& kind) {
    const ZonePlace place = IcaoPlace(kind);
    ZoneGeometry geometry{place.left, {}};
    for (const int centre : place.centres) geometry.tops.push_back(kind.height - centre - kZoneInkHeight / 2);
    return geometry;
}

int UnitsX(const Kind& kind, int px) { return static_cast<int>(static_cast<long long>(px) * 10000 / kind.width); }
int UnitsY(const Kind& kind, int px) { return static_cast<int>(static_cast<long long>(px) * 10000 / kind.height); }

std::string Pad(std::string text, size_t length) {
    text.resize(length, '<');
    return text;
}

std::string Fill(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '<');
    return text;
}

// SURNAME<<GIVEN<NAMES cut or filled to length.
std::string ZoneName(const Person& p, size_t length) { return Pad(Fill(p.surname) + "<<" + Fill(p.givenNames), length); }

std::string WithDigit(const std::string& field) { return field + CheckDigit(field); }

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// YYMMDD as "DD MON 19YY" (birth dates) or "DD MON 20YY".
std::string VisualDate(const std::string& yymmdd, const char* century) {
    const int month = std::stoi(yymmdd.substr(2, 2));
    return yymmdd.substr(4, 2) + " " + kMonths[(month + 11) % 12] + " " + century + yymmdd.substr(0, 2);
}

std::vector<std::string> ZoneLines(const Kind& kind, const Person& p) {
    const std::string number = WithDigit(p.number), birth = WithDigit(p.birth), expiry = WithDigit(p.expiry);
    const std::string sex(1, p.sex);
    if (kind.code == "td1") {
        const std::string l1 = "I<UTO" + number + Pad("", 15);
        std::string l2 = birth + sex + expiry + p.nationality + Pad("", 11);
        l2 += CheckDigit(l1.substr(5) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11));
        return {l1, l2, ZoneName(p, 30)};
    }
    const bool visa = kind.code == "mrva" || kind.code == "mrvb";
    const bool longLines = kind.zoneLength == 44;
    const std::string l1 = std::string(visa ? "V<" : (longLines ? "P<" : "I<")) + "UTO" + ZoneName(p, kind.zoneLength - 5);
    std::string l2 = number + p.nationality + birth + sex + expiry;  // 28 characters
    if (visa) return {l1, Pad(l2, kind.zoneLength)};
    if (longLines) {
        l2 += Pad("", 14) + "<";  // no personal number: its digit is a filler
    } else {
        l2 += Pad("", 7);
    }
    l2 += CheckDigit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21));
    return {l1, l2};
}

void AddZoneFields(const Kind& kind, const Person& p, std::vector<Field>& fields) {
    const std::string surname = Fill(p.surname), given = Fill(p.givenNames);
    auto cut = [&](const char* name, int source, int first, int last) {
        Field f;
        f.name = name;
        f.source = source;
        f.first = first;
        f.last = last;
        return f;
    };
    const bool td1 = kind.code == "td1";
    const int nameLine = td1 ? 2 : 0, nameStart = td1 ? 0 : 5;
    const int dataLine = td1 ? 1 : 1;
    Field code = cut("Document code", 0, 0, 0);
    Field state = cut("Issuing state", 0, 2, 4);
    Field number = td1 ? cut("Document number", 0, 5, 13) : cut("Document number", 1, 0, 8);
    Field nationality = td1 ? cut("Nationality", 1, 15, 17) : cut("Nationality", 1, 10, 12);
    Field birth = td1 ? cut("Date of birth", dataLine, 0, 5) : cut("Date of birth", 1, 13, 18);
    Field sex = td1 ? cut("Sex", dataLine, 7, 7) : cut("Sex", 1, 20, 20);
    Field expiry = td1 ? cut("Date of expiry", dataLine, 8, 13) : cut("Date of expiry", 1, 21, 26);
    number.cut = Field::Number;
    Field sur = cut("Surname", nameLine, nameStart, 0);
    sur.cut = Field::Surname;
    Field giv = cut("Given names", nameLine, nameStart, 0);
    giv.cut = Field::GivenNames;
    code.value = td1 || kind.zoneLength == 36 ? (kind.code == "mrvb" ? "V" : "I") : (kind.code == "mrva" ? "V" : "P");
    state.value = "UTO";
    number.value = p.number;
    nationality.value = p.nationality;
    birth.value = p.birth;
    sex.value = std::string(1, p.sex);
    expiry.value = p.expiry;
    const size_t room = static_cast<size_t>(kind.zoneLength - nameStart);
    const std::string whole = ZoneName(p, room);
    sur.value = surname.substr(0, std::min(surname.size(), room));
    const size_t givenStart = surname.size() + 2;
    giv.value = givenStart < whole.size() ? whole.substr(givenStart, std::min(given.size(), whole.size() - givenStart)) : "";
    // The name fields hold blanks where the zone separates the parts of a name with fillers.
    std::replace(sur.value.begin(), sur.value.end(), '<', ' ');
    std::replace(giv.value.begin(), giv.value.end(), '<', ' ');
    for (Field* f : {&code, &state, &sur, &giv, &number, &nationality, &birth, &sex, &expiry}) fields.push_back(*f);
}

// The order of a zone line's characters (recognition pattern language): letters where names
// and codes stand, digits where numbers and dates stand, fillers where the line may have them.
// The first character is the document's kind: P a passport, V a visa, A, C or I another travel
// document (a layout's pattern lets through every kind printed with that layout, as the
// classifier may name a visa's page a passport's).
std::string ZonePattern(const Kind& kind, int line) {
    const std::string any = "(\\C|\\D|<)", name = "(\\C|<)", code = "\\C(\\C|<)(\\C|<)";
    auto times = [](const std::string& unit, int n) { return unit + "{" + std::to_string(n) + "}"; };
    const std::string dates = "\\D{7}[MF<]\\D{7}";
    if (kind.code == "td1") {
        if (line == 0) return "[ACI]" + name + code + times(any, 9) + "(\\D|<)" + times(any, 15);
        if (line == 1) return dates + code + times(any, 11) + "\\D";
        return times(name, 30);
    }
    const int n = kind.zoneLength;
    if (line == 0) return (n == 44 ? "[PV]" : "[ACIV]") + name + code + times(name, n - 5);
    // The last position holds a passport's or card's composite check digit, and the filler a
    // visa read with that layout prints there: a filler read is not turned into a digit.
    const std::string start = times(any, 9) + "\\D" + code + dates;
    if (kind.code == "td3") return start + times(any, 14) + "(\\D|<)(\\D|<)";
    if (kind.code == "td2") return start + times(any, 7) + "(\\D|<)";
    return start + times(any, n - 28);  // visas
}

PrintedLine Text(Face face, int x, int y, int size, std::string text) {
    PrintedLine line;
    line.face = face;
    line.x = x;
    line.y = y;
    line.pixelSize = size;
    line.text = std::move(text);
    return line;
}

const char* Title(const Kind& kind) {
    if (kind.code == "td3") return "PASSPORT";
    if (kind.code == "mrva" || kind.code == "mrvb") return "VISA";
    return "IDENTITY CARD";
}
const char* TitleCjk(const Kind& kind) {
    if (kind.code == "td3") return "护照";
    if (kind.code == "mrva" || kind.code == "mrvb") return "签证";
    return "身份证";
}

}  // namespace

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {13, "td3", "Passport (TD3)", 1250, 880, 2, 44},
        {2001, "td1", "Identity card (TD1)", 856, 540, 3, 30},
        {2002, "td2", "Identity card (TD2)", 1050, 740, 2, 36},
        {2003, "mrva", "Visa (MRV-A)", 1200, 800, 2, 44},
        {2004, "mrvb", "Visa (MRV-B)", 1050, 800, 2, 36},
        {2005, "card", "Identity card", 856, 540, 0, 0},
    };
    return kinds;
}

const Kind* FindKind(const std::string& code) {
    for (const Kind& kind : Kinds())
        if (kind.code == code) return &kind;
    return nullptr;
}

char CheckDigit(const std::string& field) {
    const std::wstring wide(field.begin(), field.end());
    return static_cast<char>('0' + libRURuzuKernal::mrz::CheckDigit(libRURuzuKernal::mrz::RunningValues(wide)));
}

Person SamplePerson(const Kind& kind) {
    Person p;
    p.surname = "ERIKSSON";
    p.givenNames = "ANNA MARIA";
    p.number = "L898902C3";
    p.birth = "740812";
    p.expiry = "320415";
    p.sex = 'F';
    if (kind.code == "td1") {
        p.surname = "HOLLOWAY";
        p.givenNames = "MARTIN JAMES";
        p.number = "D23145890";
        p.birth = "870314";
        p.expiry = "310902";
        p.sex = 'M';
    } else if (kind.code == "card") {
        p.surname = "LINDQVIST";
        p.givenNames = "SARA";
        p.number = "K4829157";
        p.birth = "910627";
        p.address = "12 HARBOUR ROAD LAKEVILLE";
    } else if (kind.code == "td2" || kind.code == "mrvb") {
        p.surname = "OKONKWO";
        p.givenNames = "DAVID";
        p.number = "X57120934";
        p.birth = "650130";
        p.expiry = "290711";
        p.sex = 'M';
    }
    return p;
}

Person RandomPerson(std::mt19937& random) {
    static const char* const surnames[] = {"ERIKSSON", "HOLLOWAY", "OKONKWO", "LINDQVIST", "MORENO", "TANAKA",
                                          "FITZGERALD", "NOVAK", "ABERNATHY", "KOWALCZYK", "DUBOIS", "ANDERSEN"};
    static const char* const given[] = {"ANNA", "MARTIN", "DAVID", "SARA", "LUCIA", "KENJI", "PETER JOHN",
                                       "ELENA", "MARIA LUISA", "TOMAS", "CLAIRE", "JONAS"};
    static const char* const streets[] = {"HARBOUR ROAD", "MILL LANE", "NORTH STREET", "ELM AVENUE", "BRIDGE ROAD"};
    static const char* const towns[] = {"LAKEVILLE", "STONEBRIDGE", "WESTHAM", "ASHFORD", "OAKMOOR"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
        return s;
    };
    auto two = [&](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
    Person p;
    p.surname = surnames[pick(12)];
    p.givenNames = given[pick(12)];
    // One draw per statement: the operands of + are evaluated in an order the compiler chooses.
    const char letter = static_cast<char>('A' + pick(26));
    const std::string numberDigits = digits(7);
    const char lastLetter = static_cast<char>('A' + pick(26));
    p.number = std::string(1, letter) + numberDigits + lastLetter;
    auto date = [&](int firstYear, int years) {
        const int year = firstYear + pick(years);
        const int month = 1 + pick(12);
        const int day = 1 + pick(28);
        return two(year) + two(month) + two(day);
    };
    p.birth = date(40, 59);
    p.expiry = date(27, 10);
    p.sex = pick(2) ? 'F' : 'M';
    const int house = 1 + pick(98);
    const char* const street = streets[pick(5)];
    const char* const town = towns[pick(5)];
    p.address = std::to_string(house) + " " + street + " " + town;
    return p;
}

Document MakeDocument(const Kind& kind, const Person& person) {
    Document doc;
    doc.kind = &kind;
    doc.person = person;
    const int W = kind.width;
    auto X = [&](int px) { return UnitsX(kind, px); };
    auto Y = [&](int px) { return UnitsY(kind, px); };
    doc.lines.push_back(Text(Face::DejaVu, X(40), Y(22), kind.width > 900 ? 34 : 28, std::string(Title(kind)) + "  UTOPIA"));
    doc.lines.push_back(Text(Face::NotoCjk, X(W - 200), Y(22), 32, TitleCjk(kind)));

    if (kind.zoneLines == 0) {
        // Labels over values; the values are read.
        const std::string names = person.givenNames + " " + person.surname;
        const struct {
            const char* label;
            std::string value;
        } rows[] = {{"NAME", names},
                    {"DOCUMENT NO", person.number},
                    {"DATE OF BIRTH", VisualDate(person.birth, "19")},
                    {"ADDRESS", person.address}};
        const char* const fieldNames[] = {"Name", "Document number", "Date of birth", "Address"};
        int y = 100;
        for (int i = 0; i < 4; ++i, y += 98) {
            doc.lines.push_back(Text(Face::DejaVu, X(300), Y(y), 17, rows[i].label));
            PrintedLine value = Text(Face::DejaVuMono, X(300), Y(y + 28), 30, rows[i].value);
            value.read = true;
            value.kernel = kNumCharSubType;
            // Fewest and most characters (without spaces) a value of the field may have.
            const int limits[4][2] = {{8, 40}, {8, 9}, {9, 9}, {16, 48}};
            // Letters only in names, digits before letters in addresses.
            const char* const patterns[4] = {"\\C+", "", "", "\\D+\\C+"};
            value.pattern = patterns[i];
            value.filter = i == 0 ? 2 : 3;  // names hold capitals only
            value.minChars = limits[i][0];
            value.chars = limits[i][1];
            if (i != 1) {
                // The blank of the monospaced face is a whole empty cell (0.6 em): words stand at
                // least that far apart, the letters and digits of a word at most 0.27 em (J and 1).
                value.wordGap = value.pixelSize * 13 / 30;
                value.wordGapMax = value.pixelSize * 3 / 2;
            }
            doc.lines.push_back(value);
            Field f;
            f.name = fieldNames[i];
            f.value = rows[i].value;
            doc.fields.push_back(f);
        }
        return doc;
    }

    // The visual zone beside the portrait (not read).
    const int left = 40 + W / 4 + 40;
    const struct {
        const char* label;
        std::string value;
    } rows[] = {{"SURNAME", person.surname},
                {"GIVEN NAMES", person.givenNames},
                {"NATIONALITY", "UTOPIAN"},
                {"DATE OF BIRTH", VisualDate(person.birth, "19")},
                {"SEX", std::string(1, person.sex)},
                {"DOCUMENT NO", person.number},
                {"DATE OF EXPIRY", VisualDate(person.expiry, "20")}};
    const ZoneGeometry zone = Geometry(kind);
    int y = 90;
    for (const auto& row : rows) {
        if (y + 60 > zone.tops.front() - 20) break;
        doc.lines.push_back(Text(Face::DejaVu, X(left), Y(y), 15, row.label));
        doc.lines.push_back(Text(Face::DejaVu, X(left), Y(y + 22), 24, row.value));
        y += 62;
    }

    doc.zone = ZoneLines(kind, person);
    const char* const lineNames[] = {"Machine-readable line 1", "Machine-readable line 2", "Machine-readable line 3"};
    for (size_t i = 0; i < doc.zone.size(); ++i) {
        PrintedLine line = Text(Face::OcrB, X(zone.x), Y(zone.tops[i]), kZoneSize, doc.zone[i]);
        line.pitch = kZonePitch;
        line.read = true;
        line.kernel = kOcrBSubType;
        line.chars = kind.zoneLength;
        line.minChars = kind.zoneLength * 3 / 4;
        line.pattern = ZonePattern(kind, static_cast<int>(i));
        doc.lines.push_back(line);
        Field f;
        f.name = lineNames[i];
        f.value = doc.zone[i];
        doc.fields.push_back(f);
    }
    AddZoneFields(kind, person, doc.fields);
    return doc;
}

Box PhotoBox(const Document& doc) {
    const Kind& kind = *doc.kind;
    if (kind.zoneLines == 0) return {40, 100, 260, 400};
    const int width = kind.width / 4;
    const int bottom = std::min(90 + width * 13 / 10, Geometry(kind).tops.front() - 30);
    return {40, 90, 40 + width, bottom};
}

std::vector<const PrintedLine*> ReadLines(const Document& doc) {
    std::vector<const PrintedLine*> out;
    for (const PrintedLine& line : doc.lines)
        if (line.read) out.push_back(&line);
    return out;
}

}  // namespace sampledata
