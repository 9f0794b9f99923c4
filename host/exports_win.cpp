// The library's exported functions: plain functions on the host's thread.
#include <windows.h>

#include <cstring>
#include <vector>

#define VELMORA_BUILDING_DLL
#include "dialogs/preset_dlg_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "host/exec_effect.h"
#include "host/image_helpers.h"
#include "host/host_state.h"
#include "host/param_records.h"
#include "host/quick_render.h"
#include "host/velmora2.h"

namespace {

int Decode(ExecEffect2& e, const void* block) {
    return e.LoadFromLogoData(block, LogoBlockAvailable(block), 0);
}

void* NewBlock(const ExecEffect2& e) { return e.SaveToLogoData(); }

// Dialog runs under way: the exports are not re-entrant, so a dialog export from inside a running
// dialog's message loop (a host's handler, a chooser callback) answers 0, and an image export there
// sets the dialog's render state aside and puts it back.
int g_dialogDepth = 0;

// Steps 2 to 5 of the dialog exports: run the dialog on the record, and on OK store a new block
// made from its parameters, freeing the old one only once the new one exists.
int RunPropertyDialog(LogoRecord* record, InitValues* init, bool withInit) {
    if (!record || g_dialogDepth > 0) return 0;
    ++g_dialogDepth;
    int result = 0;
    {
        PresetDlg dlg;
        if (withInit)
            dlg.SetHostRecordAndInitValues(record, init);
        else
            dlg.SetHostRecord(record);
        const INT_PTR answer = dlg.DoModal();
        // An auto-accept after a block that could not be read would replace the host's logo by
        // defaults: the block stays.
        const bool keepUnread = AutoAccept && ErrorCode == kErrorUndecodable;
        if (answer == IDOK && !keepUnread) {
            if (void* block = dlg.SaveToLogoData()) {
                if (record->Data) GlobalFree(record->Data);
                record->Data = block;
                record->ResetOnOk2 = 0;
                record->ResetOnOk1 = 0;
                result = 1;
            }
        }
        dlg.ReleaseParams();
    }
    // A cancel leaves renders stopped; a later quick render must still draw.
    EditPending = 0;
    --g_dialogDepth;
    return result;
}

}  // namespace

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
    return RunPropertyDialog(record, nullptr, false);
}

int VELMORA_CALL Qx3DString_PropertyDialog2(LogoRecord* record, int autoAccept) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return RunPropertyDialog(record, nullptr, false);
}

int VELMORA_CALL Qx3DString_PropertyDialog3(LogoRecord* record, InitValues* init, int autoAccept) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return RunPropertyDialog(record, init, true);
}

int VELMORA_CALL Qx3DString_PropertyDialog4(LogoRecord* record, QuickParam* quick, int quickMode) {
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = quickMode;
    if (!quickMode) {
        // The dialog with the host's initial values; it never closes itself.
        InitValues copy{};
        copy.Color = 0xFFFFFF;
        copy.Alignment = 1;
        if (quick) copy = quick->Init;
        return RunPropertyDialog(record, &copy, true);
    }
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
    if (!record) return nullptr;
    WaitCursor wait;
    void* result = nullptr;
    {
        std::unique_ptr<SharedRenderStateScope> nested;
        if (g_dialogDepth > 0) nested.reset(new SharedRenderStateScope);
        const int stripWidth = StripWidth, stripHeight = StripHeight;
        PresetDlg dlg;
        StripWidth = stripWidth;  // the running strip keeps its minimum
        StripHeight = stripHeight;
        dlg.SetHostRecord(record);
        dlg.BuildFolderPaths();
        dlg.PrepareRendering();
        PresetDlg::SetHostRender(1);
        dlg.RenderEnabled = 1;
        dlg.UpdatePreview(1);
        if (record->Data && ResultImage) {
            int w = ResultImage->Width, h = ResultImage->Height;
            int fw = w, fh = h;
            FitIntoBox(w, h, record->BoxWidth, record->BoxHeight, &fw, &fh);
            if (fw != w || fh != h) {
                std::unique_ptr<Image32> scaled = ResizeBitmap(*ResultImage, fw, fh);
                if (scaled) {
                    delete ResultImage;
                    ResultImage = scaled.release();
                }
            }
            w = ResultImage->Width;
            h = ResultImage->Height;
            const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
            result = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
            if (result) {
                BitmapToPixels(ResultImage, static_cast<uint8_t*>(result), w, h);
                if (width) *width = w;
                if (height) *height = h;
            }
        }
        dlg.ReleaseResources();
        dlg.ReleaseParams();
    }
    return result;
}

}  // extern "C"
