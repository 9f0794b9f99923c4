// The fill page of the main dialog: plain colour, texture image or gradient, each with a pane of
// its own placed over one spot, the pane of the current fill kind shown. The page is made with
// the other pages and never shown; the colour pane's chooser stands behind the palette's colour
// button, and the gradient pane reads the gradient files at every start and writes them at every
// close.
#pragma once
#include <windows.h>

#include "controls/qx_my_picture_win.h"
#include "dialogs/preset_page_win.h"
#include "framework/win/controls.h"
#include "host/gradation.h"

class paramColorDlg;
class paramTextureDlg;
class paramGradDlg;

class presetColDlg : public PresetPage {
public:
    enum { IDD = 11021 };
    explicit presetColDlg(PresetDlg* owner);
    ~presetColDlg() override;

    void Refresh() override;
    void OnColorRadio();
    void OnTextureRadio();
    void OnGradationRadio();
    // The texture pane's file dialog filter index; 6 (all images) without the pane.
    void SetTextureFilterIndex(int index);
    int GetTextureFilterIndex() const;

    paramColorDlg* ColorPane = nullptr;
    paramTextureDlg* TexturePane = nullptr;
    paramGradDlg* GradationPane = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetRadios();
    // Colour (0) or gradient (2) fill: the parameters' fill flags, its pane, a preview update.
    void SelectPlainFill(int kind);
    // Shows the pane of fill kind `kind` and hides the other two.
    void ShowPane(int kind);
    void DestroyPanes();
};

class paramColorDlg : public PresetPage {
public:
    enum { IDD = 11018 };
    explicit paramColorDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    ~paramColorDlg() override;

    void Refresh() override;
    // Asks for the text colour (the host's chooser, with this pane's window, else the standard
    // dialog); true when one was chosen: the parameters then hold it and the swatch shows it.
    bool OnColor();
    void ShowColor(COLORREF colour);

    CButton ColorButton;
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnColorButton() { OnColor(); }
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class paramTextureDlg : public PresetPage {
public:
    enum { IDD = 11017 };
    explicit paramTextureDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}

    void Refresh() override;
    // The parameters take TextureFilePath as their texture; 1 when it loaded.
    int LoadTexture();
    // What the browse gave.
    enum BrowseResult { NothingChosen = 0, Loaded = 1, ChosenButUnreadable = -1 };
    // Asks for a texture file (the host's chooser, else the system's file dialog) and loads it;
    // a file that does not load is reported and the fill falls back to colour.
    BrowseResult OnBrowse();
    void ShowTexturePreview();
    void SetFilterIndex(int index) { FilterIndex = index; }
    int GetFilterIndex() const { return FilterIndex; }

    QxMyPicture Preview;
    CSliderCtrl Slider;
    int FilterIndex = 6;
    int FileChosen = 0;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnBrowseButton() { OnBrowse(); }
    DECLARE_MESSAGE_MAP()
};
