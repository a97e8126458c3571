// Dictionary file fixtures: the bytes of a UTF-16LE text file as the data directory keeps them
// (byte-order mark, CR LF between lines).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class DataDirectory;

// The byte-order mark, then every character of text as one 16-bit little-endian unit.
std::string Utf16LeBytes(const std::wstring& text);
// The lines joined by CR LF (with one after the last line when closeLast), as Utf16LeBytes.
std::string Utf16LeLines(const std::vector<std::wstring>& lines, bool closeLast = true);
// Writes the lines (as Utf16LeLines) to the file relative of data, e.g. "IDCDF/VehicleType.dat";
// answers its wide path.
std::wstring WriteDictionary(const DataDirectory& data, const std::string& relative,
                             const std::vector<std::wstring>& lines, bool closeLast = true);

}  // namespace testsupport
