// The font-name combo box: each face name written in its own face, cropped to its ink and
// stretched to the row, so faces of very different metrics fill their rows alike.
#pragma once
#include <windows.h>

#include <vector>

#include "controls/ink_box.h"
#include "framework/win/controls.h"

class MyComboBox : public CComboBox {
public:
    MyComboBox();
    ~MyComboBox() override;

    void DrawItem(DRAWITEMSTRUCT* dis) override;
    void MeasureItem(MEASUREITEMSTRUCT* mis) override;
    int CompareItem(COMPAREITEMSTRUCT*) override { return 0; }  // items keep their insertion order

    HBITMAP WorkBitmap = nullptr;   // 1000 x 200 scratch surface for one face name at full size
    std::vector<uint8_t> WorkPixels;  // the surface read back as 24-bit rows
    // Both are made when the first row is drawn; false when the surface cannot be made.
    bool EnsureWorkSurface();
    InkBox InkRect;
    int ItemDrawHeight = 14;  // an item's picture is drawn ItemDrawHeight - 4 rows high

    static constexpr int kWorkWidth = 1000, kWorkHeight = 200;

private:
    void WriteName(HFONT font, const wchar_t* text, COLORREF back, COLORREF ink, bool plainWhite);
};
