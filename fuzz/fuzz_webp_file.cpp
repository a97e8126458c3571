// Decodes arbitrary bytes as the contents of a WebP file.
#include <cstddef>
#include <cstdint>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/WebpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDib image;
    cardivex::codecs::ReadDibWebp(&image, cardivex::codecs::ByteView{data, size});
    return 0;
}
