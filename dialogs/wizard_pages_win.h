// The wizard's eight pages, child dialogs of EditDlg that write its parameters directly and ask it
// for a preview update after each change. They read the parameters once, when they are made.
// No page ends itself: Enter and Esc are swallowed (the text page lets Enter reach its text box),
// and on the cut-out page, which keeps the dialog keys, they press Next and Cancel.
#pragma once
#include <windows.h>

#include <vector>

#include "controls/my_combo_box_win.h"
#include "controls/my_list_box_win.h"
#include "controls/qx_my_picture_win.h"
#include "dialogs/page_controls_win.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "host/choice_item.h"

class EditDlg;
class EffectParam;

class WizardPage : public CDialog {
public:
    explicit WizardPage(UINT templateId) : CDialog(templateId, nullptr) {}

    // The wizard holding the page, through its parent window; null while it has none.
    EditDlg* Wizard() const;

protected:
    enum class Keys { SwallowEnterAndEsc, SwallowEsc, DialogKeys };
    Keys KeyRule = Keys::SwallowEnterAndEsc;

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    EffectParam* Params() const;
    void Update(int force) const;
    // A colour button's click through the host's chooser when its record has one; true when
    // `field` changed (it is then on the button).
    bool PickColour(const CButton& button, ButtonSwatch& swatch, uint32_t& field);
    // A trackbar's WM_HSCROLL by the rule's steps; the preview is updated (forced) when the field
    // changed. The caller ends with Default().
    bool Slide(HWND bar, const SliderRule& rule, UINT code, UINT thumb, int32_t& field);
    bool Slide(HWND bar, const SliderRule& rule, UINT code, UINT thumb, float& field);
    // Range and position, and the control's own keyboard steps made the rule's, so what it shows
    // is what the field holds.
    static void InitSlider(CSliderCtrl& slider, const SliderRule& rule, int pos);
    static void CheckRadio(CButton& button, bool on) { button.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }
    static int Checked(const CButton& button) { return button.GetCheck() == BST_CHECKED ? 1 : 0; }
};

class EditTextDlg : public WizardPage {
public:
    enum { IDD = 11003 };
    EditTextDlg();
    ~EditTextDlg() override;

    // What the wizard puts in after every page is made: the text (its change handler runs, as the
    // box reports no text a program sets) and the size.
    void SetText(const WString& text);
    void SetSize(int size);
    void FillFontList();
    void AddFace(const WString& face, int charset) { FaceList.push_back(new ChoiceItem(face, charset)); }
    void SelectSizeRow();

    CComboBox KindCombo;     // 11003
    CEdit TextEdit;          // 1003
    MyComboBox FontCombo;    // 11001
    CComboBox SizeCombo;     // 1068
    CEdit SizeEdit;          // 1069
    CSpinButtonCtrl SizeSpin;  // 1116
    CButton ItalicCheck;     // 11023
    CButton BoldCheck;       // 11024
    CComboBox AlignCombo;    // 11025
    std::vector<ChoiceItem*> FaceList;  // owned: face name, charset
    int ItemHeight = 18;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnKindChange();
    void OnTextChange();
    void OnFontChange();
    void OnSizeChoice();
    void OnSizeEditChange();
    void OnItalic();
    void OnBold();
    void OnAlignment();
    void OnVScroll(UINT code, UINT pos, HWND bar);
    void OnDestroy();
    void OnClose();
    DECLARE_MESSAGE_MAP()
};

class EditShadowDlg : public WizardPage {
public:
    enum { IDD = 11004 };
    EditShadowDlg() : WizardPage(IDD) {}
    void ShowColor();
    void EnableShadowControls();

    CButton NoneRadio, ClearRadio, BlurredRadio;  // 11034, 11006, 11007
    CSliderCtrl DistanceSlider;  // 11008
    CComboBox DirectionCombo;    // 11009
    CButton ColorButton;         // 11017
    CSliderCtrl AlphaSlider;     // 11035
    ButtonSwatch SwatchBitmap;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnType(UINT id);
    void OnDirection();
    void OnColor();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};

class EditColorDlg : public WizardPage {
public:
    enum { IDD = 11005 };
    EditColorDlg() : WizardPage(IDD) {}
    void ShowColor();

    CButton ColorRadio, TextureRadio, GradientRadio;  // 11010, 11011, 11013
    CButton ColorButton;  // 11017, hidden
    QxMyPicture Preview;  // over 11020, hidden
    MyListBoxG GradientList;  // 11028, hidden
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnColorRadio();
    void OnTextureRadio();
    void OnGradientRadio();
    void OnDestroy();
    // The radios show the fill the parameters hold.
    void ShowFillKind();
    DECLARE_MESSAGE_MAP()
};

// What the edge and double-edge pages share: the join radios and the width slider.
class WizardEdgePage : public WizardPage {
public:
    WizardEdgePage(UINT templateId, int widthSliderId) : WizardPage(templateId), widthSliderId_(widthSliderId) {}

    CButton RoundRadio, SquareRadio;  // 11054, 11055
    CSliderCtrl WidthSlider;

protected:
    void DoDataExchange(DataExchange* dx) override;
    // The radios and the slider from the parameters.
    void ShowJoinAndWidth();
    void OnJoin(UINT id);
    // The width slider's scroll; false for another bar.
    bool SlideWidth(HWND bar, UINT code, UINT pos);
    DECLARE_MESSAGE_MAP()

private:
    int widthSliderId_;
};

class EditEdgeDlg : public WizardEdgePage {
public:
    enum { IDD = 11006 };
    EditEdgeDlg() : WizardEdgePage(IDD, 11030) {}
    void ShowColor();

    CButton ColorButton;      // 11017
    CButton RaisedCheck;      // 11045
    ButtonSwatch Swatch;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnColor();
    void OnRaised();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};

class EditReliefDlg : public WizardPage {
public:
    enum { IDD = 11012 };
    EditReliefDlg() : WizardPage(IDD) {}

    CSliderCtrl LightSlider;      // 11033: ReliefLight
    CComboBox DirectionCombo;     // 11009: ReliefDirection

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDirection();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};

class EditEdge2Dlg : public WizardEdgePage {
public:
    enum { IDD = 11013 };
    EditEdge2Dlg() : WizardEdgePage(IDD, 11008) {}
    void ShowColor(int id, COLORREF colour);
    void EnableDoubleLine();
    void EnableEdgeColor();

    CButton ColorButton;        // 11051
    CButton TextColorCheck;     // 11053
    CButton DoubleLineCheck;    // 11048
    CButton Color2Button;       // 11047
    CSliderCtrl RatioSlider;    // 11009
    ButtonSwatch Swatch, Swatch2;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnColor();
    void OnColor2();
    void OnTextColor();
    void OnDoubleLine();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};

class EditSolidDlg : public WizardPage {
public:
    enum { IDD = 11014 };
    EditSolidDlg() : WizardPage(IDD) {}

    CComboBox LightCombo;        // 11041: Extra[2]
    CSliderCtrl ViewSlider;      // 11042: Extra[0]
    CSliderCtrl ThicknessSlider; // 11043: Extra[1]

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnLight();
    void OnHScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()
};

class EditCutoutDlg : public WizardPage {
public:
    enum { IDD = 11015 };
    EditCutoutDlg() : WizardPage(IDD) { KeyRule = Keys::DialogKeys; }
    void ShowColor();

    CButton ColorButton;  // 11017
    ButtonSwatch SwatchBitmap;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The page's dialog keys: Enter presses Next, Esc Cancel.
    void OnOK() override;
    void OnCancel() override;
    void OnColor();
    DECLARE_MESSAGE_MAP()
};
