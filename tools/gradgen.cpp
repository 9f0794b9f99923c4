// Writes the system gradient file from its readable list.
//
//   gradgen <gradients.txt> <GradData.dgd>
//
// The list is UTF-8 text. Blank lines and lines starting with '#' are ignored. A gradient starts
// with a line "gradient <angle> <name>" and goes on with one line per stop, "<position> <RRGGBB>",
// position in per mille (0 to 1000, not decreasing). Names must be unique: the user's changes to a
// system gradient are matched to it by name.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/archive.h"
#include "framework/file.h"
#include "host/gradation.h"

namespace {

// Carries one finished message from any depth of the parser up to main, which prints it and
// returns 1.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw Failure{file + ":" + std::to_string(line) + ": " + what};
}

// Carriage returns count as blanks because getline splits at '\n' only, so a list with CR LF line
// ends reads the same. Blanks alone give an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Succeeds only if strtol used the string to its end, so "12x" fails. A number too big for long
// comes back clamped and then fails the range test. On failure out is left untouched.
bool ParseInt(const std::string& s, long lo, long hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseColor(const std::string& s, ColorRGB& out) {
    // The digits are checked first because strtoul alone would also take a sign or a "0x" prefix.
    // "FF8000" becomes 0xFF8000, which the shifts and casts cut into 255, 128 and 0.
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    out = ColorRGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return true;
}

// Called when a gradient ends, since its stops can only be counted then. A null item means no
// gradient has started yet, and passes.
void CheckComplete(const std::string& file, int line, const GradationItem* item) {
    if (item && item->Points.size() < 2) Fail(file, line, "a gradient needs at least two stops");
}

GradationGroup ParseList(const std::string& file, const std::string& text) {
    GradationGroup group;
    std::set<std::string> names;
    GradationItem* current = nullptr;
    int startLine = 0;
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string s = Trim(raw);
        if (s.empty() || s[0] == '#') continue;
        std::istringstream words(s);
        std::string first;
        words >> first;
        if (first == "gradient") {
            CheckComplete(file, startLine, current);
            std::string angleText, name;
            words >> angleText;
            // The angle is one word and the name is the rest of the line, so "gradient -45 Deep
            // Sea" gives -45 and "Deep Sea".
            std::getline(words, name);
            name = Trim(name);
            auto item = std::make_unique<GradationItem>();
            if (!ParseInt(angleText, -179, 179, item->Angle)) Fail(file, line, "angle must be -179 to 179");
            if (name.empty()) Fail(file, line, "a gradient needs a name");
            if (!names.insert(name).second) Fail(file, line, "duplicate name " + name);
            item->Name = WString::FromUtf8(name);
            // The raw pointer stays good after the move below: the group then owns the item, and
            // the item keeps its address when Items grows.
            current = item.get();
            startLine = line;
            group.Items.push_back(std::move(item));
            continue;
        }
        if (!current) Fail(file, line, "a stop before the first gradient line");
        std::string colorText, extra;
        words >> colorText >> extra;
        GradationPoint p;
        if (!ParseInt(first, 0, 1000, p.Position)) Fail(file, line, "position must be 0 to 1000");
        if (!ParseColor(colorText, p.Color)) Fail(file, line, "colour must be six hex digits RRGGBB");
        if (!extra.empty()) Fail(file, line, "unexpected text after the colour");
        // Equal positions pass, so two stops may both stand at 500; only a step back is refused.
        if (!current->Points.empty() && p.Position < current->Points.back().Position)
            Fail(file, line, "positions must not decrease");
        current->Points.push_back(p);
    }
    // No further gradient line follows the last one to close it, so it is checked here.
    CheckComplete(file, startLine, current);
    if (group.Items.empty()) Fail(file, 0, "no gradients");
    return group;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gradgen <gradients.txt> <GradData.dgd>\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(WString::FromUtf8(argv[1]), bytes)) {
        std::fprintf(stderr, "gradgen: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        // The whole list is parsed and stored in memory before the output is touched, so a mistake
        // in it leaves an existing file as it was.
        GradationGroup group = ParseList(argv[1], std::string(bytes.begin(), bytes.end()));
        MemoryFile out(4096);
        Archive ar(out, Archive::Store);
        group.Store(ar);
        if (!WriteFileAtomic(WString::FromUtf8(argv[2]), out.Data(), out.Length())) {
            std::fprintf(stderr, "gradgen: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
