/*
 * Shows a local page in a browser window. A COM apartment is held for the whole call. The first
 * way creates the browser automation object, makes it visible, maximizes its window and navigates
 * it to the page. If any step fails, that object is told to quit and the shell's "open" verb is
 * tried instead. Every COM and shell function comes from late::Page() and is checked for null
 * before its way is tried.
 */
#include "platform/win32/help_page.h"

#include <memory>
#include <optional>

#include "platform/win32/late_calls.h"

namespace zorth {
namespace {

bool HasApartment(const late::PageCalls& com) {
    return com.CoInitializeEx && com.CoUninitialize;
}

// All six calls are needed for the browser-object way. If any one is missing, only the shell way
// is left.
bool HasBrowserObject(const late::PageCalls& com) {
    return com.CLSIDFromProgID && com.CoCreateInstance && com.VariantInit && com.VariantClear &&
           com.VariantChangeType && com.SysAllocStringLen;
}

// COM for the length of one call, whatever the thread had before.
class ComApartment {
public:
    explicit ComApartment(const late::PageCalls& com)
        : com_(com), result_(com.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        // Only a successful initialization, including S_FALSE, is balanced here.
        // RPC_E_CHANGED_MODE leaves the thread's existing apartment untouched.
        if (SUCCEEDED(result_)) com_.CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // A thread already in the multithreaded apartment can make the calls too.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    const late::PageCalls& com_;
    HRESULT result_;
};

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

// Cleared on destruction, so the BSTR that ShowMaximized stores in the URL variant is freed on
// every return path.
struct Variant : VARIANT {
    explicit Variant(const late::PageCalls& com) : com_(com) { com_.VariantInit(this); }
    ~Variant() { com_.VariantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

private:
    const late::PageCalls& com_;
};

// Late-bound, by member name, so no browser type library or header is needed.
HRESULT CallByName(IDispatch& object, const wchar_t* name, WORD kind, VARIANT* arguments, UINT count, VARIANT* result) {
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(found)) return found;
    DISPID propertyPut = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments, nullptr, count, 0};
    // Invoke takes a property put's value only as the argument named DISPID_PROPERTYPUT. Without
    // that name the put is refused.
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &propertyPut;
        parameters.cNamedArgs = 1;
    }
    return object.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr);
}

bool ShowMaximized(const late::PageCalls& com, IDispatch& browser, const std::wstring& page) {
    Variant visible(com);
    visible.vt = VT_BOOL;
    visible.boolVal = VARIANT_TRUE;
    if (FAILED(CallByName(browser, L"Visible", DISPATCH_PROPERTYPUT, &visible, 1, nullptr))) return false;

    Variant handle(com);
    // The HWND property's numeric type is not fixed. Converting it to VT_I8 gives a pointer-sized
    // integer to cast back to a handle.
    Variant handleNumber(com);
    if (FAILED(CallByName(browser, L"HWND", DISPATCH_PROPERTYGET, nullptr, 0, &handle)) ||
        FAILED(com.VariantChangeType(&handleNumber, &handle, 0, VT_I8)))
        return false;
    const auto window = reinterpret_cast<HWND>(static_cast<INT_PTR>(handleNumber.llVal));
    // A stale or zero handle would make ShowWindow act on nothing. In that case the browser-object
    // way counts as failed.
    if (!IsWindow(window)) return false;
    ShowWindow(window, SW_SHOWMAXIMIZED);

    Variant url(com);
    url.vt = VT_BSTR;
    // A failed allocation leaves a null BSTR. The null check in the return then fails the way
    // without calling Navigate.
    url.bstrVal = com.SysAllocStringLen(page.data(), static_cast<UINT>(page.size()));
    return url.bstrVal && SUCCEEDED(CallByName(browser, L"Navigate", DISPATCH_METHOD, &url, 1, nullptr));
}

bool ShowInBrowserObject(const late::PageCalls& com, const std::wstring& page) {
    CLSID browserClass;
    if (FAILED(com.CLSIDFromProgID(L"InternetExplorer.Application", &browserClass))) return false;
    IDispatch* created = nullptr;
    if (FAILED(com.CoCreateInstance(browserClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&created))))
        return false;
    std::unique_ptr<IDispatch, ComReleaser> browser(created);
    if (ShowMaximized(com, *browser, page)) return true;
    // An automation browser that was never shown would run on unseen, and an
    // empty one beside the fallback would only confuse.
    CallByName(*browser, L"Quit", DISPATCH_METHOD, nullptr, 0, nullptr);
    return false;
}

}  // namespace

bool ShowHelpPage(const std::wstring& page) {
    if (page.empty()) return false;
    const late::PageCalls& modules = late::Page();
    // The apartment stays for the fallback too: the shell may use COM.
    std::optional<ComApartment> apartment;
    // Without both apartment calls, no apartment is made, and only the shell way is tried.
    if (HasApartment(modules)) apartment.emplace(modules);
    if (apartment && apartment->Usable() && HasBrowserObject(modules) && ShowInBrowserObject(modules, page))
        return true;
    if (!modules.ShellExecuteW) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        modules.ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
    // ShellExecuteW reports success with a value greater than 32. Values from 0 to 32 are error
    // codes.
    return result > 32;
}

}  // namespace zorth
