// Loads Velmora2.dll like a host and resolves every export.
#pragma once
#include <windows.h>

#include <vector>

#include "host/velmora2.h"

struct VelmoraDll {
    HMODULE Module = nullptr;
    PFN_Qx3DString_PropertyDialog PropertyDialog = nullptr;
    PFN_Qx3DString_GetImage GetImage = nullptr;
    PFN_Qx3DString_GetParam GetParam = nullptr;
    PFN_Qx3DString_SetParam SetParam = nullptr;
    PFN_Qx3DString_SetDialogMode SetDialogMode = nullptr;
    PFN_Qx3DString_GetErrorCode GetErrorCode = nullptr;
    PFN_Qx3DString_GetParam2 GetParam2 = nullptr;
    PFN_Qx3DString_SetParam2 SetParam2 = nullptr;
    PFN_Qx3DString_PropertyDialog2 PropertyDialog2 = nullptr;
    PFN_Qx3DString_PropertyDialog3 PropertyDialog3 = nullptr;
    PFN_Qx3DString_PropertyDialog4 PropertyDialog4 = nullptr;

    // The process-wide instance, loaded once.
    static VelmoraDll& Get();
    bool Loaded() const;
};

// A GlobalAlloc copy of raw bytes, as a host would hold an old block.
void* GlobalCopy(const std::vector<unsigned char>& bytes);
