/*
 * Draws the icons from shapes and packs them into the bytes of an ICO file. Draw scales the same
 * shapes for each size instead of resampling a finished picture, so every size gets its own
 * sampled edges. EncodeIco turns each image into a bitmap block with DibOf, writes the directory
 * that points at the blocks, and then the blocks in the same order.
 */
#include "tools/skingen/icons.h"

#include "tools/skingen/canvas.h"
#include "tools/skingen/palette.h"

using namespace palette;

namespace {

// Drawn on a 32-unit square: three colour stops above, the operation below in the outline's
// dark grey.
enum class Op { Reverse, ShiftBack, ShiftForward, Even };

// d points from the head back along the shaft, so the barbs trail on either side: from 4 to 28
// they start at 23.5, from 28 to 4 at 8.5.
Shape Arrow(double x0, double x1, double y, double hw) {  // from x0 to a head at x1
    const double d = x1 > x0 ? -1 : 1;
    return Union(Polyline({x0, y, x1, y}, hw), Polyline({x1 + 4.5 * d, y - 4.5, x1, y, x1 + 4.5 * d, y + 4.5}, hw));
}

Image32 Draw(Op op, int size) {
    Canvas c(size, size);
    const double s = size / 32.0;
    const Rgb stops[] = {kAccent, kStopGreen, kStopWarm};
    // Centres at 7, 16 and 25 of 32 units; at size 16 they fall on 3.5, 8 and 12.5.
    for (int i = 0; i < 3; ++i) c.Fill(Transform(Circle(7 + 9 * i, 9, 3.75), s, 0, 0), stops[i]);
    const double hw = size <= 16 ? 1.8 : 1.25;  // thicker at 16 so the strokes keep about two pixels
    // An empty rectangle holds no point, so it draws nothing until the switch sets the mark.
    Shape mark = Rect(0, 0, 0, 0);
    switch (op) {
    case Op::Reverse:
        mark = Union(Arrow(4, 27, 18.5, hw), Arrow(28, 5, 25.5, hw));
        break;
    case Op::ShiftBack:
        mark = Arrow(28, 4, 23, hw);
        break;
    case Op::ShiftForward:
        mark = Arrow(4, 28, 23, hw);
        break;
    case Op::Even:
        mark = Union(Polyline({7, 23, 25, 23}, hw),
                     Union(Polyline({7, 18.5, 7, 27.5}, hw),
                           Union(Polyline({16, 18.5, 16, 27.5}, hw), Polyline({25, 18.5, 25, 27.5}, hw))));
        break;
    }
    c.Fill(Transform(mark, s, 0, 0), kOutline);
    return c.ToImage();
}

// Low byte first whatever the host's byte order, as the format asks: 0x1234 goes out as 34 12.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The bitmap as an icon holds it: header, colour rows and mask rows, without the file header a BMP
// would have.
std::vector<uint8_t> DibOf(const Image32& image) {
    const int w = image.Width, h = image.Height;
    // Mask rows hold one bit per pixel, padded to 4 bytes: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    std::vector<uint8_t> dib;
    PutU32(dib, 40);
    PutU32(dib, uint32_t(w));
    PutU32(dib, uint32_t(2 * h));  // colour and mask
    PutU16(dib, 1);
    PutU16(dib, 32);
    PutU32(dib, 0);  // BI_RGB
    PutU32(dib, uint32_t(w * h * 4 + maskStride * h));
    // Resolution (two fields), colours used and colours important: all unset.
    for (int i = 0; i < 4; ++i) PutU32(dib, 0);
    for (int y = h - 1; y >= 0; --y)  // bottom-up
        for (int x = 0; x < w; ++x) PutU32(dib, image.At(x, y));
    // A set bit marks a fully clear pixel, the leftmost in the highest bit: x = 10 sets 0x20 in
    // byte 1. Partly clear pixels stay unmarked. Rows run bottom-up like the colours.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(maskStride), 0);
        for (int x = 0; x < w; ++x)
            if (PixelA(image.At(x, y)) == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

}  // namespace

std::vector<Icon> MakeIcons() {
    const struct {
        const char* name;
        Op op;
    } list[] = {{"grad_reverse.ico", Op::Reverse},
                {"grad_shift_back.ico", Op::ShiftBack},
                {"grad_shift_forward.ico", Op::ShiftForward},
                {"grad_even.ico", Op::Even}};
    std::vector<Icon> icons;
    for (const auto& e : list) {
        Icon icon{e.name, {}};
        // The contact sheet reserves a row for icons 48 high; a larger size here needs more room
        // there.
        for (int size : {16, 24, 32, 48}) icon.Images.push_back(Draw(e.op, size));
        icons.push_back(std::move(icon));
    }
    return icons;
}

std::vector<uint8_t> EncodeIco(const std::vector<Image32>& images) {
    std::vector<uint8_t> out;
    PutU16(out, 0);
    PutU16(out, 1);  // icon
    PutU16(out, uint32_t(images.size()));
    // Encoded before the directory is written, because each entry needs its block's length.
    std::vector<std::vector<uint8_t>> dibs;
    for (const Image32& image : images) dibs.push_back(DibOf(image));
    // Blocks start after 6 bytes of header and 16 per entry: with four images the first is at 70.
    // A 16 x 16 block has 40 + 1024 + 64 = 1128 bytes, so the second is at 1198.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The size field is one byte, and 0 stands for 256.
        out.push_back(uint8_t(images[i].Width >= 256 ? 0 : images[i].Width));
        out.push_back(uint8_t(images[i].Height >= 256 ? 0 : images[i].Height));
        out.push_back(0);  // no palette
        out.push_back(0);
        PutU16(out, 1);   // planes
        PutU16(out, 32);  // bits per pixel
        PutU32(out, uint32_t(dibs[i].size()));
        PutU32(out, offset);
        offset += uint32_t(dibs[i].size());
    }
    for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
    return out;
}
