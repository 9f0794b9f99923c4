// Writes the seed inputs of the fuzz targets: make_fuzz_seeds <folder> writes
// <folder>/<target>/<name> for each target. The stored forms come from the project's own
// writers; the old raw blocks and the native outlines, which nothing here writes, are built by
// hand.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/exec_effect.h"
#include "host/registry_rules.h"
#include "tests/host/legacy_block.h"

namespace {

// Five seed functions run in turn from main, each building fixed byte vectors in memory and
// handing them to Write, which alone touches the disk. They share g_root, so main has to set it
// before the first of them runs. Forms the project can still write go through a MemoryFile and an
// Archive and come out through Bytes; the others are put together field by field. The first failed
// write ends the program, so later seeds are then not written.
std::string g_root;

// Results of mkdir are ignored because both folders already exist from the second seed of a target
// on; a folder that really could not be made shows up when fopen fails. Only one level is made
// each time, so the parent of g_root must exist.
void Write(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string dir = g_root + "/" + target;
    mkdir(g_root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector skips fwrite and leaves an empty file, which counts as success.
    if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// Copies the contents, so the result outlives f. Callers use it while the Archive on f is still
// open, which relies on each value reaching f as it is written.
std::vector<uint8_t> Bytes(const MemoryFile& f) { return std::vector<uint8_t>(f.Data(), f.Data() + f.Length()); }

// Each call allocates a new item that the caller takes over, as the unique_ptr wrappers below do.
GradationItem* Rainbow() {
    auto* g = new GradationItem();
    g->Name = u"虹";
    g->Angle = 30;
    g->Value0 = 1;
    for (int i = 0; i < 4; ++i) {
        GradationPoint p;
        // Stays within a byte for the four points: red runs 0, 60, 120, 180 while blue runs 250,
        // 190, 130, 70. Positions are 0, 333, 666 and 999.
        p.Color = ColorRGB(static_cast<uint8_t>(60 * i), 10, static_cast<uint8_t>(250 - 60 * i));
        p.Position = i * 333;
        g->Points.push_back(p);
    }
    return g;
}

// FillKind and Gradation keep their constructed values here; the gradient_fill seed sets those
// two.
void EveryFieldChanged(EffectParam& p) {
    p.Kind = 9; p.Reserved8 = 7; p.Text = u"一行目\r\nline 2"; p.FontName = u"IPAMincho"; p.CharSet = 128;
    p.Size = 150; p.Italic = 1; p.Bold = 1; p.LetterSpacing = -10; p.LineSpacing = 25; p.Reserved56 = 3;
    p.Alignment = 2; p.UseColor = 0; p.TextColor = 0x123456; p.Color2 = 0x654321; p.TextAlpha = 99;
    p.ShadowType = 2; p.ShadowColor = 0x0000FF; p.ShadowAlpha = 77; p.ShadowAngle = 222.5f;
    p.ShadowDistance = 12; p.ShadowBlur = 8; p.EdgeColor = 0x00FF00; p.EdgeWidth = 6.5f; p.EdgeRaised = 1;
    p.DoubleLine = 0; p.Edge2Reserved1 = 4; p.Edge2Reserved2 = 200; p.Edge2Color2 = 0x111111; p.Edge2Ratio = 3;
    p.Edge2UseTextColor = 0; p.EdgeJoin = 2; p.PlateColor = 0x222222; p.PlateAlpha = 100; p.UseExtra = 1;
    p.UseTexture = 1; p.TexturePath = u"C:\\t\\wood.png"; p.TexturePath2 = u"C:\\t\\wood2.png";
    p.Reserved184 = 5; p.TextureScale = 250; p.UseGradation = 1; p.GradationIndex = 4;
    p.MetalKind = 1; p.RockTextureFile = u"granite.jpg"; p.ReliefLight = 9; p.ReliefStrength = 70;
    p.ReliefDirection = 3; p.EmbossStrength = 7;
    p.GlassParams[0] = 8; p.GlassParams[1] = 30; p.GlassParams[2] = 1; p.GlassParams[3] = 42;
    // The old array has to go before Colors is pointed at a new one, and Count must match the new
    // array's length.
    p.StepColors.FreeColors();
    p.StepColors.Count = 5;
    p.StepColors.Colors = new COLORREF32[5]{1, 2, 3, 4, 5};
    p.StepColors.Value1 = 6; p.StepColors.Value2 = 1; p.StepColors.Value3 = 9;
    // Gives -4, -1, 2 and so on up to 23: both signs, no zero and no value twice.
    for (int i = 0; i < 10; ++i) p.Extra[i] = i * 3 - 4;
    p.Reserved328 = 11; p.Reserved336 = u"r";
}

void LogoAndPresetSeeds() {
    struct Seed { const char* name; void (*setup)(EffectParam&); };
    const Seed seeds[] = {
        {"default", [](EffectParam&) {}},
        {"every_field", EveryFieldChanged},
        {"gradient_fill", [](EffectParam& p) {
             p.FillKind = 2;
             p.Gradation = Rainbow();
         }},
        {"long_text", [](EffectParam& p) { p.Text = WString(std::u16string(300, u'あ')); }},
    };
    // Each parameter set is written in two forms, as logo data and as a preset file, so one new
    // table entry seeds both targets.
    for (const Seed& s : seeds) {
        ExecEffect2 e;
        s.setup(e.Param);
        // Sets state outside e, so the name stays in place after the loop.
        CurrentPresetName() = u"preset";
        Write("fuzz_logo_data", s.name, e.BuildLogoData());
        MemoryFile f;
        Archive ar(f, Archive::Store);
        e.Param.Store(ar);
        Write("fuzz_preset_file", s.name, Bytes(f));
    }
    // Old gradient group 107 and an old edge record without the format version.
    {
        MemoryFile f;
        Archive ar(f, Archive::Store);
        ar.WriteInt(3);
        ar.WriteInt(107);
        ar.WriteInt(2);
        ar.WriteInt(1);
        std::unique_ptr<GradationItem> g(Rainbow());
        ar.WriteString(g->Name);
        // Angle goes third, between Value1 and Value3; the old_form gradient below uses the same
        // order.
        for (int32_t v : {g->Value0, g->Value1, g->Angle, g->Value3}) ar.WriteInt(v);
        ar.WriteInt(static_cast<int32_t>(g->Points.size()));
        for (const GradationPoint& p : g->Points) p.Store(ar);
        ar.WriteInt(-1);
        // The block starts with the length of the body alone: the four length bytes are not
        // counted in n.
        std::vector<uint8_t> block(4);
        uint32_t n = static_cast<uint32_t>(f.Length());
        std::memcpy(block.data(), &n, 4);
        std::vector<uint8_t> body = Bytes(f);
        block.insert(block.end(), body.begin(), body.end());
        Write("fuzz_logo_data", "old_gradient_group", block);
    }

    // Old raw blocks of each header, with a colour and a texture fill.
    struct Legacy { const char* name; int32_t h0, h1, code; bool texture; };
    const Legacy legacy[] = {
        {"legacy_1_0_simple", 1, 0, 2, false}, {"legacy_5_1_edge", 5, 1, 4, false},
        {"legacy_5_2_relief", 5, 2, 0, false}, {"legacy_3_2_texture", 3, 2, 7, true},
        {"legacy_1_0_solid", 1, 0, 1, true},
    };
    for (const Legacy& l : legacy) {
        LegacyBlockValues s;
        s.H0 = l.h0;
        s.H1 = l.h1;
        s.Code = l.code;
        // The space after \xA0 also ends the escape, since a hex escape takes in every hex digit
        // that follows it.
        s.Text = "Old \x82\xA0 logo";
        if (l.texture) {
            s.Value0 = 1;
            s.TexturePath = "C:\\textures\\stone.jpg";
        }
        for (int i = 0; i < 10; ++i) s.E[i] = i % 4;
        Write("fuzz_logo_data", l.name, LegacyBlock(s));
    }
}

void GradientSeeds() {
    GradationGroup group;
    // emplace_back builds the owning pointer in place from the raw one.
    group.Items.emplace_back(Rainbow());
    auto plain = std::make_unique<GradationItem>();
    plain->Name = u"plain";
    group.Items.push_back(std::move(plain));
    MemoryFile f;
    Archive ar(f, Archive::Store);
    group.Store(ar);
    Write("fuzz_gradient_file", "two_items", Bytes(f));

    // Written value by value, since group.Store above gives the current form: the header, three
    // integers, then a single gradient.
    MemoryFile v1;
    Archive a1(v1, Archive::Store);
    a1.WriteString(WString(kGradationHeader));
    a1.WriteInt(1);
    a1.WriteInt(0);
    a1.WriteInt(1);
    std::unique_ptr<GradationItem> g(Rainbow());
    a1.WriteString(g->Name);
    for (int32_t v : {g->Value0, g->Value1, g->Angle, g->Value3}) a1.WriteInt(v);
    a1.WriteInt(static_cast<int32_t>(g->Points.size()));
    for (const GradationPoint& p : g->Points) p.Store(a1);
    Write("fuzz_gradient_file", "old_form", Bytes(v1));
}

// Native outline: polygon headers {cb, type 24, start} and curve records {type, n, points}.
class OutlineWriter {
public:
    // Polygons are appended after these two bytes, so the first header starts at offset 2. Inside
    // the class this name hides the free function Bytes.
    std::vector<uint8_t> Bytes{0x20, 0x03};  // ascent 800 for the target's first two bytes

    // Coordinates are stored as 16.16 fixed point, so 10 becomes 0x000A0000. The cast to unsigned
    // comes before the shift to keep negative values well defined: -50 becomes 0xFFCE0000.
    void Polygon(int32_t x, int32_t y, const std::vector<std::pair<uint16_t, std::vector<int32_t>>>& curves) {
        size_t head = Bytes.size();
        // Holds the place of the size, which is known only after the curves. The position is kept
        // as an index because growing the vector may move its storage.
        U32(0);
        U32(24);
        U32(static_cast<uint32_t>(x) << 16);
        U32(static_cast<uint32_t>(y) << 16);
        for (const auto& c : curves) {
            U16(c.first);
            // Values come in x, y pairs, so six values make three points.
            U16(static_cast<uint16_t>(c.second.size() / 2));
            for (int32_t v : c.second) U32(static_cast<uint32_t>(v) << 16);
        }
        // The size covers the header and its curves: the outer box has 16 + 4 + 24 = 44 bytes.
        uint32_t cb = static_cast<uint32_t>(Bytes.size() - head);
        std::memcpy(&Bytes[head], &cb, 4);
    }

private:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U16(uint16_t v) {
        Bytes.push_back(static_cast<uint8_t>(v));
        Bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
};

void OutlineSeeds() {
    OutlineWriter box;
    box.Polygon(10, 10, {{1, {90, 10, 90, 700, 10, 700}}});
    // Runs the opposite way round to the outer box, which makes it a hole under a winding rule
    // too. Neither polygon repeats its start point at the end.
    box.Polygon(30, 30, {{1, {30, 600, 70, 600, 70, 30}}});
    Write("fuzz_outline", "box_with_hole", box.Bytes);

    OutlineWriter curves;
    // Mixes three record types with 3, 1 and 3 points, uses negative coordinates, and ends back on
    // its start point.
    curves.Polygon(0, 0, {{2, {50, 100, 100, 50, 100, 0}}, {1, {0, -50}}, {3, {-20, -40, -40, -20, 0, 0}}});
    Write("fuzz_outline", "curves", curves.Bytes);
}

// Registry string values as the registry returns them: UTF-16 bytes with their terminator.
void StoredTextSeeds() {
    // Low byte first; an empty string still yields the two terminator bytes.
    auto utf16 = [](const WString& t) {
        std::vector<uint8_t> b;
        for (char16 c : t.str()) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        b.push_back(0);
        b.push_back(0);
        return b;
    };
    StoredPlacement p;
    p.Length = 44; p.ShowCmd = 1; p.MinX = p.MinY = p.MaxX = p.MaxY = -1;
    p.Left = 10; p.Top = 20; p.Right = 300; p.Bottom = 400;
    Write("fuzz_stored_text", "placement", utf16(FormatPlacement(p)));
    Write("fuzz_stored_text", "position", utf16(FormatWindowPosition(-30, 40, 800, 600)));
    Write("fuzz_stored_text", "screen", utf16(FormatScreenSize(1920, 1080)));
    // Leading blanks, a number one below the smallest 32-bit integer, and a trailing letter.
    Write("fuzz_stored_text", "number", utf16(u"  -2147483649x"));
}

// Settings files as UTF-16LE text with a byte-order mark, like the shipped one.
void SettingsSeeds() {
    // Unlike the registry form, this puts a mark in front and writes no terminator.
    auto utf16 = [](const char16* t) {
        std::vector<uint8_t> b = {0xFF, 0xFE};
        for (const char16* c = t; *c; ++c) {
            b.push_back(static_cast<uint8_t>(*c));
            b.push_back(static_cast<uint8_t>(*c >> 8));
        }
        return b;
    };
    Write("fuzz_settings", "shipped", utf16(u"; start-up defaults\r\n[VelmoraParam]\r\nfont=ＭＳ Ｐゴシック\r\ntext=ABC\r\n"
                                             u"type=シンプル\r\nsize=300\r\nstart=\r\nmaxWidth=1500\r\nmaxHeight=1500\r\n"
                                             u"maxTextNum=100\r\nedgeMul=300\r\n\r\n[PresetOrder2]\r\n"
                                             u"order001=ベーシック\r\norder002=レリーフ\r\norder003=A\r\n"));
    // Here size does not fit 32 bits, maxHeight is one more than maxWidth, order002 repeats
    // order001, and order004 is left out.
    Write("fuzz_settings", "largest", utf16(u"[VelmoraParam]\r\ntype=xyz\r\nsize=99999999999\r\nstart=AB\r\n"
                                             u"maxWidth=8192\r\nmaxHeight=8193\r\n[PresetOrder2]\r\norder001=A\r\n"
                                             u"order002=A\r\norder003=ベーシック\r\norder005=AB\r\n"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        // A wrong argument count returns 2 before anything is written, while a failed write exits
        // with 1.
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    LogoAndPresetSeeds();
    GradientSeeds();
    OutlineSeeds();
    StoredTextSeeds();
    SettingsSeeds();
    return 0;
}
