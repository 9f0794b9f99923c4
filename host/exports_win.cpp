// The library's exported functions: plain functions on the host's thread.
#include <windows.h>

#include <cstring>
#include <vector>

#define VELMORA_BUILDING_DLL
#include "framework/win/app.h"
#include "host/exec_effect.h"
#include "host/host_state.h"
#include "host/param_records.h"
#include "host/quick_render.h"
#include "host/velmora2.h"

namespace {

// How many bytes of a host block may be read. A GlobalAlloc block knows its own size; the block's
// count is trusted only within it. For memory of unknown origin the count is all there is.
size_t BlockAvailable(const void* block) {
    if (!block) return 0;
    SIZE_T global = GlobalSize(const_cast<void*>(block));
    if (global >= 4) return global;
    int32_t n;
    std::memcpy(&n, block, 4);
    return n > 0 ? static_cast<size_t>(n) + 4 : 4;
}

int Decode(ExecEffect2& e, const void* block) {
    return e.LoadFromLogoData(block, BlockAvailable(block), 0);
}

void* NewBlock(const ExecEffect2& e) { return e.SaveToLogoData(); }

}  // namespace

void* ExecEffect2::SaveToLogoData() const {
    std::vector<uint8_t> bytes = BuildLogoData();
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (block) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

extern "C" {

int VELMORA_CALL Qx3DString_GetParam(const void* block, ParamA* out) {
    ErrorCode = 0;
    if (!block || !out) return 0;
    ExecEffect2 e;
    if (!Decode(e, block)) return 0;
    FillParamA(e.Param, out);
    return 1;
}

void* VELMORA_CALL Qx3DString_SetParam(const void* block, const ParamA* in) {
    ErrorCode = 0;
    if (!in) return nullptr;
    ExecEffect2 e;
    if (block && !Decode(e, block)) return nullptr;
    ApplyParamA(*in, e.Param);
    return NewBlock(e);
}

int VELMORA_CALL Qx3DString_GetParam2(const void* block, ParamW* out) {
    ErrorCode = 0;
    if (!block || !out) return 0;
    ExecEffect2 e;
    if (!Decode(e, block)) return 0;
    FillParamW(e.Param, out);
    return 1;
}

void* VELMORA_CALL Qx3DString_SetParam2(const void* block, const ParamW* in) {
    ErrorCode = 0;
    if (!in) return nullptr;
    ExecEffect2 e;
    if (block && !Decode(e, block)) return nullptr;
    ApplyParamW(*in, e.Param);
    return NewBlock(e);
}

int VELMORA_CALL Qx3DString_SetDialogMode(int mode) {
    DialogMode = mode;
    return mode;
}

int VELMORA_CALL Qx3DString_GetErrorCode(void) { return ErrorCode; }

int VELMORA_CALL Qx3DString_PropertyDialog(LogoRecord* record) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = 0;
    return 0;  // the property dialog is not part of this library build
}

int VELMORA_CALL Qx3DString_PropertyDialog2(LogoRecord* record, int autoAccept) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return 0;
}

int VELMORA_CALL Qx3DString_PropertyDialog3(LogoRecord* record, InitValues* init, int autoAccept) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return 0;
}

int VELMORA_CALL Qx3DString_PropertyDialog4(LogoRecord* record, QuickParam* quick, int quickMode) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = quickMode;
    if (!quickMode) return 0;  // the dialog branch: no property dialog in this build
    if (!record || !quick) return 0;
    {
        ExecEffect2 exec;
        exec.PrepareQuickRender(quick, record);
        exec.RunEffect();
        ReleaseQuickCanvas();
    }
    quick->Width = QuickWidth;
    quick->Height = QuickHeight;
    quick->Pixels = QuickPixels;
    return QuickPixels ? 1 : 0;
}

void* VELMORA_CALL Qx3DString_GetImage(LogoRecord* record, int* width, int* height) {
    ModuleStateScope scope;
    ErrorCode = 0;
    return nullptr;
}

}  // extern "C"
