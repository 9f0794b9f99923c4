// Owner-drawn list boxes whose items are a small picture with a name under it: MyListBox the
// preset list (each preset's thumbnail from the preset folder), MyListBoxRock the rock textures
// (each texture's top-left square) and MyListBoxG the gradients (each a painted swatch). The
// parent reflects WM_DRAWITEM to them; where pictures and names go is controls/list_item_layout.h.
// Swatches are Image32 pictures drawn one pixel to one pixel.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/rock_texture_item.h"
#include "framework/image32.h"
#include "framework/win/controls.h"
#include "host/gradation.h"

// WM_NOTIFY (wParam and idFrom) a gradient list sends its parent after restoring a gradient.
constexpr int kGradientRestoredNotify = 1000;
// The gradient list menu's "restore the default" command.
constexpr UINT kResetGradientCommand = 32773;

class MyListBox : public CListBox {
public:
    MyListBox() = default;
    ~MyListBox() override = default;

    // Stored for the owner; the painting does not depend on it.
    int SelectionCurrent = 1;
    void SetSelectionCurrent(int value) { SelectionCurrent = value; }

    // Paints list-box items only (CtlType ODT_LISTBOX).
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    // A preset: its thumbnail "<preset folder>\<name>.png", read afresh each paint, fitted above
    // its name.
    void PaintPresetItem(DRAWITEMSTRUCT* dis);

protected:
    // The item's background and colours; the item's text (empty for no item). True when selected.
    bool BeginItem(const DRAWITEMSTRUCT* dis, WString* text) const;
    // The name centred in textRect, then the focus mark of a selected item.
    static void EndItem(const DRAWITEMSTRUCT* dis, const WString& text, const RECT& textRect, bool selected);
    // The index of an element of a list of `count` the item's data names; -1 for none.
    int ItemIndex(const DRAWITEMSTRUCT* dis, int count) const;
};

class MyListBoxRock : public MyListBox {
public:
    MyListBoxRock();
    ~MyListBoxRock() override;

    std::vector<RockTextureItem*>* Items = nullptr;  // not owned; item data indexes it
    std::unique_ptr<Image32> Swatch;                 // ScaleDpi(50) square

    void SetItems(std::vector<RockTextureItem*>* items) { Items = items; }
    // The texture's top-left swatch-sized square centred on the item, its name along the bottom.
    void DrawItem(DRAWITEMSTRUCT* dis) override;
};

class MyListBoxG : public MyListBox {
public:
    MyListBoxG();
    ~MyListBoxG() override;

    GradationGroup* Gradients = nullptr;  // not owned; item data indexes it
    std::unique_ptr<Image32> Swatch;      // ScaleDpi(50) square

    // The gradient's swatch centred on the item, its name along the bottom ("*" when modified).
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    // Command 32773: the selected system gradient back to its default, after asking; tells the
    // parent through WM_NOTIFY 1000. Nothing without a selection or for another kind.
    void OnResetGradient();
    DECLARE_MESSAGE_MAP()
};
