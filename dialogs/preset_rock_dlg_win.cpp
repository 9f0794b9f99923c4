/*
 * Turns the image files of the rock folder into pickable entries and keeps the pixels of the
 * picked one ready for rendering. The entries live in one list shared by the hidden list box and
 * the strip, both of which only point to it. A pick stores the path in the main dialog's
 * parameters, loads a separate copy of the pixels and updates the preview. Refresh goes the other
 * way, from the stored path to the selection. The list has to be filled before Refresh and
 * detached from both controls before its items are deleted.
 */
#include "dialogs/preset_rock_dlg_win.h"

#include <new>

#include "dialogs/option_pages.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/text_rock.h"
#include "framework/win/common_dialogs.h"
#include "host/folders.h"
#include "host/image_helpers.h"

namespace {

// The texture the page loaded into RockTexture, and its file.
struct KeptTexture {
    // Owns the pixels; RockTexture merely points at them.
    std::unique_ptr<Image32> Pixels;
    WString File;
};
KeptTexture& Kept() {
    static KeptTexture kept;
    return kept;
}

}  // namespace

std::vector<RockTextureItem*>& RockTextureList() {
    static std::vector<RockTextureItem*> list;
    return list;
}

const WString& KeptRockTextureFile() { return Kept().File; }

void FreeRockTexture() {
    KeptTexture& kept = Kept();
    // The global pointer is cleared before the pixels go, and only when it points at them, so a
    // texture set elsewhere stays in place.
    if (kept.Pixels && RockTexture == kept.Pixels.get()) RockTexture = nullptr;
    kept.Pixels.reset();
    kept.File = WString();
}

void LoadRockTexture(RockTextureItem& item) {
    // The former texture goes first: when the new file fails to load, none is left rather than the
    // pixels of the previous file.
    FreeRockTexture();
    try {
        // Decoded pixels stay with the item, so picking the same entry again only needs the copy.
        if (!item.Image) LoadImageWithAlpha(item.Path, item.Image, nullptr, ImageUse::Texture);
        if (!item.Image || item.Image->Empty()) return;
        std::unique_ptr<Image32> copy(new Image32(*item.Image));
        KeptTexture& kept = Kept();
        kept.Pixels = std::move(copy);
        kept.File = item.Path;
        // Published last, after the steps that can throw, so a failed copy leaves RockTexture
        // empty.
        RockTexture = kept.Pixels.get();
    } catch (const std::bad_alloc&) {
        // Too large to decode or to copy: no texture, as for a file that does not decode.
        item.ReleaseImage();
    }
}

BEGIN_MESSAGE_MAP(presetRockDlg, PresetPage)
    ON_LBN_SELCHANGE(11069, OnSelChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void presetRockDlg::DoDataExchange(DataExchange* dx) {
    PresetPage::DoDataExchange(dx);
    DDX_Control(dx, 11069, TextureList);
}

BOOL presetRockDlg::OnInitDialog() {
    PresetPage::OnInitDialog();
    if (TextureList.m_hWnd) {
        RECT r;
        TextureList.GetWindowRect(&r);
        TextureList.SetColumnWidth(65);
        // The row fills the list's height less the horizontal scroll bar and 5 pixels: a height of
        // 100 with a 17-pixel bar gives 78.
        const int h = (r.bottom - r.top) - GetSystemMetrics(SM_CYHSCROLL) - 5;
        if (h > 0) TextureList.SetItemHeight(0, static_cast<UINT>(h));
        TextureList.ShowWindow(SW_HIDE);
    }
    Strip.CreateFromPlaceholder(GetDlgItem(11079));
    Strip.UpdateItemSize();
    FillRockList();
    Refresh();
    return TRUE;
}

void presetRockDlg::FillRockList() {
    // Files are appended, so the list is expected to be empty here; OnDestroy leaves it so.
    std::vector<RockTextureItem*>& list = RockTextureList();
    CFileFind find;
    const WString pattern = RockFolder() + WString(u"\\*.*");
    BOOL more = !RockFolder().IsEmpty() && find.FindFile(pattern);
    while (more) {
        // The result tells whether another file follows, while find already stands on the current
        // one; the last file is therefore still handled.
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory()) continue;
        const WString path = find.GetFilePath();
        if (!IsRockTextureFile(path)) continue;
        auto* item = new RockTextureItem;
        item->Name = PathFileTitle(path);
        item->Path = path;
        list.push_back(item);
    }
    if (TextureList.m_hWnd) {
        TextureList.ResetContent();
        for (size_t i = 0; i < list.size(); ++i) {
            const int row = TextureList.AddString(list[i]->Name);
            TextureList.SetItemData(row, static_cast<DWORD_PTR>(i));
        }
        TextureList.SetItems(&list);
    }
    if (Strip.m_hWnd) Strip.SetImageItems(&list);
}

void presetRockDlg::Refresh() {
    if (!Owner) return;
    const WString& file = Owner->Param.RockTextureFile;
    // A kept texture belongs to its file: a preset of another file renders that file's pixels.
    if (!KeptRockTextureFile().IsEmpty() && KeptRockTextureFile() != file) FreeRockTexture();
    // Both selections are cleared first, so a path that is not in the list leaves nothing
    // selected.
    if (TextureList.m_hWnd) TextureList.SetCurSel(-1);
    Strip.CurSel = -1;
    const std::vector<RockTextureItem*>& list = RockTextureList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Path == file) {
            if (TextureList.m_hWnd) TextureList.SetCurSel(static_cast<int>(i));
            Strip.CurSel = static_cast<int>(i);
        }
    if (Strip.m_hWnd) {
        Strip.ScrollToSelection();
        Strip.Invalidate(FALSE);
    }
}

void presetRockDlg::SelectTexture(int index) {
    SelectedIndex = index;
    if (!Owner) return;
    const std::vector<RockTextureItem*>& list = RockTextureList();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        Owner->Param.RockTextureFile = list[static_cast<size_t>(index)]->Path;
        LoadRockTexture(*list[static_cast<size_t>(index)]);
    }
    Owner->UpdatePreview(1);
}

BOOL presetRockDlg::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    if (wp == 1001 && lp) {
        // The picked index travels in the header's code field. It is unsigned there, and the cast
        // turns a -1 back into -1, which SelectTexture does not use as an index.
        SelectTexture(static_cast<int>(reinterpret_cast<const NMHDR*>(lp)->code));
        *result = 1;
        return TRUE;
    }
    return PresetPage::OnNotify(wp, lp, result);
}

void presetRockDlg::OnDestroy() {
    Default();
    // Both controls let go of the list before its items are deleted, as they would otherwise keep
    // pointers to freed entries.
    if (TextureList.m_hWnd) TextureList.SetItems(nullptr);
    if (Strip.m_hWnd) Strip.SetImageItems(nullptr);
    std::vector<RockTextureItem*>& list = RockTextureList();
    for (RockTextureItem* item : list) {
        item->ReleaseImage();
        delete item;
    }
    list.clear();
    FreeRockTexture();
}
