// Image intake: the loaders that turn files, encoded buffers, pixel rows and NV21 camera frames
// into the image set, and the reset that clears what the previous recognition left.
//
// Every loader except LoadImageData and LoadImagePath replaces the set with one entry (light type
// 0 unless the loader takes one) right after its initialised check, so a later failure leaves the
// set empty; LoadImageData adds an entry, and checks its arguments before it touches the set.
// Pixel rows given as "packed" carry width x bits / 8 bytes each, without padding.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cardivex/image_process.h"
#include "foundation/file/RegularFile.h"
#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/Nv21.h"
#include "frontend/Process.h"
#include "frontend/ProcessSteps.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/PdfParse.h"

using libRURuzuKernal::CStaticTime;

namespace {

constexpr int kMinImageSide = 20;

// Makes image width x height x bits (300 dpi) from packed rows; false when the image cannot be
// made (non-positive size, a depth other than 1, 8, 24, or too large).
bool FillPackedRows(CRawImage& image, const unsigned char* bytes, int width, int height, int bits) {
    if (!bytes || !image.Init(width, height, bits, 300)) {
        image.Unload();
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bits) / 8;
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.m_ppRows[y], bytes + rowBytes * static_cast<size_t>(y), rowBytes);
    }
    return true;
}

// The card rectangle of a frame, kept inside the frame.
tagRECT InsideFrame(const tagRECT& r, int width, int height) {
    tagRECT out;
    out.left = std::max<int64_t>(r.left, 0);
    out.top = std::max<int64_t>(r.top, 0);
    out.right = std::min<int64_t>(r.right, width);
    out.bottom = std::min<int64_t>(r.bottom, height);
    return out;
}

bool TooSmall(const CRawImage& image) { return image.m_nWidth < kMinImageSide || image.m_nHeight < kMinImageSide; }

bool LightTypeKnown(int lightType) { return lightType == 1 || lightType == 2 || lightType == 4; }

}  // namespace

void CProcess::StoreSingleImage(const CRawImage& image) {
    HandRegionSet(true);
    m_vecImage.clear();
    frontend::ImageSetEntry entry;
    entry.m_nLightType = 0;
    entry.m_ColorImage = image;
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
}

int CProcess::ResetImageData(int keepTemplate) {
    HandRegionSet(true);
    m_vecImage.clear();
    m_bImageLoaded = false;
    NewImageSerial();
    NewLoad();
    frontend::RemoveTemporaryData(m_vecGlobalProcess);
    frontend::RemoveTemporaryData(m_vecTemplateProcess);
    m_vecTemplateProcess.clear();
    m_nMainID = m_nSubID = -1;
    if (keepTemplate == 0) {
        m_workTemplate.nMainDocumentID = -1;
        m_workTemplate.nSubID = -1;
        m_workTemplate.vecProcessImage.clear();
        m_workTemplate.vecDeriveUnit.clear();
        m_workTemplate.vecAnchor.clear();
        m_workTemplate.vecOutPutResult.clear();
        m_workTemplate.vecMergeUnit.clear();
        m_workTemplate.m_vecAllRecogUnit.clear();
    }
    m_workTemplate.vecRegion.clear();
    m_vecRegionType.clear();
    m_imgHead.Unload();
    m_bAnchorInherited = false;
    m_nInheritedMainID = -1;
    m_vecInheritedAnchor.clear();
    m_bStepsCopied = false;
    m_nStepsMainID = -1;
    m_bClassified = false;
    m_bRejectDisabled = false;
    m_nRotateFlag = 0;
    m_fittedSet.Forget();
    m_bNV21Kept = m_bNV21Converted = m_bAutoProcessed = false;
    SetCurrentRegionType(0xffff);
    return 0;
}

int CProcess::ResetImageData2PassportDevice(int flag) {
    ResetImageData(flag);
    SetCurrentRegionType(-1);
    return 0;
}

namespace {

// The answer of a failed load, its reason kept for GetLoadImageError.
int LoadFailed(std::string& kept, int answer, std::string reason) {
    kept = std::move(reason);
    return answer;
}

// Why a path names no regular file that can be read, or empty when it does.
std::string UnreadableFile(const wchar_t* path) {
    std::FILE* file = foundation::OpenRegularFile(CCommanfuncRURuzu::ws2s(path).c_str(), "rb");
    if (file == nullptr) return foundation::OpenFailureReason(errno);
    std::fclose(file);
    return std::string();
}

// The page files of a PDF, deleted when the load is over, however it ends.
struct PdfPages {
    CPdfParse pdf;
    std::vector<std::wstring> paths;
    PdfPages() = default;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;
    ~PdfPages() {
        try {
            pdf.DeletePdfImage(paths);
        } catch (...) {
            // Out of memory while naming a file: it stays.
        }
    }
};

// The bytes of a regular file of at most 256 MiB, or false (the file is then decoded without
// being kept).
bool ReadFileBytes(const wchar_t* path, std::string& bytes) {
    constexpr uint64_t kMaxKeptBytes = uint64_t(256) << 20;
    bytes.clear();
    std::FILE* file = foundation::OpenRegularFile(CCommanfuncRURuzu::ws2s(path).c_str(), "rb", kMaxKeptBytes);
    if (file == nullptr) return false;
    char buffer[1 << 16];
    bool ok = true;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (bytes.size() + n > kMaxKeptBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, n);
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    if (!ok || bytes.empty()) bytes.clear();
    return !bytes.empty();
}

std::string TooSmallReason(const CRawImage& image) {
    return "the image is " + std::to_string(image.m_nWidth) + " x " + std::to_string(image.m_nHeight) +
           " pixels, under " + std::to_string(kMinImageSide) + " in width or height";
}

}  // namespace

int CProcess::LoadImageToMemory(const wchar_t* path, int lightType) {
    CStaticTime timer(std::string("CProcess::LoadImageToMemory"));
    m_strLoadError.clear();
    if (!m_bInit) return LoadFailed(m_strLoadError, 1, "not initialised");
    // The fitted copy of the image: kept for the same file loaded again (it is asked for under the
    // set's serial, which only that load gives back; so are the zones located in it).
    frontend::ReducedSetMemo fitted = std::move(m_fittedSet);
    ResetImageData(0);
    if (!LightTypeKnown(lightType)) lightType = 0;
    if (!path) return LoadFailed(m_strLoadError, 3, "no path");

    frontend::ImageSetEntry entry;
    std::string kept;  // the bytes of the file decoded, when it is to be kept with its decoding
    const WideText file = path;
    const size_t dot = file.rfind(L'.');
    const WideText extension = dot == WideText::npos ? WideText() : WideText(file.substr(dot + 1));
    if (extension == L"pdf" || extension == L"PDF") {
        const int failed = LoadPdfFirstPage(path, file, entry);
        if (failed != 0) return failed;
    } else {
        // The same file with the same bytes as the last decoded one is not decoded again: the
        // reading roads load one image before each of their entries.
        std::string bytes;
        const bool readable = ReadFileBytes(path, bytes);
        if (m_afterFileRead) m_afterFileRead();
        if (readable && file == m_strDecodedPath && bytes == m_decodedBytes) {
            return ReuseDecodedFile(path, bytes, lightType, entry, fitted);
        }
        ForgetDecodedFile();
        // The bytes read are the bytes decoded (and kept): the file is not opened again, so a file
        // replaced in between cannot pair one file's bytes with another's pixels.  A file that
        // could not be read whole is decoded from its path and not kept.
        const auto* read = reinterpret_cast<const unsigned char*>(bytes.data());
        const int failed =
            readable ? entry.m_ColorImage.LoadFileBytes(path, read, bytes.size()) : entry.m_ColorImage.Load(path);
        if (failed != 0) {
            CStaticTime line(std::string("load image error"));
            return LoadFailed(m_strLoadError, 3, entry.m_ColorImage.GetLoadError());
        }
        if (readable) kept.swap(bytes);
    }
    if (TooSmall(entry.m_ColorImage)) return LoadFailed(m_strLoadError, 5, TooSmallReason(entry.m_ColorImage));

    StoreLoadedFile(file, lightType, entry, kept);
    return 0;
}

int CProcess::LoadPdfFirstPage(const wchar_t* path, const WideText& file, frontend::ImageSetEntry& entry) {
    // Only a regular file reaches the renderer: a FIFO named like a document would hold it.
    const std::string reason = UnreadableFile(path);
    if (!reason.empty()) return LoadFailed(m_strLoadError, 3, reason);
    // The renderer is taken from the data directory; only the first page is rendered, and
    // its file is deleted on every way out.
    ForgetDecodedFile();
    CPdfParse::SetEngineDirectory(m_strDataDir.c_str());
    PdfPages pages;
    if (pages.pdf.Pdf2ImagePath(file.c_str(), nullptr, pages.paths, 1) != 0) pages.paths.clear();
    if (pages.paths.empty()) {
        const std::string& why = m_EnginePdf2Img.m_strError;
        return LoadFailed(m_strLoadError, 3, why.empty() ? "the PDF file gave no page" : why);
    }
    if (entry.m_ColorImage.Load(pages.paths.front().c_str()) != 0) {
        return LoadFailed(m_strLoadError, 3, entry.m_ColorImage.GetLoadError());
    }
    return 0;
}

int CProcess::ReuseDecodedFile(const wchar_t* path, const std::string& bytes, int lightType,
                               frontend::ImageSetEntry& entry, frontend::ReducedSetMemo& fitted) {
    // The load that decoded these bytes under this light type made this very set: it takes
    // that load's serial, and what was kept of that set holds.
    const bool sameSet = m_nDecodedLightType == lightType;
    if (m_imgLoaded.IsEmpty()) {
        // The second load of the file: the same bytes decode to the same picture, which
        // is kept from now on.
        const auto* read = reinterpret_cast<const unsigned char*>(bytes.data());
        if (entry.m_ColorImage.LoadFileBytes(path, read, bytes.size()) != 0) {
            return LoadFailed(m_strLoadError, 3, entry.m_ColorImage.GetLoadError());
        }
        m_imgLoaded = entry.m_ColorImage;
        m_imgLoaded.m_nLightType = m_nDecodedLightType;
    } else {
        entry.m_ColorImage = m_imgLoaded;
    }
    entry.m_nLightType = lightType;
    entry.m_ColorImage.m_nLightType = lightType;
    m_bImageLoaded = true;
    m_vecImage.push_back(std::move(entry));
    if (sameSet) {
        m_nImageSerial = m_nDecodedSerial;
    } else {
        NewImageSerial();
    }
    m_fittedSet = std::move(fitted);
    return 0;
}

void CProcess::StoreLoadedFile(const WideText& file, int lightType, frontend::ImageSetEntry& entry,
                               std::string& kept) {
    entry.m_nLightType = lightType;
    entry.m_ColorImage.m_nLightType = lightType;
    m_bImageLoaded = true;
    // A file whose bytes are kept gives its picture again from them (LoadedPicture); any other
    // picture is kept as loaded.
    if (kept.empty()) {
        m_imgLoaded = entry.m_ColorImage;
    } else {
        m_imgLoaded.Unload();
    }
    m_vecImage.push_back(std::move(entry));
    NewImageSerial();
    if (!kept.empty()) {
        m_strDecodedPath = file;
        m_decodedBytes.swap(kept);
        m_nDecodedLightType = lightType;
        m_nDecodedSerial = m_nImageSerial;
    }
}

const CRawImage* CProcess::LoadedPicture() {
    if (m_imgLoaded.IsEmpty() && !m_decodedBytes.empty()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_decodedBytes.data());
        if (m_imgLoaded.LoadFileBytes(m_strDecodedPath.c_str(), bytes, m_decodedBytes.size()) != 0) return nullptr;
        m_imgLoaded.m_nLightType = m_nDecodedLightType;
    }
    return m_imgLoaded.IsEmpty() ? nullptr : &m_imgLoaded;
}

void CProcess::ForgetDecodedFile() {
    m_strDecodedPath.clear();
    std::string().swap(m_decodedBytes);
}

int CProcess::GetImageFileType(const unsigned char* bytes, int length) {
    if (!bytes || length < 2) return -1;
    if (bytes[0] == 'B' && bytes[1] == 'M') return 1;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return 0;
    return -1;
}

int CProcess::LoadByteStream(const unsigned char* bytes, int length, int lightType) {
    ResetImageData(0);
    CStaticTime timer(std::string("CProcess::LoadImageToMemory"));
    m_strLoadError.clear();
    if (!m_bInit) return LoadFailed(m_strLoadError, 1, "not initialised");
    const int kind = GetImageFileType(bytes, length);
    if (kind < 0) return LoadFailed(m_strLoadError, 6, "the bytes are neither JPEG nor BMP");
    frontend::ImageSetEntry entry;
    if (entry.m_ColorImage.Load(bytes, length, kind) != 0) {
        return LoadFailed(m_strLoadError, 3, entry.m_ColorImage.GetLoadError());
    }
    if (TooSmall(entry.m_ColorImage)) return LoadFailed(m_strLoadError, 5, TooSmallReason(entry.m_ColorImage));
    entry.m_nLightType = lightType;
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
    return 0;
}

int CProcess::LoadBufferImage(const unsigned char* bytes, int width, int height, int bits, int mode) {
    CStaticTime timer(std::string("CProcess::LoadBufferImage"));
    if (!m_bInit) return -1;
    ResetImageData(0);
    if (!bytes) return -2;

    CRawImage image;
    if (mode == 1) {
        if (FillPackedRows(image, bytes, width, height, bits)) image.Crop(nullptr, m_rcCard);
    } else if (mode == 0) {
        const tagRECT card = InsideFrame(m_rcCard, width, height);
        const int64_t columns = card.right - card.left;
        const int64_t rows = card.bottom - card.top;
        if (columns < 1 || rows < 1) return -2;
        const frontend::Nv21Frame frame(bytes, width, height);
        frame.CopyBlock(static_cast<int>(card.left), static_cast<int>(card.top), static_cast<int>(columns),
                        static_cast<int>(rows), bits, image);
    }
    // A load that produced no pixels is a failure, not an empty success.
    if (image.IsEmpty()) return -2;

    const float angle = std::abs(m_fSkewAngle);
    if (angle > 0.007f && angle < 0.0698f) {
        CStaticTime line(std::string("CProcess::RotateEx"));
        CRawImage turned;
        image.RotateEx(&turned, 0, m_fSkewAngle, 1, 1, 1);
        if (!turned.IsEmpty()) image = turned;
    }
    if (ConfirmRegionTurned()) {
        CStaticTime line(std::string("CProcess::Rotate"));
        image.Rotate(nullptr, 2, 0);
    }
    StoreSingleImage(image);
    return 0;
}

int CProcess::LoadBufferImageAndroidEx(const unsigned char* bytes, int width, int height, int stride) {
    if (!m_bInit) return -1;
    ResetImageData(0);
    if (stride != 4 * static_cast<int64_t>(width)) return -2;
    CRawImage image;
    if (!bytes || !image.Init(width, height, 24, 300)) return -2;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = bytes + static_cast<size_t>(stride) * static_cast<size_t>(y);
        unsigned char* out = image.m_ppRows[y];
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    StoreSingleImage(image);
    ForgetDecodedFile();
    m_imgLoaded = image;
    return 0;
}

int CProcess::LoadBufferImageMRZIOS(const unsigned char* bytes, int width, int height, int bits) {
    if (!m_bInit) return -1;
    ResetImageData(0);
    CRawImage image;
    // Rows that make no image (null data, a size below 1, a depth other than 1, 8, 24) load nothing.
    if (!FillPackedRows(image, bytes, width, height, bits)) return -1;
    StoreSingleImage(image);
    return 0;
}

int CProcess::LoadBufferImageEx(const unsigned char* bytes, int width, int height, int bits, int mode) {
    CStaticTime timer(std::string("CProcess::LoadBufferImageEx"));
    if (!m_bInit) return -1;
    ResetImageData(0);
    if (!bytes) return -2;

    CRawImage image;
    if (mode == 0) {
        if (width < 1 || height < 1) return -2;
        if (!frontend::Nv21Frame(bytes, width, height).CopyBlock(0, 0, width, height, 8, image)) return -2;
        const size_t frameBytes = frontend::Nv21FrameBytes(width, height);
        m_pNV21.reset(static_cast<unsigned char*>(std::malloc(frameBytes)));
        if (m_pNV21) std::memcpy(m_pNV21.get(), bytes, frameBytes);
        m_nNV21Width = width;
        m_nNV21Height = height;
        m_nNV21Bits = bits;
        m_bNV21Kept = m_pNV21 != nullptr;
        m_nBufferMode = 0;
    } else if (mode == 1) {
        FillPackedRows(image, bytes, width, height, bits);
        m_nBufferMode = 1;
    }
    if (m_nRotateType >= 1 && m_nRotateType <= 3 && !image.IsEmpty()) {
        image.Rotate(nullptr, static_cast<unsigned long>(m_nRotateType), 0);
    }
    StoreSingleImage(image);
    ForgetDecodedFile();
    m_imgLoaded = image;

    const bool convert = mode == 0 && bits == 24 && !m_vecCID.empty() &&
                         ((m_vecCID.size() == 1 && m_vecCID[0].m_nMainID == 2010) || m_vecCID[0].m_nMainID == 2);
    if (!convert) {
        const CRawImage& stored = m_vecImage.front().m_ColorImage;
        if (IPLoadImageData(stored.m_pBits, stored.m_nWidth, stored.m_nHeight, stored.m_nBitCount) != 1) return -3;
        m_bIPImageLoaded = true;
        return 0;
    }
    CRawImage colour;
    if (!frontend::Nv21Frame(bytes, width, height).CopyBlock(0, 0, width, height, 24, colour)) return -3;
    const int accepted = IPLoadImageData(colour.m_pBits, width, height, 24);
    StoreSingleImage(colour);
    return accepted == 1 ? 0 : -3;
}

int CProcess::LoadImageData(const unsigned char* bytes, int width, int height, int bits, int lightType, int xRes,
                            int yRes, int flag) {
    if (!m_bInit) return 1;
    if (!bytes || width < 1 || height < 1) return 3;

    frontend::ImageSetEntry entry;
    CRawImage& image = entry.m_ColorImage;
    const int tall = static_cast<int>(width * 0.7);
    int offsetY = 0;
    if (width > 1800 && m_bBorderExpand && tall > height) {
        // A wide image goes to the bottom of a taller black canvas.
        if (!image.Init(width, tall, bits, xRes)) return 3;
        offsetY = tall - height;
    } else if (!image.Init(width, height, bits, xRes)) {
        return 3;
    }
    std::memcpy(image.m_ppRows[offsetY], bytes, static_cast<size_t>(image.m_nRowBytes) * static_cast<size_t>(height));
    m_nOffsetY = offsetY;

    entry.m_nLightType = lightType;
    entry.m_nXResolution = xRes;
    entry.m_nYResolution = yRes;
    entry.m_nImageFlag = flag;
    image.m_nLightType = lightType;
    HandRegionSet(false);
    if (lightType == 1) {
        m_vecImage.erase(std::remove_if(m_vecImage.begin(), m_vecImage.end(),
                                        [](const frontend::ImageSetEntry& e) { return e.m_nLightType == 1; }),
                         m_vecImage.end());
    }
    m_vecImage.push_back(std::move(entry));
    m_bImageLoaded = true;
    NewImageSerial();
    // The classification stays; what was read of the set's pictures before does not (it is not
    // a reading of this picture).
    NewLoad();
    return 0;
}

int CProcess::LoadImagePath(const wchar_t* path, int lightType) {
    CRawImage image;
    if (path) image.Load(path);
    return LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, image.m_nBitCount, lightType, image.m_nXDpi,
                         image.m_nYDpi, 1);
}

bool CProcess::ConfirmRegionTurned() {
    bool turned = false;
    IPIsRotateConfirmRegion(&turned);
    return turned;
}

int CProcess::CheckPicIsClear(const unsigned char* bytes, int width, int height, int bits) {
    const bool turned = ConfirmRegionTurned();
    const int left = static_cast<int>(m_rcCard.left);
    const int top = static_cast<int>(m_rcCard.top);
    const int right = static_cast<int>(m_rcCard.right);
    const int bottom = static_cast<int>(m_rcCard.bottom);
    // The card is split at half its right edge; a card lying wholly in the right half of the
    // frame would give an inverted half there, so it is split at its middle instead.
    const int split = right / 2 > left && right / 2 < right ? right / 2 : left + (right - left) / 2;
    if (turned) {
        m_gImageProcess.SetGradientRegion(split, top, right, bottom);
    } else {
        m_gImageProcess.SetGradientRegion(left, top, split, bottom);
    }
    return IPGetRegionGradient(const_cast<unsigned char*>(bytes), width, height, bits, 0) > 80 ? 1 : 0;
}

int CProcess::ConvertYUVtoRGB(int y, int u, int v, unsigned char& r, unsigned char& g, unsigned char& b) {
    frontend::YuvToRgb(y, u, v, r, g, b);
    return 0;
}

int CProcess::ConvertYUVtoRGBEx(int y, int u, int v, unsigned char& out, int channel) {
    unsigned char rgb[3];
    frontend::YuvToRgb(y, u, v, rgb[0], rgb[1], rgb[2]);
    out = channel >= 0 && channel <= 2 ? rgb[channel] : 0;
    return 0;
}
