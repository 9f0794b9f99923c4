// The gradient editor's button icons: reverse the colours, shift them back or forward by one
// stop, space the stops evenly. Each icon file holds the sizes 16, 24, 32 and 48.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/image32.h"

struct Icon {
    std::string Name;             // file name the resource script refers to
    std::vector<Image32> Images;  // one per size, smallest first
};

std::vector<Icon> MakeIcons();

// An icon file of 32-bit images with alpha (and the AND mask older readers want).
std::vector<uint8_t> EncodeIco(const std::vector<Image32>& images);
