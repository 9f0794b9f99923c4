// The library's exported functions: plain functions on the host's thread, one thread at a time.
#include <windows.h>

#include <atomic>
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

// Runs an export's work so that nothing it throws (running out of memory above all) unwinds into
// the host: the export then answers with its failure.
template <class Result, class Work>
Result Guarded(Result failure, Work work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

// The exports share process-wide state (the flags, the render layers, the caches) without locks, so
// only one thread may be inside them at a time. The first export a thread enters makes it the
// owner until that export returns; a call from the owner's own message loop (a host callback, a
// nested image export) passes, a call from another thread meanwhile fails at once as the export
// fails, before it touches anything. Thread id 0 is never a thread's.
std::atomic<DWORD> g_ownerThread{0};

class ExportEntry {
public:
    ExportEntry() {
        const DWORD self = GetCurrentThreadId();
        DWORD owner = 0;
        if (g_ownerThread.compare_exchange_strong(owner, self, std::memory_order_acquire))
            outermost_ = admitted_ = true;
        else
            admitted_ = owner == self;
    }
    ~ExportEntry() {
        if (outermost_) g_ownerThread.store(0, std::memory_order_release);
    }
    ExportEntry(const ExportEntry&) = delete;
    ExportEntry& operator=(const ExportEntry&) = delete;
    explicit operator bool() const { return admitted_; }

private:
    bool admitted_ = false, outermost_ = false;
};

// Releases what the image export's render made, however the render ends.
struct ReleaseRendering {
    PresetDlg& Dlg;
    ~ReleaseRendering() {
        Dlg.ReleaseResources();
        Dlg.ReleaseParams();
    }
};

// Dialog runs under way: the exports are not re-entrant, so a dialog export from inside a running
// dialog's message loop (a host's handler, a chooser callback) answers 0, and an image export there
// sets the dialog's render state aside and puts it back.
int g_dialogDepth = 0;

struct DialogRun {
    DialogRun() { ++g_dialogDepth; }
    ~DialogRun() {
        --g_dialogDepth;
        EditPending = 0;  // a cancel leaves renders stopped; a later quick render must still draw
    }
};

// Steps 2 to 5 of the dialog exports: run the dialog on the record, and on OK store a new block
// made from its parameters, freeing the old one only once the new one exists.
int RunPropertyDialog(LogoRecord* record, InitValues* init, bool withInit) {
    if (!record || g_dialogDepth > 0) return 0;
    DialogRun run;
    PresetDlg dlg;
    struct Params {
        PresetDlg& Dlg;
        ~Params() { Dlg.ReleaseParams(); }
    } params{dlg};
    if (withInit)
        dlg.SetHostRecordAndInitValues(record, init);
    else
        dlg.SetHostRecord(record);
    const INT_PTR answer = dlg.DoModal();
    // An auto-accept after a block that could not be read would replace the host's logo by
    // defaults: the block stays.
    if (answer != IDOK || (AutoAccept && ErrorCode == kErrorUndecodable)) return 0;
    void* block = dlg.SaveToLogoData();
    if (!block) return 0;
    if (record->Data) GlobalFree(record->Data);
    record->Data = block;
    record->ResetOnOk2 = 0;
    record->ResetOnOk1 = 0;
    return 1;
}

}  // namespace

extern "C" {

int VELMORA_CALL Qx3DString_GetParam(const void* block, ParamA* out) {
    ExportEntry entry;
    if (!entry) return 0;
    ErrorCode = 0;
    if (!block || !out) return 0;
    return Guarded(0, [&] {
        ExecEffect2 e;
        if (!Decode(e, block)) return 0;
        ParamA filled = *out;  // the conversions allocate: the host's record changes only whole
        FillParamA(e.Param, &filled);
        *out = filled;
        return 1;
    });
}

void* VELMORA_CALL Qx3DString_SetParam(const void* block, const ParamA* in) {
    ExportEntry entry;
    if (!entry) return nullptr;
    ErrorCode = 0;
    if (!in) return nullptr;
    return Guarded<void*>(nullptr, [&]() -> void* {
        ExecEffect2 e;
        if (block && !Decode(e, block)) return nullptr;
        ApplyParamA(*in, e.Param);
        return NewBlock(e);
    });
}

int VELMORA_CALL Qx3DString_GetParam2(const void* block, ParamW* out) {
    ExportEntry entry;
    if (!entry) return 0;
    ErrorCode = 0;
    if (!block || !out) return 0;
    return Guarded(0, [&] {
        ExecEffect2 e;
        if (!Decode(e, block)) return 0;
        FillParamW(e.Param, out);
        return 1;
    });
}

void* VELMORA_CALL Qx3DString_SetParam2(const void* block, const ParamW* in) {
    ExportEntry entry;
    if (!entry) return nullptr;
    ErrorCode = 0;
    if (!in) return nullptr;
    return Guarded<void*>(nullptr, [&]() -> void* {
        ExecEffect2 e;
        if (block && !Decode(e, block)) return nullptr;
        ApplyParamW(*in, e.Param);
        return NewBlock(e);
    });
}

int VELMORA_CALL Qx3DString_SetDialogMode(int mode) {
    ExportEntry entry;
    if (!entry) return 0;
    DialogMode = mode;
    return mode;
}

int VELMORA_CALL Qx3DString_GetErrorCode(void) {
    ExportEntry entry;
    if (!entry) return 0;
    return ErrorCode;
}

int VELMORA_CALL Qx3DString_PropertyDialog(LogoRecord* record) {
    ExportEntry entry;
    if (!entry) return 0;
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = 0;
    return Guarded(0, [&] { return RunPropertyDialog(record, nullptr, false); });
}

int VELMORA_CALL Qx3DString_PropertyDialog2(LogoRecord* record, int autoAccept) {
    ExportEntry entry;
    if (!entry) return 0;
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return Guarded(0, [&] { return RunPropertyDialog(record, nullptr, false); });
}

int VELMORA_CALL Qx3DString_PropertyDialog3(LogoRecord* record, InitValues* init, int autoAccept) {
    ExportEntry entry;
    if (!entry) return 0;
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = autoAccept;
    return Guarded(0, [&] { return RunPropertyDialog(record, init, true); });
}

int VELMORA_CALL Qx3DString_PropertyDialog4(LogoRecord* record, QuickParam* quick, int quickMode) {
    ExportEntry entry;
    if (!entry) return 0;
    ModuleStateScope scope;
    DialogMode = 1;
    ErrorCode = 0;
    AutoAccept = quickMode;
    if (!quickMode) {
        // The dialog with the host's initial values; it never closes itself.
        return Guarded(0, [&] {
            InitValues copy;
            VmDefaultInitValues(&copy);
            if (quick) copy = quick->Init;
            return RunPropertyDialog(record, &copy, true);
        });
    }
    if (!record || !quick) return 0;
    const bool rendered = Guarded(false, [&] {
        ExecEffect2 exec;
        exec.PrepareQuickRender(quick, record);
        exec.RunEffect();
        ReleaseQuickCanvas();
        return true;
    });
    if (!rendered) ReleaseQuickCanvas();  // a render that failed midway hands out nothing
    quick->Width = rendered ? QuickWidth : 0;
    quick->Height = rendered ? QuickHeight : 0;
    quick->Pixels = rendered ? QuickPixels : nullptr;
    return quick->Pixels ? 1 : 0;
}

void* VELMORA_CALL Qx3DString_GetImage(LogoRecord* record, int* width, int* height) {
    ExportEntry entry;
    if (!entry) return nullptr;
    ModuleStateScope scope;
    ErrorCode = 0;
    if (!record) return nullptr;
    WaitCursor wait;
    return Guarded<void*>(nullptr, [&]() -> void* {
        std::unique_ptr<SharedRenderStateScope> nested;
        if (g_dialogDepth > 0) nested.reset(new SharedRenderStateScope);
        const int stripWidth = StripWidth, stripHeight = StripHeight;
        PresetDlg dlg;
        StripWidth = stripWidth;  // a running strip keeps its minimum
        StripHeight = stripHeight;
        ReleaseRendering release{dlg};
        dlg.SetHostRecord(record);
        dlg.BuildFolderPaths();
        dlg.PrepareRendering();
        PresetDlg::SetHostRender(1);
        dlg.RenderEnabled = 1;
        dlg.UpdatePreview(1);
        if (!record->Data || !ResultImage) return nullptr;
        int w = ResultImage->Width, h = ResultImage->Height;
        int fw = w, fh = h;
        FitIntoBox(w, h, record->BoxWidth, record->BoxHeight, &fw, &fh);
        if (fw != w || fh != h) {
            // An image that could not be made to fit the box is no image for this host.
            std::unique_ptr<Image32> scaled = StretchImageHook ? StretchImageHook(*ResultImage, fw, fh) : nullptr;
            if (!scaled) return nullptr;
            delete ResultImage;
            ResultImage = scaled.release();
        }
        w = ResultImage->Width;
        h = ResultImage->Height;
        const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
        void* result = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
        if (!result) return nullptr;
        BitmapToPixels(ResultImage, static_cast<uint8_t*>(result), w, h);
        if (width) *width = w;
        if (height) *height = h;
        return result;
    });
}

}  // extern "C"
