/*
 * Converts comma-separated integer lists to and from window placements, positions and screen
 * sizes, and works out where a window should go. Parsing rests on ScanIntList and formatting on
 * FormatIntList, so both directions share one text form. The two Plan functions take values
 * already read plus the current screen size, and pass a stored position through
 * ResolveWindowPosition. They only compute: applying the result is left to the caller.
 */
#include "host/registry_rules.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

bool IsBlank(char16 c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// One "%d" at i: blanks, an optional sign, at least one digit.
bool ScanInt(const std::u16string& s, size_t& i, int32_t& out) {
    // Scans with a copy of the index, so a failed scan leaves both i and out untouched.
    size_t j = i;
    while (j < s.size() && IsBlank(s[j])) ++j;
    bool negative = false;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) negative = s[j++] == u'-';
    if (j >= s.size() || s[j] < u'0' || s[j] > u'9') return false;
    int64_t v = 0;
    for (; j < s.size() && s[j] >= u'0' && s[j] <= u'9'; ++j) {
        v = v * 10 + (s[j] - u'0');
        // Capping at 2147483648, one past INT32_MAX, keeps long digit runs from overflowing v yet
        // lets -2147483648 through; a positive value is cut to 2147483647 below.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    out = static_cast<int32_t>(v);
    i = j;
    return true;
}

}  // namespace

// Returns how many values were read; later entries keep what the caller put there. A blank may
// precede a number but not a comma: "10, 20" gives 2, "10 ,20" gives 1.
int ScanIntList(const WString& text, int32_t* values, int count) {
    const std::u16string& s = text.str();
    size_t i = 0;
    int n = 0;
    while (n < count) {
        if (n > 0) {
            if (i >= s.size() || s[i] != u',') break;
            ++i;
        }
        if (!ScanInt(s, i, values[n])) break;
        ++n;
    }
    return n;
}

WString FormatIntList(const int32_t* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return WString::FromUtf8(out);
}

bool StoredPlacement::operator==(const StoredPlacement& o) const {
    return Length == o.Length && Flags == o.Flags && ShowCmd == o.ShowCmd && MinX == o.MinX &&
           MinY == o.MinY && MaxX == o.MaxX && MaxY == o.MaxY && Left == o.Left && Top == o.Top &&
           Right == o.Right && Bottom == o.Bottom;
}

WString FormatPlacement(const StoredPlacement& p) {
    // Right comes before Top in the text. ParsePlacement relies on the same order, so change both
    // together.
    const int32_t v[11] = {p.Length, p.Flags, p.ShowCmd, p.MinX, p.MinY, p.MaxX,
                           p.MaxY,   p.Left,  p.Right,   p.Top,  p.Bottom};
    return FormatIntList(v, 11);
}

// Never fails: numbers missing from a short text become 0.
StoredPlacement ParsePlacement(const WString& text) {
    int32_t v[11] = {};
    ScanIntList(text, v, 11);
    StoredPlacement p;
    p.Length = v[0];
    p.Flags = v[1];
    p.ShowCmd = v[2];
    p.MinX = v[3];
    p.MinY = v[4];
    p.MaxX = v[5];
    p.MaxY = v[6];
    p.Left = v[7];
    p.Right = v[8];
    p.Top = v[9];
    p.Bottom = v[10];
    return p;
}

bool ParseWindowPosition(const WString& text, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    int32_t v[4] = {};
    if (ScanIntList(text, v, 4) != 4 || v[2] <= 0 || v[3] <= 0) return false;
    x = v[0];
    y = v[1];
    w = v[2];
    h = v[3];
    return true;
}

WString FormatWindowPosition(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t v[4] = {x, y, w, h};
    return FormatIntList(v, 4);
}

void ParseScreenSize(const WString& text, int32_t& w, int32_t& h) {
    // Each default stands alone: "1024" gives 1024 x 480.
    int32_t v[2] = {640, 480};
    ScanIntList(text, v, 2);
    w = v[0];
    h = v[1];
}

WString FormatScreenSize(int32_t w, int32_t h) {
    const int32_t v[2] = {w, h};
    return FormatIntList(v, 2);
}

namespace {

// One axis of FitPlacementToWorkArea, in 64 bits: the span of the stored side and of the area.
void FitSpan(int32_t& low, int32_t& high, int32_t areaLow, int32_t areaHigh) {
    const int64_t area = std::max<int64_t>(int64_t{areaHigh} - areaLow, 1);
    const int64_t length = std::min<int64_t>(int64_t{high} - low, area);
    // With an area of 0 to 1920, a side from 1800 to 2200 keeps its length of 400 and moves to
    // 1520 to 1920.
    const int64_t start = std::clamp<int64_t>(low, areaLow, int64_t{areaLow} + area - length);
    low = static_cast<int32_t>(start);
    high = static_cast<int32_t>(start + length);
}

}  // namespace

void FitPlacementToWorkArea(StoredPlacement& p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Besides skipping empty rectangles, this gives FitSpan a positive length, which keeps its
    // clamp bounds in order.
    if (p.Right <= p.Left || p.Bottom <= p.Top) return;
    FitSpan(p.Left, p.Right, left, right);
    FitSpan(p.Top, p.Bottom, top, bottom);
}

void ResolveWindowPosition(int32_t& x, int32_t& y, int32_t w, int32_t h, int32_t sw, int32_t sh,
                           int32_t ssw, int32_t ssh) {
    // 64-bit sums: the stored numbers come from outside and may be anything.
    const int64_t X = x, Y = y, W = w, H = h;
    // The position stands only if the screen size is unchanged and at least 10 pixels remain
    // reachable on both axes; otherwise both are centred. Width 800 on a 1920 screen gives x =
    // 560.
    if (ssw != sw || ssh != sh || X > int64_t{sw} - 10 || Y > int64_t{sh} - 10 || X + W < 10 ||
        Y + H < 10) {
        x = static_cast<int32_t>((int64_t{sw} - W) / 2);
        y = static_cast<int32_t>((int64_t{sh} - H) / 2);
    }
}

WString RegistryText(const char16* data, size_t bytes) {
    if (!data) return WString();
    // An odd last byte is dropped, and data without a terminator ends at its size.
    size_t n = bytes / 2, len = 0;
    while (len < n && data[len] != 0) ++len;
    return WString(data, len);
}

DialogWindowPlan PlanDialogWindow(const DialogRegistryState& s, int32_t screenW, int32_t screenH) {
    DialogWindowPlan plan;
    // A placement wins over a position and is copied unadjusted.
    if (s.HasPlacement) {
        plan.What = DialogWindowPlan::ApplyPlacement;
        plan.Placement = s.Placement;
    } else if (s.HasPosition) {
        plan.What = DialogWindowPlan::Move;
        plan.X = s.X;
        plan.Y = s.Y;
        plan.W = s.W;
        plan.H = s.H;
        // Without a stored screen size the current one stands in, so only the edge tests can
        // recentre the window.
        int32_t ssw = s.HasScreen ? s.ScreenW : screenW;
        int32_t ssh = s.HasScreen ? s.ScreenH : screenH;
        ResolveWindowPosition(plan.X, plan.Y, plan.W, plan.H, screenW, screenH, ssw, ssh);
    }
    return plan;
}

bool PlanWizardPosition(const WizardRegistryState& s, int32_t sw, int32_t sh, int32_t& x, int32_t& y, int32_t& w,
                        int32_t& h) {
    if (!s.HasPosition) return false;
    x = s.X;
    y = s.Y;
    w = s.W;
    h = s.H;
    ResolveWindowPosition(x, y, w, h, sw, sh, s.HasScreen ? s.ScreenW : sw, s.HasScreen ? s.ScreenH : sh);
    return true;
}
