// One texture file of the rock folder: its name as shown, its full path, and its pixels once they
// have been loaded (by whoever first paints or selects it). The rock page owns the items; the
// texture list box and the swatch strip only read them and fill in Image.
#pragma once
#include <memory>

#include "framework/image32.h"
#include "framework/wstring.h"

struct RockTextureItem {
    WString Name;  // file title: no folder, no extension
    WString Path;  // full path of the file
    std::unique_ptr<Image32> Image;

    void ReleaseImage() { Image.reset(); }
};
