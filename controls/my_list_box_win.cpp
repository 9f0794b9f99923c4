#include "controls/my_list_box_win.h"

#include "controls/list_item_layout.h"
#include "controls/screen_scale.h"
#include "effects/tool_gradation.h"
#include "framework/win/app.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/gradation_files.h"
#include "host/image_helpers.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

ItemRect ToItem(const RECT& r) { return ItemRect{r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const ItemRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

std::unique_ptr<Image32> NewSwatch() { return NewImage(ScaleDpi(50), ScaleDpi(50)); }

}  // namespace

// ---- MyListBox ----

bool MyListBox::BeginItem(const DRAWITEMSTRUCT* dis, WString* text) const {
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const int fillIndex = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    const COLORREF fill = GetSysColor(fillIndex);
    FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(fillIndex));
    if (selected) {
        SetBkColor(dis->hDC, fill);
        SetTextColor(dis->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dis->hDC, RGB(0, 0, 0));
    }
    *text = static_cast<int>(dis->itemID) >= 0 ? GetText(static_cast<int>(dis->itemID)) : WString();
    return selected;
}

void MyListBox::EndItem(const DRAWITEMSTRUCT* dis, const WString& text, const RECT& textRect, bool selected) {
    SetBkMode(dis->hDC, TRANSPARENT);
    RECT r = textRect;
    DrawTextW(dis->hDC, W(text), static_cast<int>(text.Length()), &r, DT_CENTER);
    if (selected) DrawFocusRect(dis->hDC, &dis->rcItem);
}

int MyListBox::ItemIndex(const DRAWITEMSTRUCT* dis, int count) const {
    if (static_cast<int>(dis->itemID) < 0) return -1;
    const intptr_t data = static_cast<intptr_t>(GetItemData(static_cast<int>(dis->itemID)));
    return IsItemIndex(data, count) ? static_cast<int>(data) : -1;
}

void MyListBox::DrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType == ODT_LISTBOX) PaintPresetItem(dis);
}

void MyListBox::PaintPresetItem(DRAWITEMSTRUCT* dis) {
    WString text;
    const bool selected = BeginItem(dis, &text);
    const ItemRect item = ToItem(dis->rcItem);
    if (!text.IsEmpty()) {
        std::unique_ptr<Image32> thumbnail;
        WString path = PresetFolder();
        path += u"\\";
        path += text;
        path += u".png";
        if (LoadImageWithAlpha(path, thumbnail) && !thumbnail->Empty()) {
            const PicturePlace place = FitPresetThumbnail(thumbnail->Width, thumbnail->Height, item);
            GraphicsOn g(dis->hDC);
            if (place.drawable && g.get()) {
                GdipSetInterpolationMode(g.get(), InterpolationModeHighQuality);
                GdipSetSmoothingMode(g.get(), SmoothingModeAntiAlias);
                GdipSetPixelOffsetMode(g.get(), PixelOffsetModeHalf);
                DrawImageRect(g.get(), *thumbnail, float(place.x), float(place.y), float(place.width),
                              float(place.height));
            }
        }
    }
    EndItem(dis, text, ToRect(PresetTextRect(item)), selected);
}

// ---- MyListBoxRock ----

MyListBoxRock::MyListBoxRock() : Swatch(NewSwatch()) {}
MyListBoxRock::~MyListBoxRock() = default;

void MyListBoxRock::DrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_LISTBOX) return;
    WString text;
    const bool selected = BeginItem(dis, &text);
    const ItemRect item = ToItem(dis->rcItem);
    const int index = Items ? ItemIndex(dis, static_cast<int>(Items->size())) : -1;
    RockTextureItem* texture = !text.IsEmpty() && index >= 0 && Swatch ? (*Items)[static_cast<size_t>(index)] : nullptr;
    if (texture) {
        // A texture that does not load is tried again at the next paint.
        if (!texture->Image) LoadImageWithAlpha(texture->Path, texture->Image, nullptr, ImageUse::Texture);
        if (texture->Image && !texture->Image->Empty()) {
            // The texture's top-left square, on a cleared swatch where the texture is smaller.
            std::unique_ptr<Image32> square =
                CropBitmap(*texture->Image, CropRect{0, 0, Swatch->Width - 1, Swatch->Height - 1});
            if (square) {
                *Swatch = std::move(*square);
                GraphicsOn g(dis->hDC);
                if (g.get()) DrawImageAt(g.get(), *Swatch, CenteredLeft(item, Swatch->Width), item.top);
            }
        }
    }
    EndItem(dis, text, ToRect(SwatchTextRect(item)), selected);
}

// ---- MyListBoxG ----

// WM_RBUTTONUP takes the default processing.
BEGIN_MESSAGE_MAP(MyListBoxG, MyListBox)
    ON_COMMAND(kResetGradientCommand, OnResetGradient)
END_MESSAGE_MAP()

MyListBoxG::MyListBoxG() : Swatch(NewSwatch()) {}
MyListBoxG::~MyListBoxG() = default;

void MyListBoxG::DrawItem(DRAWITEMSTRUCT* dis) {
    if (dis->CtlType != ODT_LISTBOX) return;
    WString text;
    const bool selected = BeginItem(dis, &text);
    const ItemRect item = ToItem(dis->rcItem);
    if (!text.IsEmpty() && Gradients) {
        const int index = Swatch ? ItemIndex(dis, Gradients->Count()) : -1;
        // The swatch is drawn only when it was painted for this item, never a previous item's.
        bool painted = false;
        if (index >= 0) {
            const GradationItem& gradient = (*Gradients)[index];
            if (gradient.Modified) text += u"*";
            painted = PaintGradation(&gradient, Swatch.get());
        }
        GraphicsOn g(dis->hDC);
        if (painted && g.get())
            DrawImageAt(g.get(), *Swatch, CenteredLeft(item, ScaleDpi(50)), item.top + ScaleDpi(2));
    }
    EndItem(dis, text, ToRect(SwatchTextRect(item)), selected);
}

void MyListBoxG::OnResetGradient() {
    if (!Gradients || !m_hWnd) return;
    const int row = GetCurSel();
    if (row < 0) return;
    const intptr_t data = static_cast<intptr_t>(GetItemData(row));
    if (!IsItemIndex(data, Gradients->Count())) return;
    GradationItem& item = (*Gradients)[static_cast<int>(data)];
    if (!item.IsSystem()) return;
    const GradationGroup& defaults = SystemGradients();
    const GradationItem* original = nullptr;
    for (int i = 0; i < defaults.Count() && !original; ++i)
        if (defaults[i].Name == item.Name) original = &defaults[i];
    if (!original || !original->Differs(item)) {
        AppMessageBox(m_hWnd, LoadResourceString(5012), MB_OK);
        return;
    }
    if (AppMessageBox(m_hWnd, LoadResourceString(5011), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    item.Assign(*original);
    Invalidate(TRUE);
    NMHDR hdr{};
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = kGradientRestoredNotify;
    hdr.code = 0;
    ::SendMessageW(GetParent(), WM_NOTIFY, kGradientRestoredNotify, reinterpret_cast<LPARAM>(&hdr));
}
