// Placeholder reader/writer: every load and save fails cleanly until the codecs are in place.
#include "foundation/image/DibReaderWriter.h"

namespace {
class CNullReaderWriter : public CDibReaderWriter {
public:
    int LoadPage(CDib*, const wchar_t*, int) override { return 0; }
    int Load(CDib*, const wchar_t*, unsigned long) override { return 0; }
    int Load(CDib*, const unsigned char*, int, int) override { return 0; }
    int Save(CDib*, const wchar_t*, unsigned long) override { return 0; }
    int ReadImageInfo(const wchar_t*, int*, int*, int*, int*, int*, int*) override { return 1; }
};
}  // namespace

std::unique_ptr<CDibReaderWriter> CreateDibReaderWriter() { return std::make_unique<CNullReaderWriter>(); }
