// CSharedLibrary: an outside library opened at run time by path, with its entry points bound by
// name.  Every adapter of an outside component (recognisers, locators, the PDF renderer, the
// image classifier) holds one: open lazily, bind every entry point or report failure, remember
// the handle, close it once.  Opening again closes the previous handle first, so repeated
// attempts never pile up references.
#pragma once

#include <string>

class CSharedLibrary {
public:
    CSharedLibrary() = default;
    ~CSharedLibrary();
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // dlopen with lazy binding (local symbols), or with every symbol resolved at once when
    // bindNow is set.  False, with no handle held, when the path is empty or the library cannot
    // be opened; Error() then says why.
    bool Open(const std::string& path, bool bindNow = false);
    bool IsOpen() const { return m_handle != nullptr; }
    void* Handle() const { return m_handle; }

    // The address of an entry point, or null (no handle, or no such symbol; Error() then says
    // why).
    void* Symbol(const char* name) const;
    // Binds a function pointer by name; false when the entry point is missing.
    template <class Function>
    bool Bind(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

    // The folder (ending with '/') of the shared library or program that holds this code, as the
    // loader found it; empty when it cannot be told.
    static std::string OwnDirectory();

    // Closes the handle when one is held: dlclose's result, or 0 when none was held.
    int Close();
    // The loader's message for the last failed Open or Symbol, empty after a successful Open.
    const std::string& Error() const { return m_error; }

private:
    void* m_handle = nullptr;
    mutable std::string m_error;
};
