#include "platform/win32/help_page.h"

#include <memory>
#include <optional>

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include "platform/win32/late_bound.h"

namespace zorth {
namespace {

// The help page's DLLs, loaded when the page is first asked for: most
// starts never show it, and importing them would load ole32, oleaut32 and
// shell32 (and what they pull in) before the window could appear. Once loaded
// they stay for the rest of the process: the browser object's RPC and an
// asynchronous shell activation may still run code in them after the call.
class PageModules {
public:
    static const PageModules& Get() {
        static const PageModules modules;
        return modules;
    }
    PageModules(const PageModules&) = delete;
    PageModules& operator=(const PageModules&) = delete;

    bool HasApartment() const { return coInitializeEx && coUninitialize; }
    bool HasBrowserObject() const {
        return clsidFromProgId && coCreateInstance && variantInit && variantClear && variantChangeType &&
               sysAllocStringLen;
    }

    decltype(&::CoInitializeEx) coInitializeEx = nullptr;
    decltype(&::CoUninitialize) coUninitialize = nullptr;
    decltype(&::CLSIDFromProgID) clsidFromProgId = nullptr;
    decltype(&::CoCreateInstance) coCreateInstance = nullptr;
    decltype(&::VariantInit) variantInit = nullptr;
    decltype(&::VariantClear) variantClear = nullptr;
    decltype(&::VariantChangeType) variantChangeType = nullptr;
    decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
    decltype(&::ShellExecuteW) shellExecute = nullptr;

private:
    PageModules() {
        // Known DLLs: Windows loads them from its system folder only, never
        // from the game folder.
        const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
        const HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
        const HMODULE shell32 = LoadLibraryW(L"shell32.dll");
        coInitializeEx = ZORTH_LATE_BOUND(ole32, CoInitializeEx);
        coUninitialize = ZORTH_LATE_BOUND(ole32, CoUninitialize);
        clsidFromProgId = ZORTH_LATE_BOUND(ole32, CLSIDFromProgID);
        coCreateInstance = ZORTH_LATE_BOUND(ole32, CoCreateInstance);
        variantInit = ZORTH_LATE_BOUND(oleaut32, VariantInit);
        variantClear = ZORTH_LATE_BOUND(oleaut32, VariantClear);
        variantChangeType = ZORTH_LATE_BOUND(oleaut32, VariantChangeType);
        sysAllocStringLen = ZORTH_LATE_BOUND(oleaut32, SysAllocStringLen);
        shellExecute = ZORTH_LATE_BOUND(shell32, ShellExecuteW);
    }
};

// COM for the length of one call, whatever the thread had before.
class ComApartment {
public:
    explicit ComApartment(const PageModules& com)
        : com_(com), result_(com.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) com_.coUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // A thread already in the multithreaded apartment can make the calls too.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    const PageModules& com_;
    HRESULT result_;
};

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

struct Variant : VARIANT {
    explicit Variant(const PageModules& com) : com_(com) { com_.variantInit(this); }
    ~Variant() { com_.variantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

private:
    const PageModules& com_;
};

// Late-bound, by member name, so no browser type library or header is needed.
HRESULT CallByName(IDispatch& object, const wchar_t* name, WORD kind, VARIANT* arguments, UINT count, VARIANT* result) {
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(found)) return found;
    DISPID propertyPut = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments, nullptr, count, 0};
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &propertyPut;
        parameters.cNamedArgs = 1;
    }
    return object.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr);
}

bool ShowMaximized(const PageModules& com, IDispatch& browser, const std::wstring& page) {
    Variant visible(com);
    visible.vt = VT_BOOL;
    visible.boolVal = VARIANT_TRUE;
    if (FAILED(CallByName(browser, L"Visible", DISPATCH_PROPERTYPUT, &visible, 1, nullptr))) return false;

    Variant handle(com);
    Variant handleNumber(com);
    if (FAILED(CallByName(browser, L"HWND", DISPATCH_PROPERTYGET, nullptr, 0, &handle)) ||
        FAILED(com.variantChangeType(&handleNumber, &handle, 0, VT_I8)))
        return false;
    const auto window = reinterpret_cast<HWND>(static_cast<INT_PTR>(handleNumber.llVal));
    if (!IsWindow(window)) return false;
    ShowWindow(window, SW_SHOWMAXIMIZED);

    Variant url(com);
    url.vt = VT_BSTR;
    url.bstrVal = com.sysAllocStringLen(page.data(), static_cast<UINT>(page.size()));
    return url.bstrVal && SUCCEEDED(CallByName(browser, L"Navigate", DISPATCH_METHOD, &url, 1, nullptr));
}

bool ShowInBrowserObject(const PageModules& com, const std::wstring& page) {
    CLSID browserClass;
    if (FAILED(com.clsidFromProgId(L"InternetExplorer.Application", &browserClass))) return false;
    IDispatch* created = nullptr;
    if (FAILED(com.coCreateInstance(browserClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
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
    const PageModules& modules = PageModules::Get();
    // The apartment stays for the fallback too: the shell may use COM.
    std::optional<ComApartment> apartment;
    if (modules.HasApartment()) apartment.emplace(modules);
    if (apartment && apartment->Usable() && modules.HasBrowserObject() && ShowInBrowserObject(modules, page))
        return true;
    if (!modules.shellExecute) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        modules.shellExecute(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
    return result > 32;
}

}  // namespace zorth
