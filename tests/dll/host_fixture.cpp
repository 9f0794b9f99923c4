/*
 * Binds the library at run time with LoadLibraryW and GetProcAddress, so the tests call its
 * exports through function pointers as a host would. The first Get() loads the module and fills
 * the pointers, and later calls hand back the same object. Loaded() tells whether the module and
 * every pointer were found, and belongs before the first call through one. GlobalCopy makes raw
 * blocks for a record without going through the library.
 */
#include "tests/dll/host_fixture.h"

#include <cstring>

namespace {
template <typename T>
void Resolve(HMODULE m, T& fn, const char* name) {
    // A name the module does not export leaves fn null, which Loaded() then reports.
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}
}  // namespace

VelmoraDll& VelmoraDll::Get() {
    static VelmoraDll dll = [] {
        VelmoraDll d;
        d.Module = LoadLibraryW(L"Velmora2.dll");
        // With no module every pointer stays null, so a call through one would crash.
        if (!d.Module) return d;
        Resolve(d.Module, d.PropertyDialog, "Qx3DString_PropertyDialog");
        Resolve(d.Module, d.GetImage, "Qx3DString_GetImage");
        Resolve(d.Module, d.GetParam, "Qx3DString_GetParam");
        Resolve(d.Module, d.SetParam, "Qx3DString_SetParam");
        Resolve(d.Module, d.SetDialogMode, "Qx3DString_SetDialogMode");
        Resolve(d.Module, d.GetErrorCode, "Qx3DString_GetErrorCode");
        Resolve(d.Module, d.GetParam2, "Qx3DString_GetParam2");
        Resolve(d.Module, d.SetParam2, "Qx3DString_SetParam2");
        Resolve(d.Module, d.PropertyDialog2, "Qx3DString_PropertyDialog2");
        Resolve(d.Module, d.PropertyDialog3, "Qx3DString_PropertyDialog3");
        Resolve(d.Module, d.PropertyDialog4, "Qx3DString_PropertyDialog4");
        return d;
    }();
    return dll;
}

bool VelmoraDll::Loaded() const {
    return Module && PropertyDialog && GetImage && GetParam && SetParam && SetDialogMode && GetErrorCode &&
           GetParam2 && SetParam2 && PropertyDialog2 && PropertyDialog3 && PropertyDialog4;
}

void* GlobalCopy(const std::vector<unsigned char>& bytes) {
    // GMEM_FIXED makes the handle the address itself, so the bytes can be copied straight in and
    // the caller frees the same pointer with GlobalFree.
    void* p = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}
