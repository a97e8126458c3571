// CGrayChar: a built-in grey character recogniser bound to one recognition dictionary file
// (GrayDictionary.h).  Init loads and checks the whole file; RecogChar cuts the character out
// of 8-bit grey rows and hands it to the matcher (GrayMatcher.h).  Subclasses differ only in
// GetRecogRange, which turns the caller's filter type into the mask of dictionary classes
// allowed to answer (0: nothing is read).  SavePnt appends a character sample to a sample file:
// per record a u16 length (head included), the u16 code, one byte height, one byte width, then
// the pixel rows (width bytes per row for grey samples, (width + 7) / 8 for binary ones).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/image/Geometry.h"
#include "kernel/engines/GrayDictionary.h"

namespace libRURuzuKernal {

class CGrayChar {
public:
    explicit CGrayChar(const char* path);
    virtual ~CGrayChar();
    CGrayChar(const CGrayChar&) = delete;
    CGrayChar& operator=(const CGrayChar&) = delete;

    // 0 loaded; 1 when the file cannot be read or fails the dictionary checks.
    virtual int Init();
    // Releases the dictionary; returns 0.
    virtual int Free();
    // 0 when the matcher ran (ten candidates and distances written), 1 when nothing was read:
    // not loaded, a range of 0 or an empty box.  The box must lie inside the rows; boxes wider
    // or taller than 255 pixels are cut to their first 255 columns or rows.
    virtual int RecogChar(unsigned char** rows, tagRECT box, unsigned short* candidates, unsigned short* distances,
                          int filterType);
    virtual int GetRecogRange(int filterType) = 0;
    // Prepares a packed character (width bytes a row) before it is matched; nothing by default.
    virtual void PrepareChar(unsigned char* /*packed*/, int /*width*/, int /*height*/) {}

    // 0 written (or a line-break code, which writes nothing); 1 when the file cannot be opened.
    static int SavePnt(const char* path, short code, int height, int width, const unsigned char* pixels, bool grey);

    bool IsLoaded() const { return m_bLoaded != 0; }
    const GrayDictionary& Dictionary() const { return m_dictionary; }
    const std::string& Path() const { return m_strPath; }

private:
    int m_bLoaded = 0;
    GrayDictionary m_dictionary;
    std::string m_strPath;
};

// Range f when f > 0, else 0.
struct RangePositive {
    static int Of(int f) { return f > 0 ? f : 0; }
};
// Range f when f AND Bits is not 0, else Otherwise.
template <int Bits, int Otherwise = 0>
struct RangeBits {
    static int Of(int f) { return (f & Bits) != 0 ? f : Otherwise; }
};
// Every class.
struct RangeAll {
    static int Of(int) { return 0xFFFF; }
};

template <class Range>
class CGrayCharWith : public CGrayChar {
public:
    explicit CGrayCharWith(const char* path) : CGrayChar(path) {}
    int GetRecogRange(int filterType) override { return Range::Of(filterType); }
};

class CGrayPassport : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayGeneral : public CGrayCharWith<RangePositive> { using CGrayCharWith::CGrayCharWith; };
class CGrayDP : public CGrayCharWith<RangeBits<3>> { using CGrayCharWith::CGrayCharWith; };
class CGrayLP : public CGrayCharWith<RangeBits<7>> { using CGrayCharWith::CGrayCharWith; };
class CGrayNumChar : public CGrayCharWith<RangeBits<3>> { using CGrayCharWith::CGrayCharWith; };
class CGrayGeneralBC : public CGrayCharWith<RangePositive> { using CGrayCharWith::CGrayCharWith; };
class CGrayXingkai : public CGrayCharWith<RangeBits<3>> { using CGrayCharWith::CGrayCharWith; };
class CGrayVLProvince : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayVLDigitCapitals : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayBCCompany : public CGrayCharWith<RangeBits<3>> { using CGrayCharWith::CGrayCharWith; };
class CGrayVL : public CGrayCharWith<RangeBits<0x103, 0xFFFF>> { using CGrayCharWith::CGrayCharWith; };
class CGraySID : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayBankNumChar : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayJpnBig : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayABT : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
// The zone's glyphs: embossed or engraved ones, outlined round a highlight, are read with the
// highlight filled (HollowStrokes.h).
class CGrayOCRB : public CGrayCharWith<RangeAll> {
public:
    using CGrayCharWith::CGrayCharWith;
    void PrepareChar(unsigned char* packed, int width, int height) override;
};
class CGrayTW : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };
class CGrayKRN : public CGrayCharWith<RangeAll> { using CGrayCharWith::CGrayCharWith; };

}  // namespace libRURuzuKernal
