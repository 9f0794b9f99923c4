// A small baseline JPEG encoder: 8-bit, three components without subsampling, the standard
// Huffman tables. Enough for the generated textures, and the same bytes on every platform.
#pragma once
#include <cstdint>
#include <vector>

// Encodes width x height pixels of red, green, blue bytes (rows top-down, no gaps) at a quality
// of 1..100. Empty on a size of 0 or less.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, int width, int height, int quality);
