#include "frontend/script/ScriptCall.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <thread>

#include "cardivex/recognition.h"

namespace script {

namespace {

// Text arguments are read into this many bytes: at most one less are kept.
constexpr size_t kTextBytes = 1024;

uint64_t SaturatingProduct(std::initializer_list<uint64_t> factors) {
    uint64_t product = 1;
    for (uint64_t factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product)) return UINT64_MAX;
    }
    return product;
}

bool Positive(std::initializer_list<int> values) {
    for (int v : values)
        if (v < 1) return false;
    return true;
}

// The first 1,023 UTF-8 bytes of a script string, terminated; length gets their count.
std::array<char, kTextBytes> ReadUtf8(const CScriptCall& call, size_t index, size_t& length) {
    std::array<char, kTextBytes> bytes{};
    length = 0;
    napi_valuetype type = napi_undefined;
    call.Check(napi_typeof(call.Env(), call.Arg(index), &type), "argument type");
    if (type != napi_string) call.Refuse("argument " + std::to_string(index) + " must be a string");
    call.Check(napi_get_value_string_utf8(call.Env(), call.Arg(index), bytes.data(), bytes.size(), &length),
               "text argument");
    return bytes;
}

// ReadUtf8 of a path argument: a text holding a NUL anywhere is refused, as Node's own file
// functions refuse it (the C functions would stop at the NUL and open another file).
std::array<char, kTextBytes> ReadUtf8Path(const CScriptCall& call, size_t index, size_t& length) {
    std::array<char, kTextBytes> bytes = ReadUtf8(call, index, length);
    size_t whole = 0;
    call.Check(napi_get_value_string_utf8(call.Env(), call.Arg(index), nullptr, 0, &whole), "text argument");
    bool nul = std::memchr(bytes.data(), '\0', length) != nullptr;
    if (!nul && whole > length) {
        std::string all(whole + 1, '\0');
        call.Check(napi_get_value_string_utf8(call.Env(), call.Arg(index), &all[0], all.size(), &whole),
                   "text argument");
        nul = std::memchr(all.data(), '\0', whole) != nullptr;
    }
    if (nul) call.Refuse("argument " + std::to_string(index) + " must be a path without null bytes");
    return bytes;
}

}  // namespace

uint64_t GreyBytes(int width, int height) {
    return Positive({width, height}) ? SaturatingProduct({uint64_t(width), uint64_t(height)}) : 0;
}

uint64_t PackedBytes(int width, int height, int bits) {
    if (!Positive({width, height, bits})) return 0;
    return SaturatingProduct({SaturatingProduct({uint64_t(width), uint64_t(bits)}) / 8, uint64_t(height)});
}

uint64_t Nv21Bytes(int width, int height) {
    const uint64_t plane = GreyBytes(width, height);
    return plane == UINT64_MAX ? plane : SaturatingProduct({plane, 3}) / 2;
}

uint64_t StridedBytes(int stride, int height) { return GreyBytes(stride, height); }

uint64_t PaddedBytes(int width, int height, int bits) {
    const uint64_t row = PackedBytes(width, 1, bits);
    if (row == 0 || row == UINT64_MAX) return row;
    const uint64_t bitsInRow = SaturatingProduct({uint64_t(width), uint64_t(bits)});
    const uint64_t stride = (bitsInRow / 32 + (bitsInRow % 32 != 0)) * 4;
    const uint64_t above = SaturatingProduct({stride, uint64_t(height) - 1});
    return above > UINT64_MAX - row ? UINT64_MAX : above + row;
}

CScriptCall::CScriptCall(napi_env env, napi_callback_info info, const char* name, size_t count)
    : m_env(env), m_name(name), m_args(count, nullptr) {
    if (count == 0) return;
    size_t given = count;
    Check(napi_get_cb_info(env, info, &given, m_args.data(), nullptr, nullptr), "arguments");
    if (given < count) {
        Refuse("expects " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + ", got " +
               std::to_string(given));
    }
}

std::string CScriptCall::ArgumentName(size_t index) const { return "argument " + std::to_string(index); }

void CScriptCall::Refuse(const std::string& what) const { throw CScriptError(std::string(m_name) + ": " + what); }

void CScriptCall::Check(napi_status status, const std::string& what) const {
    if (status == napi_ok) return;
    // A script exception (a throwing getter, say) stays the one the script sees.
    bool pending = false;
    napi_is_exception_pending(m_env, &pending);
    if (pending) throw CScriptError(std::string());
    Refuse(what + " not read");
}

int CScriptCall::Int(size_t index) const {
    int value = 0;
    if (napi_get_value_int32(m_env, m_args[index], &value) != napi_ok) Refuse(ArgumentName(index) + " must be a number");
    return value;
}

bool CScriptCall::Bool(size_t index) const {
    bool value = false;
    if (napi_get_value_bool(m_env, m_args[index], &value) != napi_ok) Refuse(ArgumentName(index) + " must be a boolean");
    return value;
}

float CScriptCall::Float(size_t index) const {
    double value = 0;
    if (napi_get_value_double(m_env, m_args[index], &value) != napi_ok) Refuse(ArgumentName(index) + " must be a number");
    return static_cast<float>(value);
}

std::vector<wchar_t> CScriptCall::WideText(size_t index) const {
    size_t length = 0;
    const auto utf8 = ReadUtf8(*this, index, length);
    std::vector<wchar_t> wide(kTextBytes, L'\0');
    // Never more wide characters than bytes: the capacity always suffices.
    UTF8CharToWChar(wide.data(), utf8.data(), static_cast<int>(length + 1));
    return wide;
}

std::vector<wchar_t> CScriptCall::WidePathText(size_t index) const {
    size_t length = 0;
    const auto utf8 = ReadUtf8Path(*this, index, length);
    std::vector<wchar_t> wide(kTextBytes, L'\0');
    UTF8CharToWChar(wide.data(), utf8.data(), static_cast<int>(length + 1));
    return wide;
}

WidePath CScriptCall::PathText(size_t index) const {
    size_t length = 0;
    const auto utf8 = ReadUtf8Path(*this, index, length);
    WidePath path(chartowchar_t(m_env, utf8.data()));
    if (!path) Refuse(ArgumentName(index) + " cannot be converted to a path in the current locale");
    return path;
}

std::vector<int> CScriptCall::IntArray(size_t index, int minimum) const {
    std::vector<int> values = arrayNapiToInt(*this, index);
    if (minimum > 0 && values.size() < static_cast<size_t>(minimum)) {
        Refuse("count " + std::to_string(minimum) + " exceeds the " + std::to_string(values.size()) +
               " elements of " + ArgumentName(index));
    }
    return values;
}

PixelBytes CScriptCall::Pixels(size_t index) const {
    PixelBytes pixels;
    napi_value value = m_args[index];
    bool isBuffer = false;
    bool isTyped = false;
    napi_is_arraybuffer(m_env, value, &isBuffer);
    napi_is_typedarray(m_env, value, &isTyped);
    if (isBuffer) {
        void* data = nullptr;
        size_t length = 0;
        Check(napi_get_arraybuffer_info(m_env, value, &data, &length), ArgumentName(index));
        pixels.data = static_cast<unsigned char*>(data);
        pixels.length = length;
        return pixels;
    }
    if (isTyped) {
        napi_typedarray_type type = napi_int8_array;
        size_t length = 0;
        void* data = nullptr;
        napi_value buffer = nullptr;
        size_t offset = 0;
        Check(napi_get_typedarray_info(m_env, value, &type, &length, &data, &buffer, &offset), ArgumentName(index));
        if (type == napi_uint8_array) {
            // data already points at the view's first byte (the buffer's data plus the offset).
            pixels.data = static_cast<unsigned char*>(data);
            pixels.length = length;
            return pixels;
        }
    }
    Refuse(ArgumentName(index) + " must be an ArrayBuffer or a Uint8Array");
}

void CScriptCall::RequireBytes(const PixelBytes& pixels, uint64_t need, const char* what) const {
    if (pixels.length >= need) return;
    Refuse("the pixels hold " + std::to_string(pixels.length) + " bytes, " + what + " needs " +
           (need == UINT64_MAX ? std::string("more than can be held") : std::to_string(need)));
}

napi_value CScriptCall::Int32(int value) const {
    napi_value result = nullptr;
    Check(napi_create_int32(m_env, value, &result), "result");
    return result;
}

napi_value CScriptCall::Int64(int64_t value) const {
    napi_value result = nullptr;
    Check(napi_create_int64(m_env, value, &result), "result");
    return result;
}

napi_value CScriptCall::Undefined() const {
    napi_value result = nullptr;
    Check(napi_get_undefined(m_env, &result), "result");
    return result;
}

napi_value CScriptCall::Utf8Text(const wchar_t* text) const {
    const size_t length = std::wcslen(text);
    if (length > (INT_MAX - 1) / 4) Refuse("result too long");
    std::vector<char> utf8(4 * length + 1, '\0');
    WCharToUTF8Char(utf8.data(), text, static_cast<int>(utf8.size()));
    napi_value result = nullptr;
    Check(napi_create_string_utf8(m_env, utf8.data(), NAPI_AUTO_LENGTH, &result), "result");
    return result;
}

wchar_t* chartowchar_t(napi_env, const char* text) {
    if (!text) return nullptr;
    const size_t length = std::mbstowcs(nullptr, text, 0);
    if (length == static_cast<size_t>(-1)) return nullptr;
    auto* wide = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!wide) return nullptr;
    std::mbstowcs(wide, text, length + 1);
    wide[length] = L'\0';
    return wide;
}

napi_value strToHosstr(napi_env env, const wchar_t* text) {
    if (!text) return nullptr;
    std::mbstate_t state{};
    const wchar_t* source = text;
    const size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1)) return nullptr;
    std::unique_ptr<char, FreeDeleter> bytes(static_cast<char*>(std::malloc(length + 1)));
    if (!bytes) return nullptr;
    state = std::mbstate_t{};
    source = text;
    std::wcsrtombs(bytes.get(), &source, length + 1, &state);
    bytes.get()[length] = '\0';
    napi_value result = nullptr;
    if (napi_create_string_utf8(env, bytes.get(), NAPI_AUTO_LENGTH, &result) != napi_ok) return nullptr;
    return result;
}

std::vector<int> arrayNapiToInt(const CScriptCall& call, size_t index) {
    napi_value array = call.Arg(index);
    bool isArray = false;
    napi_is_array(call.Env(), array, &isArray);
    if (!isArray) call.Refuse("argument " + std::to_string(index) + " must be an array of numbers");
    uint32_t length = 0;
    call.Check(napi_get_array_length(call.Env(), array, &length), "array length");
    // Grown element by element: a sparse array of huge length fails at its first hole instead of
    // allocating for its declared length.
    std::vector<int> values;
    for (uint32_t i = 0; i < length; ++i) {
        napi_value element = nullptr;
        call.Check(napi_get_element(call.Env(), array, i, &element), "array element");
        int value = 0;
        if (napi_get_value_int32(call.Env(), element, &value) != napi_ok) {
            call.Refuse("element " + std::to_string(i) + " of argument " + std::to_string(index) +
                        " must be a number");
        }
        values.push_back(value);
    }
    return values;
}

namespace {
// An Error "<name><what>" built without allocating (the message is cut to the buffer).
void ThrowError(napi_env env, const char* name, const char* what) noexcept {
    char message[160];
    std::snprintf(message, sizeof message, "%s%s", name, what);
    bool pending = false;
    napi_is_exception_pending(env, &pending);
    if (!pending) napi_throw_error(env, nullptr, message);
}
}  // namespace

namespace {
// The front end behind the module is one process-wide object without locks.  The first thread
// that calls the module owns it until its environment ends; a call from any other thread (a
// worker thread's copy of the module) is refused instead of running beside it.
std::atomic<std::thread::id> g_owner{};

bool CallerOwnsFrontEnd() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id none{};
    return g_owner.compare_exchange_strong(none, self) || none == self;
}

void ReleaseOwner(void*) {
    std::thread::id self = std::this_thread::get_id();
    g_owner.compare_exchange_strong(self, std::thread::id{});
}

// Marks an environment whose end is already watched.
char g_watched;
}  // namespace

// The module may be loaded more than once into one environment (a module cache cleared, as test
// runners do, or process.dlopen called again), and the runtime aborts on a clean-up hook added
// twice with the same argument.  Every load has an environment of its own, given as the hook's
// argument; one already watched (marked by its instance data) adds no second hook.
void WatchEnvironment(napi_env env) {
    void* mark = nullptr;
    if (napi_get_instance_data(env, &mark) == napi_ok && mark == &g_watched) return;
    if (napi_set_instance_data(env, &g_watched, nullptr, nullptr) != napi_ok) return;
    napi_add_env_cleanup_hook(env, ReleaseOwner, env);
}

napi_value RunScriptFunction(napi_env env, napi_callback_info info, const char* name, size_t count,
                             ScriptBody body) noexcept {
    if (!CallerOwnsFrontEnd()) {
        ThrowError(env, name, ": the module is in use by another thread of this process; call it from one thread");
        return nullptr;
    }
    try {
        CScriptCall call(env, info, name, count);
        return body(call);
    } catch (const CScriptError& error) {
        bool pending = false;
        napi_is_exception_pending(env, &pending);
        if (!pending) napi_throw_type_error(env, nullptr, error.what());
    } catch (const std::bad_alloc&) {
        ThrowError(env, name, ": out of memory");
    } catch (...) {
        ThrowError(env, name, ": internal failure");
    }
    return nullptr;
}

}  // namespace script
