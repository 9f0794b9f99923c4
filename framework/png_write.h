// Writes an Image32 as an 8-bit RGBA PNG: test renders for eyes, and the generated skins.
// Uncompressed (zlib stored blocks): simple, dependency-free and the same bytes on every platform.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/image32.h"

// The file's bytes; empty for an empty image.
std::vector<uint8_t> EncodePng(const Image32& image);
bool WritePng(const std::string& path, const Image32& image);
