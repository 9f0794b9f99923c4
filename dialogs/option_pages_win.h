// The main dialog's option pages: one child dialog per group of effect settings (shadow, solid
// 3D, relief, cut-out, edge, double edge, metal, emboss). Each writes fields of the main dialog's
// parameters directly and asks it for a preview update after every change; Refresh shows the
// parameters again without changing them and without a preview. The main dialog makes them all
// at start-up and never shows them in this build.
#pragma once
#include <windows.h>

#include "dialogs/preset_page_win.h"
#include "framework/win/controls.h"

class presetShadowDlg : public PresetPage {
public:
    enum { IDD = 11022 };
    explicit presetShadowDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}

    void Refresh() override;
    // Greys every control for kinds without a shadow (as if the type were 0), or enables the page.
    void EnablePage(int enable) override;
    void ShowColor(COLORREF colour) { Swatch.Show(ColorButton, colour); }
    void UpdateShadowControls() { UpdateShadowControls(ShadowTypeShown()); }

    CSliderCtrl BlurSlider;      // 11072
    CSliderCtrl DistanceSlider;  // 11008
    CSliderCtrl AlphaSlider;     // 11035
    CComboBox DirectionCombo;    // 11009
    CButton ColorButton;         // 11017
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnTypeNone() { OnType(0); }
    void OnTypeClear() { OnType(1); }
    void OnTypeBlurred() { OnType(2); }
    void OnDirection();
    void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    void OnType(int type);
    int ShadowTypeShown() const;
    void UpdateShadowControls(int type);
    int enabled_ = 1;
};

class presetSolidDlg : public PresetPage {
public:
    enum { IDD = 11023 };
    explicit presetSolidDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;

    CComboBox LightCombo;      // 11041
    CSliderCtrl ViewSlider;    // 11042
    CSliderCtrl DepthSlider;   // 11043

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() { Default(); }
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnLight();
    DECLARE_MESSAGE_MAP()
};

class presetReliefDlg : public PresetPage {
public:
    enum { IDD = 11024 };
    explicit presetReliefDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;

    CSliderCtrl LightSlider;     // 11033 "強さ：", ReliefLight
    CSliderCtrl StrengthSlider;  // 11034 "光の強さ：", ReliefStrength / 10
    CComboBox DirectionCombo;    // 11009

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() { Default(); }
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnDirection();
    DECLARE_MESSAGE_MAP()
};

class presetCutoutDlg : public PresetPage {
public:
    enum { IDD = 11025 };
    explicit presetCutoutDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;
    void ShowColor(COLORREF colour) { Swatch.Show(ColorButton, colour); }

    CButton ColorButton;  // 11017
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnColor();
    DECLARE_MESSAGE_MAP()
};

class presetEdgeDlg : public PresetPage {
public:
    enum { IDD = 11026 };
    explicit presetEdgeDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;
    void ShowColor(COLORREF colour) { Swatch.Show(ColorButton, colour); }

    CSliderCtrl WidthSlider;  // 11030
    CButton ColorButton;      // 11017
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnRound() { OnJoin(1); }
    void OnSquare() { OnJoin(2); }
    void OnRaised();
    void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    void OnJoin(int join);
};

class presetEdge2Dlg : public PresetPage {
public:
    enum { IDD = 11027 };
    explicit presetEdge2Dlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;
    // The swatch of colour button 11051 or 11047; nothing for another id.
    void ShowColor(int id, COLORREF colour);

    CSliderCtrl WidthSlider;  // 11008
    CSliderCtrl RatioSlider;  // 11009
    CButton ColorButton;      // 11051 EdgeColor
    CButton Color2Button;     // 11047 Edge2Color2
    ButtonSwatch Swatch, Swatch2;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    void OnRound() { OnJoin(1); }
    void OnSquare() { OnJoin(2); }
    void OnDoubleLine();
    void OnUseTextColor();
    void OnColor();
    void OnColor2();
    DECLARE_MESSAGE_MAP()

private:
    void OnJoin(int join);
    void UpdateEnabling();
};

class presetMetalDlg : public PresetPage {
public:
    enum { IDD = 11029 };
    explicit presetMetalDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() { Default(); }
    void OnMetal(UINT id);
    DECLARE_MESSAGE_MAP()
};

class presetEmbossDlg : public PresetPage {
public:
    enum { IDD = 11030 };
    explicit presetEmbossDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}
    void Refresh() override;

    CSliderCtrl StrengthSlider;  // 11033

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() { Default(); }
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};
