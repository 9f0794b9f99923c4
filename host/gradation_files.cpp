/*
 * Loads the gradient files, merges them into one combined list and writes the user's changes back.
 * LoadSystemGradationChanges starts from a copy of the defaults, so LoadDefaultGradations runs
 * first; LoadUserGradations runs last, because that copy empties the combined list. Reading goes
 * through ReadGradientFile, and the FileState it records decides later whether a save may write.
 * The combined list carries the state of the changes file, the user list that of its own file.
 */
#include "host/gradation_files.h"

#include <cerrno>
#include <string>
#include <vector>

#include "framework/archive.h"
#include "framework/file.h"

const char16 kSystemGradationFileName[] = u"GradData.dgd";
const char16 kChangedGradationFileName[] = u"sysdata.dgd";
const char16 kUserGradationFileName[] = u"userdata.dgd";
const char16 kUserDataGradientName[] = u"UserData";
const char16 kRegisteredGradientPrefix[] = u"登録";

GradationGroup& SystemGradients() {
    // Built on the first call, so it can be used while other static objects are still being
    // constructed.
    static GradationGroup group;
    return group;
}

GradationGroup& UserGradients() {
    static GradationGroup group;
    return group;
}

WString GradientFilePath(const WString& folder, const char16* name) {
    if (folder.IsEmpty()) return WString();  // never the root of a drive
#ifdef _WIN32
    const char16 separator = u'\\';
#else
    const char16 separator = u'/';
#endif
    WString path = folder;
    path += separator;
    return path + WString(name);
}

namespace {

constexpr uint64_t kMaxFileBytes = 16u << 20;

// Looks only at the first entry, since LoadSystemGradationChanges puts the copy of the fill at
// index 0.
bool IsUserDataEntry(const GradationGroup& group) {
    return group.Count() > 0 && group[0].Name == WString(kUserDataGradientName);
}

// Index of the first item of group at or after from with the given name, or -1.
int FindByName(const GradationGroup& group, int from, const WString& name) {
    for (int j = from; j < group.Count(); ++j)
        if (group[j].Name == name) return j;
    return -1;
}

GradientFileState Fail(GradationGroup& group) {
    group.Clear();
    // Set after Clear, which resets the state to NotLoaded.
    group.FileState = GradientFileState::Failed;
    return GradientFileState::Failed;
}

// A file that is there but could not be read gave nothing: the list stays as it was.
GradientFileState Unreadable(GradationGroup& group) {
    group.FileState = GradientFileState::Unreadable;
    return GradientFileState::Unreadable;
}

}  // namespace

GradientFileState ReadGradientFile(const WString& path, GradationGroup& group) {
    if (path.IsEmpty()) {  // the folder is not known: nothing read, nothing may be written
        group.FileState = GradientFileState::NotLoaded;
        return GradientFileState::NotLoaded;
    }
    std::vector<uint8_t> bytes;
    {
        DiskFile file;
        // Cleared so that the test below sees the error of this Open and not one left by an
        // earlier call.
        errno = 0;
        if (!file.Open(path, DiskFile::ReadOnly)) {
            // Only a file that is not there may later be written; one we could not open (locked,
            // no permission, a folder of that name) is kept.
            if (errno != ENOENT) return Unreadable(group);
            group.FileState = GradientFileState::Absent;
            return GradientFileState::Absent;
        }
        // Far beyond any list of gradients; also what some systems report for a folder.
        if (file.Remaining() > kMaxFileBytes) return Unreadable(group);
        bytes.resize(static_cast<size_t>(file.Remaining()));
        // A short read counts as unreadable rather than damaged, so group keeps its items.
        if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size()) return Unreadable(group);
    }
    MemoryFile stream(bytes.data(), bytes.size());
    Archive ar(stream, Archive::Load);
    // Parsed into a separate list, so items of a half-read file never reach group.
    GradationGroup read;
    try {
        if (!read.Load(ar)) return Fail(group);
    } catch (const ArchiveError&) {
        return Fail(group);
    }
    group.Clear();
    group.Header = read.Header;
    group.Version = read.Version;
    group.Reserved = read.Reserved;
    group.Items = std::move(read.Items);
    group.FileState = GradientFileState::Loaded;
    return GradientFileState::Loaded;
}

bool WriteGradientFile(const WString& path, const GradationGroup& group) {
    if (path.IsEmpty()) return false;
    MemoryFile stream(4096);
    Archive ar(stream, Archive::Store);
    group.Store(ar);
    return WriteFileAtomic(path, stream.Data(), stream.Length());
}

GradientFileState LoadDefaultGradations(GradationGroup& system, const WString& gradFolder) {
    GradientFileState state = ReadGradientFile(GradientFilePath(gradFolder, kSystemGradationFileName), system);
    // Kind is not in the file, so it is set here. This runs whatever the outcome, and so also
    // covers items that system kept from before.
    for (auto& item : system.Items) item->Kind = GradationItem::System;
    return state;
}

GradientFileState LoadSystemGradationChanges(GradationGroup& gradients, const GradationGroup& system,
                                             const GradationItem* fill, const WString& userFolder) {
    gradients.CopyFrom(system);
    GradationGroup changes;
    GradientFileState state =
        ReadGradientFile(GradientFilePath(userFolder, kChangedGradationFileName), changes);
    // The search moves forward only, which pairs up repeated names. With entries A, B, A and
    // changes A, A, the first change goes to index 0 and scan becomes 1, so the second goes to
    // index 2. A change that is not found leaves scan where it was.
    int scan = 0;
    for (auto& change : changes.Items) {
        // Assign copies Kind as well, so it has to be right on the change first.
        change->Kind = GradationItem::System;
        int j = FindByName(gradients, scan, change->Name);
        if (j < 0) continue;
        gradients[j].Assign(*change);
        // Set after Assign, which has just copied the change's own Modified, 0 as loaded.
        gradients[j].Modified = 1;
        scan = j + 1;
    }
    changes.Clear();
    if (fill) {
        GradationItem& entry = gradients.InsertCopy(0, *fill);
        // Name and kind are replaced on the copy only; the caller's fill keeps its own.
        entry.Name = kUserDataGradientName;
        entry.Kind = GradationItem::CurrentFill;
    }
    // CopyFrom left this as NotLoaded, which would make SaveSystemGradationChanges refuse to
    // write.
    gradients.FileState = state;
    return state;
}

GradientFileState LoadUserGradations(GradationGroup& gradients, GradationGroup& users,
                                     const WString& userFolder) {
    GradientFileState state = ReadGradientFile(GradientFilePath(userFolder, kUserGradationFileName), users);
    // Tests the count and not the state: when the file is absent or unreadable, users keeps its
    // earlier items and they are still inserted.
    if (users.Count() == 0) return state;
    int at = IsUserDataEntry(gradients) ? 1 : 0;
    for (auto& item : users.Items) {
        item->Kind = GradationItem::UserRegistered;
        // Advancing the index keeps the file's order. After a fill entry, two user gradients land
        // at 1 and 2 and the system ones follow from 3.
        gradients.InsertCopy(at++, *item);
    }
    return state;
}

int RenumberUserGradients(GradationGroup& users) {
    for (int i = 0; i < users.Count(); ++i) {
        std::string digits = std::to_string(i + 1);
        WString name(kRegisteredGradientPrefix);
        for (char c : digits) name += static_cast<char16>(c);
        users[i].Name = name;
    }
    return users.Count();
}

namespace {
bool MayOverwrite(GradientFileState state) {
    return state == GradientFileState::Loaded || state == GradientFileState::Absent;
}
}  // namespace

bool SaveUserGradations(GradationGroup& users, const WString& userFolder) {
    // Comes before the check, so the names in memory change even when the save is then refused.
    RenumberUserGradients(users);
    if (!MayOverwrite(users.FileState)) return false;
    if (!WriteGradientFile(GradientFilePath(userFolder, kUserGradationFileName), users)) return false;
    // An Absent state becomes Loaded, as the file now exists and holds this list.
    users.FileState = GradientFileState::Loaded;
    return true;
}

bool SaveSystemGradationChanges(GradationGroup& gradients, const GradationGroup& system,
                                const WString& userFolder) {
    if (system.FileState != GradientFileState::Loaded || !MayOverwrite(gradients.FileState)) return false;
    GradationGroup changes;
    // The same forward search as in the loader, so the entries must keep the order of the defaults
    // for each to find its match.
    int scan = 0;
    for (const auto& entry : gradients.Items) {
        if (!entry->IsSystem()) continue;
        int j = FindByName(system, scan, entry->Name);
        if (j < 0) continue;
        // An entry edited back to its default no longer differs and drops out of the file. When
        // nothing differs, an empty list is written, which removes earlier changes.
        if (system[j].Differs(*entry)) changes.InsertCopy(changes.Count(), *entry);
        scan = j + 1;
    }
    bool written = WriteGradientFile(GradientFilePath(userFolder, kChangedGradationFileName), changes);
    changes.Clear();
    if (written) gradients.FileState = GradientFileState::Loaded;
    return written;
}
