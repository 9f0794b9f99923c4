/*
 * Carries a logo through a render session without needing a window: the host's block is decoded
 * into Param, layers and fill are made, and UpdatePreview fits the text size and hands the picture
 * to virtual hooks that are empty here. PrepareRendering belongs before the first update, and
 * ReleaseResources ends the session. Layers, fill, result, size limits and several flags are
 * shared by the whole process, so a session nested in another has to run inside a
 * SharedRenderStateScope.
 */
#include "dialogs/preset_dlg.h"

#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "effects/text_rock.h"
#include "host/folders.h"
#include "host/gradation_files.h"
#include "host/host_state.h"
#include "host/settings.h"
#include "host/velmora2.h"

namespace {

// Puts a value back on every way out of a scope.
template <class T>
struct Restore {
    T& ref;
    T value;
    Restore(T& r, T v) : ref(r), value(v) {}
    ~Restore() { ref = value; }
};

// The settings file's text size, read once per process: the file is read-only data, and reading
// it costs about half a millisecond per image. Read again when the settings come from elsewhere
// (another reader or data folder).
struct TextSizeCache {
    bool Read = false;
    OpenSettingsFn Hook = nullptr;
    WString File;
    int32_t Size = 0;  // any number the file gives, 0 and below included
};
TextSizeCache& SettingsTextSizeCache() {
    static TextSizeCache cache;
    return cache;
}

int32_t SettingsTextSize() {
    TextSizeCache& cache = SettingsTextSizeCache();
    WString file = SettingsFile();
    // Read is a flag of its own because a size of 0 or below is a valid cached answer and cannot
    // mean that nothing was read yet.
    if (!cache.Read || cache.Hook != OpenSettingsHook || cache.File != file) {
        std::unique_ptr<ProfileSource> settings = OpenSettings();
        cache.Size = ReadIniTextSize(*settings);
        cache.Read = true;
        cache.Hook = OpenSettingsHook;
        cache.File = file;
    }
    return cache.Size;
}

}  // namespace

#ifdef _WIN32
void PresetDlgCore::BuildFolderPaths() { ::BuildFolderPaths(); }
#endif

void PresetDlgCore::ForgetSettingsTextSize() { SettingsTextSizeCache() = TextSizeCache(); }

// DialogMode, SelectedKindId, EditPending and HostRender are process-wide, so constructing a
// second core resets them under the first; a nested caller has to open its SharedRenderStateScope
// before this runs.
PresetDlgCore::PresetDlgCore() {
    DialogMode = 1;
    SelectedKindId = -1;
    EditPending = 0;
    HostRender = 0;
    RenderEnabled = 0;
}

PresetDlgCore::~PresetDlgCore() {
    delete LastRendered;
    LastRendered = nullptr;
}

void PresetDlgCore::SetHostRender(int value) { HostRender = value; }

void PresetDlgCore::PrepareRendering() {
    if (HostRecord && HostRecord->Data) {
        const void* block = HostRecord->Data;
        if (LoadFromLogoData(block, LogoBlockAvailable(block), HostRecord->BackgroundColor)) {
            HostDataLoaded = 1;
        } else {
            ErrorCode = kErrorUndecodable;
            if (DialogMode && LoadFailedNoticeHook) LoadFailedNoticeHook();
        }
    }
    // A failed decode does not stop here: layers and fill are still made, from the parameters as
    // they stand.
    SettleMaxLogoSize();
    MakeRenderLayers();
    // A new render session reads its texture file afresh.
    ReleaseTextureCache();
    FreeFillTexture();
    if (Param.FillKind == 1)
        LoadTextureImage(Param.TexturePath, &Param, 0, 0);
    else if (Param.FillKind == 2 && Param.Gradation)
        LoadGradientSample(Param);
}

void PresetDlgCore::UpdatePreview(int force) {
    // Counted before the early returns, so this tells requests and not renders.
    ++PreviewRequests;
    LastPreviewForce = force;
    if (!PreviewEnabled || UpdateRunning) return;
    if (!force && (!LastRendered || !LastRendered->Differs(Param))) return;
    UpdateRunning = 1;
    {
        // Leaving the block clears the flag even when a render throws; without that every later
        // request would be refused.
        Restore<int32_t> running(UpdateRunning, 0);
        EnableSendButtons(0);
        if (!HasVisibleText()) {
            ClearPreviewImage();
        } else {
            delete LastRendered;
            LastRendered = nullptr;
            // FitTextSize and each trial of the fit loop overwrite Param.Size; the user's own size
            // comes back when this scope ends.
            Restore<int32_t> size(Param.Size, Param.Size);
            FitTextSize();
            LastRendered = new EffectParam(Param);
            FitOutcome fit = RunFitLoop(
                Param.Size, maxWidth, maxHeight,
                [this](int s) -> const Image32* {
                    Param.Size = s;
                    RunEffect();
                    CropToInk();
                    return ResultImage;
                },
                [this] { return InkSize{InkWidth, InkHeight}; });
            LastFitRenders = fit.Renders;
            if (fit.Result)
                SetPreviewImage(*fit.Result);
            else
                ClearPreviewImage();
        }
        if (EditPending == 0) EnableSendButtons(1);
    }
}

void PresetDlgCore::FitTextSize() {
    if (IniTextSize <= 0) IniTextSize = SettingsTextSize();
    SettleMaxLogoSize();
    Param.Size = EstimateFitSize(Param, IniTextSize, maxWidth);
}

int PresetDlgCore::MeasureWidestLine(const WString& text, int* widest) const {
    return ::MeasureWidestLine(text, IniTextSize, widest);
}

void PresetDlgCore::ReloadFillTexture() {
    if (Param.FillKind == 1)
        LoadTextureImage(Param.TexturePath, &Param, 0, 0);
    else if (Param.FillKind == 2 && Param.Gradation)
        LoadGradientSample(Param);
}

// Releases through virtual hooks, so it has to be called while the derived dialog still exists;
// from this class's destructor just the empty versions would run.
void PresetDlgCore::ReleaseResources() {
    FreeFillTexture();
    ReleaseTextureCache();
    ReleasePreviewImages();
    FreeRenderLayers();
    ReleaseDialogObjects();
    ClearPresetEntries();
    delete LastRendered;
    LastRendered = nullptr;
    UserGradients().Clear();
    PresetOrder.clear();
}

int PresetDlgCore::ApplyPreset(int index) {
    return ::ApplyPreset(Param, PresetEntries, index, [this] { ReloadFillTexture(); });
}

WString& TextureFilePath() {
    static WString path;
    return path;
}

struct SharedRenderStateScope::Saved {
    Image32* Output;
    Image32* Text;
    Image32* Shadow;
    Image32* Fill;
    Image32* Result;
    const Image32* Rock;
    int MaxWidth, MaxHeight;
    int32_t EditPending, HostRender, RenderBusy, DialogMode, SelectedKindId;
    GradationGroup UserGradients;
};

// The braces fill Saved by position, and the first five fields share the type Image32*, so a
// changed field order would compile and swap layers silently.
SharedRenderStateScope::SharedRenderStateScope()
    : saved_(new Saved{OutputLayer, TextLayer, ShadowLayer, FillTexture, ResultImage, RockTexture, maxWidth, maxHeight,
                       EditPending, HostRender, RenderBusy, DialogMode, SelectedKindId, GradationGroup()}) {
    saved_->UserGradients = std::move(UserGradients());
    UserGradients() = GradationGroup();
    // With the pointers cleared, freeing layers or fill in the nested call cannot reach the
    // dialog's images. maxWidth and maxHeight are left as the nested call's starting values.
    OutputLayer = TextLayer = ShadowLayer = FillTexture = ResultImage = nullptr;
    RockTexture = nullptr;  // the rock page's texture is of the dialog's logo, not the nested one's
    RenderBusy = 0;
}

SharedRenderStateScope::~SharedRenderStateScope() {
    // What the nested call made is freed while the pointers still refer to it; after the
    // assignments below the same calls would free the dialog's layers.
    FreeFillTexture();
    FreeRenderLayers();
    OutputLayer = saved_->Output;
    TextLayer = saved_->Text;
    ShadowLayer = saved_->Shadow;
    FillTexture = saved_->Fill;
    ResultImage = saved_->Result;
    RockTexture = saved_->Rock;
    maxWidth = saved_->MaxWidth;
    maxHeight = saved_->MaxHeight;
    EditPending = saved_->EditPending;
    HostRender = saved_->HostRender;
    RenderBusy = saved_->RenderBusy;
    DialogMode = saved_->DialogMode;
    SelectedKindId = saved_->SelectedKindId;
    UserGradients() = std::move(saved_->UserGradients);
    delete saved_;
}

void PresetDlgCore::EnableSendButtons(int enable) {
    if (!HasSendButtons()) return;
    // A request to disable passes as it is; a request to enable is turned down when the text is
    // empty or shows nothing.
    if (Param.Text.IsEmpty() || !HasVisibleText()) enable = 0;
    SetSendButtonsEnabled(enable);
}

int PresetDlgCore::HasVisibleText() const { return ::HasVisibleText(Param.Text); }
