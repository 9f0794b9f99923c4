// The text palette: the main dialog's text page and the only part of the property dialog a user
// sees. The text edit, the font selector, the colour swatch, three alignment toggles, close and
// send; a grey hint with a blinking caret while the text is empty. The page's window region is
// cut to these, so the strip shows around them. The older editing controls of its template (font
// combo, size, spacing, style and alignment radios) are made, filled and wired, but hidden.
// Every edit writes the main dialog's parameters directly.
#pragma once
#include <windows.h>

#include "controls/my_button_win.h"
#include "controls/my_combo_box_win.h"
#include "controls/my_font_select_win.h"
#include "dialogs/preset_page_win.h"
#include "framework/win/controls.h"

class presetTextDlg : public PresetPage {
public:
    enum { IDD = 11020 };
    enum : UINT_PTR { kDebounceTimerId = 1000, kBlinkTimerId = 1001 };
    static constexpr UINT kBlinkMs = 600, kDebounceMs = 30, kFaceDebounceMs = 100;

    explicit presetTextDlg(PresetDlg* owner);
    ~presetTextDlg() override;

    // Shows the parameters in the controls again (at start-up and after a preset is applied).
    void Refresh() override;
    // The colour on the colour button, as a swatch 8 pixels smaller than the button each way.
    void SetColorSwatch(COLORREF colour);
    // Sends WM_NOTIFY `id` to the main dialog (11081 is its send command).
    void SendToOwner(int id);

    // ---- The text ----
    void OnTextChange();
    // The change that typed Shift+Enter or Ctrl+Enter into a visible text: the dialog sends.
    bool IsSendKeystroke(const WString& newText) const;
    // The edit holds something other than spaces and line breaks.
    bool HasText() const;
    void UpdateSendEnable();
    void UpdateAlignmentEnable();
    void UpdateAlignmentButtons();
    void LayoutTextEdit();
    void UpdateRegion();
    void SelectSizeChoice();
    void OnColorButton();
    void KillTimers();
    // The text was set by the page itself: what a change of it brings, whether or not the edit
    // reports one.
    void SetEditText(const WString& text);

    CEdit TextEdit;          // 1003
    MyFontSelect FontSelect;  // 11094
    CButton ColorButton;     // 11017
    MyButton AlignButtons[3];  // 11081 left, 11090 centre, 11091 right
    MyButton CloseButton;    // 11093
    MyButton SendButton;     // 11099
    MyComboBox FontCombo;    // 11001
    CComboBox SizeCombo;     // 1068
    CEdit SizeEdit;          // 1069
    CSpinButtonCtrl SizeSpin;  // 1116
    CEdit LineSpacingEdit;   // 11058
    CSpinButtonCtrl LineSpacingSpin;  // 1117
    CEdit LetterSpacingEdit;  // 11059
    CSpinButtonCtrl LetterSpacingSpin;  // 1118
    CButton ItalicCheck, BoldCheck;  // 11023, 11024
    CButton AlignRadios[3];  // 11061, 11062, 11063

    int DebounceTimer = 0;
    int BlinkTimer = 0;
    int BlinkOn = 1;
    RECT TextRect{};
    HFONT EditFont = nullptr;
    ButtonSwatch Swatch;  // shown on the colour button

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(HDC dc);
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonDown(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnVScroll(UINT code, UINT pos, HWND bar);
    void OnTextFocus();
    void OnTextKillFocus();
    void OnLetterSpacingChange();
    void OnLineSpacingChange();
    void OnSizeEditChange();
    void OnNumberKillFocus(UINT id);
    void OnFaceChange();
    void OnSizeChange();
    void OnItalic();
    void OnBold();
    void OnAlignmentRadio(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void FillFaceCombo();
    void PlaceControls();
    void HideOlderControls();
    void Debounce(UINT ms);
    void OnNumberEdit(int id);
    bool InTextRect(POINT p) const;

    int refreshing_ = 0;  // the page writes its own controls: their change notices are no edits
    bool hintShown_ = true;  // the page painted the hint last, for an empty text
};
