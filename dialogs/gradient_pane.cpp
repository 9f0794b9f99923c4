/*
 * Keeps the pane's mixed list in step with the separate user list and the fill parameters. Entries
 * are told apart by name, and order matters: FirstUserEntry looks for the fill entry at index 0
 * only. Copies of user gradients are not patched one by one; SyncUserGradients drops and rebuilds
 * them, so an index held from before may name another entry afterwards.
 */
#include "dialogs/gradient_pane.h"

#include "host/gradation_files.h"

namespace {

bool BeginsWith(const WString& s, const WString& prefix) { return s.str().compare(0, prefix.Length(), prefix.str()) == 0; }

bool ValidIndex(const GradationGroup& group, int index) { return index >= 0 && index < group.Count(); }

// The first user gradient of that name, or -1.
int FindUser(const GradationGroup& users, const WString& name) {
    for (int i = 0; i < users.Count(); ++i)
        if (users[i].Name == name) return i;
    return -1;
}

}  // namespace

bool IsFillEntry(const GradationItem& entry) { return entry.Name == WString(kUserDataGradientName); }

bool IsRegisteredEntry(const GradationItem& entry) {
    return BeginsWith(entry.Name, WString(kRegisteredGradientPrefix));
}

bool IsDeletableEntry(const GradationItem& entry) { return IsFillEntry(entry) || IsRegisteredEntry(entry); }

int FirstUserEntry(const GradationGroup& gradients) {
    return gradients.Count() > 0 && IsFillEntry(gradients[0]) ? 1 : 0;
}

void RefreshFillEntry(GradationGroup& gradients, const EffectParam& param) {
    // The old entry goes even when the fill is now colour or texture, so no outdated gradient
    // stays listed.
    if (FirstUserEntry(gradients) == 1) gradients.RemoveAt(0);
    if (param.Gradation && param.FillKind == 2) {
        GradationItem& entry = gradients.InsertCopy(0, *param.Gradation);
        entry.Name = kUserDataGradientName;
        entry.Kind = GradationItem::CurrentFill;
    }
}

void SyncUserGradients(GradationGroup& gradients, const GradationGroup& users) {
    // Goes backwards so that a removal does not shift entries still to be visited.
    for (int i = gradients.Count() - 1; i >= 0; --i)
        if (IsRegisteredEntry(gradients[i])) gradients.RemoveAt(i);
    int at = FirstUserEntry(gradients);
    // Advancing the index keeps the order of users: after a fill entry, two of them land at 1 and
    // 2.
    for (const auto& user : users.Items) gradients.InsertCopy(at++, *user);
}

bool DeleteGradientEntry(GradationGroup& gradients, GradationGroup& users, int index) {
    if (!ValidIndex(gradients, index)) return false;
    const GradationItem& entry = gradients[index];
    if (IsFillEntry(entry)) {
        gradients.RemoveAt(index);
        return true;
    }
    if (entry.IsSystem()) return false;
    // Looked up before the removals, because entry refers into the list and must not be used after
    // RemoveAt. A name missing from users leaves both lists as they were.
    const int user = FindUser(users, entry.Name);
    if (user < 0) return false;
    gradients.RemoveAt(index);
    users.RemoveAt(user);
    RenumberUserGradients(users);
    SyncUserGradients(gradients, users);
    return true;
}

void TakeEditedGradient(GradationGroup& gradients, int index, const GradationItem& edited, bool registered,
                        const GradationGroup& users) {
    if (!ValidIndex(gradients, index)) return;
    if (registered || !IsFillEntry(gradients[index])) {
        // Makes sure that index 0 is a fill entry, so no other gradient is overwritten. The
        // insertion shifts the rest, and index is not used after it.
        if (FirstUserEntry(gradients) == 0) gradients.InsertCopy(0, GradationItem());
        GradationItem& fill = gradients[0];
        fill.Assign(edited);
        fill.Name = kUserDataGradientName;
        fill.Kind = GradationItem::CurrentFill;
    } else {
        gradients[index].Assign(edited);
    }
    SyncUserGradients(gradients, users);
}

bool ApplyGradientEntry(EffectParam& param, const GradationGroup& gradients, int index) {
    if (!ValidIndex(gradients, index)) return false;
    // The fill entry at 0 gives -1, and entry 3 gives 2.
    param.GradationIndex = index - 1;
    auto* copy = new GradationItem();
    copy->Assign(gradients[index]);
    // The copy is complete by now. The parameters hold an object of their own, so later changes to
    // the list do not reach the fill.
    param.ReleaseGradation();
    param.Gradation = copy;
    param.UseColor = 0;
    param.UseTexture = 0;
    param.UseGradation = 1;
    param.FillKind = 2;
    param.GradationPicked = 1;
    return true;
}
