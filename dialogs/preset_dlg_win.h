// The main property dialog: a borderless, skinned strip docked under the host's window whose
// visible part is its text page. It holds the parameters being edited (its window-less part,
// PresetDlgCore), builds its pages, lists the presets, and ends with send (OK), close (cancel) or
// at once when the export asks for auto-accept. The image export uses it without a window.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/my_button_win.h"
#include "controls/my_combo_box_win.h"
#include "controls/my_font_select_win.h"
#include "controls/my_list_box_win.h"
#include "controls/qx_my_picture_win.h"
#include "dialogs/page_steps.h"
#include "dialogs/preset_dlg.h"
#include "dialogs/preset_page_win.h"
#include "framework/win/app.h"
#include "framework/win/controls.h"
#include "framework/win/dialog.h"
#include "host/choice_item.h"
#include "host/registry_rules.h"

// The strip's minimum size, ScaleDpi(481) x ScaleDpi(160) at the last construction; the docking
// sets the width from the owner.
extern int StripWidth;
extern int StripHeight;

class presetTextDlg;
class presetColDlg;

class PresetDlg : public CDialog, public PresetDlgCore {
public:
    enum { IDD = 11000 };

    explicit PresetDlg(CWnd* parent = nullptr);
    ~PresetDlg() override;

    // ---- Offered to the pages ----
    void OnOK() override;
    void OnCancelButton();
    void AddFace(const WString& face, int charset);
    void ClearFaceList();
    void SetPresetMark(int value);
    PresetPage* Page(int index) const { return index >= 0 && index < kPageCount ? Pages[index] : nullptr; }
    // The text page while it has a window.
    presetTextDlg* TextPage() const;
    // The fill page while it has a window.
    presetColDlg* FillPage() const;

    // ---- Registry, settings and folders ----
    int EnsureUserFolder();
    void LoadDialogSettings();
    void SaveDialogSettings(int cancelled);
    void LoadTextSettings();
    void SaveTextSettings();
    void ReadStartupSettings();
    // Rebuilds nothing: the presets of SelectedKindId are added to PresetEntries and PresetList.
    int ReloadPresetList();
    void LoadPresetDat();

    // ---- Pages and steps ----
    void CreatePages();
    void DestroyPages();
    // 1 when the kind has a page sequence and n is 0, 1 or 2; Step is then n.
    int SetStep(int n);
    void UpdateStepButtons();
    void OnBack();
    void OnNext();
    void ApplySelectedPreset();
    void OnKindChange();
    void SetPreviewEnabled(int enabled) { PreviewEnabled = enabled; }
    void SelectSizeChoice();
    void OnDetails();

    // ---- The strip ----
    void SetWindowShape();

    // Members in declaration order.
    QxMyPicture Preview;
    CEdit TextEdit;
    CComboBox SizeCombo;
    CEdit SizeEdit;
    CSpinButtonCtrl SizeSpin;
    MyListBox PresetList;
    MyComboBox FontCombo;
    HBRUSH ButtonFaceBrush = nullptr;
    int ComboItemHeight = 18;
    std::vector<ChoiceItem*> FaceList;
    int MarkTracking = 1;
    int Step = 0;
    PresetPage* Pages[kPageCount] = {};
    HFONT KindComboFont = nullptr;
    int HitZone = 0;
    int Resizing = 0;
    RECT ResizeStartRect{};
    MyButton SendButton;
    std::unique_ptr<Image32> CornerImages[4];
    CButton ShowAllCheck;
    CComboBox KindCombo;
    CButton OkButton, CancelButton, DetailsButton, SaveButton, ChangeButton;
    CButton ItalicCheck, BoldCheck;
    CEdit LineSpacingEdit;
    CSpinButtonCtrl LineSpacingSpin;
    CEdit LetterSpacingEdit;
    CSpinButtonCtrl LetterSpacingSpin;
    CButton BackButton, NextButton;
    // The text page's font selector, set by the page and cleared when it goes: the popup's close
    // request (1005) reaches it here.
    FontPopupCloser* FontSelector = nullptr;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void ClearPreviewImage() override;
    void SetPreviewImage(const Image32& image) override;
    void ReleasePreviewImages() override;
    void ReleaseDialogObjects() override;
    bool HasSendButtons() const override;
    void SetSendButtonsEnabled(int enable) override;

    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT type);
    LRESULT OnNcHitTest(POINT screen);
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnShowAll();
    void OnTextChange();
    void OnSizeEditChange();
    void OnSizeChoice();
    void OnFontChoice();
    void OnLineSpacingChange();
    void OnLetterSpacingChange();
    void OnItalic();
    void OnBold();
    void OnAlignment(UINT id);
    void OnNothing() {}
    void OnVScroll(UINT code, UINT pos, HWND bar);
    DECLARE_MESSAGE_MAP()

private:
    void SetResizeCursor();
    void DockUnderOwner();
    void ApplyInitValues();
    StoredPlacement pendingPlacement_{};
    bool hasPendingPlacement_ = false;
};
