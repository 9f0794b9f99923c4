/*
 * Runs the fill page: three radio buttons choose colour, texture or gradient, and one of three
 * panes laid over the same spot is shown. A choice writes the use flags and FillKind into the
 * owner's parameters, then asks for a new preview. Choosing a texture can fail, so that path keeps
 * a copy of the parameters and puts it back. File dialogs and message boxes run message loops
 * during which the page may go away; the texture code therefore holds AliveFlag and tests it
 * before touching members again. Page and pane share FillTexture and TextureFilePath().
 */
#include "dialogs/fill_page_win.h"

#include "controls/redraw_win.h"
#include "controls/screen_scale.h"
#include "dialogs/gradient_pane_win.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "framework/win/common_dialogs.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/velmora2.h"

namespace {

WString TextureUnreadableMessage(const WString& path) { return FormatResourceString(5005, PathFileName(path)); }

}  // namespace

// ---- The page ----

BEGIN_MESSAGE_MAP(presetColDlg, PresetPage)
    ON_BN_CLICKED(11010, OnColorRadio)
    ON_BN_CLICKED(11011, OnTextureRadio)
    ON_BN_CLICKED(11013, OnGradationRadio)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

presetColDlg::presetColDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}

// The panes go first. DestroyPanes clears its pointers, so the second call, made by OnDestroy
// while the window goes, finds nothing left to delete.
presetColDlg::~presetColDlg() {
    DestroyPanes();
    if (m_hWnd) DestroyWindow();
}

namespace {

// A pane made over the placeholder's corner; none when its template cannot be made (the page
// goes on without it).
template <class Pane>
Pane* MakePane(PresetDlg* owner, CWnd* page, const RECT& place, bool shown) {
    Pane* pane = new Pane(owner);
    if (!pane->Create(pane->TemplateId(), page)) {
        delete pane;
        return nullptr;
    }
    // The corner is already in the page's client pixels; only the size is scaled for the DPI.
    pane->MoveWindow(place.left, place.top, ScaleDpi(478), ScaleDpi(130), TRUE);
    pane->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    return pane;
}

}  // namespace

// All three panes are made at once and stay until the page goes, so switching only shows and hides
// them. Without a placeholder they land in the page's top left corner.
BOOL presetColDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    SetRadios();
    RECT place{};
    if (HWND placeholder = GetDlgItem(11068)) {
        ::GetWindowRect(placeholder, &place);
        ScreenToClient(&place);
        ::ShowWindow(placeholder, SW_HIDE);
    }
    const int kind = Owner ? Owner->Param.FillKind : 0;
    ColorPane = MakePane<paramColorDlg>(Owner, this, place, kind == 0);
    TexturePane = MakePane<paramTextureDlg>(Owner, this, place, kind == 1);
    GradationPane = MakePane<paramGradDlg>(Owner, this, place, kind == 2);
    return TRUE;
}

// Reads the parameters, not the buttons, so it also takes back a click whose choice did not go
// through.
void presetColDlg::SetRadios() {
    const int kind = Owner ? Owner->Param.FillKind : 0;
    CheckDlgButton(m_hWnd, 11010, kind == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, 11011, kind == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, 11013, kind == 2 ? BST_CHECKED : BST_UNCHECKED);
}

void presetColDlg::ShowPane(int kind) {
    PresetPage* panes[3] = {ColorPane, TexturePane, GradationPane};
    for (int i = 0; i < 3; ++i)
        if (panes[i] && panes[i]->m_hWnd) panes[i]->ShowWindow(i == kind ? SW_SHOW : SW_HIDE);
}

// Meant for kinds 0 and 2, which need no file. Kind 2, for example, sets UseColor 0, UseTexture 0
// and UseGradation 1.
void presetColDlg::SelectPlainFill(int kind) {
    if (!Owner) return;
    EffectParam& p = Owner->Param;
    p.UseColor = kind == 0;
    p.UseTexture = 0;
    p.UseGradation = kind == 2;
    p.FillKind = kind;
    ShowPane(kind);
    Owner->UpdatePreview(0);
}

// Neither the gradient nor FillTexture changes until a gradient is applied.
void presetColDlg::OnColorRadio() { SelectPlainFill(0); }
void presetColDlg::OnGradationRadio() { SelectPlainFill(2); }

// A fill that already is a texture is kept as it is. Otherwise the known path is loaded, or the
// user is asked for a file. If no texture results, the parameters, the radios and the fill's
// texture go back to what they were.
void presetColDlg::OnTextureRadio() {
    if (!Owner || IsDlgButtonChecked(m_hWnd, 11011) != BST_CHECKED) return;
    if (!TexturePane) {  // no pane to load or choose a texture with: the fill stays
        SetRadios();
        return;
    }
    const std::shared_ptr<const bool> alive = AliveFlag();
    EffectParam& p = Owner->Param;
    // A full copy is needed, because LoadTexture overwrites both paths and FillKind even when the
    // load fails.
    const EffectParam kept(p);
    p.UseColor = 0;
    p.UseTexture = 1;
    p.UseGradation = 0;
    // Assumed for the paths that load without asking; OnBrowse sets it to 0 itself and back to 1
    // once a file was chosen.
    TexturePane->FileChosen = 1;
    // Whether a texture is there goes by what the loads said: a gradient's sample in FillTexture
    // is no texture.
    bool loaded = p.FillKind == 1 && FillTexture;
    bool reported = false;  // a browse that chose an unreadable file has said so itself
    if (p.FillKind != 1) {
        auto browse = [&] {
            const paramTextureDlg::BrowseResult r = TexturePane->OnBrowse();
            loaded = r == paramTextureDlg::Loaded;
            reported = r == paramTextureDlg::ChosenButUnreadable;
        };
        if (FillTexture && !TextureFilePath().IsEmpty()) {
            // Takes the path from the parameters, since the shared one may still name another
            // file.
            TextureFilePath() = p.TexturePath;
            loaded = TexturePane->LoadTexture() != 0;
        } else if (!TextureFilePath().IsEmpty()) {
            loaded = TexturePane->LoadTexture() != 0;
            // Only this branch falls back to browsing when the known file cannot be read.
            if (!loaded && *alive) browse();
        } else {
            browse();
        }
        // p refers into the owner and the radios belong to the page, so nothing may be touched
        // once the page is gone.
        if (!*alive) return;
        if (!loaded) {
            // A cancelled browse leaves FileChosen at 0 and stays silent, and an unreadable choice
            // was already reported, so the user sees at most one message.
            if (TexturePane->FileChosen && !reported)
                AppMessageBox(m_hWnd, TextureUnreadableMessage(p.TexturePath), MB_OK);
            if (!*alive) return;
            p.Assign(kept);
            Owner->ReloadFillTexture();  // the failed load may have freed the fill's own texture
            SetRadios();
            return;
        }
    }
    if (loaded && TexturePane->FileChosen) {
        p.FillKind = 1;
        ShowPane(1);
    } else {
        // Reached when the fill already was a texture but no image is there: the flags set above
        // are taken back.
        p.Assign(kept);
        SetRadios();
    }
    Owner->UpdatePreview(0);
}

void presetColDlg::Refresh() {
    if (!Owner) return;
    // Must come before the switch: OnTextureRadio returns at once unless its radio is checked.
    SetRadios();
    if (ColorPane) ColorPane->Refresh();
    if (TexturePane) TexturePane->Refresh();
    if (GradationPane) GradationPane->Refresh();
    switch (Owner->Param.FillKind) {
    case 0: OnColorRadio(); break;
    case 1: OnTextureRadio(); break;
    case 2: OnGradationRadio(); break;
    default: break;
    }
}

void presetColDlg::SetTextureFilterIndex(int index) {
    if (TexturePane) TexturePane->SetFilterIndex(index);
}

// Without a texture pane the answer is 6, whatever was passed to SetTextureFilterIndex.
int presetColDlg::GetTextureFilterIndex() const { return TexturePane ? TexturePane->GetFilterIndex() : 6; }

namespace {

template <class Pane>
void DestroyPane(Pane*& pane) {
    // Takes the pointer by reference and clears it, so a second call for the same pane does
    // nothing.
    if (!pane) return;
    pane->DestroyWindow();
    delete pane;
    pane = nullptr;
}

}  // namespace

void presetColDlg::DestroyPanes() {
    DestroyPane(ColorPane);
    DestroyPane(TexturePane);
    DestroyPane(GradationPane);
}

// WM_DESTROY reaches a window before its children are destroyed, so the panes' windows still exist
// here and can be taken down together with their objects.
void presetColDlg::OnDestroy() {
    Default();
    DestroyPanes();
}

// ---- The colour pane ----

BEGIN_MESSAGE_MAP(paramColorDlg, PresetPage)
    ON_BN_CLICKED(11017, OnColorButton)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

paramColorDlg::~paramColorDlg() {
    // Destroying the window while the object is still whole lets WM_DESTROY reach OnDestroy, which
    // frees the swatch.
    if (m_hWnd) DestroyWindow();
}

void paramColorDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11017, ColorButton);
}

BOOL paramColorDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    if (Owner) ShowColor(Owner->Param.TextColor);
    return TRUE;
}

void paramColorDlg::ShowColor(COLORREF colour) {
    if (ColorButton.m_hWnd) Swatch.Show(ColorButton, colour);
}

void paramColorDlg::Refresh() {
    if (Owner) ShowColor(Owner->Param.TextColor);
}

bool paramColorDlg::OnColor() {
    if (!Owner) return false;
    // The owner is held in a local because the colour dialog runs a message loop; after it, no
    // member of the pane is read.
    PresetDlg* owner = Owner;
    if (!ChooseButtonColour(owner->HostRecord, *this, ColorButton, Swatch, owner->Param.TextColor)) return false;
    owner->UpdatePreview(0);
    return true;
}

void paramColorDlg::OnDestroy() {
    Default();
    Swatch.Free(ColorButton);
}

// ---- The texture pane ----

BEGIN_MESSAGE_MAP(paramTextureDlg, PresetPage)
    ON_BN_CLICKED(11012, OnBrowseButton)
END_MESSAGE_MAP()

void paramTextureDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11020, Preview);
    DDX_Control(dx, 11046, Slider);
}

BOOL paramTextureDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    // DoDataExchange has bound Preview to the template's control, and that same control serves as
    // the placeholder here.
    Preview.CreateFromPlaceholder(&Preview);
    Preview.FillBackBuffer(GetSysColor(COLOR_BTNFACE));
    Preview.ClearImage();
    Preview.SetFitMode(1);
    Preview.SetStaticView(1);
    Slider.ShowWindow(SW_HIDE);
    if (FillTexture) ShowTexturePreview();
    return TRUE;
}

void paramTextureDlg::ShowTexturePreview() {
    // Without a usable size there is no texture to show, and the picture keeps its last image.
    if (FillTextureWidth() <= 0 || FillTextureHeight() <= 0) return;
    Preview.SetImage(FillTexture);  // the picture keeps a copy of its own
}

// Brings the shared path in line with the parameters but loads nothing: the preview shows
// FillTexture as it stands.
void paramTextureDlg::Refresh() {
    if (!Owner) return;
    TextureFilePath() = Owner->Param.TexturePath;
    ShowTexturePreview();
}

// The paths and FillKind are written before the load and stay written when it fails. Callers must
// undo them: OnTextureRadio restores its copy, OnBrowse clears them.
int paramTextureDlg::LoadTexture() {
    if (!Owner) return 0;
    EffectParam& p = Owner->Param;
    p.TexturePath = TextureFilePath();
    p.TexturePath2 = TextureFilePath();
    p.FillKind = 1;
    if (!LoadTextureImage(TextureFilePath(), &p, 0, 0)) return 0;
    ShowTexturePreview();
    return 1;
}

// FileChosen ends as 1 for a chosen file even if it could not be read; the result tells the two
// apart. A cancel leaves the shared path and the parameters untouched.
paramTextureDlg::BrowseResult paramTextureDlg::OnBrowse() {
    FileChosen = 0;
    if (!Owner) return NothingChosen;
    PresetDlg* owner = Owner;
    const std::shared_ptr<const bool> alive = AliveFlag();
    bool chosen = false;
    WString path;
    const LogoRecord* record = owner->HostRecord;
    if (record && record->FileChooser) {
        VmChar buffer[260] = {};
        VmChar filter[1] = {0};
        chosen = record->FileChooser(buffer, filter, m_hWnd, 1) != 0;
        buffer[259] = 0;  // the host's text is trusted no further than the buffer
        if (chosen) path = FromW(buffer);
    } else {
        CFileDialog dialog(TRUE, LoadResourceString(5003), TextureFilePath(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           LoadResourceString(5004), nullptr);
        dialog.SetFilterIndex(static_cast<DWORD>(FilterIndex));
        chosen = dialog.DoModal() == IDOK;
        if (chosen) path = dialog.GetPathName();
        // FilterIndex is a member, so it is stored only while the pane lives. It is kept after a
        // cancel too, and the next dialog opens with the same filter.
        if (*alive) FilterIndex = static_cast<int>(dialog.GetFilterIndex());
    }
    if (!*alive || !chosen) return NothingChosen;
    TextureFilePath() = path;
    BrowseResult result = Loaded;
    if (LoadTexture()) {
        ShowTexturePreview();
    } else {
        result = ChosenButUnreadable;
        AppMessageBox(m_hWnd, TextureUnreadableMessage(TextureFilePath()), MB_OK | MB_ICONERROR);
        if (!*alive) return result;
        EffectParam& p = owner->Param;
        // An unreadable file leaves no path behind, and the kind falls back to colour. When
        // OnTextureRadio started the browse, it then restores its own copy over this.
        p.TexturePath.Empty();
        p.TexturePath2.Empty();
        p.FillKind = 0;
    }
    owner->UpdatePreview(0);
    // The preview update is treated like the dialogs: the pane may be gone after it, so the result
    // is returned from a local.
    if (!*alive) return result;
    RedrawIfWindow(&Preview);
    FileChosen = 1;
    return result;
}
