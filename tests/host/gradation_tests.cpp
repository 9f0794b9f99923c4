// Gradient records, their archive forms, the gradient files and the rules that keep them safe.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/archive.h"
#include "framework/file.h"
#include "host/exec_effect.h"
#include "host/gradation.h"
#include "host/gradation_files.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Builds one gradient stop. Positions in these tests run from 0 to 1000. The reserved byte is
// stored and read back, but Equals does not look at it, so tests that care about it check it by
// itself.
GradationPoint Stop(int position, uint8_t r, uint8_t g, uint8_t b, uint8_t reserved = 0) {
    GradationPoint p;
    p.Color = ColorRGB(r, g, b);
    p.Position = position;
    p.Reserved = reserved;
    return p;
}

GradationItem Gradient(const char16* name, int angle, std::vector<GradationPoint> stops) {
    GradationItem g;
    g.Name = name;
    g.Angle = angle;
    g.Points = std::move(stops);
    return g;
}

// Makes a two-stop gradient whose shade goes into the red of the first stop and the blue of the
// last. Simple(u"B", 45, 2) has stops (2, 0, 0) at 0 and (255, 255, 2) at 1000, so two gradients
// with different shades compare unequal even under the same name and angle.
GradationItem Simple(const char16* name, int angle = 0, uint8_t shade = 0) {
    return Gradient(name, angle, {Stop(0, shade, 0, 0), Stop(1000, 255, 255, shade)});
}

// Inserting at g.Count() appends, so the group keeps the order of the braces. Group({}) is a valid
// empty group.
GradationGroup Group(std::initializer_list<GradationItem> items) {
    GradationGroup g;
    for (const auto& item : items) g.InsertCopy(g.Count(), item);
    return g;
}

// Runs a writer against an archive in memory and returns what it wrote. The bytes are taken while
// the archive still exists, so this relies on writes reaching the MemoryFile without waiting for
// the archive to be destroyed.
std::vector<uint8_t> Bytes(const std::function<void(Archive&)>& write) {
    MemoryFile f;
    Archive ar(f, Archive::Store);
    write(ar);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.Length());
}

std::vector<uint8_t> FileBytes(const GradationGroup& g) {
    return Bytes([&](Archive& ar) { g.Store(ar); });
}

// Loads bytes as a gradient file; 1 complete, 0 not understood, -1 archive error.
int LoadBytes(const std::vector<uint8_t>& bytes, GradationGroup& g) {
    MemoryFile f(bytes.data(), bytes.size());
    Archive ar(f, Archive::Load);
    // Load reports trouble in two ways: it returns false for content it does not accept and throws
    // ArchiveError when the archive itself fails. The two stay apart here because tests expect one
    // or the other. An exception of another type is not caught and fails the calling test.
    try {
        return g.Load(ar) ? 1 : 0;
    } catch (const ArchiveError&) {
        return -1;
    }
}

std::vector<WString> Names(const GradationGroup& g) {
    std::vector<WString> out;
    for (const auto& item : g.Items) out.push_back(item->Name);
    return out;
}

WString W(const fs::path& p) { return WString(p.u16string()); }

// A fresh folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("velmora-grad-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The overload with an error code does not throw on a file system error. An exception
        // leaving a destructor would end the whole test process, so a folder that cannot be
        // removed is left behind instead.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    WString Folder() const { return W(path_); }
    fs::path File(const char16* name) const { return path_ / fs::path(std::u16string(name)); }

    // ASSERT_TRUE returns from the function it stands in, which is why this one returns void. A
    // failed write is recorded as a failure, but the calling test still goes on. Read returns a
    // value and so has to use EXPECT_TRUE.
    void Write(const char16* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    std::vector<uint8_t> Read(const char16* name) const {
        std::vector<uint8_t> out;
        EXPECT_TRUE(ReadWholeFile(W(File(name)), out)) << "missing " << fs::path(std::u16string(name)).string();
        return out;
    }
    bool Has(const char16* name) const { return fs::exists(File(name)); }

private:
    fs::path path_;
};

// The data folder's grad folder and the per-user folder, as the gradient pane sees them.
struct Folders {
    // system holds the defaults and users the registered gradients, while list is the combined
    // list the pane shows. Edits to system gradients are made in list and registrations in users,
    // because those are what Close saves.
    TempFolder grad, user;
    GradationGroup system, users, list;

    // The pane's start: defaults, system changes (with the fill entry), user gradients.
    void Open(const GradationItem* fill = nullptr) {
        // list is not cleared here: LoadSystemGradationChanges builds it anew, and tests that call
        // Open twice expect each name once. The order of the loads matters. Changes are matched
        // against the defaults in system, and user gradients are then inserted into the list that
        // results.
        system.Clear();
        users.Clear();
        LoadDefaultGradations(system, grad.Folder());
        LoadSystemGradationChanges(list, system, fill, user.Folder());
        LoadUserGradations(list, users, user.Folder());
    }
    // The pane's close.
    std::pair<bool, bool> Close() {
        // Both saves run whatever the other returns, and the pair gives the user result first.
        // {true, false} means the user file was written and the system change file was not.
        bool u = SaveUserGradations(users, user.Folder());
        bool s = SaveSystemGradationChanges(list, system, user.Folder());
        return {u, s};
    }
};

// Tests address these by position (B is index 1, C is index 2) and expect the count 4, so
// reordering or adding an entry breaks them. The shades 1 to 4 make the colours differ as well as
// the names.
const GradationGroup kDefaults =
    Group({Simple(u"A", 0, 1), Simple(u"B", 45, 2), Simple(u"C", 90, 3), Simple(u"D", -45, 4)});

}  // namespace

// ---- records ----

TEST(GradationItem, TaggedFormRoundTripsAndLeavesTheUnstoredFieldsAtZero) {
    GradationItem g = Gradient(u"x", 45, {Stop(0, 10, 20, 30, 7), Stop(1000, 200, 100, 50)});
    g.Value0 = 1;
    g.Value1 = 2;
    // Kind and Modified get nonzero values so that the zeros found after loading show they do not
    // travel in the tagged form.
    g.Kind = 2;
    g.Modified = 1;
    auto bytes = Bytes([&](Archive& ar) { g.Store(ar); });

    MemoryFile f(bytes.data(), bytes.size());
    Archive ar(f, Archive::Load);
    GradationItem back;
    EXPECT_TRUE(back.Load(ar));
    // Nothing left over means Load consumed exactly what Store wrote, its end mark included. A
    // gradient is followed directly by the next one in a file, so one byte too few or too many
    // would shift everything after it.
    EXPECT_EQ(f.Remaining(), 0u);
    EXPECT_TRUE(back.Equals(g));
    EXPECT_EQ(back.Kind, 0);
    EXPECT_EQ(back.Modified, 0);
    EXPECT_EQ(back.Points[0].Reserved, 7);  // kept, though never compared
}

TEST(GradationItem, EqualsComparesWhatRendersAndAssignCopiesEverything) {
    const GradationItem base = Gradient(u"g", 30, {Stop(0, 1, 2, 3), Stop(600, 4, 5, 6), Stop(1000, 7, 8, 9)});
    // Each case changes one field of a copy of base. The last three may differ without making two
    // gradients unequal. The Name case, "g" against "G", shows that names are compared with case.
    struct Case {
        const char* what;
        std::function<void(GradationItem&)> change;
        bool equal;
    } cases[] = {
        {"Value0", [](GradationItem& g) { g.Value0 = 1; }, false},
        {"Value1", [](GradationItem& g) { g.Value1 = 1; }, false},
        {"Angle", [](GradationItem& g) { g.Angle = 31; }, false},
        {"Value3", [](GradationItem& g) { g.Value3 = 1; }, false},
        {"Name", [](GradationItem& g) { g.Name = u"G"; }, false},
        {"stop count", [](GradationItem& g) { g.Points.pop_back(); }, false},
        {"stop colour", [](GradationItem& g) { g.Points[1].Color.B = 0; }, false},
        {"stop position", [](GradationItem& g) { g.Points[1].Position = 601; }, false},
        {"Kind", [](GradationItem& g) { g.Kind = 2; }, true},
        {"Modified", [](GradationItem& g) { g.Modified = 1; }, true},
        {"Reserved", [](GradationItem& g) { g.Points[0].Reserved = 5; }, true},
    };
    for (const auto& c : cases) {
        GradationItem other;
        other.Assign(base);
        c.change(other);
        EXPECT_EQ(other.Equals(base), c.equal) << c.what;
        EXPECT_EQ(other.Differs(base), !c.equal) << c.what;

        // The target starts with another name and two stops of its own, so Assign has to replace
        // the old stops and not append to them. Kind and Modified are checked one by one because
        // Equals would pass without them.
        GradationItem copy = Simple(u"old");
        copy.Assign(other);
        EXPECT_TRUE(copy.Equals(other)) << c.what;
        EXPECT_EQ(copy.Kind, other.Kind) << c.what;
        EXPECT_EQ(copy.Modified, other.Modified) << c.what;
        EXPECT_EQ(copy.Points.size(), other.Points.size()) << c.what;
    }
}

TEST(GradationItem, SortPointsOrdersByPosition) {
    // The red values 1, 2 and 3 mark the stops. Finding red 1 at index 2 after the sort shows that
    // the colour moved along with its position 800.
    GradationItem g = Gradient(u"s", 0, {Stop(800, 1, 0, 0), Stop(0, 2, 0, 0), Stop(500, 3, 0, 0)});
    g.SortPoints();
    ASSERT_EQ(g.Points.size(), 3u);
    EXPECT_EQ(g.Points[0].Position, 0);
    EXPECT_EQ(g.Points[1].Position, 500);
    EXPECT_EQ(g.Points[2].Position, 800);
    EXPECT_EQ(g.Points[2].Color.R, 1);
}

TEST(GradationGroup, RemoveAtIgnoresIndexesOutsideTheList) {
    GradationGroup g;
    g.CopyFrom(kDefaults);
    // 4 is the first index past the end of the four items, the usual off-by-one value; -1 and 100
    // lie further out on either side.
    for (int bad : {-1, 4, 100}) {
        g.RemoveAt(bad);
        EXPECT_EQ(g.Count(), 4) << bad;
    }
    g.RemoveAt(1);
    EXPECT_EQ(Names(g), (std::vector<WString>{u"A", u"C", u"D"}));
}

TEST(GradationGroup, CopyFromIsDeep) {
    GradationGroup copy;
    copy.CopyFrom(kDefaults);
    ASSERT_EQ(copy.Count(), kDefaults.Count());
    // If the copy shared its items, this write would show up in kDefaults, whose first stop has
    // red 1, and would also spoil the defaults for the tests that run later.
    copy[0].Points[0].Color.R = 99;
    EXPECT_NE(kDefaults[0].Points[0].Color.R, 99);
}

TEST(GradationGroup, FileFormRoundTripsWithItsHeader) {
    auto bytes = FileBytes(kDefaults);
    // Header string (UTF-16 marker, 26 characters), version 2, reserved 0, count 4.
    const uint8_t head[] = {0xFF, 0xFE, 0xFF, 26, 'G', 0, 'r', 0};
    // The string takes 4 bytes of prefix and 26 x 2 = 52 bytes of text, so the three integers
    // start at byte 56 and end at 68. The check comes first so that neither memcmp reads past the
    // end.
    ASSERT_GT(bytes.size(), 8u + 52 + 12);
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    const int32_t tail[3] = {2, 0, 4};
    EXPECT_EQ(std::memcmp(bytes.data() + 4 + 52, tail, sizeof tail), 0);

    GradationGroup back;
    ASSERT_EQ(LoadBytes(bytes, back), 1);
    EXPECT_EQ(back.Header, WString(u"GradationData for Velmora2"));
    EXPECT_EQ(back.Version, 2);
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(back[i].Equals(kDefaults[i])) << i;
}

TEST(GradationGroup, VersionOneFileLoadsThroughTheOldForm) {
    auto bytes = Bytes([](Archive& ar) {
        ar.WriteString(u"GradationData for Velmora2");
        ar.WriteInt(1);
        ar.WriteInt(0);
        ar.WriteInt(2);
        // The version 1 form has no tags: a name, four integers, a stop count and the stops follow
        // each other directly. Of 5, 6, 90 and 1, the 5 comes back as Value0, 90 as Angle and 1 as
        // Value3. The checks look at the second item, which is right only if the first was read to
        // its exact length.
        for (const char16* name : {u"old1", u"old2"}) {
            ar.WriteString(name);
            for (int32_t v : {5, 6, 90, 1}) ar.WriteInt(v);
            ar.WriteInt(2);
            Stop(0, 1, 2, 3).Store(ar);
            Stop(1000, 4, 5, 6).Store(ar);
        }
    });
    GradationGroup g;
    ASSERT_EQ(LoadBytes(bytes, g), 1);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(Names(g), (std::vector<WString>{u"old1", u"old2"}));
    EXPECT_EQ(g[1].Value0, 5);
    EXPECT_EQ(g[1].Angle, 90);
    EXPECT_EQ(g[1].Value3, 1);
    EXPECT_EQ(g[1].Points[1], Stop(1000, 4, 5, 6));
}

TEST(GradationGroup, ForeignHeadersAndVersionsGiveNoItems) {
    // A well-formed item follows the header in every case, so a refusal can come only from the
    // header text or the version.
    auto withHead = [](const char16* header, int32_t version) {
        return Bytes([=](Archive& ar) {
            ar.WriteString(header);
            ar.WriteInt(version);
            ar.WriteInt(0);
            ar.WriteInt(1);
            Simple(u"x").Store(ar);
        });
    };
    // The header must match in full and in case: one case lacks the final "2", another is in lower
    // case. Versions 0 and 3 lie just outside the two that load, 1 and 2.
    struct Case {
        const char16* header;
        int32_t version;
    } cases[] = {{u"GradationData for Velmora", 2}, {u"gradationdata for velmora2", 2},
                 {u"GradationData for Velmora2", 0}, {u"GradationData for Velmora2", 3}};
    for (const auto& c : cases) {
        GradationGroup g;
        // Load has to empty a list that already held items even when it refuses the file, so that
        // old gradients are not taken for the file's content.
        g.CopyFrom(kDefaults);
        EXPECT_EQ(LoadBytes(withHead(c.header, c.version), g), 0) << c.version;
        EXPECT_EQ(g.Count(), 0) << c.version;
    }
}

TEST(GradationGroup, AnItemEndedByAnUnknownTagEndsTheList) {
    auto bytes = Bytes([](Archive& ar) {
        ar.WriteString(u"GradationData for Velmora2");
        ar.WriteInt(2);
        ar.WriteInt(0);
        ar.WriteInt(3);
        Simple(u"first").Store(ar);
        // Tag 100 introduces the name and the four integers. They are complete before the unknown
        // tag arrives, which is why "second" stays in the list although its item was cut off.
        ar.WriteInt(100);
        ar.WriteString(u"second");
        for (int32_t v : {0, 0, 0, 0}) ar.WriteInt(v);
        ar.WriteInt(102);  // a group this version does not know, of unknown length
        ar.WriteInt(100);
        Simple(u"third").Store(ar);
    });
    GradationGroup g;
    // The header promised three items, so ending at two makes the load incomplete and gives 0. It
    // is not an archive error, as the data did not run out.
    EXPECT_EQ(LoadBytes(bytes, g), 0);
    EXPECT_EQ(Names(g), (std::vector<WString>{u"first", u"second"}));
}

TEST(GradationGroup, TruncatedOrHugeCountsFailWithoutReadingPastTheData) {
    auto whole = FileBytes(kDefaults);
    // Cuts the file at every length from 0 to one byte short. Both 0 and -1 are accepted, but a
    // shortened file must not count as complete, since a complete list may later be saved over the
    // file.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        GradationGroup g;
        EXPECT_NE(LoadBytes(part, g), 1) << cut;
    }
    auto hugeItems = Bytes([](Archive& ar) {
        ar.WriteString(u"GradationData for Velmora2");
        ar.WriteInt(2);
        ar.WriteInt(0);
        // The count claims 2147483647 items while only four bytes follow. The load has to end in
        // an archive error, without looping over or allocating for the claimed number.
        ar.WriteInt(0x7FFFFFFF);
        ar.WriteInt(-1);
    });
    auto hugeStops = Bytes([](Archive& ar) {
        ar.WriteString(u"GradationData for Velmora2");
        // Version 1 leads straight to the stop count, with no tags in between. It claims
        // 0x20000000 stops, 536870912 of them, with the bytes of a single one behind it.
        ar.WriteInt(1);
        ar.WriteInt(0);
        ar.WriteInt(1);
        ar.WriteString(u"x");
        for (int32_t v : {0, 0, 0, 0}) ar.WriteInt(v);
        ar.WriteInt(0x20000000);
        Stop(0, 1, 1, 1).Store(ar);
    });
    // A negative count must be an archive error and not pass for an empty list.
    auto negative = Bytes([](Archive& ar) {
        ar.WriteString(u"GradationData for Velmora2");
        ar.WriteInt(2);
        ar.WriteInt(0);
        ar.WriteInt(-1);
    });
    for (const auto* b : {&hugeItems, &hugeStops, &negative}) {
        GradationGroup g;
        EXPECT_EQ(LoadBytes(*b, g), -1);
    }
}

TEST(GradationGroup, DamagedBytesNeverCrashTheReader) {
    auto whole = FileBytes(kDefaults);
    // The fixed seed gives the same sequence on every run, so a round that fails can be repeated.
    // Each round starts from the whole file and overwrites 1 to 4 bytes. A replacement may happen
    // to equal the old byte.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        auto bytes = whole;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        GradationGroup g;
        LoadBytes(bytes, g);  // any outcome but a fault in the reader
    }
}

// ---- gradients inside the effect parameters ----

TEST(GradationInEffectParam, TaggedAndOldGroupsDecodeToTheSameGradient) {
    const GradationItem g = Gradient(u"虹", -135, {Stop(0, 255, 0, 0, 3), Stop(333, 0, 255, 0),
                                                   Stop(666, 0, 0, 255), Stop(1000, 9, 9, 9)});
    ExecEffect2 src;
    src.Param.FillKind = 2;
    src.Param.Gradation = new GradationItem();
    src.Param.Gradation->Assign(g);
    // Set after the Assign, so src now differs from g, whose Value0 was not touched. The
    // hand-written block below therefore stores 4 as its first integer, and the comparison at the
    // end uses src.Param.Gradation and not g.
    src.Param.Gradation->Value0 = 4;
    auto tagged = src.BuildLogoData();

    MemoryFile f;
    {
        // The older record puts the gradient in group 107 without inner tags: name, four integers,
        // stop count, stops. The 2 after the group tag comes back as FillKind, and the closing -1
        // ends the record. The inner block destroys the archive before f is read.
        Archive ar(f, Archive::Store);
        ar.WriteInt(3);
        ar.WriteInt(107);
        ar.WriteInt(2);
        ar.WriteInt(1);
        ar.WriteString(g.Name);
        for (int32_t v : {4, 0, g.Angle, 0}) ar.WriteInt(v);
        ar.WriteInt(static_cast<int32_t>(g.Points.size()));
        for (const auto& p : g.Points) p.Store(ar);
        ar.WriteInt(-1);
    }
    // The block is a 4-byte length followed by the record. The length counts the record alone, so
    // a record of 100 bytes gives a block of 104.
    std::vector<uint8_t> old(4 + f.Length());
    int32_t n = static_cast<int32_t>(f.Length());
    std::memcpy(old.data(), &n, 4);
    std::memcpy(old.data() + 4, f.Data(), f.Length());

    for (const auto* block : {&tagged, &old}) {
        ExecEffect2 d;
        ASSERT_EQ(d.LoadArchiveLogoData(block->data(), block->size()), 1);
        ASSERT_NE(d.Param.Gradation, nullptr);
        EXPECT_TRUE(d.Param.Gradation->Equals(*src.Param.Gradation));
        EXPECT_EQ(d.Param.FillKind, 2);
        EXPECT_EQ(d.Param.Gradation->Points[0].Reserved, 3);
    }
}

TEST(GradationInEffectParam, AnUnknownTagInsideTheGradientStopsTheWholeRecord) {
    MemoryFile f;
    {
        Archive ar(f, Archive::Store);
        ar.WriteInt(3);
        ar.WriteInt(115);
        ar.WriteInt(2);
        ar.WriteInt(1);
        ar.WriteInt(100);
        ar.WriteString(u"kept");
        for (int32_t v : {0, 0, 45, 0}) ar.WriteInt(v);
        // An unknown tag carries no length, so the reader cannot tell where its bytes end. If it
        // went back to reading groups here, 110 and 3 would set MetalKind to 3.
        ar.WriteInt(150);  // unknown inside the gradient; its bytes follow
        ar.WriteInt(110);  // would read as the metal group
        ar.WriteInt(3);
        ar.WriteInt(-1);
    }
    std::vector<uint8_t> block(4 + f.Length());
    int32_t n = static_cast<int32_t>(f.Length());
    std::memcpy(block.data(), &n, 4);
    std::memcpy(block.data() + 4, f.Data(), f.Length());
    ExecEffect2 d;
    // The result is still 1: what was read before the unknown tag is kept and the record counts as
    // loaded. A gradient file is stricter, as Load returns false there for the same kind of stop.
    EXPECT_EQ(d.LoadArchiveLogoData(block.data(), block.size()), 1);
    ASSERT_NE(d.Param.Gradation, nullptr);
    EXPECT_EQ(d.Param.Gradation->Name, WString(u"kept"));
    EXPECT_EQ(d.Param.Gradation->Angle, 45);
    EXPECT_EQ(d.Param.MetalKind, 0);  // the bytes after the unknown tag were not taken as groups
}

// ---- gradient files ----

TEST(GradientFiles, WrittenFileReadsBackWhole) {
    TempFolder dir;
    WString path = W(dir.File(u"x.dgd"));
    ASSERT_TRUE(WriteGradientFile(path, kDefaults));
    EXPECT_FALSE(dir.Has(u"x.dgd.tmp"));
    GradationGroup g;
    EXPECT_EQ(ReadGradientFile(path, g), GradientFileState::Loaded);
    // The outcome is also kept in the group, because the save functions later decide by FileState
    // whether the file may be written.
    EXPECT_EQ(g.FileState, GradientFileState::Loaded);
    ASSERT_EQ(g.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(g[i].Equals(kDefaults[i]));
}

TEST(GradientFiles, ReadOutcomes) {
    TempFolder dir;
    dir.Write(u"good.dgd", FileBytes(kDefaults));
    auto whole = FileBytes(kDefaults);
    dir.Write(u"short.dgd", std::vector<uint8_t>(whole.begin(), whole.end() - 3));
    dir.Write(u"empty.dgd", {});
    dir.Write(u"foreign.dgd", Bytes([](Archive& ar) { ar.WriteString(u"Other"); }));
    fs::create_directories(dir.File(u"folder.dgd"));
    dir.Write(u"huge.dgd", {});
    fs::resize_file(dir.File(u"huge.dgd"), 17u << 20);  // sparse: no list of gradients is that long

    // The outcomes treat the old list differently. Failed means the reading began and the content
    // was refused, so the list ends up empty. Absent and Unreadable leave its two items alone. A
    // file of zero bytes is Failed and does not pass for an empty list.
    struct Case {
        const char16* name;
        GradientFileState state;
        int count;  // the list held two items before
    } cases[] = {
        {u"good.dgd", GradientFileState::Loaded, 4},   {u"missing.dgd", GradientFileState::Absent, 2},
        {u"short.dgd", GradientFileState::Failed, 0},  {u"empty.dgd", GradientFileState::Failed, 0},
        {u"foreign.dgd", GradientFileState::Failed, 0}, {u"folder.dgd", GradientFileState::Unreadable, 2},
        {u"huge.dgd", GradientFileState::Unreadable, 2},
    };
    for (const auto& c : cases) {
        GradationGroup g = Group({Simple(u"p"), Simple(u"q")});
        EXPECT_EQ(ReadGradientFile(W(dir.File(c.name)), g), c.state) << W(dir.File(c.name)).ToUtf8();
        EXPECT_EQ(g.FileState, c.state);
        EXPECT_EQ(g.Count(), c.count) << W(dir.File(c.name)).ToUtf8();
    }
    GradationGroup g = Group({Simple(u"p")});
    EXPECT_EQ(ReadGradientFile(WString(), g), GradientFileState::NotLoaded);
    EXPECT_EQ(g.Count(), 1);
}

#ifndef _WIN32
// Every flush to the disk this program asks for while a test listens: which file, and how many of
// its bytes were written by then. The library's own calls land here before the C library's.
struct SyncedFile {
    fs::path path;
    uintmax_t size;
};
bool g_listenForSyncs = false;
std::vector<SyncedFile> g_syncs;

// Being defined in the program, this is found before the C library's function of the same name. It
// takes notes only while a test listens, then passes the call on, so the flush still happens.
extern "C" int fsync(int fd) {
    if (g_listenForSyncs) {
        std::error_code ec;
        // On Linux this link names the file behind the descriptor as it is called at this moment.
        // A flush made before the rename therefore shows the temporary name, and one made after it
        // would show the final name.
        const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        struct stat st {};
        fstat(fd, &st);
        g_syncs.push_back({file, static_cast<uintmax_t>(st.st_size)});
    }
    using Fn = int (*)(int);
    // RTLD_NEXT looks up the next definition after this one, the C library's. Calling fsync by
    // name here would call this function again without end.
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    return next ? next(fd) : 0;
}

TEST(GradientFiles, ASaveIsOnTheDiskBeforeItsNameIs) {
    TempFolder dir;
    const auto old = FileBytes(Group({Simple(u"old")}));
    dir.Write(u"userdata.dgd", old);
    g_syncs.clear();
    g_listenForSyncs = true;
    const bool written = WriteGradientFile(W(dir.File(u"userdata.dgd")), kDefaults);
    g_listenForSyncs = false;
    ASSERT_TRUE(written);
    // One flush, of the whole temporary file beside the target, before the rename.
    ASSERT_EQ(g_syncs.size(), 1u);
    // canonical resolves symbolic links in the temporary folder's path, because the link under
    // /proc gives the resolved path too. The full size at the time of the flush shows that no
    // bytes were still waiting in a buffer of the program.
    EXPECT_EQ(g_syncs[0].path, fs::canonical(dir.Path()) / "userdata.dgd.tmp");
    EXPECT_EQ(g_syncs[0].size, FileBytes(kDefaults).size());
    EXPECT_EQ(dir.Read(u"userdata.dgd"), FileBytes(kDefaults));
    EXPECT_FALSE(dir.Has(u"userdata.dgd.tmp"));
}
#endif

TEST(GradientFiles, AFailedWriteLeavesTheOldFile) {
    TempFolder dir;
    WString path = W(dir.File(u"userdata.dgd"));
    auto old = FileBytes(kDefaults);
    dir.Write(u"userdata.dgd", old);
    fs::create_directories(dir.File(u"userdata.dgd.tmp"));  // the temporary file cannot be made
    // The empty group differs from the four gradients on disk, so a write that reached the target
    // would show in the comparison below.
    EXPECT_FALSE(WriteGradientFile(path, Group({})));
    EXPECT_EQ(dir.Read(u"userdata.dgd"), old);
    EXPECT_FALSE(WriteGradientFile(W(dir.Path() / "no-such-folder" / "userdata.dgd"), kDefaults));
    EXPECT_FALSE(WriteGradientFile(WString(), kDefaults));
}

TEST(GradientFiles, DefaultsAreSystemGradients) {
    Folders f;
    f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
    EXPECT_EQ(LoadDefaultGradations(f.system, f.grad.Folder()), GradientFileState::Loaded);
    ASSERT_EQ(f.system.Count(), 4);
    // Kind is not part of the stored form, so the loader has to set it on every item.
    for (const auto& item : f.system.Items) {
        EXPECT_EQ(item->Kind, GradationItem::System);
        EXPECT_TRUE(item->IsSystem());
    }
}

TEST(GradientFiles, ChangesApplyInOrderByNameAndUnknownNamesAreDropped) {
    Folders f;
    f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
    GradationItem changedC = Simple(u"C", 10, 77);
    GradationItem changedA = Simple(u"A", 20, 88);  // before C in the list: after C it is not looked for
    GradationItem changedD = Simple(u"D", 30, 99);
    // The search for each change starts after the last match. C is found at index 2; Z is not
    // found and must not move the starting point; A lies before it and is dropped; D is still
    // found at index 3.
    f.user.Write(u"sysdata.dgd", FileBytes(Group({changedC, Simple(u"Z", 5), changedA, changedD})));

    GradationItem fill = Simple(u"whatever", 60, 5);
    fill.Kind = 1;
    f.Open(&fill);
    EXPECT_EQ(f.list.FileState, GradientFileState::Loaded);
    // The fill entry takes index 0 under the fixed name "UserData", whatever name it came with, so
    // each default sits one place later: C is at 3 and D at 4.
    ASSERT_EQ(Names(f.list), (std::vector<WString>{u"UserData", u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(f.list[0].Kind, GradationItem::CurrentFill);
    EXPECT_EQ(f.list[0].Angle, 60);
    // The third system gradient took the change.
    EXPECT_TRUE(f.list[3].Equals(changedC));
    EXPECT_EQ(f.list[3].Modified, 1);
    EXPECT_EQ(f.list[3].Kind, GradationItem::System);
    EXPECT_TRUE(f.list[1].Equals(kDefaults[0]));
    EXPECT_EQ(f.list[1].Modified, 0);
    EXPECT_TRUE(f.list[4].Equals(changedD));
    EXPECT_EQ(f.list[4].Modified, 1);
    // The defaults themselves are untouched.
    EXPECT_TRUE(f.system[2].Equals(kDefaults[2]));
}

TEST(GradientFiles, UserGradientsGoAfterTheFillEntry) {
    for (bool withFill : {true, false}) {
        Folders f;
        f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
        f.user.Write(u"userdata.dgd", FileBytes(Group({Simple(u"登録1"), Simple(u"登録2")})));
        GradationItem fill = Simple(u"f");
        f.Open(withFill ? &fill : nullptr);
        std::vector<WString> want = {u"登録1", u"登録2", u"A", u"B", u"C", u"D"};
        if (withFill) want.insert(want.begin(), u"UserData");
        EXPECT_EQ(Names(f.list), want);
        ASSERT_EQ(f.users.Count(), 2);
        EXPECT_EQ(f.users[0].Kind, GradationItem::UserRegistered);
        // The index points at the second user gradient: 2 behind a fill entry, 1 without one.
        EXPECT_EQ(f.list[withFill ? 2 : 1].Kind, GradationItem::UserRegistered);
    }
}

TEST(GradientFiles, SavingWritesOnlyChangedSystemGradientsAndRenumbersUserOnes) {
    Folders f;
    f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
    f.Open();

    // Nothing changed: an empty change file, and the user file holds the empty list.
    EXPECT_EQ(f.Close(), std::make_pair(true, true));
    GradationGroup changes;
    EXPECT_EQ(ReadGradientFile(W(f.user.File(u"sysdata.dgd")), changes), GradientFileState::Loaded);
    EXPECT_EQ(changes.Count(), 0);
    // 4 + 52 bytes of header string and three integers make 68 bytes, with no items behind them.
    EXPECT_EQ(f.user.Read(u"sysdata.dgd").size(), 4 + 52 + 12u);

    // Change B, register three gradients and delete the second.
    f.Open();
    // Without a fill entry or user gradients the list is A to D, so index 1 is B. After the next
    // Open two user gradients stand in front and B is at index 3.
    f.list[1].Angle = 123;
    for (const char16* n : {u"x", u"y", u"z"}) f.users.InsertCopy(f.users.Count(), Simple(n));
    f.users.RemoveAt(1);
    EXPECT_EQ(f.Close(), std::make_pair(true, true));
    // Removing index 1 left x and z. The save renames them by position in the list itself, not
    // just in the file.
    EXPECT_EQ(Names(f.users), (std::vector<WString>{u"登録1", u"登録2"}));

    f.Open();
    EXPECT_EQ(Names(f.list), (std::vector<WString>{u"登録1", u"登録2", u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(f.list[3].Angle, 123);
    EXPECT_EQ(f.list[3].Modified, 1);
    EXPECT_EQ(ReadGradientFile(W(f.user.File(u"sysdata.dgd")), changes), GradientFileState::Loaded);
    EXPECT_EQ(Names(changes), (std::vector<WString>{u"B"}));

    // Changing it back to the default drops it from the change file.
    f.list[3].Angle = kDefaults[1].Angle;
    // Modified is still 1 from loading, as the test resets just the angle. The empty change file
    // shows that the save compares with the default and does not go by that flag.
    EXPECT_EQ(f.Close(), std::make_pair(true, true));
    EXPECT_EQ(ReadGradientFile(W(f.user.File(u"sysdata.dgd")), changes), GradientFileState::Loaded);
    EXPECT_EQ(changes.Count(), 0);
}

TEST(GradientFiles, RenumberNamesByPosition) {
    // Old names do not count, even when they already have the right form: the first item goes from
    // number 3 to number 1.
    GradationGroup users = Group({Simple(u"登録3"), Simple(u"x"), Simple(u"登録1")});
    EXPECT_EQ(RenumberUserGradients(users), 3);
    EXPECT_EQ(Names(users), (std::vector<WString>{u"登録1", u"登録2", u"登録3"}));
    GradationGroup none;
    EXPECT_EQ(RenumberUserGradients(none), 0);
}

TEST(GradientFiles, AFileThatFailedToLoadIsNeverWrittenOver) {
    auto whole = FileBytes(Group({Simple(u"登録1"), Simple(u"登録2")}));
    const std::vector<uint8_t> unreadable[] = {
        std::vector<uint8_t>(whole.begin(), whole.end() - 1),  // truncated
        Bytes([](Archive& ar) {                                 // a later version
            ar.WriteString(u"GradationData for Velmora2");
            ar.WriteInt(3);
            ar.WriteInt(0);
            ar.WriteInt(0);
        }),
        Bytes([](Archive& ar) { ar.WriteString(u"not a gradient file"); }),
    };
    for (const auto& bad : unreadable) {
        Folders f;
        f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
        f.user.Write(u"userdata.dgd", bad);
        f.user.Write(u"sysdata.dgd", bad);
        f.Open();
        EXPECT_EQ(f.users.FileState, GradientFileState::Failed);
        EXPECT_EQ(f.users.Count(), 0);
        EXPECT_EQ(f.list.FileState, GradientFileState::Failed);
        EXPECT_EQ(Names(f.list), (std::vector<WString>{u"A", u"B", u"C", u"D"}));
        EXPECT_EQ(f.list[2].Modified, 0);

        // A registration and a change in this session: still no write over the files.
        f.users.InsertCopy(0, Simple(u"new"));
        // The edit and the registration give both saves something to write, so the refusal comes
        // from the Failed state and not from a lack of changes.
        f.list[0].Angle = 77;
        EXPECT_EQ(f.Close(), std::make_pair(false, false));
        EXPECT_EQ(f.user.Read(u"userdata.dgd"), bad);
        EXPECT_EQ(f.user.Read(u"sysdata.dgd"), bad);
        // No temporary file either: the save is refused before any writing starts.
        EXPECT_FALSE(f.user.Has(u"userdata.dgd.tmp"));
    }
}

TEST(GradientFiles, FilesThatCannotBeOpenedLeaveTheListsAsTheyWereAndAreNotWritten) {
    Folders f;
    f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
    f.user.Write(u"userdata.dgd", FileBytes(Group({Simple(u"登録1"), Simple(u"登録2")})));
    f.Open();
    ASSERT_EQ(f.users.Count(), 2);
    // Each file becomes a folder of its name: there, but nothing can be read from it.
    for (TempFolder* dir : {&f.grad, &f.user}) {
        for (const char16* name : {u"GradData.dgd", u"userdata.dgd", u"sysdata.dgd"}) {
            // Names that do not exist in a folder are no problem, since remove just returns false
            // for them. Afterwards all three names exist as folders in both places.
            fs::remove(dir->File(name));
            fs::create_directories(dir->File(name));
        }
    }
    // The pane starts again over the process-wide lists, which were not cleared.
    EXPECT_EQ(LoadDefaultGradations(f.system, f.grad.Folder()), GradientFileState::Unreadable);
    // The loaders are called directly because Open would clear system and users first. list is
    // built again from the items still in memory, so the names appear once and not twice.
    EXPECT_EQ(LoadSystemGradationChanges(f.list, f.system, nullptr, f.user.Folder()), GradientFileState::Unreadable);
    EXPECT_EQ(LoadUserGradations(f.list, f.users, f.user.Folder()), GradientFileState::Unreadable);
    EXPECT_EQ(Names(f.system), (std::vector<WString>{u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(Names(f.users), (std::vector<WString>{u"登録1", u"登録2"}));
    EXPECT_EQ(Names(f.list), (std::vector<WString>{u"登録1", u"登録2", u"A", u"B", u"C", u"D"}));
    // The lists still hold good items, yet the Unreadable state blocks both saves: what lies on
    // disk could not be seen and may differ from them.
    EXPECT_EQ(f.Close(), std::make_pair(false, false));
    EXPECT_TRUE(fs::is_directory(f.user.File(u"userdata.dgd")));
    EXPECT_TRUE(fs::is_directory(f.user.File(u"sysdata.dgd")));
}

TEST(GradientFiles, ChangesAreKeptWhileTheDefaultsCannotBeRead) {
    auto changes = FileBytes(Group({Simple(u"B", 1, 1)}));
    // Runs once with no defaults file and once with a damaged one. Either way no change can be
    // matched and list stays empty, so saving it would replace the stored change to B with
    // nothing.
    for (bool present : {false, true}) {
        Folders f;
        if (present) f.grad.Write(u"GradData.dgd", {1, 2, 3});
        f.user.Write(u"sysdata.dgd", changes);
        f.Open();
        EXPECT_EQ(f.system.FileState, present ? GradientFileState::Failed : GradientFileState::Absent);
        EXPECT_EQ(f.list.Count(), 0);
        // The user file was simply absent, which allows a first save. The change file is held back
        // by the state of system, although sysdata.dgd itself is intact.
        EXPECT_EQ(f.Close(), std::make_pair(true, false));
        EXPECT_EQ(f.user.Read(u"sysdata.dgd"), changes);
    }
}

TEST(GradientFiles, ListsThatWereNeverLoadedOrWereReleasedAreNotSaved) {
    Folders f;
    f.grad.Write(u"GradData.dgd", FileBytes(kDefaults));
    auto users = FileBytes(Group({Simple(u"登録1")}));
    auto changes = FileBytes(Group({Simple(u"A", 3, 3)}));
    f.user.Write(u"userdata.dgd", users);
    f.user.Write(u"sysdata.dgd", changes);

    EXPECT_EQ(f.Close(), std::make_pair(false, false));  // nothing loaded yet

    f.Open();
    // Clear also takes away the Loaded state. Without that, the emptied list would count as the
    // user's choice and be written over the stored gradients. Clearing system blocks the change
    // file too, even though list is still filled.
    f.users.Clear();  // the list released while the pane is open
    f.system.Clear();
    EXPECT_EQ(f.Close(), std::make_pair(false, false));
    EXPECT_EQ(f.user.Read(u"userdata.dgd"), users);
    EXPECT_EQ(f.user.Read(u"sysdata.dgd"), changes);

    // A folder that is not known reads nothing and writes nowhere.
    GradationGroup system, list, none;
    LoadDefaultGradations(system, f.grad.Folder());
    EXPECT_EQ(LoadSystemGradationChanges(list, system, nullptr, WString()), GradientFileState::NotLoaded);
    EXPECT_EQ(LoadUserGradations(list, none, WString()), GradientFileState::NotLoaded);
    EXPECT_FALSE(SaveUserGradations(none, WString()));
    EXPECT_FALSE(SaveSystemGradationChanges(list, system, WString()));
}

TEST(GradientFiles, ProcessWideListsStartEmpty) {
    EXPECT_EQ(&SystemGradients(), &SystemGradients());
    EXPECT_NE(&SystemGradients(), &UserGradients());
    // This holds as long as no earlier test in the same process loads into the shared list. The
    // tests above work on groups of their own for that reason to keep holding.
    EXPECT_EQ(UserGradients().FileState, GradientFileState::NotLoaded);
}
