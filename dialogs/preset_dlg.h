// The main property dialog, as far as the image export uses it: built without a window, it holds
// the host's record and the parameters being rendered, and drives the render (prepare the
// layers and fill, fit the text size, release everything afterwards).
#pragma once
#include <cstdint>
#include <vector>

#include "framework/image32.h"
#include "framework/wstring.h"
#include "host/exec_effect.h"

struct LogoRecord;
struct InitValues;

class PresetDlg : public ExecEffect2 {
public:
    // DialogMode = 1, SelectedKindId = -1, EditPending = 0, HostRender = 0, RenderEnabled = 0.
    PresetDlg();
    virtual ~PresetDlg();
    PresetDlg(const PresetDlg&) = delete;
    PresetDlg& operator=(const PresetDlg&) = delete;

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
    // Frees the render state: fill texture, layers, result, last rendered parameters, the user
    // gradient list and the preset order.
    void ReleaseResources();
    void EnableSendButtons(int enable);
    int HasVisibleText() const;

    LogoRecord* HostRecord = nullptr;        // not owned
    InitValues* HostInitValues = nullptr;    // not owned
    int32_t PreviewEnabled = 1;
    int32_t UpdateRunning = 0;
    int32_t IniTextSize = 0;
    int32_t HostDataLoaded = 0;
    std::vector<WString> PresetOrder;
    int LastFitRenders = 0;  // renders the last preview update took (benchmarks report it)

protected:
    // Where the preview picture and the send buttons join in; the window-less dialog has none.
    virtual void ClearPreviewImage() {}
    virtual void SetPreviewImage(const Image32&) {}
    virtual bool HasSendButtons() const { return false; }
    virtual void SetSendButtonsEnabled(int) {}
};
