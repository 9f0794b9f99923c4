// The reference for the edge kinds in the whole-logo benchmark: Cairo drawing the same text
// natively, filled, and filled then stroked with a round-joined pen, into a transparent ARGB32
// image of the layer's size. Built and run by bench/wine/run.sh (needs libcairo2-dev).
//
//   cairo_bench FONT_FILE LAYER_SIDE SIZE PEN_WIDTH RUNS TEXT
//
// TEXT is UTF-8; a "\n" in it starts a new line one line height lower, as our path text does.
// Prints "fill_ms<TAB>fill_stroke_ms": medians of RUNS images after one warm-up, each image
// cleared, the path made from the text again, then filled (and stroked).
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s FONT_FILE LAYER_SIDE SIZE PEN_WIDTH RUNS TEXT\n", argv[0]);
        return 2;
    }
    const int side = std::atoi(argv[2]);
    const double size = std::atof(argv[3]), pen = std::atof(argv[4]);
    const int runs = std::max(1, std::atoi(argv[5]));
    const std::vector<std::string> lines = Lines(argv[6]);

    FT_Library ft;
    FT_Face face;
    if (FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[1], 0, &face)) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);

    auto image = [&](bool stroke) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        // The first line's top at (100, 100), as our layers place the text.
        for (size_t i = 0; i < lines.size(); ++i) {
            cairo_move_to(cr, 100.0, 100.0 + fe.ascent + fe.height * static_cast<double>(i));
            cairo_text_path(cr, lines[i].c_str());
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        if (!stroke) {
            cairo_fill(cr);
            return;
        }
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
        cairo_set_line_width(cr, pen);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    };
    double ms[2];
    for (int stroke = 0; stroke < 2; ++stroke) {
        std::vector<double> times;
        for (int run = 0; run <= runs; ++run) {
            const double t = Now();
            image(stroke != 0);
            cairo_surface_flush(surface);
            if (run > 0) times.push_back(Now() - t);
        }
        ms[stroke] = Median(times);
    }
    if (const char* save = std::getenv("CAIRO_SAVE")) cairo_surface_write_to_png(surface, save);
    std::printf("%.2f\t%.2f\n", ms[0], ms[1]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(font);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return 0;
}
