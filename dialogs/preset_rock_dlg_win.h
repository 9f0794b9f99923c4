// The rock kind's option page: the image files of the data folder's rock folder as swatches in a
// strip (and in a hidden list box); a pick makes the file the parameters' rock texture and loads
// its pixels at once into RockTexture (effects/text_rock.h), which rock renders then use without
// reading the file. The page owns that texture: it belongs to the file it was loaded from and goes
// with the next pick, a preset naming another file, or the page.
#pragma once
#include <windows.h>

#include <vector>

#include "controls/my_grad_list_win.h"
#include "controls/my_list_box_win.h"
#include "controls/rock_texture_item.h"
#include "dialogs/preset_page_win.h"

// The rock folder's textures, filled by the page when it starts and emptied when it goes; the
// items are owned here.
std::vector<RockTextureItem*>& RockTextureList();

// RockTexture = a copy of the item's pixels (decoded first when the item has none), kept for
// the item's file; nothing when the file does not decode or the copy cannot be made.
void LoadRockTexture(RockTextureItem& item);
// Frees the texture the page keeps (RockTexture is none afterwards when it was that texture).
void FreeRockTexture();
// The file the kept texture was loaded from; empty while none is kept.
const WString& KeptRockTextureFile();

class presetRockDlg : public PresetPage {
public:
    enum { IDD = 11028 };
    explicit presetRockDlg(PresetDlg* owner) : PresetPage(IDD, owner) {}

    // Selects the entry of the parameters' RockTextureFile (the full path, exactly); lets go of a
    // kept texture of another file.
    void Refresh() override;
    void FillRockList();
    // A pick: inside the list, the path goes into the parameters and its texture is loaded; in
    // every case the preview is updated (force 1).
    void SelectTexture(int index);

    MyListBoxRock TextureList;  // 11069, hidden
    MyGradList Strip;           // over placeholder 11079
    int SelectedIndex = -1;

protected:
    void DoDataExchange(DataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnSelChange() { SelectTexture(TextureList.GetCurSel()); }
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
