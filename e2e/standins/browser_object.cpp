// Stands in for the browser automation object "InternetExplorer.Application"
// in the tests under Wine. Registered in the test prefix as that class's local
// server, it records in browser_object.txt (UTF-8, next to itself) each member
// the launcher uses: Visible, HWND and Navigate with its page, and at Navigate
// whether its window is shown and maximized by then. It ends when the last
// reference to it goes, or after a minute, so it never outlives a test run.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "e2e/standins/record.h"
#include "platform/win32/utf.h"

namespace {

// The class id the launcher's "InternetExplorer.Application" resolves to.
const CLSID BrowserClass = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Registered in wWinMain before any object exists; CreateInstance makes each object's window of
// this class.
constexpr wchar_t WindowClass[] = L"ZorthBrowserObjectStandIn";
// One minute, the limit the thread timer in wWinMain puts on the server's life.
constexpr UINT LifetimeMilliseconds = 60000;

// Ids run 1 to 4, so none equals DISPID_UNKNOWN (-1), which GetIDsOfNames uses to mark a name it
// did not find.
enum Member : DISPID { MemberVisible = 1, MemberHwnd, MemberNavigate, MemberQuit };

// Each record is one line ended by CR LF, appended in call order to browser_object.txt beside the
// program.
void Record(const std::string& line) {
    zorth::standin::Append(zorth::standin::NextToProgram(L"browser_object.txt"), line + "\r\n");
}

// Live objects and server locks; the server ends when none is left.
LONG references = 0;

// Taken by each new Browser and each LockServer(TRUE).
void Hold() {
    InterlockedIncrement(&references);
}
// The last release posts WM_QUIT, which ends the message loop in wWinMain and so the process.
void Let() {
    if (InterlockedDecrement(&references) == 0) PostQuitMessage(0);
}

// The automation object itself: a dispatch-only object whose members are looked up by name and run
// through Invoke, each use recorded.
class Browser final : public IDispatch {
public:
    explicit Browser(HWND window) : window_(window) { Hold(); }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Adds a reference for the caller on success, as every successful QueryInterface must.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
    // At zero the window goes, the object is freed, and only then is the server reference let go,
    // which may end the process.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&count_);
        if (left == 0) {
            Record("released");
            DestroyWindow(window_);
            delete this;
            Let();
        }
        return static_cast<ULONG>(left);
    }

    // Reports no type information, so callers reach members only by name through GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static constexpr struct {
            const wchar_t* name;
            DISPID id;
        } members[] = {{L"Visible", MemberVisible},
                       {L"HWND", MemberHwnd},
                       {L"Navigate", MemberNavigate},
                       {L"Quit", MemberQuit}};
        // One unknown name fails the whole call, but every known one still gets its id.
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            // Member names are matched without regard to case, as automation does.
            for (const auto& member : members)
                if (i == 0 && lstrcmpiW(names[0], member.name) == 0) ids[0] = member.id;
            if (ids[i] == DISPID_UNKNOWN) {
                Record("unknown member " + zorth::Narrow(names[i]));
                result = DISP_E_UNKNOWNNAME;
            }
        }
        return result;
    }

    // Handles only the four ids GetIDsOfNames hands out; any other id is reported as not found.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        // A call with no parameter block counts as zero arguments.
        const UINT count = parameters ? parameters->cArgs : 0;
        switch (member) {
            case MemberVisible:
                // A put sets visibility; anything else is taken as a get of the current state.
                if (flags & DISPATCH_PROPERTYPUT) {
                    if (count != 1) return DISP_E_BADPARAMCOUNT;
                    VARIANT value;
                    VariantInit(&value);
                    // Converts what the caller passed, so an integer 1 or a true boolean both give
                    // VARIANT_TRUE.
                    if (FAILED(VariantChangeType(&value, &parameters->rgvarg[0], 0, VT_BOOL)))
                        return DISP_E_TYPEMISMATCH;
                    const bool visible = value.boolVal != VARIANT_FALSE;
                    Record(std::string("Visible=") + (visible ? "true" : "false"));
                    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
                    return S_OK;
                }
                if (!result) return E_INVALIDARG;
                VariantInit(result);
                result->vt = VT_BOOL;
                result->boolVal = IsWindowVisible(window_) ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            case MemberHwnd:
                // Read-only: only a property get with somewhere to put the value is answered.
                if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
                Record("HWND read");
                VariantInit(result);
                // As the real object gives it on 32-bit Windows: a 4-byte integer.
                result->vt = VT_I4;
                result->lVal = static_cast<LONG>(reinterpret_cast<LONG_PTR>(window_));
                return S_OK;
            case MemberNavigate: {
                // Only the first argument, the page, is used; any further ones are ignored.
                if (!(flags & DISPATCH_METHOD) || count < 1) return DISP_E_BADPARAMCOUNT;
                VARIANT page;
                VariantInit(&page);
                // Arguments arrive last first.
                if (FAILED(VariantChangeType(&page, &parameters->rgvarg[count - 1], 0, VT_BSTR)))
                    return DISP_E_TYPEMISMATCH;
                // The length comes from the BSTR itself, so a page text is taken whole rather than
                // up to a first zero character.
                Record("Navigate=" + zorth::Narrow(std::wstring_view(page.bstrVal, SysStringLen(page.bstrVal))));
                VariantClear(&page);
                Record(std::string("shown=") + (IsWindowVisible(window_) ? "1" : "0"));
                Record(std::string("maximized=") + (IsZoomed(window_) ? "1" : "0"));
                return S_OK;
            }
            // Only recorded: the object and its window stay until the last reference is released.
            case MemberQuit:
                Record("Quit");
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Starts at 1, the reference held by whoever created it.
    LONG count_ = 1;
    HWND window_;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the process: nothing to count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Makes one object with its own hidden window per call.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // Hidden at first, as a new automation browser is.
        const HWND window = CreateWindowExW(0, WindowClass, L"Browser object (stand-in)", WS_OVERLAPPEDWINDOW,
                                            CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                            GetModuleHandleW(nullptr), nullptr);
        if (!window) return E_FAIL;
        Record("created");
        // The new object holds one reference; a successful QueryInterface makes it two and the
        // Release brings it back to one, owned by the caller. On failure the Release drops it to
        // zero and frees it.
        auto* browser = new Browser(window);
        const HRESULT found = browser->QueryInterface(id, object);
        browser->Release();
        return found;
    }
    // A lock keeps the server alive with no objects; the matching unlock may end it.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            Hold();
        else
            Let();
        return S_OK;
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // A single-threaded apartment, so calls reach the objects through this thread's message loop
    // below.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The windows need no handling of their own; they only exist to be shown, hidden and
    // maximized.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass);

    // Static, so it outlives the registration and the whole message loop.
    static Factory factory;
    DWORD cookie = 0;
    // Single use: once one client has connected, another request starts a new server rather than
    // sharing this one.
    if (FAILED(CoRegisterClassObject(BrowserClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie))) {
        CoUninitialize();
        return 1;
    }
    // A thread timer: its WM_TIMER arrives with no window, which the loop below treats as the end
    // of the lifetime.
    SetTimer(nullptr, 0, LifetimeMilliseconds, nullptr);
    MSG message;
    // Ends on WM_QUIT from the last release, on a GetMessage error, or at the timer.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == nullptr) break;
        DispatchMessageW(&message);
    }
    // Revoked before COM is shut down, whichever way the loop ended.
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}
