// The gradient files on the real platform: the shipped defaults, the per-user folder, files held
// open by another program, and saves that replace existing files.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "framework/file.h"
#include "host/folders.h"
#include "host/gradation_files.h"

namespace {

WString U8(const char* s) { return WString::FromUtf8(s); }
// The cast only relabels the text, since wchar_t is 16 bits wide on Windows. The pointer belongs
// to the string passed in and is good only while that string lives.
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::vector<uint8_t> Read(const WString& path) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadWholeFile(path, out)) << path.ToUtf8();
    return out;
}

// The shade goes into the red of the first point and the green of the second, so a test can tell
// which registration came back by reading Points[0].Color.R. No name is set here.
GradationItem Registered(uint8_t shade) {
    GradationItem g;
    g.Angle = 30;
    GradationPoint a, b;
    a.Color = ColorRGB(shade, 0, 0);
    b.Color = ColorRGB(0, shade, 0);
    b.Position = 1000;
    g.Points = {a, b};
    return g;
}

// The gradient pane's start and close over the shipped defaults and the real per-user folder.
class UserFolderFiles : public ::testing::Test {
protected:
    // The paths have to be built before RemoveFiles can use them. Clearing first means leftovers
    // of an aborted run cannot change what a test sees. These are the real per-user files, so a
    // run deletes whatever gradients the current user had saved.
    void SetUp() override {
        BuildFolderPaths();
        ASSERT_FALSE(UserFolder().IsEmpty());
        ASSERT_EQ(EnsureUserFolder(nullptr), 1);
        users_ = GradientFilePath(UserFolder(), kUserGradationFileName);
        changes_ = GradientFilePath(UserFolder(), kChangedGradationFileName);
        RemoveFiles();
    }
    // UserGradients() is process-wide and outlives the fixture object, so without this its entries
    // would reach the next test.
    void TearDown() override {
        RemoveFiles();
        system.Clear();
        UserGradients().Clear();
        list.Clear();
    }
    // A missing file is the ordinary case, so the results of the deletions are ignored.
    void RemoveFiles() {
        for (const WString& p : {users_, changes_, users_ + U8(".tmp"), changes_ + U8(".tmp")}) DeleteFileW(W(p));
    }
    // The order matters: the shipped defaults fill system, list is then built from system plus the
    // saved changes, and the user's own gradients go in front last. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Open() {
        system.Clear();
        UserGradients().Clear();
        ASSERT_EQ(LoadDefaultGradations(system, U8(VELMORA_SHIPPED_GRAD)), GradientFileState::Loaded);
        LoadSystemGradationChanges(list, system, nullptr, UserFolder());
        LoadUserGradations(list, UserGradients(), UserFolder());
    }
    // Braces evaluate left to right, so the user file is saved first and the changes second. Both
    // saves run even if the first fails, and the pair reports them in that order.
    std::pair<bool, bool> Close() {
        return {SaveUserGradations(UserGradients(), UserFolder()),
                SaveSystemGradationChanges(list, system, UserFolder())};
    }

    GradationGroup system, list;
    WString users_, changes_;
};

}  // namespace

TEST(ShippedGradients, LoadWholeWithUniqueNamesAndUsableStops) {
    GradationGroup system;
    ASSERT_EQ(LoadDefaultGradations(system, U8(VELMORA_SHIPPED_GRAD)), GradientFileState::Loaded);
    EXPECT_GE(system.Count(), 20);
    std::set<std::u16string> names;
    for (const auto& g : system.Items) {
        // insert() reports false in second when the name is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(g->Name.str()).second) << g->Name.ToUtf8();
        EXPECT_EQ(g->Kind, GradationItem::System);
        EXPECT_GE(g->Points.size(), 2u) << g->Name.ToUtf8();
        EXPECT_GE(g->Angle, -179);
        EXPECT_LE(g->Angle, 179);
        EXPECT_EQ(g->Points.front().Position, 0) << g->Name.ToUtf8();
        EXPECT_EQ(g->Points.back().Position, 1000) << g->Name.ToUtf8();
    }
}

TEST_F(UserFolderFiles, ChangesAndRegistrationsComeBackOnTheNextStart) {
    Open();
    ASSERT_GE(list.Count(), 3);
    // list.FileState describes the changes file, which SetUp has just removed; the user file has
    // its own state on UserGradients().
    EXPECT_EQ(list.FileState, GradientFileState::Absent);
    const WString third = list[2].Name;
    // The new angle must differ from the shipped one whatever that is: 7 becomes 8, anything else
    // becomes 7.
    list[2].Angle = list[2].Angle == 7 ? 8 : 7;
    const int angle = list[2].Angle;
    // The registration goes into the user list only; list picks it up at the next Open.
    UserGradients().InsertCopy(0, Registered(10));
    EXPECT_EQ(Close(), std::make_pair(true, true));

    // Saved again over the files now there: the rename replaces them.
    UserGradients().InsertCopy(1, Registered(20));
    EXPECT_EQ(Close(), std::make_pair(true, true));
    EXPECT_FALSE(FileExists(users_ + U8(".tmp")));

    Open();
    ASSERT_EQ(UserGradients().Count(), 2);
    EXPECT_EQ(list[0].Name, U8("登録1"));
    EXPECT_EQ(list[1].Name, U8("登録2"));
    EXPECT_EQ(list[1].Points[0].Color.R, 20);
    // Two registrations now stand in front, so the system gradient that was at index 2 is at 2 + 2
    // = 4.
    EXPECT_EQ(list[4].Name, third);
    EXPECT_EQ(list[4].Angle, angle);
    EXPECT_EQ(list[4].Modified, 1);
}

TEST_F(UserFolderFiles, UnreadableFilesStayAsTheyWere) {
    const std::vector<uint8_t> damaged = {0x1A, 0xFF, 0xFE, 0xFF, 0x05, 'G', 0};
    for (const WString& p : {users_, changes_}) ASSERT_TRUE(WriteFileAtomic(p, damaged.data(), damaged.size()));
    Open();
    EXPECT_EQ(UserGradients().FileState, GradientFileState::Failed);
    EXPECT_EQ(list.FileState, GradientFileState::Failed);
    // Gives the user list content worth saving, so the refusal below comes from the failed load
    // and not from an empty list.
    UserGradients().InsertCopy(0, Registered(1));
    EXPECT_EQ(Close(), std::make_pair(false, false));
    EXPECT_EQ(Read(users_), damaged);
    EXPECT_EQ(Read(changes_), damaged);
}

TEST_F(UserFolderFiles, FilesHeldOpenByAnotherProgramLeaveTheListsAndAreNotWritten) {
    Open();
    UserGradients().InsertCopy(0, Registered(5));
    list[2].Angle = list[2].Angle == 7 ? 8 : 7;
    ASSERT_EQ(Close(), std::make_pair(true, true));
    // Snapshots of the good files, compared byte for byte once the handles are closed.
    const std::vector<uint8_t> users = Read(users_), changes = Read(changes_);

    // The pane opens again while another program holds both files, over the process-wide user
    // list as the last pane left it.
    HANDLE held[] = {CreateFileW(W(users_), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                     CreateFileW(W(changes_), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    // A share mode of 0 denies every other open, so the loads below meet a sharing violation for
    // as long as these handles live.
    for (HANDLE h : held) ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Open() is not used here because it clears the user list, and this test is about that list
    // surviving a failed read.
    system.Clear();
    ASSERT_EQ(LoadDefaultGradations(system, U8(VELMORA_SHIPPED_GRAD)), GradientFileState::Loaded);
    // Unreadable means the file could not be read at all, as opposed to Failed, where its content
    // was rejected.
    EXPECT_EQ(LoadSystemGradationChanges(list, system, nullptr, UserFolder()), GradientFileState::Unreadable);
    EXPECT_EQ(LoadUserGradations(list, UserGradients(), UserFolder()), GradientFileState::Unreadable);
    ASSERT_EQ(UserGradients().Count(), 1);
    EXPECT_EQ(UserGradients()[0].Points[0].Color.R, 5);
    EXPECT_EQ(list[0].Name, U8("登録1"));
    EXPECT_EQ(list.Count(), system.Count() + 1);
    EXPECT_EQ(list[3].Modified, 0);  // the change could not be read
    EXPECT_EQ(Close(), std::make_pair(false, false));
    // The handles must go before Read, which would be locked out as well.
    for (HANDLE h : held) CloseHandle(h);
    EXPECT_EQ(Read(users_), users);
    EXPECT_EQ(Read(changes_), changes);

    Open();
    EXPECT_EQ(UserGradients().FileState, GradientFileState::Loaded);
    EXPECT_EQ(UserGradients().Count(), 1);
    // The change is back at index 3, behind one registration, so the refused save did not cost the
    // user the stored edit.
    EXPECT_EQ(list[3].Modified, 1);
}
