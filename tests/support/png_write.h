// Writes an Image32 as an 8-bit RGBA PNG for looking at test renders. Uncompressed (zlib
// stored blocks): simple and dependency-free; the files are for eyes, not for size.
#pragma once
#include <string>

#include "framework/image32.h"

bool WritePng(const std::string& path, const Image32& image);
