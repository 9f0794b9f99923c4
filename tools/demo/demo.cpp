// A host of the library: loads Velmora2.dll like any host, opens the property dialog on a window
// of its own and types a text into the palette and sends it (when there is a display), builds
// logos through the parameter exports (and, for the values those records do not carry, through
// the library's own archive code), renders each with Qx3DString_GetImage and writes the gallery
// as PNG files plus one contact sheet. Usage: velmora_demo [gallery folder] [screens folder]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <objidl.h>
#include <gdiplus.h>

#include "framework/image32.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"
#include "tools/demo/fill_tour.h"
#include "tools/demo/page_tour.h"
#include "tools/demo/palette_run.h"
#include "tools/demo/preset_list_shot.h"
#include "tools/demo/wizard_run.h"

namespace {

// The exports this program calls, bound at run time. The module is not freed again, so the
// pointers stay good until the process ends. None of them may be called before Load has returned
// true.
struct Api {
    HMODULE Module = nullptr;
    PFN_Qx3DString_GetParam2 GetParam2 = nullptr;
    PFN_Qx3DString_SetParam2 SetParam2 = nullptr;
    PFN_Qx3DString_GetErrorCode GetErrorCode = nullptr;
    PFN_Qx3DString_GetImage GetImage = nullptr;
    PFN_Qx3DString_PropertyDialog PropertyDialog = nullptr;
    PFN_Qx3DString_PropertyDialog4 PropertyDialog4 = nullptr;

    // T is deduced from the member passed in, so the cast always gives the type that member was
    // declared with. GetProcAddress matches names case-sensitively and returns null for a missing
    // one; the null is stored as it is and left for Load to find.
    template <typename T>
    void Resolve(T& fn, const char* name) {
        fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, name)));
    }
    // False covers two cases: the DLL was not found, or it lacks one of the six exports. Nothing
    // is called until every pointer is known to be set, so later code does not test them again.
    bool Load() {
        Module = LoadLibraryW(L"Velmora2.dll");
        if (!Module) return false;
        Resolve(GetParam2, "Qx3DString_GetParam2");
        Resolve(SetParam2, "Qx3DString_SetParam2");
        Resolve(GetErrorCode, "Qx3DString_GetErrorCode");
        Resolve(GetImage, "Qx3DString_GetImage");
        Resolve(PropertyDialog, "Qx3DString_PropertyDialog");
        Resolve(PropertyDialog4, "Qx3DString_PropertyDialog4");
        return GetParam2 && SetParam2 && GetErrorCode && GetImage && PropertyDialog && PropertyDialog4;
    }
};

// Converts in two calls, the first only measuring. Length -1 makes Windows count the terminator
// too: for L"abc" n is 4 and the string gets 3 characters, with the fourth byte landing on the
// string's own terminator. An empty text gives n = 1 and a failure n = 0; both skip the second
// call and return an empty string.
std::string Utf8(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    return s;
}

// Works because wchar_t is 16 bits wide on Windows. Nothing is copied, so the result lives only as
// long as the text passed in.
const char16* U(const wchar_t* w) { return reinterpret_cast<const char16*>(w); }

// Writes a record into a new logo block, reads it back and prints both results for comparison by
// eye. The exit value depends only on whether the calls succeed; a field that came back changed
// does not make it 1.
int RoundTrip(Api& api) {
    ParamW in{};
    in.Flags = VM_PARAM_KIND | VM_PARAM_TEXT | VM_PARAM_FONT | VM_PARAM_SIZE | VM_PARAM_TEXTCOLOR |
               VM_PARAM_COLOR2 | VM_PARAM_BOLD;
    in.Kind = 10;
    std::wstring text = L"\u30ED\u30B4 Logo";
    in.Text = &text[0];
    wcscpy(in.FontName, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    in.Size = 180;
    in.TextColor = 0x30A0FF;
    in.Color2 = 0x202020;
    in.Bold = 1;
    // Null stands for no existing block, so a new one comes back. It belongs to this function,
    // which releases it with GlobalFree after the last read.
    void* block = api.SetParam2(nullptr, &in);
    if (!block) {
        std::printf("SetParam2 failed, error code %d\n", api.GetErrorCode());
        return 1;
    }
    // Read twice: the first call has no text buffer and is made for TextLength, the second gets a
    // buffer of that many characters. The buffer holds at least one element, so that data() is a
    // real pointer even for an empty text. Only the second result decides the return value.
    ParamW out{};
    api.GetParam2(block, &out);
    std::vector<wchar_t> buf(out.TextLength > 0 ? out.TextLength : 1);
    out.Text = buf.data();
    int ok = api.GetParam2(block, &out);
    std::printf("Round trip through SetParam2 / GetParam2 (%u-byte logo block): result %d, error code %d\n",
                static_cast<unsigned>(GlobalSize(block)), ok, api.GetErrorCode());
    std::printf("  Kind %d, Text \"%s\", FontName \"%s\", Size %d, TextColor 0x%06X, Color2 0x%06X, Bold %d\n",
                out.Kind, Utf8(buf.data()).c_str(), Utf8(out.FontName).c_str(), out.Size,
                static_cast<unsigned>(out.TextColor), static_cast<unsigned>(out.Color2), out.Bold);
    GlobalFree(block);
    return ok ? 0 : 1;
}

// ---- The gallery ----

struct Entry {
    // Serves as the PNG file name, the console line and the label on the sheet. It is widened one
    // char at a time, so it must stay ASCII, and two entries with one name would overwrite each
    // other's file.
    std::string Name;
    // Runs on a fresh parameter set whose FontName is already the default face, so an entry writes
    // only what differs from the defaults.
    std::function<void(EffectParam&)> Setup;
};

// Builds a gradation on the heap and leaves ownership to the caller, here always UseGradient. Each
// stop is a COLORREF, red in the low byte, with a position; the lists in this program run from 0
// to 1000. The first rainbow stop {0x0000FF, 0} is therefore pure red at the start, and 0xFF0000
// at 800 is blue.
GradationItem* Gradient(const wchar_t* name, int angle, std::vector<std::pair<uint32_t, int>> stops) {
    auto* g = new GradationItem();
    g->Name = U(name);
    g->Angle = angle;
    for (auto& s : stops) {
        GradationPoint p;
        p.Color = ColorRGB::FromColorRef(s.first);
        p.Position = s.second;
        g->Points.push_back(p);
    }
    return g;
}

// Lets go of the gradation p held before the pointer is overwritten, then stores g itself, not a
// copy. Each entry therefore passes a new item from Gradient. FillKind and UseGradation are set
// together so that the two agree.
void UseGradient(EffectParam& p, GradationItem* g) {
    p.ReleaseGradation();
    p.Gradation = g;
    p.FillKind = 2;
    p.UseGradation = 1;
}

// The old colours are freed first, since the pointer to them is lost once Colors is assigned.
// Count has to match the length of the new array: change one and the other must follow.
void UseSteps(EffectParam& p, int direction, int step) {
    p.StepColors.FreeColors();
    p.StepColors.Count = 3;
    p.StepColors.Colors = new COLORREF32[3]{0x2020C0, 0x20A0E0, 0x404040};
    p.StepColors.Value1 = direction;
    p.StepColors.Value3 = step;
}

// Writes the same FillKind as UseGradient, with 1 in place of 2, so if both are called on one
// parameter set the later call decides it. Both path fields receive the same file.
void UseTexture(EffectParam& p, const WString& file) {
    p.FillKind = 1;
    p.UseTexture = 1;
    p.TexturePath = file;
    p.TexturePath2 = file;
}

const wchar_t* kGothic = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // the default face
const wchar_t* kJapanese = L"\u30ED\u30B4\u6587\u5B57";                  // ロゴ文字
// The full-width letters A to J, U+FF21 to U+FF2A: ten characters.
const wchar_t* kTen = L"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26\uFF27\uFF28\uFF29\uFF2A";

// Only collects the set-ups; they run later, in Gallery, and in this order, which is also the
// order of the cells on the contact sheet. The lambdas capture the sample names by value, so the
// list does not depend on the lifetime of the arguments.
std::vector<Entry> GalleryEntries(const WString& rockSample, const WString& textureSample) {
    auto kind = [](int k) { return [k](EffectParam& p) { p.Kind = k; }; };
    std::vector<Entry> e;
    auto add = [&](const std::string& name, std::function<void(EffectParam&)> f) { e.push_back({name, f}); };
    // Sets no Text, so this entry shows whatever text a fresh parameter set carries. Colours are
    // COLORREF values here as well: 0x2060E0 is red E0, green 60, blue 20, an orange.
    add("simple", [](EffectParam& p) { p.Kind = 2; p.TextColor = 0x2060E0; });
    add("simple-shadow", [](EffectParam& p) {
        p.Kind = 2; p.Text = U(kJapanese); p.TextColor = 0x30C0FF; p.ShadowType = 1; p.ShadowAlpha = 160;
    });
    add("simple-blur-shadow-two-lines", [](EffectParam& p) {
        p.Kind = 2; p.Text = u"Two\r\nLines"; p.TextColor = 0xFFFFFF; p.ShadowType = 2; p.ShadowAlpha = 220;
        p.ShadowBlur = 8; p.ShadowDistance = 30;
    });
    add("simple-gradient", [](EffectParam& p) {
        p.Kind = 2; p.Text = u"Rainbow";
        UseGradient(p, Gradient(L"rainbow", 0, {{0x0000FF, 0}, {0x00A5FF, 200}, {0x00FFFF, 400}, {0x00FF00, 600},
                                                {0xFF0000, 800}, {0x800080, 1000}}));
    });
    add("simple-texture", [textureSample](EffectParam& p) {
        p.Kind = 2; p.Text = u"Stone"; p.Bold = 1; UseTexture(p, textureSample);
    });
    add("simple-hiragana", [](EffectParam& p) { p.Kind = 2; p.Text = u"\u3042\u3044\u3046\u3048\u304A"; p.TextColor = 0x206020; });
    add("simple-one-char", [](EffectParam& p) { p.Kind = 2; p.Text = u"\u5B57"; p.TextColor = 0x3040C0; });
    add("neon", [](EffectParam& p) { p.Kind = 17; p.Text = u"Neon"; p.TextColor = 0xFF60FF; });
    add("many-steps", [](EffectParam& p) { p.Kind = 21; p.Text = u"Steps"; p.TextColor = 0x40E0FF; UseSteps(p, 4, 4); });
    add("relief", [](EffectParam& p) { p.Kind = 0; p.Text = u"Relief"; p.TextColor = 0x60A0E0; });
    add("relief-japanese", [](EffectParam& p) {
        p.Kind = 0; p.Text = U(kJapanese); p.TextColor = 0xC08040; p.ReliefLight = 8; p.ReliefStrength = 80;
    });
    add("emboss", [](EffectParam& p) { p.Kind = 8; p.Text = u"Emboss"; p.TextColor = 0xB0B0B0; });
    add("rock", [rockSample](EffectParam& p) { p.Kind = 5; p.Text = u"Rock"; p.RockTextureFile = rockSample; });
    add("rock-shadow", [](EffectParam& p) {
        p.Kind = 5; p.Text = u"Granite"; p.RockTextureFile = u"granite.jpg"; p.ShadowType = 2;
    });
    add("rock-marble", [](EffectParam& p) { p.Kind = 5; p.Text = u"Marble"; p.RockTextureFile = u"marble.jpg"; });
    const char* metals[] = {"gold", "silver", "copper", "bronze", "stainless", "iron", "iron2"};
    // The index ties name and value together: metals[3] is "bronze" and is drawn with MetalKind 3.
    // The bound 7 is the length of the array, so a new name needs a new bound. m is captured by
    // value because the lambda runs after the loop has ended.
    for (int m = 0; m < 7; ++m)
        add(std::string("metal-") + metals[m], [m](EffectParam& p) {
            p.Kind = 10; p.MetalKind = m; p.Text = u"Metal"; p.Bold = 1;
        });
    add("edge", [](EffectParam& p) { p.Kind = 4; p.Text = u"Edge"; p.TextColor = 0xFFFFFF; p.EdgeColor = 0x802000; });
    add("edge-shadow-right", [](EffectParam& p) {
        p.Kind = 4; p.Text = u"Edge\r\nRight"; p.Alignment = 2; p.TextColor = 0x40FFFF; p.EdgeColor = 0x000080;
        p.ShadowType = 2; p.ShadowAlpha = 200;
    });
    // A long line: every glyph of the path text filled, also far from the first ones.
    add("edge-long", [](EffectParam& p) {
        p.Kind = 4; p.Text = u"Quick render of a long edge text, every glyph filled"; p.FontName = u"DejaVu Sans";
        p.TextColor = 0xFFFFFF; p.EdgeColor = 0x804000; p.EdgeWidth = 1.0f;
    });
    // A lone LF from a host breaks the line like CR LF: both lines are drawn.
    add("edge-lone-lf", [](EffectParam& p) { p.Kind = 4; p.Text = u"ab\ncd"; p.TextColor = 0x40FFFF; p.EdgeColor = 0x000080; });
    add("double-edge", [](EffectParam& p) {
        p.Kind = 9; p.Text = u"Double"; p.TextColor = 0x2080FF; p.EdgeColor = 0x202020; p.Edge2UseTextColor = 0;
        p.Edge2Color2 = 0xFFFFFF;
    });
    add("double-edge-gradient", [](EffectParam& p) {
        p.Kind = 9; p.Text = U(kJapanese); p.TextColor = 0x000080; p.Edge2Color2 = 0xE0E0E0;
        UseGradient(p, Gradient(L"sunset", 90, {{0x00D0FF, 0}, {0x2060FF, 500}, {0x600080, 1000}}));
    });
    add("cut-out", [](EffectParam& p) { p.Kind = 3; p.Text = u"Cut"; p.PlateColor = 0x303030; p.TextColor = 0xFFFFFF; });
    add("cut-out-shadow", [](EffectParam& p) {
        p.Kind = 3; p.Text = U(kJapanese); p.PlateColor = 0x8040C0; p.ShadowType = 2; p.ShadowAlpha = 200;
    });
    add("stained-glass", [](EffectParam& p) { p.Kind = 13; p.Text = u"Glass"; p.Bold = 1; });
    add("solid", [](EffectParam& p) { p.Kind = 1; p.TextColor = 0x2090F0; });
    add("solid-tilted-deep", [](EffectParam& p) {
        p.Kind = 1; p.Text = u"3D"; p.TextColor = 0x40C060; p.Extra[0] = 8; p.Extra[1] = 8; p.Extra[2] = 2;
    });
    add("solid-flat-light-left", [](EffectParam& p) {
        p.Kind = 1; p.Text = U(kJapanese); p.TextColor = 0xE0E0E0; p.Extra[0] = 2; p.Extra[1] = 3; p.Extra[2] = 6;
    });
    add("solid-gradient", [](EffectParam& p) {
        p.Kind = 1; p.Text = u"Solid";
        UseGradient(p, Gradient(L"gold", 90, {{0x30E0FF, 0}, {0x0080C0, 1000}}));
    });
    add("solid-texture", [textureSample](EffectParam& p) { p.Kind = 1; p.Text = u"Rock"; UseTexture(p, textureSample); });
    add("ten-full-width", [](EffectParam& p) { p.Kind = 2; p.Text = U(kTen); p.TextColor = 0x00C0FF; });
    // Shadows and copies thrown left or up, whole however far they reach.
    add("shadow-left", [](EffectParam& p) {
        p.Kind = 2; p.Text = u"Left"; p.TextColor = 0x2060E0; p.ShadowType = 1; p.ShadowAngle = 270.0f;
        p.ShadowAlpha = 160;
    });
    add("blur-shadow-up", [](EffectParam& p) {
        p.Kind = 2; p.Text = u"Up"; p.TextColor = 0x30C0FF; p.ShadowType = 2; p.ShadowAngle = 0.0f;
        p.ShadowAlpha = 200;
    });
    add("double-edge-blur-shadow-up-left", [](EffectParam& p) {
        p.Kind = 9; p.Text = u"Edges"; p.TextColor = 0x2080FF; p.EdgeColor = 0x202020; p.Edge2UseTextColor = 0;
        p.Edge2Color2 = 0xFFFFFF; p.ShadowType = 2; p.ShadowAngle = 315.0f; p.ShadowDistance = 70; p.ShadowAlpha = 200;
    });
    add("many-steps-up-left", [](EffectParam& p) {
        p.Kind = 21; p.Text = u"Steps"; p.TextColor = 0x40E0FF; UseSteps(p, 0, 40);
    });
    add("many-steps-blur-shadow", [](EffectParam& p) {
        p.Kind = 21; p.Text = u"Stack"; p.TextColor = 0x40E0FF; p.ShadowType = 2; p.ShadowAlpha = 200;
        UseSteps(p, 4, 20);
    });
    // Two lines with a line spacing: the plate and the gradient end at the last line.
    add("cut-out-two-lines-spaced", [](EffectParam& p) {
        p.Kind = 3; p.Text = u"Cut\r\nOut"; p.LineSpacing = 50; p.PlateColor = 0x303030; p.TextColor = 0xFFFFFF;
    });
    add("gradient-two-lines-overlapping", [](EffectParam& p) {
        p.Kind = 2; p.Text = u"Top\r\nDown"; p.LineSpacing = -30;
        UseGradient(p, Gradient(L"down", 90, {{0x000000, 0}, {0xFFFFFF, 1000}}));
    });
    // The solid kind's lines aligned over the whole text.
    add("solid-centred-long-line", [](EffectParam& p) {
        p.Kind = 1; p.Text = u"ABCDEFGi\r\nI"; p.Alignment = 1; p.TextColor = 0x2090F0;
    });
    add("solid-five-lines-right", [](EffectParam& p) {
        p.Kind = 1; p.Text = u"One\r\nTwo\r\nThree\r\nFour\r\nFive"; p.Alignment = 2; p.TextColor = 0x40C060;
    });
    // The other entries that set Alignment use 1 or 2; this one hands over a value beyond those.
    // Gallery counts it as failed only if no image comes back, so how the lines were aligned has
    // to be judged by eye.
    add("solid-alignment-out-of-range", [](EffectParam& p) {
        p.Kind = 1; p.Text = u"Wide line\r\nmid"; p.Alignment = 7; p.TextColor = 0xE0A040;
    });
    (void)kind;
    return e;
}

// A checkerboard, so that transparency shows on the contact sheet.
void Checker(Image32& img, int x0, int y0, int w, int h) {
    // The pattern is taken from sheet coordinates, not from x0 and y0: at (10, 10) the sum is 2,
    // even, so white; at (20, 10) it is 3, odd, so grey. Only the right and bottom edges are
    // clipped, so x0 and y0 must not be negative.
    for (int y = y0; y < std::min(img.Height, y0 + h); ++y)
        for (int x = x0; x < std::min(img.Width, x0 + w); ++x)
            img.At(x, y) = ((x / 10 + y / 10) & 1) ? 0xFFD8D8D8u : 0xFFFFFFFFu;
}

// Blends src, with straight alpha, over an opaque dst and writes alpha 255, so the sheet stays
// opaque. Pixels falling outside dst are skipped, which lets ox and oy be negative. With alpha
// 128, a channel of 200 over 255 gives (200 * 128 + 255 * 127) / 255 = 227; alpha 0 keeps dst and
// 255 takes src exactly.
void DrawOver(Image32& dst, const Image32& src, int ox, int oy) {
    for (int y = 0; y < src.Height; ++y) {
        if (oy + y < 0 || oy + y >= dst.Height) continue;
        for (int x = 0; x < src.Width; ++x) {
            if (ox + x < 0 || ox + x >= dst.Width) continue;
            uint32_t s = src.At(x, y), d = dst.At(ox + x, oy + y);
            int a = PixelA(s);
            auto mix = [a](int sc, int dc) { return (sc * a + dc * (255 - a)) / 255; };
            dst.At(ox + x, oy + y) = PackBGRA(mix(PixelB(s), PixelB(d)), mix(PixelG(s), PixelG(d)),
                                              mix(PixelR(s), PixelR(d)), 255);
        }
    }
}

void Label(Image32& sheet, const std::string& text, int x, int y) {
    using namespace Gdiplus;
    // The bitmap wraps the sheet's own pixels instead of copying them, so DrawString writes
    // straight into the sheet. The stride of Width * 4 relies on rows without padding, and Pixels
    // must not be resized while bmp exists.
    Bitmap bmp(sheet.Width, sheet.Height, sheet.Width * 4, PixelFormat32bppARGB,
               reinterpret_cast<BYTE*>(sheet.Pixels.data()));
    Graphics g(&bmp);
    FontFamily family(L"DejaVu Sans");
    Font font(&family, 14, FontStyleRegular, UnitPixel);
    SolidBrush brush(Color(255, 40, 40, 40));
    std::wstring w(text.begin(), text.end());
    g.DrawString(w.c_str(), -1, &font, PointF(static_cast<REAL>(x), static_cast<REAL>(y)), &brush);
}

// Renders every entry, then the quick render and the palette's logo, and lays the results out on
// one sheet. A missing image is counted and makes the result 1, but the run goes on. A PNG that
// cannot be saved does not count as a failure.
int Gallery(Api& api, const std::wstring& outDir, const PaletteRun& palette) {
    BuildFolderPaths();
    const WString texture = RockFolder() + WString(u"\\granite.jpg");
    // A bare file name, as the rock entries use for RockTextureFile, whereas texture above is a
    // full path for the TexturePath fields.
    const WString firstRock = WString(u"\u7D20\u675001.jpg");
    std::vector<Entry> entries = GalleryEntries(firstRock, texture);
    // Creates only the last folder of the path, so its parents must exist. A folder that is
    // already there makes the call fail harmlessly, which is why the result is not looked at.
    CreateDirectoryW(outDir.c_str(), nullptr);

    const int cellW = 420, cellH = 260, cols = 4;
    struct Done { std::string Name; Image32 Image; };
    std::vector<Done> done;
    int failures = 0;
    for (const Entry& entry : entries) {
        // Made anew for each entry, so no setting carries over from the one before.
        ExecEffect2 exec;
        exec.Param.FontName = U(kGothic);
        entry.Setup(exec.Param);
        if (exec.Param.FontName.IsEmpty()) exec.Param.FontName = U(kGothic);
        // The block belongs to this loop. It goes to GetImage inside a record and is freed right
        // after the call, before the null test, so that the path without an image releases it too.
        void* block = exec.SaveToLogoData();
        LogoRecord record{};
        record.Data = block;
        int w = 0, h = 0;
        DWORD start = GetTickCount();
        auto* pixels = static_cast<uint8_t*>(api.GetImage(&record, &w, &h));
        // Unsigned subtraction stays right even if the tick count wraps between the two readings.
        // The counter moves in steps of roughly 10 to 16 ms, so a fast render can show 0.
        DWORD ms = GetTickCount() - start;
        GlobalFree(block);
        if (!pixels) {
            std::printf("  %-30s no image (error code %d)\n", entry.Name.c_str(), api.GetErrorCode());
            ++failures;
            continue;
        }
        Image32 img(w, h);
        // The cast comes first so that the whole product is computed as size_t rather than int.
        // The copy takes the rows as tightly packed, four bytes to a pixel.
        std::memcpy(img.Pixels.data(), pixels, static_cast<size_t>(w) * h * 4);
        GlobalFree(pixels);
        std::wstring file = outDir + L"\\" + std::wstring(entry.Name.begin(), entry.Name.end()) + L".png";
        bool saved = SavePng(img, WString(reinterpret_cast<const char16*>(file.c_str())));
        std::printf("  %-30s %4d x %-4d %5lu ms %s\n", entry.Name.c_str(), w, h, static_cast<unsigned long>(ms),
                    saved ? "" : "(not saved)");
        done.push_back({entry.Name, std::move(img)});
    }

    // Quick render of a plain text, as a host without a dialog asks for it.
    {
        LogoRecord record{};
        record.BoxWidth = 400;
        record.BoxHeight = 120;
        // Zeroed first, so each option left unmentioned stays off; the Use fields go with the
        // values set next to them. Init only borrows the pointers to text and face, so both
        // strings must outlive the call.
        QuickParam q{};
        std::wstring text = L"Quick render";
        std::wstring face = L"DejaVu Sans";
        q.Init.UseText = 1;
        q.Init.Text = text.c_str();
        q.Init.FontName = face.c_str();
        q.Init.Color = 0xFFFFFF;
        q.UseEdgeColor = 1;
        q.EdgeColor = 0x804000;
        q.UseEdgeWidth = 1;
        q.EdgeWidth = 2.0f;
        q.ShadowType = 1;
        q.ShadowDistance = 10;
        q.ShadowAlpha = 120;
        // Both a non-zero result and a pixel pointer are needed; anything less is counted as a
        // failure like a missing gallery image.
        if (api.PropertyDialog4(&record, &q, 1) && q.Pixels) {
            Image32 img(q.Width, q.Height);
            std::memcpy(img.Pixels.data(), q.Pixels, img.Pixels.size() * 4);
            std::wstring file = outDir + L"\\quick-render.png";
            SavePng(img, WString(reinterpret_cast<const char16*>(file.c_str())));
            std::printf("  %-30s %4d x %-4d\n", "quick-render", q.Width, q.Height);
            done.push_back({"quick-render", std::move(img)});
        } else {
            std::printf("  %-30s no image\n", "quick-render");
            ++failures;
        }
    }

    // What the palette sent, as the host gets it back.
    if (!palette.Logo.Empty()) {
        // An empty logo is skipped without being counted, since wmain has already turned
        // RunPalette's result into the exit status.
        std::wstring file = outDir + L"\\palette-sent.png";
        SavePng(palette.Logo, WString(reinterpret_cast<const char16*>(file.c_str())));
        std::printf("  %-30s %4d x %-4d\n", "palette-sent", palette.Logo.Width, palette.Logo.Height);
        done.push_back({"palette-sent", palette.Logo});
    }

    // Rounds up: 9 images in 4 columns give (9 + 3) / 4 = 3 rows. With no image at all the max
    // below still leaves one row, so the sheet never has zero height.
    const int rows = (static_cast<int>(done.size()) + cols - 1) / cols;
    Image32 sheet(cols * cellW, std::max(rows, 1) * cellH, 0xFFFFFFFFu);
    for (size_t i = 0; i < done.size(); ++i) {
        // Cells fill row by row: image 5 is in column 1 of row 1, so its corner is at (420, 260).
        const int cx = static_cast<int>(i % cols) * cellW, cy = static_cast<int>(i / cols) * cellH;
        Checker(sheet, cx + 10, cy + 10, cellW - 20, cellH - 40);
        const Image32& img = done[i].Image;
        int fw = img.Width, fh = img.Height;
        FitSize(img.Width, img.Height, cellW - 20, cellH - 40, 1, fw, fh);
        // If resizing yields nothing, the full-size image is shown instead. fitted must stay alive
        // as long as shown, which may refer to it.
        std::unique_ptr<Image32> fitted = ResizeBitmap(img, fw, fh);
        const Image32& shown = fitted ? *fitted : img;
        // Centres the image in the 400 x 220 checkered area: one of 300 x 100 moves in by 50 and
        // down by 60.
        DrawOver(sheet, shown, cx + 10 + (cellW - 20 - shown.Width) / 2, cy + 10 + (cellH - 40 - shown.Height) / 2);
        // The checkerboard ends at cy + 230 and the label starts at cy + 234, so the two do not
        // overlap.
        Label(sheet, done[i].Name, cx + 12, cy + cellH - 26);
    }
    std::wstring sheetFile = outDir + L"\\contact-sheet.png";
    SavePng(sheet, WString(reinterpret_cast<const char16*>(sheetFile.c_str())));
    std::printf("%zu images and contact-sheet.png written to %s; %d without an image\n", done.size(),
                Utf8(outDir).c_str(), failures);
    return failures ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Api api;
    if (!api.Load()) {
        std::printf("Velmora2.dll could not be loaded\n");
        return 1;
    }
    int status = RoundTrip(api);
    std::wstring outDir = argc > 1 ? argv[1] : L"gallery";
    std::wstring screensDir = argc > 2 ? argv[2] : L"screens";
    std::replace(outDir.begin(), outDir.end(), L'/', L'\\');
    std::replace(screensDir.begin(), screensDir.end(), L'/', L'\\');

    std::printf("The property dialog, typed into and sent:\n");
    PaletteRun palette;
    if (RunPalette(api.PropertyDialog, api.GetImage, api.GetParam2, screensDir, palette)) {
        std::string shown = Utf8(palette.StoredText);
        for (size_t i; (i = shown.find("\r\n")) != std::string::npos;) shown.replace(i, 2, " / ");
        std::printf("  sent \"%s\", stored and rendered %d x %d; %s\\demo-palette.png written\n", shown.c_str(),
                    palette.Logo.Width, palette.Logo.Height, Utf8(screensDir).c_str());
    } else {
        status = 1;
    }
    std::printf("The option pages, which the product never shows, one kind at a time:\n");
    const int pages = RunPageTour(api.PropertyDialog, api.SetParam2, screensDir);
    if (pages != 9) status = 1;
    std::printf("The fill page at step 1, each fill in turn, and the gradient editor:\n");
    if (RunFillTour(api.PropertyDialog, api.SetParam2, screensDir) != 4) status = 1;

    std::printf("The detailed-settings wizard, through the strip's hidden details command:\n");
    WizardTour tour;
    if (RunWizardTour(api.PropertyDialog, api.GetParam2, screensDir, tour))
        std::printf("  %d pages written to %s\\demo-wizard-*.png; finished once (the palette shows \"%s\"), "
                    "cancelled once, sent kind %d\n",
                    tour.Shots, Utf8(screensDir).c_str(), Utf8(tour.PaletteText).c_str(), tour.StoredKind);
    else
        status = 1;
    std::printf("The preset list, shown for one screenshot:\n");
    if (ShootPresetList(api.PropertyDialog, screensDir))
        std::printf("  %s\\demo-preset-list.png written\n", Utf8(screensDir).c_str());
    else
        status = 1;
    status |= Gallery(api, outDir, palette);
    return status;
}
