// The gradient pane's list rules, without a window. The pane lists, in this order: the entry
// "UserData" (a copy of the current fill gradient) when there is one, the registered gradients
// ("登録1", "登録2", ...) as copies of the process-wide user list, then the system gradients.
#pragma once
#include "host/effect_param.h"
#include "host/gradation.h"

// The entry that stands for the current fill gradient.
bool IsFillEntry(const GradationItem& entry);
// A registered gradient's entry: its name begins with "登録".
bool IsRegisteredEntry(const GradationItem& entry);
// The delete button acts on these two kinds of entry only.
bool IsDeletableEntry(const GradationItem& entry);
// The index the user gradients' copies start at: 1 after a "UserData" entry, else 0.
int FirstUserEntry(const GradationGroup& gradients);

// The "UserData" entry again from the parameters: the old one goes, and a copy of the fill
// gradient takes its place when the parameters fill with a gradient.
void RefreshFillEntry(GradationGroup& gradients, const EffectParam& param);

// Every registered entry goes (from the last to the first) and copies of users come in their
// place, after the "UserData" entry.
void SyncUserGradients(GradationGroup& gradients, const GradationGroup& users);

// Deletes entry index when it is the "UserData" entry or a registered gradient found in users;
// a registered one also leaves users, which are then renumbered and copied in again. System
// gradients and indexes outside the list stay. True when something was removed.
bool DeleteGradientEntry(GradationGroup& gradients, GradationGroup& users, int index);

// What the list takes after the editor closed with OK on a copy of entry index: the "UserData"
// entry (made at the top when there is none) becomes the edited gradient, except that an edit of
// the "UserData" entry itself that was not registered simply replaces it; then the registered
// entries follow users again. Nothing for an index outside the list.
void TakeEditedGradient(GradationGroup& gradients, int index, const GradationItem& edited, bool registered,
                        const GradationGroup& users);

// The parameters fill with a copy of entry index (GradationIndex index - 1, GradationPicked 1);
// false, and nothing changed, for an index outside the list.
bool ApplyGradientEntry(EffectParam& param, const GradationGroup& gradients, int index);
