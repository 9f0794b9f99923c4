// Texture files: decoded once and kept until the file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/file.h"
#include "tests/effects/relief_stages_fixture.h"

namespace {

// A loader that paints the whole image with the file's first byte and counts its calls.
struct CountingLoader {
    static int calls;
    static bool Load(const WString& path, int width, int height, Image32* out) {
        ++calls;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes) || bytes.empty()) return false;
        *out = Image32(width > 0 ? width : 3, height > 0 ? height : 2, Bgra(bytes[0], 0, 0, 255));
        return true;
    }
    static bool Other(const WString& path, int width, int height, Image32* out) { return Load(path, width, height, out); }
};
int CountingLoader::calls = 0;

TEST(TextureFiles, ADecodedFileIsKeptUntilTheFileChanges) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path file = fs::temp_directory_path() / ("velmora-texture-" + std::to_string(rd()) + ".jpg");
    auto write = [&file](std::vector<uint8_t> bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const WString path(file.u16string());
    TextureFileLoader = &CountingLoader::Load;
    CountingLoader::calls = 0;
    write({10});

    Image32 a, b;
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &a));
    a.At(0, 0) = 0;  // a copy: the kept image stays as decoded
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(1, CountingLoader::calls);
    EXPECT_EQ(Bgra(10, 0, 0, 255), b.At(0, 0));
    EXPECT_EQ(LoadSharedTexture(path, 0, 0), LoadSharedTexture(path, 0, 0));
    EXPECT_EQ(1, CountingLoader::calls);

    // Another size, another loader and a rewritten file each decode again.
    ASSERT_TRUE(LoadTextureFile(path, 4, 0, &b));
    EXPECT_EQ(4, b.Width);
    EXPECT_EQ(2, CountingLoader::calls);
    TextureFileLoader = &CountingLoader::Other;
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(3, CountingLoader::calls);
    write({20, 0});
    ASSERT_TRUE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(4, CountingLoader::calls);
    EXPECT_EQ(Bgra(20, 0, 0, 255), b.At(0, 0));

    // A file that is gone no longer loads, whatever was kept of it.
    fs::remove(file);
    EXPECT_FALSE(LoadTextureFile(path, 0, 0, &b));
    EXPECT_EQ(nullptr, LoadSharedTexture(path, 0, 0));
    TextureFileLoader = nullptr;
}

}  // namespace
