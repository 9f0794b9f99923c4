// Writes the skins of the data folder, the resource script's icons, or a contact sheet of both.
// The same bytes on every run and platform (plain arithmetic and sqrt only).
//
//   skingen <data folder>        the skin strips and corner images (the folder must exist)
//   skingen --icons <folder>     the gradient editor's icons for the resource script
//   skingen --sheet <file.png>   every skin and icon enlarged, and the strip put together
#include <cstdio>
#include <string>
#include <vector>

#include "framework/png_write.h"
#include "tools/skingen/icons.h"
#include "tools/skingen/sheet.h"
#include "tools/skingen/skins.h"

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int Fail(const std::string& path) {
    std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (argc == 2) {
        for (const Skin& s : MakeSkins()) {
            const std::string path = std::string(argv[1]) + "/" + s.Name;
            if (!WritePng(path, s.Image)) return Fail(path);
        }
        return 0;
    }
    if (mode == "--icons") {
        for (const Icon& icon : MakeIcons()) {
            const std::string path = std::string(argv[2]) + "/" + icon.Name;
            if (!WriteBytes(path, EncodeIco(icon.Images))) return Fail(path);
        }
        return 0;
    }
    if (mode == "--sheet") return WritePng(argv[2], MakeContactSheet()) ? 0 : Fail(argv[2]);
    std::fprintf(stderr, "usage: skingen <data folder> | --icons <folder> | --sheet <file.png>\n");
    return 2;
}
