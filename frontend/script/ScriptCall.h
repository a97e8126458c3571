// One call of a script function of the module "Cardivex": its arguments read by kind, and the
// script values it answers.
//
// Every read checks what the script passed: a missing argument, a value of the wrong type, an
// int array shorter than its count, a path holding a NUL, a text the locale cannot convert to a
// path, or pixels that are neither an ArrayBuffer nor a Uint8Array throw a CScriptError whose
// message starts with the script function's name; RunScriptFunction turns it into a TypeError.
// Pixels are handed to the C functions only with their byte length, so that a wrapper can refuse
// a buffer shorter than what the C function reads for the width, height and depth it is given.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace script {

// A wrong argument: the message names the script function.
class CScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory from malloc, released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using WidePath = std::unique_ptr<wchar_t, FreeDeleter>;

// Pixel bytes of an ArrayBuffer or Uint8Array: where they start and how many there are.
struct PixelBytes {
    unsigned char* data = nullptr;
    uint64_t length = 0;
};

// Byte counts the C functions read, saturating instead of wrapping (a huge declared size never
// fits); a negative or zero width, height, stride or depth needs nothing (the C function refuses
// such a call itself without reading).
uint64_t GreyBytes(int width, int height);                   // width x height
uint64_t PackedBytes(int width, int height, int bits);       // height rows of width x bits / 8
uint64_t Nv21Bytes(int width, int height);                   // width x height x 3 / 2
uint64_t StridedBytes(int stride, int height);               // height rows of stride bytes
// Rows of the image class: each row of width x bits / 8 bytes padded to a multiple of 4, the
// last row without its padding (what a reader of that layout touches).
uint64_t PaddedBytes(int width, int height, int bits);

class CScriptCall {
public:
    // Reads the call's arguments; fewer than count throw.
    CScriptCall(napi_env env, napi_callback_info info, const char* name, size_t count);

    napi_env Env() const { return m_env; }
    const char* Name() const { return m_name; }
    napi_value Arg(size_t index) const { return m_args[index]; }

    // Argument kinds.
    int Int(size_t index) const;
    bool Bool(size_t index) const;
    float Float(size_t index) const;
    // At most 1,023 UTF-8 bytes of the text, widened (UTF8CharToWChar), terminated.
    std::vector<wchar_t> WideText(size_t index) const;
    // Paths: a text holding a NUL anywhere throws (the C function would read the path only up
    // to it).  WidePathText as WideText; PathText at most 1,023 UTF-8 bytes of the text,
    // converted in the current locale (chartowchar_t).
    std::vector<wchar_t> WidePathText(size_t index) const;
    WidePath PathText(size_t index) const;
    // The elements of an array of numbers (arrayNapiToInt); at least minimum of them.
    std::vector<int> IntArray(size_t index, int minimum) const;
    // The bytes of an ArrayBuffer or Uint8Array.
    PixelBytes Pixels(size_t index) const;
    // Throws when the bytes are fewer than need.
    void RequireBytes(const PixelBytes& pixels, uint64_t need, const char* what) const;

    // Throws a CScriptError "<name>: <what>".
    [[noreturn]] void Refuse(const std::string& what) const;

    // Result kinds.
    napi_value Int32(int value) const;
    napi_value Int64(int64_t value) const;
    napi_value Undefined() const;
    // The wide text as UTF-8 (WCharToUTF8Char into 4 x length + 1 bytes).
    napi_value Utf8Text(const wchar_t* text) const;

    // Throws unless the runtime call succeeded; a pending script exception is left as it is.
    void Check(napi_status status, const std::string& what) const;

private:
    std::string ArgumentName(size_t index) const;

    napi_env m_env;
    const char* m_name;
    std::vector<napi_value> m_args;
};

// The three conversions of the module: a multibyte C string to a new wide string in the current
// locale (null when it cannot be converted), a wide string to a script string through the
// current locale (null when it cannot be converted), and a script array to its ints.
wchar_t* chartowchar_t(napi_env env, const char* text);
napi_value strToHosstr(napi_env env, const wchar_t* text);
std::vector<int> arrayNapiToInt(const CScriptCall& call, size_t index);

// Runs one script function: a CScriptError becomes a TypeError, running out of memory an Error;
// nothing else leaves.  The first thread that calls the module owns it; calls from other threads
// (worker threads) throw an Error and reach no C function.
using ScriptBody = napi_value (*)(CScriptCall& call);
// Lets the owning thread give the module up when its environment ends.
void WatchEnvironment(napi_env env);
napi_value RunScriptFunction(napi_env env, napi_callback_info info, const char* name, size_t count,
                             ScriptBody body) noexcept;

}  // namespace script
