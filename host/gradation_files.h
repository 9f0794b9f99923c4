// The three gradient files and the lists the gradient pane builds from them:
//   "GradData.dgd" in the data folder's grad folder: the system gradients, read only;
//   "sysdata.dgd" in the per-user folder: the system gradients the user changed;
//   "userdata.dgd" in the per-user folder: the gradients the user registered.
//
// Every load records in the target list's FileState what the file gave. A save writes only over a
// file that was read whole or was not there, and writes through a temporary file, so a file this
// version cannot read, or a save that fails midway, never loses the user's gradients.
#pragma once
#include "framework/wstring.h"
#include "host/gradation.h"

extern const char16 kSystemGradationFileName[];  // "GradData.dgd"
extern const char16 kChangedGradationFileName[];  // "sysdata.dgd"
extern const char16 kUserGradationFileName[];     // "userdata.dgd"
// The list entry that stands for the current fill gradient.
extern const char16 kUserDataGradientName[];  // "UserData"
// Registered gradients are named this prefix and their 1-based position.
extern const char16 kRegisteredGradientPrefix[];  // "登録"

// Process-wide: the defaults as read from "GradData.dgd" (every item kind 2) and the gradients
// the user registered (every item kind 1).
GradationGroup& SystemGradients();
GradationGroup& UserGradients();

// folder + the platform's separator + name; "" for an empty folder (a folder that is not known
// must never become the root of a drive).
WString GradientFilePath(const WString& folder, const char16* name);

// Reads one gradient file into group and records the outcome in group.FileState:
//  NotLoaded - path is empty: group keeps its items and no save will write;
//  Absent  - no file there: group keeps its items;
//  Loaded  - read whole: group holds the file's list;
//  Unreadable - there but it could not be opened or read (locked, no permission, a folder of that
//            name, too large to be a gradient file): group keeps its items;
//  Failed  - read but damaged, truncated, of another header or version, or holding a tag this
//            version does not know: group is empty.
// Only Loaded and Absent let a later save write over the file.
GradientFileState ReadGradientFile(const WString& path, GradationGroup& group);
// Stores group as a gradient file through a temporary file renamed into place; false on failure
// (or an empty path), in which case the file at path is as it was.
bool WriteGradientFile(const WString& path, const GradationGroup& group);

// "GradData.dgd" of gradFolder into system; every item gets kind 2.
GradientFileState LoadDefaultGradations(GradationGroup& system, const WString& gradFolder);

// gradients = a copy of system with the changes of "sysdata.dgd" in userFolder applied (each
// change goes to the first entry of its name after the previous change's, with Modified 1; a
// change whose name is not found there is dropped), then, when fill is given, a copy of it named
// "UserData" with kind 0 at index 0. gradients.FileState tells what "sysdata.dgd" gave.
GradientFileState LoadSystemGradationChanges(GradationGroup& gradients, const GradationGroup& system,
                                             const GradationItem* fill, const WString& userFolder);

// "userdata.dgd" of userFolder into users (kind 1 each); copies of them go into gradients after
// the "UserData" entry, or at its top when there is none.
GradientFileState LoadUserGradations(GradationGroup& gradients, GradationGroup& users,
                                     const WString& userFolder);

// Names user gradient i "登録<i + 1>"; returns the count.
int RenumberUserGradients(GradationGroup& users);

// Renumbers users, then writes them to "userdata.dgd" in userFolder. Refused (false, the file
// untouched) unless users came from a file that loaded whole or was absent; after a successful
// write users.FileState is Loaded.
bool SaveUserGradations(GradationGroup& users, const WString& userFolder);

// Writes to "sysdata.dgd" in userFolder the system entries of gradients that differ from the
// entry of the same name in system (names matched in order, as the loader applies them).
// Refused (false, the file untouched) unless system loaded whole and gradients' "sysdata.dgd"
// loaded whole or was absent: without the defaults every change would be lost.
bool SaveSystemGradationChanges(GradationGroup& gradients, const GradationGroup& system,
                                const WString& userFolder);
