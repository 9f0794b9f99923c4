// The owner-drawn list boxes and the swatch strip in a test dialog, driven from inside its loop.
// Items are painted onto a canvas of the test's own (the list's DrawItem with a DRAWITEMSTRUCT, the
// strip's PaintContent) so that every pixel can be read; the dialog itself shows them for the
// screenshots and for what goes through the real messages (reflection, clicks, keys, scrolling).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/list_item_layout.h"
#include "controls/my_grad_list_win.h"
#include "controls/my_list_box_win.h"
#include "controls/screen_scale.h"
#include "effects/tool_gradation.h"
#include "framework/win/app.h"
#include "framework/win/dialog.h"
#include "host/folders.h"
#include "host/gradation_files.h"
#include "host/image_helpers.h"
#include "tests/controls/skinned_test_support_win.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;
using flatskins::FreshFolder;
using flatskins::Opaque;
using flatskins::Wide;
using flatskins::Write;

namespace {

Watchdog g_watchdog(40);

constexpr WORD kPresets = 1004, kRocks = 11069, kGrads = 11028, kGradStrip = 11079, kRockStrip = 11080;

// A 32-bit top-down surface to paint items on and read back.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(1, 2, 3)) : w_(w), h_(h) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bmp_);
        for (int i = 0; i < w * h; ++i) bits_[i] = PackBGRA(GetBValue(fill), GetGValue(fill), GetRValue(fill), 0);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // As a COLORREF (red in the low byte).
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t p = bits_[y * w_ + x];
        return RGB(PixelR(p), PixelG(p), PixelB(p));
    }
    // How many pixels of the rectangle (right and bottom outside) satisfy pred.
    int Count(const RECT& r, const std::function<bool(COLORREF)>& pred) const {
        int n = 0;
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h_); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w_); ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
    int CountOf(const RECT& r, COLORREF c) const {
        return Count(r, [c](COLORREF p) { return p == c; });
    }
    Image32 Part(const RECT& r) const {
        Image32 img(r.right - r.left, r.bottom - r.top);
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.Width; ++x) {
                const COLORREF c = At(r.left + x, r.top + y);
                img.At(x, y) = PackBGRA(GetBValue(c), GetGValue(c), GetRValue(c), 255);
            }
        return img;
    }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
void Redraw(HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }
RECT Whole(const PicturePlace& p) { return Rect(p.x, p.y, p.x + p.width, p.y + p.height); }
COLORREF Ref(uint32_t argb) { return flatskins::Ref(argb); }

// Paints item `index` of the list onto the canvas at `rect`, as the list would on WM_DRAWITEM.
void PaintItem(CListBox& list, Canvas& canvas, int index, const RECT& rect, bool selected) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(list.GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = selected ? ODS_SELECTED : 0;
    dis.hwndItem = list.m_hWnd;
    dis.hDC = canvas.dc();
    dis.rcItem = rect;
    dis.itemData = list.GetItemData(index);
    list.DrawItem(&dis);
}

GradationPoint Stop(int pos, uint8_t r, uint8_t g, uint8_t b) {
    GradationPoint p;
    p.Color = ColorRGB(r, g, b);
    p.Position = pos;
    return p;
}

std::unique_ptr<GradationItem> Gradient(const char16* name, int angle, std::vector<GradationPoint> stops, int kind = 2) {
    auto g = std::make_unique<GradationItem>();
    g->Name = name;
    g->Angle = angle;
    g->Points = std::move(stops);
    g->Kind = kind;
    return g;
}

// Image of w x h in four quadrant colours (top-left, top-right, bottom-left, bottom-right).
Image32 Quadrants(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
    Image32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
    return img;
}

const uint32_t kRed = Opaque(220, 30, 30), kBlue = Opaque(30, 40, 210), kGreen = Opaque(20, 180, 40),
               kYellow = Opaque(230, 210, 20);

bool Near(COLORREF a, COLORREF b, int tol = 40) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// ---- The dialog ----

DialogTemplate ListsTemplate() {
    const DWORD lists = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL |
                        WS_TABSTOP | WS_BORDER;
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 470, 330, L"lists");
    t.Add(kPresets, L"LISTBOX", L"", lists | WS_VSCROLL, 4, 4, 90, 200)
        .Add(kRocks, L"LISTBOX", L"", lists | LBS_MULTICOLUMN | WS_HSCROLL, 100, 4, 360, 60)
        .Add(kGrads, L"LISTBOX", L"", lists | LBS_MULTICOLUMN | WS_HSCROLL, 100, 70, 360, 60)
        .Add(kGradStrip, L"STATIC", L"", SS_BLACKRECT, 100, 140, 200, 60)
        .Add(kRockStrip, L"STATIC", L"", SS_BLACKRECT, 100, 210, 200, 60)
        .Add(IDOK, L"BUTTON", L"OK", BS_PUSHBUTTON | WS_TABSTOP, 420, 300, 40, 14);
    return t;
}

struct Notice {
    WPARAM wp;
    HWND from;
    UINT_PTR id;
    UINT code;
};

class ListsDialog : public CDialog {
public:
    explicit ListsDialog(const DialogTemplate& t) : CDialog(t.data(), t.size()) {}
    MyListBox presets;
    MyListBoxRock rocks;
    MyListBoxG grads;
    MyGradList gradStrip;
    MyGradList rockStrip;
    std::vector<Notice> notices;
    int selChanges = 0;

    void DoDataExchange(DataExchange* dx) override {
        DDX_Control(dx, kPresets, presets);
        DDX_Control(dx, kRocks, rocks);
        DDX_Control(dx, kGrads, grads);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        gradStrip.CreateFromPlaceholder(GetDlgItem(kGradStrip));
        rockStrip.CreateFromPlaceholder(GetDlgItem(kRockStrip));
        return TRUE;
    }
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        notices.push_back(Notice{wp, hdr->hwndFrom, hdr->idFrom, hdr->code});
        *result = 1;
        return TRUE;
    }
    void OnPresetChange() { ++selChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListsDialog, CDialog)
    ON_LBN_SELCHANGE(kPresets, OnPresetChange)
END_MESSAGE_MAP()

// Runs script inside a fresh lists dialog's modal loop.
void WithLists(const std::function<void(ListsDialog&)>& script) {
    DialogTemplate t = ListsTemplate();
    ListsDialog dlg(t);
    flatskins::RunDialog(dlg, [&] { script(dlg); });
}

// The preset folder's thumbnails for the tests: a wide and a tall one; "missing" has none.
struct PresetThumbnails {
    std::string folder = FreshFolder("list-presets");
    WString saved = PresetFolder();
    PresetThumbnails() {
        Write(folder, "wide.png", Image32(400, 100, kRed));
        Write(folder, "tall.png", Image32(20, 40, kBlue));
        PresetFolder() = Wide(folder);
    }
    ~PresetThumbnails() { PresetFolder() = saved; }
};

class ListControls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GdiplusReady());
        ScreenDpiX = 96;
        SeenDialogs().clear();
    }
};

TEST_F(ListControls, PresetItemsShowTheirThumbnailFittedAboveTheName) {
    PresetThumbnails thumbs;
    WithLists([](ListsDialog& d) {
        Step("preset items");
        for (const char16* name : {u"wide", u"tall", u"missing"}) d.presets.AddString(name);
        const RECT item = Rect(0, 0, 100, 66);
        const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
        struct Case {
            int index;
            int w, h;  // the thumbnail's size; 0 for none
            uint32_t colour;
        } cases[] = {{0, 400, 100, kRed}, {1, 20, 40, kBlue}, {2, 0, 0, 0}};
        for (const Case& c : cases) {
            for (bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << "item " << c.index << (selected ? " selected" : ""));
                Canvas canvas(100, 66);
                PaintItem(d.presets, canvas, c.index, item, selected);
                const COLORREF back = selected ? highlight : window;
                const RECT box = Rect(2, 2, 98, 48);
                if (c.w) {
                    const PicturePlace place = FitPresetThumbnail(c.w, c.h, ItemRect{0, 0, 100, 66});
                    const RECT pic = Whole(place);
                    const int area = place.width * place.height;
                    // The picture covers its place (its resampled edges aside) and nothing of the
                    // box around it.
                    EXPECT_GE(canvas.Count(pic, [&](COLORREF p) { return Near(p, Ref(c.colour)); }), area * 9 / 10);
                    EXPECT_EQ(canvas.CountOf(box, back) - canvas.CountOf(pic, back), 96 * 46 - area);
                } else {
                    EXPECT_EQ(canvas.CountOf(box, back), 96 * 46);  // no thumbnail: the background
                }
                // The name in the band below; black ink on an ordinary item, highlight text on a selected one.
                const RECT band = Rect(4, 50, 100, 66);
                EXPECT_GT(canvas.CountOf(band, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0)), 10);
                // A selected item carries the focus mark on its edge.
                const int edgeOff = canvas.Count(Rect(0, 0, 100, 1), [&](COLORREF p) { return p != back; });
                if (selected) EXPECT_GT(edgeOff, 20);
                else EXPECT_EQ(edgeOff, 0);
            }
        }
        // A name's thumbnail read again at each paint: once the file goes, so does the picture.
        DeleteFileW(W(PresetFolder() + u"\\tall.png"));
        Canvas again(100, 66);
        PaintItem(d.presets, again, 1, item, false);
        EXPECT_EQ(again.CountOf(Rect(2, 2, 98, 48), window), 96 * 46);
    });
}

TEST_F(ListControls, PresetListPaintsThroughItsParentAndAnswersSelection) {
    PresetThumbnails thumbs;
    WithLists([](ListsDialog& d) {
        Step("preset list on screen");
        d.presets.SetItemHeight(0, 66);
        for (const char16* name : {u"wide", u"tall", u"missing"}) d.presets.AddString(name);
        d.presets.SetSelectionCurrent(0);
        EXPECT_EQ(d.presets.SelectionCurrent, 0);
        PostClick(d.presets.m_hWnd, POINT{30, 66 + 30});
        EXPECT_EQ(d.presets.GetCurSel(), 1);
        EXPECT_EQ(d.selChanges, 1);
        Redraw(d.presets.m_hWnd);
        RECT r;
        d.presets.GetItemRect(0, &r);
        const PicturePlace place = FitPresetThumbnail(400, 100, ItemRect{r.left, r.top, r.right, r.bottom});
        HDC dc = GetDC(d.presets.m_hWnd);
        EXPECT_TRUE(Near(GetPixel(dc, place.x + place.width / 2, place.y + place.height / 2), Ref(kRed)));
        EXPECT_EQ(GetPixel(dc, r.left + 1, r.top + 1), GetSysColor(COLOR_WINDOW));
        ReleaseDC(d.presets.m_hWnd, dc);
    });
}

// The rock page's texture list: textures of the folder, columns 65 wide.
struct RockTextures {
    std::string folder = FreshFolder("list-rocks");
    std::vector<std::unique_ptr<RockTextureItem>> owned;
    std::vector<RockTextureItem*> items;
    void Add(const char16* name, const std::string& file, const Image32* image) {
        if (image) Write(folder, file, *image);
        owned.push_back(std::make_unique<RockTextureItem>());
        owned.back()->Name = name;
        owned.back()->Path = Wide(folder + "\\" + file);
        items.push_back(owned.back().get());
    }
};

TEST_F(ListControls, RockItemsShowTheTexturesTopLeftSquareCentredOnTheColumn) {
    RockTextures rocks;
    const Image32 big = Quadrants(100, 100, kRed, kBlue, kGreen, kYellow);
    const Image32 small(20, 20, kGreen);
    rocks.Add(u"big", "big.png", &big);
    rocks.Add(u"small", "small.png", &small);
    rocks.Add(u"gone", "gone.png", nullptr);
    WithLists([&](ListsDialog& d) {
        Step("rock items");
        for (int i = 0; i < 3; ++i) d.rocks.SetItemData(d.rocks.AddString(rocks.items[size_t(i)]->Name), DWORD_PTR(i));
        // Item data the array does not hold: past the end, and the list's failure value.
        d.rocks.SetItemData(d.rocks.AddString(u"past"), 3);
        d.rocks.SetItemData(d.rocks.AddString(u"none"), DWORD_PTR(-1));
        d.rocks.SetItems(&rocks.items);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        struct Case {
            int dpi, index;
            bool picture;
        } cases[] = {{96, 0, true}, {144, 0, true}, {96, 1, true}, {96, 2, false}, {96, 3, false}, {96, 4, false}};
        for (const Case& c : cases) {
            ScreenDpiX = c.dpi;
            // The swatch is made at construction, at the screen's scale then.
            d.rocks.Swatch = NewImage(ScaleDpi(50), ScaleDpi(50));
            MyListBoxRock& list = d.rocks;
            SCOPED_TRACE(testing::Message() << "item " << c.index << " at " << c.dpi << " dpi");
            const int s = ScaleDpi(50);
            Canvas canvas(160, 100);
            const RECT item = Rect(40, 0, 105, 90);
            PaintItem(list, canvas, c.index, item, false);
            const int x0 = CenteredLeft(ItemRect{40, 0, 105, 90}, s);
            if (c.dpi == 144) {
                EXPECT_EQ(x0, 35);  // a 75-px swatch 5 px left of the 65-px column
            }
            if (c.index == 0) {
                // The top-left s x s of the 100 x 100 texture, one pixel to one pixel: its quadrants
                // split at 50 as in the texture.
                EXPECT_EQ(canvas.At(x0, 0), Ref(kRed));
                EXPECT_EQ(canvas.At(x0 + 49, 49), Ref(kRed));
                if (s > 50) {
                    EXPECT_EQ(canvas.At(x0 + 50, 0), Ref(kBlue));
                    EXPECT_EQ(canvas.At(x0 + 50, 50), Ref(kYellow));
                    EXPECT_EQ(canvas.At(x0 + s, 0), RGB(1, 2, 3));  // the canvas beyond, untouched
                } else {
                    EXPECT_EQ(canvas.At(x0 + s, 0), window);  // the column beside the swatch
                }
            } else if (c.index == 1) {
                // Smaller than the swatch: at its own size in the swatch's top-left corner.
                EXPECT_EQ(canvas.CountOf(Rect(x0, 0, x0 + 20, 20), Ref(kGreen)), 400);
                EXPECT_EQ(canvas.CountOf(Rect(x0, 0, x0 + s, s), Ref(kGreen)), 400);
            } else {
                EXPECT_EQ(canvas.CountOf(Rect(40, 0, 105, 90 - ScaleDpi(16)), window), 65 * (90 - ScaleDpi(16)));
            }
            // The name in the bottom band, for every item.
            EXPECT_GT(canvas.CountOf(Rect(40, 90 - ScaleDpi(16), 105, 90), RGB(0, 0, 0)), 5);
        }
        ScreenDpiX = 96;
        d.rocks.Swatch = NewImage(50, 50);
        // The small texture right after the big one on the same swatch: nothing of the big one
        // shows around it.
        Canvas big1(160, 100), small1(160, 100);
        PaintItem(d.rocks, big1, 0, Rect(40, 0, 105, 90), false);
        PaintItem(d.rocks, small1, 1, Rect(40, 0, 105, 90), false);
        EXPECT_EQ(small1.CountOf(Rect(47, 0, 97, 50), GetSysColor(COLOR_WINDOW)), 50 * 50 - 400);
        // Loaded once and kept in the item; a missing file is tried again and stays without.
        EXPECT_TRUE(rocks.items[0]->Image && rocks.items[1]->Image);
        EXPECT_FALSE(rocks.items[2]->Image);
        rocks.items[0]->ReleaseImage();
        EXPECT_FALSE(rocks.items[0]->Image);
    });
}

class GradientLists : public ListControls {
protected:
    GradationGroup group;
    GradationGroup savedSystem;
    void SetUp() override {
        ListControls::SetUp();
        savedSystem.CopyFrom(SystemGradients());
        SystemGradients().Clear();
        SystemGradients().Items.push_back(Gradient(u"夕焼け", 0, {Stop(0, 250, 120, 0), Stop(1000, 60, 0, 120)}));
        SystemGradients().Items.push_back(Gradient(u"海", 90, {Stop(0, 0, 60, 200), Stop(1000, 200, 240, 255)}));
        // Row 0 the sunset as the defaults have it; row 1 the sea edited; row 2 a user's own.
        group.CopyFrom(SystemGradients());
        group[1].Points[0].Color = ColorRGB(255, 0, 0);
        group[1].Modified = 1;
        group.Items.push_back(Gradient(u"登録1", 45, {Stop(0, 0, 0, 0), Stop(1000, 255, 255, 255)}, 1));
        group.Items.push_back(Gradient(u"one stop", 0, {Stop(0, 10, 200, 10)}, 1));
    }
    void TearDown() override { SystemGradients().CopyFrom(savedSystem); }
    void Fill(MyListBoxG& list) {
        for (int i = 0; i < group.Count(); ++i) list.SetItemData(list.AddString(group[i].Name), DWORD_PTR(i));
        list.SetItemData(list.AddString(u"past"), DWORD_PTR(group.Count()));
        list.Gradients = &group;
    }
};

TEST_F(GradientLists, ItemsShowTheSwatchPaintedForThemAndMarkAModifiedOne) {
    WithLists([&](ListsDialog& d) {
        Step("gradient items");
        Fill(d.grads);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        const RECT item = Rect(0, 0, 65, 90);
        Image32 swatch(50, 50);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "item " << i);
            Canvas canvas(65, 90);
            PaintItem(d.grads, canvas, i, item, false);
            ASSERT_TRUE(PaintGradation(&group[i], &swatch));
            EXPECT_EQ(canvas.Part(Rect(7, 2, 57, 52)).Pixels, swatch.Pixels);
            EXPECT_EQ(canvas.At(6, 2), window);
            EXPECT_EQ(canvas.At(57, 51), window);
        }
        // The modified one's name gains a "*": its ink reaches further than the same name unmarked.
        auto ink = [&](int modified) {
            group[1].Modified = modified;
            Canvas canvas(65, 90);
            PaintItem(d.grads, canvas, 1, item, false);
            return canvas.Part(Rect(0, 74, 65, 90));
        };
        const Image32 marked = ink(1), plain = ink(0);
        group[1].Modified = 1;
        EXPECT_NE(marked.Pixels, plain.Pixels);
        // After a painted item, one whose data is past the group, or whose gradient has a single
        // stop, shows no swatch, not the last one's.
        for (int i : {group.Count(), group.Count() - 1}) {
            Canvas before(65, 90);
            PaintItem(d.grads, before, 0, item, false);
            Canvas canvas(65, 90);
            PaintItem(d.grads, canvas, i, item, false);
            EXPECT_EQ(canvas.CountOf(Rect(0, 0, 65, 74), window), 65 * 74) << "item " << i;
        }
        // A selected item: the highlight around the swatch.
        Canvas selected(65, 90);
        PaintItem(d.grads, selected, 0, item, true);
        EXPECT_EQ(selected.At(3, 60), GetSysColor(COLOR_HIGHLIGHT));
    });
}

TEST_F(GradientLists, ResetAsksThenRestoresTheSystemGradientAndTellsTheParent) {
    WithLists([&](ListsDialog& d) {
        Step("reset gradient");
        Fill(d.grads);
        auto reset = [&] { d.grads.SendMessage(WM_COMMAND, kResetGradientCommand, 0); };
        // No selection, a user's gradient, an item past the group: nothing asked, nothing sent.
        d.grads.SetCurSel(-1);
        reset();
        for (int row : {2, group.Count()}) {
            d.grads.SetCurSel(row);
            reset();
        }
        EXPECT_TRUE(SeenDialogs().empty());
        EXPECT_TRUE(d.notices.empty());

        // The edited sea: asked; No keeps it, Yes restores it and tells the parent.
        d.grads.SetCurSel(1);
        AnswerMessageBox(IDNO);
        reset();
        EXPECT_TRUE(group[1].Modified);
        EXPECT_TRUE(d.notices.empty());
        AnswerMessageBox(IDYES);
        reset();
        ASSERT_EQ(SeenDialogs().size(), 2u);
        EXPECT_EQ(SeenDialogs()[1].text, W(LoadResourceString(5011)));
        EXPECT_EQ(SeenDialogs()[1].caption, L"riro");
        EXPECT_TRUE(group[1].Equals(SystemGradients()[1]));
        EXPECT_FALSE(group[1].Modified);
        ASSERT_EQ(d.notices.size(), 1u);
        EXPECT_EQ(d.notices[0].wp, WPARAM(kGradientRestoredNotify));
        EXPECT_EQ(d.notices[0].id, UINT_PTR(kGradientRestoredNotify));
        EXPECT_EQ(d.notices[0].from, d.grads.m_hWnd);
        EXPECT_EQ(d.notices[0].code, 0u);

        // Unchanged (the sunset, and the sea now): told so, nothing sent.
        for (int row : {0, 1}) {
            d.grads.SetCurSel(row);
            AnswerMessageBox(IDOK);
            reset();
        }
        // A system gradient the defaults no longer name: told the same.
        group[0].Name = u"消えた";
        d.grads.SetCurSel(0);
        AnswerMessageBox(IDOK);
        reset();
        ASSERT_EQ(SeenDialogs().size(), 5u);
        for (size_t i = 2; i < 5; ++i) EXPECT_EQ(SeenDialogs()[i].text, W(LoadResourceString(5012)));
        EXPECT_EQ(d.notices.size(), 1u);
        EXPECT_EQ(UnexpectedDialogs(), 0);
    });
}

// ---- The strip ----

class Strips : public GradientLists {};

// The strip made w x h pixels, its cells sized from that.
void SizeStrip(MyGradList& strip, int w, int h) {
    RECT r;
    GetWindowRect(strip.m_hWnd, &r);
    MapWindowPoints(nullptr, GetParent(strip.m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    strip.MoveWindow(r.left, r.top, w, h);
    strip.UpdateItemSize();
}

TEST_F(Strips, TakesThePlaceholdersPlaceAndSizesItsCells) {
    WithLists([&](ListsDialog& d) {
        Step("strip creation");
        MyGradList& s = d.gradStrip;
        EXPECT_EQ(s.GetDlgCtrlID(), kGradStrip);
        EXPECT_FALSE(s.GetStyle() & WS_TABSTOP);
        EXPECT_FALSE(s.GetExStyle() & WS_EX_CLIENTEDGE);
        EXPECT_EQ(s.BackgroundColor, 0xFFFFFFFFu);
        ASSERT_TRUE(s.Swatch);
        EXPECT_EQ(s.Swatch->Width, 50);
        MyGradList none;
        EXPECT_EQ(none.CreateFromPlaceholder(static_cast<HWND>(nullptr)), 0);
        SizeStrip(s, 300, 100);
        const int bar = GetSystemMetrics(SM_CYHSCROLL);
        EXPECT_EQ(s.ItemHeight, 100 - bar);
        EXPECT_EQ(s.ItemWidth, (100 - bar) * 65 / 77);
        // Lower than its bar: cells a pixel wide, and a paint and a click still work.
        SizeStrip(s, 300, bar / 2);
        EXPECT_EQ(s.ItemWidth, 1);
        s.SetGradientGroup(&group);
        Redraw(s.m_hWnd);
        PostClick(s.m_hWnd, POINT{2, 1});
        EXPECT_EQ(s.GetCurSel(), 2);
    });
}

TEST_F(Strips, ClicksAndArrowKeysSelectAndTellTheParent) {
    WithLists([&](ListsDialog& d) {
        Step("strip clicks");
        MyGradList& s = d.gradStrip;
        SizeStrip(s, 300, 100);
        s.SetGradientGroup(&group);  // 4 cells
        const int iw = s.ItemWidth;
        PostClick(s.m_hWnd, POINT{iw + 5, 20});
        EXPECT_EQ(s.GetCurSel(), 1);
        EXPECT_EQ(GetFocus(), s.m_hWnd);
        ASSERT_EQ(d.notices.size(), 1u);
        EXPECT_EQ(d.notices[0].wp, WPARAM(1001));
        EXPECT_EQ(d.notices[0].id, UINT_PTR(1001));
        EXPECT_EQ(d.notices[0].from, s.m_hWnd);
        EXPECT_EQ(d.notices[0].code, 1u);
        // Past the last cell: nothing sent.
        PostClick(s.m_hWnd, POINT{4 * iw + 3, 20});
        EXPECT_EQ(s.GetCurSel(), 4);
        EXPECT_EQ(d.notices.size(), 1u);

        // Keys through the loop: right from 2 to the last, then again at the end; left at 0.
        d.notices.clear();
        s.CurSel = 2;
        PostKey(s.m_hWnd, VK_RIGHT);
        PostKey(s.m_hWnd, VK_RIGHT);
        PostKey(s.m_hWnd, VK_DOWN);
        s.CurSel = 0;
        PostKey(s.m_hWnd, VK_LEFT);
        PostKey(s.m_hWnd, VK_UP);
        std::vector<UINT> codes;
        for (const Notice& n : d.notices) codes.push_back(n.code);
        EXPECT_EQ(codes, (std::vector<UINT>{3, 3, 3, 0, 0}));
        // Enter and Esc stop at the strip: the dialog stays.
        PostKey(s.m_hWnd, VK_ESCAPE);
        PostKey(s.m_hWnd, VK_RETURN);
        EXPECT_TRUE(d.IsModalRunning());
        EXPECT_EQ(d.notices.size(), 5u);
    });
}

TEST_F(Strips, ScrollsWithItsBarToTheRowsEnds) {
    WithLists([&](ListsDialog& d) {
        Step("strip scrolling");
        MyGradList& s = d.gradStrip;
        SizeStrip(s, 160, 100);
        GradationGroup ten;
        for (int i = 0; i < 10; ++i) ten.InsertCopy(i, group[i % 3]);
        s.SetGradientGroup(&ten);
        const int iw = s.ItemWidth, total = 10 * iw;
        auto info = [&] {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(s.m_hWnd, SB_HORZ, &si);
            return si;
        };
        EXPECT_TRUE(GetWindowLongPtrW(s.m_hWnd, GWL_STYLE) & WS_HSCROLL);
        SCROLLINFO si = info();
        EXPECT_EQ(si.nMax, total);
        EXPECT_EQ(si.nPage, 160u);
        EXPECT_EQ(si.nPos, 0);
        s.SendMessage(WM_HSCROLL, SB_RIGHT);
        EXPECT_EQ(s.ScrollOffset, -(total - 160));
        EXPECT_EQ(info().nPos, total - 160);
        s.SendMessage(WM_HSCROLL, SB_PAGELEFT);
        EXPECT_EQ(info().nPos, total - 160 - 4 * iw);
        s.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30));
        EXPECT_EQ(info().nPos, 30);
        s.SendMessage(WM_HSCROLL, SB_LEFT);
        EXPECT_EQ(info().nPos, 0);
        // A key to cell 5 centres it.
        s.CurSel = 4;
        PostKey(s.m_hWnd, VK_RIGHT);
        EXPECT_EQ(s.ScrollOffset, -(5 * iw + iw / 2 - 80));
        EXPECT_EQ(info().nPos, 5 * iw + iw / 2 - 80);
        // Few cells for the window: the bar goes and the row starts at the left.
        SizeStrip(s, 300, 100);
        s.SetGradientGroup(&group);
        EXPECT_FALSE(GetWindowLongPtrW(s.m_hWnd, GWL_STYLE) & WS_HSCROLL);
        EXPECT_EQ(s.ScrollOffset, 0);
        s.SetGradientGroup(nullptr);
        Redraw(s.m_hWnd);
    });
}

TEST_F(Strips, CellsShowTheirSwatchHighlightAndCaption) {
    WithLists([&](ListsDialog& d) {
        Step("strip cells");
        MyGradList& s = d.gradStrip;
        SizeStrip(s, 300, 100);
        s.SetGradientGroup(&group);
        s.CurSel = 1;
        Canvas canvas(300, 100);
        s.PaintContent(canvas.dc());
        const int iw = s.ItemWidth, ih = s.ItemHeight;
        const COLORREF white = RGB(255, 255, 255), highlight = GetSysColor(COLOR_HIGHLIGHT);
        Image32 swatch(50, 50);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            const int x = i * iw, sx = x + (iw - 50) / 2;
            ASSERT_TRUE(PaintGradation(&group[i], &swatch));
            EXPECT_EQ(canvas.Part(Rect(sx, 2, sx + 50, 52)).Pixels, swatch.Pixels);
            const COLORREF back = i == 1 ? highlight : white;
            // Between the swatch and the caption's band: the cell's background only.
            const int bandTop = ih - 16;
            EXPECT_EQ(canvas.CountOf(Rect(x, 53, x + iw, bandTop), back), iw * (bandTop - 53));
            // The caption inside its band.
            const COLORREF ink = i == 1 ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
            EXPECT_GT(canvas.Count(Rect(x, bandTop, x + iw, ih), [&](COLORREF p) { return Near(p, ink, 60); }), 5);
        }
        // The one-stop gradient's cell has no swatch; past the cells the background.
        const int x3 = 3 * iw;
        EXPECT_EQ(canvas.CountOf(Rect(x3, 0, x3 + iw, 53), white), iw * 53);
        EXPECT_EQ(canvas.CountOf(Rect(4 * iw, 0, 300, 100), white), (300 - 4 * iw) * 100);
    });
}

TEST_F(Strips, TexturesAreScaledIntoTheWholeSwatch) {
    RockTextures rocks;
    const Image32 quads = Quadrants(10, 10, kRed, kBlue, kGreen, kYellow);
    const Image32 wide = Quadrants(200, 40, kBlue, kBlue, kGreen, kGreen);
    rocks.Add(u"quads", "quads.png", &quads);
    rocks.Add(u"wide", "wide.png", &wide);
    rocks.Add(u"gone", "gone.png", nullptr);
    WithLists([&](ListsDialog& d) {
        Step("strip textures");
        MyGradList& s = d.rockStrip;
        SizeStrip(s, 300, 100);
        s.SetImageItems(&rocks.items);
        Canvas canvas(300, 100);
        s.PaintContent(canvas.dc());
        const int iw = s.ItemWidth;
        const int sx = (iw - 50) / 2;
        // The whole swatch, its corners the texture's corners.
        EXPECT_TRUE(Near(canvas.At(sx + 5, 2 + 5), Ref(kRed)));
        EXPECT_TRUE(Near(canvas.At(sx + 44, 2 + 5), Ref(kBlue)));
        EXPECT_TRUE(Near(canvas.At(sx + 5, 2 + 44), Ref(kGreen)));
        EXPECT_TRUE(Near(canvas.At(sx + 44, 2 + 44), Ref(kYellow)));
        // Aspect not kept: the wide texture's halves split the square at its middle row.
        EXPECT_TRUE(Near(canvas.At(iw + sx + 25, 2 + 10), Ref(kBlue)));
        EXPECT_TRUE(Near(canvas.At(iw + sx + 25, 2 + 40), Ref(kGreen)));
        // A texture that does not load: no picture, the caption still.
        EXPECT_EQ(canvas.CountOf(Rect(2 * iw, 0, 3 * iw, 53), RGB(255, 255, 255)), iw * 53);
        EXPECT_GT(canvas.Count(Rect(2 * iw, s.ItemHeight - 16, 3 * iw, s.ItemHeight),
                               [](COLORREF p) { return Near(p, RGB(0, 0, 0), 60); }),
                  5);
        EXPECT_TRUE(rocks.items[0]->Image && rocks.items[1]->Image);
        EXPECT_FALSE(rocks.items[2]->Image);
    });
}

// ---- Screenshots ----

// The data folder's own gradients, textures and preset thumbnails.
#ifdef VELMORA_TEST_DATA_DIR
TEST_F(ListControls, ScreenshotsOfTheListsAndStrips) {
    const WString data = WString::FromUtf8(VELMORA_TEST_DATA_DIR);
    WString savedPresets = PresetFolder();
    PresetFolder() = data + u"\\preset";
    GradationGroup grads;
    ReadGradientFile(data + u"\\grad\\GradData.dgd", grads);
    for (auto& g : grads.Items) g->Kind = 2;
    ASSERT_GT(grads.Count(), 4);
    grads[2].Points[0].Color = ColorRGB(255, 0, 255);
    grads[2].Modified = 1;
    RockTextures rocks;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(W(data + u"\\rock\\*.jpg"), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        rocks.owned.push_back(std::make_unique<RockTextureItem>());
        std::wstring title = found.cFileName;
        rocks.owned.back()->Path = data + u"\\rock\\" + FromW(found.cFileName);
        rocks.owned.back()->Name = FromW(title.substr(0, title.rfind(L'.')).c_str());
        rocks.items.push_back(rocks.owned.back().get());
    } while (FindNextFileW(h, &found));
    FindClose(h);
    std::string lists, strips;
    WithLists([&](ListsDialog& d) {
        Step("screenshots");
        // The preset folder's first names, as the main dialog lists them.
        HANDLE p = FindFirstFileW(W(PresetFolder() + u"\\*.KPW"), &found);
        for (int n = 0; p != INVALID_HANDLE_VALUE && n < 6; ++n) {
            std::wstring title = found.cFileName;
            d.presets.AddString(FromW(title.substr(0, title.rfind(L'.')).c_str()));
            if (!FindNextFileW(p, &found)) break;
        }
        if (p != INVALID_HANDLE_VALUE) FindClose(p);
        d.presets.SetItemHeight(0, 66);
        d.presets.SetCurSel(1);
        RECT r;
        d.rocks.GetWindowRect(&r);
        for (CListBox* list : {static_cast<CListBox*>(&d.rocks), static_cast<CListBox*>(&d.grads)}) {
            list->SetColumnWidth(65);
            list->SetItemHeight(0, static_cast<UINT>(r.bottom - r.top - GetSystemMetrics(SM_CYHSCROLL) - 5));
        }
        for (size_t i = 0; i < rocks.items.size(); ++i)
            d.rocks.SetItemData(d.rocks.AddString(rocks.items[i]->Name), DWORD_PTR(i));
        d.rocks.SetItems(&rocks.items);
        d.rocks.SetCurSel(0);
        for (int i = 0; i < grads.Count(); ++i) d.grads.SetItemData(d.grads.AddString(grads[i].Name), DWORD_PTR(i));
        d.grads.Gradients = &grads;
        d.grads.SetCurSel(2);
        d.gradStrip.SetGradientGroup(&grads);
        d.gradStrip.CurSel = 4;
        d.gradStrip.ScrollToSelection();
        d.rockStrip.SetImageItems(&rocks.items);
        d.rockStrip.CurSel = 1;
        RedrawWindow(d.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump(100);
        EXPECT_LT(d.gradStrip.ScrollOffset, 0);
        lists = CaptureWindowPng(d.m_hWnd, "list-boxes.png");
        RECT a, b;
        d.gradStrip.GetWindowRect(&a);
        d.rockStrip.GetWindowRect(&b);
        UnionRect(&a, &a, &b);
        InflateRect(&a, 6, 6);
        strips = CaptureScreenRectPng(a, "swatch-strip.png");
    });
    PresetFolder() = savedPresets;
    EXPECT_FALSE(lists.empty());
    EXPECT_FALSE(strips.empty());
}
#endif

}  // namespace
