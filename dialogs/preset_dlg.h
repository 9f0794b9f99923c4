// The main property dialog's window-less part: the host's record, the parameters being edited or
// rendered, the listed presets, and the render driver (prepare the layers and fill, fit the text
// size, release everything afterwards). The image export uses it without a window; the dialog
// itself (dialogs/preset_dlg_win.h) adds the window, its controls and pages.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/image32.h"
#include "framework/wstring.h"
#include "host/exec_effect.h"
#include "host/preset_library.h"

struct LogoRecord;
struct InitValues;

class PresetDlgCore : public ExecEffect2 {
public:
    // DialogMode = 1, SelectedKindId = -1, EditPending = 0, HostRender = 0, RenderEnabled = 0.
    PresetDlgCore();
    virtual ~PresetDlgCore();
    PresetDlgCore(const PresetDlgCore&) = delete;
    PresetDlgCore& operator=(const PresetDlgCore&) = delete;

    void SetHostRecord(LogoRecord* record) { HostRecord = record; }
    void SetHostRecordAndInitValues(LogoRecord* record, InitValues* init) {
        HostRecord = record;
        HostInitValues = init;
    }
    // The folder paths from the library's file and the user's application-data folder (Win32).
    void BuildFolderPaths();
    // The process-wide HostRender flag; the image export sets 1.
    static void SetHostRender(int value);
    // Frees the gradient the parameters own.
    void ReleaseParams() { Param.ReleaseGradation(); }

    // ---- Render driver ----
    // Decodes the host's data block (failure: ErrorCode -100 and, while DialogMode is set, the
    // load-failure notice), settles the maximum logo size, makes the layers and the fill texture.
    void PrepareRendering();
    // Renders the parameters with the fit loop and shows the result; force 0 renders only when
    // the parameters differ from the last rendered ones. The parameters' own size is kept.
    void UpdatePreview(int force);
    // Param.Size = the estimated size that fits (settles IniTextSize and the maximum logo size).
    void FitTextSize();
    // The settings file's text size is read once per process (again when the settings reader or
    // the data folder changes); this forgets it, so the next fit reads it afresh (tests).
    static void ForgetSettingsTextSize();
    int MeasureWidestLine(const WString& text, int* widest) const;
    // Rebuilds FillTexture for the current fill (after a preset was applied).
    void ReloadFillTexture();
    // Frees the render state: fill texture, the preview's pictures, layers, result, the dialog's
    // own render objects, the preset entries, last rendered parameters, the user gradient list
    // and the preset order.
    void ReleaseResources();
    void ClearPresetEntries() { PresetEntries.clear(); }
    // The look of preset `index` over the parameters, keeping the text and typography, and the
    // fill texture rebuilt for it; nothing for an index outside the entries.
    int ApplyPreset(int index);
    void EnableSendButtons(int enable);
    int HasVisibleText() const;

    LogoRecord* HostRecord = nullptr;        // not owned
    InitValues* HostInitValues = nullptr;    // not owned
    int32_t PreviewEnabled = 1;
    int32_t UpdateRunning = 0;
    int32_t IniTextSize = 0;
    int32_t HostDataLoaded = 0;
    std::vector<WString> PresetOrder;
    PresetEntryList PresetEntries;
    int LastFitRenders = 0;  // renders the last preview update took (benchmarks report it)
    // Preview updates asked for so far and the force of the last one (tests read them).
    int PreviewRequests = 0;
    int LastPreviewForce = -1;

protected:
    // Where the preview picture, the send buttons and the dialog's own objects join in; the
    // window-less dialog has none.
    virtual void ClearPreviewImage() {}
    virtual void SetPreviewImage(const Image32&) {}
    virtual void ReleasePreviewImages() {}
    virtual void ReleaseDialogObjects() {}
    virtual bool HasSendButtons() const { return false; }
    virtual void SetSendButtonsEnabled(int) {}
};

// The texture file the fill page last chose (or the parameters' texture path at start-up).
WString& TextureFilePath();

// Sets aside the process-wide state a running dialog renders with (layers, fill texture, result,
// maximum logo size, the rock texture, the render and edit flags, the listed kind, the user
// gradients) for a call
// nested in its message loop, such as a host asking for an image from inside a chooser, and puts
// it back when the nested call is over; what the nested call made is freed.
class SharedRenderStateScope {
public:
    SharedRenderStateScope();
    ~SharedRenderStateScope();
    SharedRenderStateScope(const SharedRenderStateScope&) = delete;
    SharedRenderStateScope& operator=(const SharedRenderStateScope&) = delete;

private:
    struct Saved;
    Saved* saved_;
};
