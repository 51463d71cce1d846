/*
 * Draws shapes, text and images onto an in-memory cairo surface and converts the result to plain
 * RGBA. Each shape method builds a path and fills it, with Finish handling the optional border for
 * several of them. All methods share one cairo context, so settings such as font, line cap and
 * line join persist between calls and each method sets those it depends on. Colours go in with
 * straight alpha, while the surface stores premultiplied pixels; Paste and ToImage convert between
 * the two forms.
 */
#include "tools/demo-content/Canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <vector>

namespace orvella {
namespace {
constexpr const char* FONT = "WenQuanYi Micro Hei";

// cairo and fontconfig keep their font caches for the whole process. Releasing them when the
// process ends (after main, when no drawing thread is left) keeps leak checkers from reporting
// memory that was never lost.
struct FontCachesRelease {
    // cairo goes first because its font caches can still hold fontconfig objects. The reset also
    // requires that no cairo object is alive, so a Canvas must not outlive this global.
    ~FontCachesRelease() {
        cairo_debug_reset_static_data();
        FcFini();
    }
} g_fontCachesRelease;

void Source(cairo_t* cr, glm::vec4 c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
}  // namespace

// Splits by the lead byte, which gives the length of the sequence: 0xE4 starts a three-byte
// character. The bytes are not validated; a sequence cut off at the end of the string yields a
// shorter last piece.
std::vector<std::string> Utf8Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

Canvas::Canvas(int width, int height) : _w(width), _h(height) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _cr = cairo_create(_surface);
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_GRAY);
}

// The context holds its own reference to the surface, so both the context and the reference from
// creation have to be released.
Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

void Canvas::Clear(glm::vec4 c) {
    cairo_save(_cr);
    // SOURCE replaces the pixels, alpha included. Under the default OVER operator a transparent
    // colour would leave the old drawing visible. The save and restore keep the operator from
    // leaking into later calls.
    cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
    Source(_cr, c);
    cairo_paint(_cr);
    cairo_restore(_cr);
}

void Canvas::VerticalGradient(glm::vec4 top, glm::vec4 bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, _h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(_cr, p);
    cairo_paint(_cr);
    cairo_pattern_destroy(p);
}

// Consumes the current path. The fill has to preserve it when a border follows, as the stroke uses
// the same outline. The stroke is centred on the edge, so half its width lies outside the shape.
static void Finish(cairo_t* cr, glm::vec4 fill, glm::vec4 stroke, float strokeWidth) {
    Source(cr, fill);
    if (strokeWidth > 0) {
        cairo_fill_preserve(cr);
        Source(cr, stroke);
        cairo_set_line_width(cr, strokeWidth);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void Canvas::RoundRect(float x, float y, float w, float h, float r, glm::vec4 fill,
                       glm::vec4 stroke, float strokeWidth) {
    // Drops the current point, which earlier text drawing can leave behind; otherwise cairo would
    // connect it to the first arc with a line. The straight sides need no calls, because each arc
    // is joined to the end of the one before.
    cairo_new_sub_path(_cr);
    cairo_arc(_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(_cr);
    Finish(_cr, fill, stroke, strokeWidth);
}

void Canvas::Circle(float cx, float cy, float r, glm::vec4 fill, glm::vec4 stroke, float sw) {
    cairo_new_path(_cr);
    cairo_arc(_cr, cx, cy, r, 0, 2 * M_PI);
    Finish(_cr, fill, stroke, sw);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, glm::vec4 fill, float angleDeg) {
    cairo_save(_cr);
    cairo_translate(_cr, cx, cy);
    cairo_rotate(_cr, angleDeg * M_PI / 180.0);
    // A unit circle drawn in the scaled space becomes the ellipse, so rx and ry must not be zero:
    // cairo rejects a matrix that cannot be inverted and the context stays in error. The path
    // keeps its shape after the restore because its points are transformed as they are added.
    cairo_scale(_cr, rx, ry);
    cairo_new_path(_cr);
    cairo_arc(_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(_cr);
    Source(_cr, fill);
    cairo_fill(_cr);
}

void Canvas::Line(float x0, float y0, float x1, float y1, glm::vec4 c, float width) {
    cairo_new_path(_cr);
    cairo_move_to(_cr, x0, y0);
    cairo_line_to(_cr, x1, y1);
    Source(_cr, c);
    cairo_set_line_width(_cr, width);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(_cr);
}

void Canvas::Star(float cx, float cy, float ro, float ri, glm::vec4 fill, glm::vec4 stroke,
                  float sw) {
    cairo_new_path(_cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up and alternating between outer and
        // inner radius, make five points.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? ri : ro;
        if (i == 0)
            cairo_move_to(_cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(_cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(_cr);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    Finish(_cr, fill, stroke, sw);
}

float Canvas::TextWidth(const std::string& utf8, float size) {
    cairo_select_font_face(_cr, FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(_cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(_cr, utf8.c_str(), &e);
    // The advance, not the ink width, is returned, so trailing spaces count. Text centres by the
    // same measure with the same font settings.
    return static_cast<float>(e.x_advance);
}

void Canvas::Text(const std::string& utf8, float cx, float cy, float size, glm::vec4 c, bool bold,
                  glm::vec4 outline) {
    cairo_select_font_face(_cr, FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(_cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(_cr, utf8.c_str(), &e);
    const double x = cx - e.x_advance / 2.0;
    // cairo places text by its baseline, so it is moved down by a share of the size to look
    // centred on cy: 18 units for size 50.
    const double y = cy + size * 0.36;
    // The stroke is drawn first and the glyphs on top, so only its outer half shows. At size 50 an
    // outline is 8 wide and 4 of that stays visible. A visible outline takes precedence over bold.
    if (bold || outline.a > 0) {
        cairo_new_path(_cr);
        cairo_move_to(_cr, x, y);
        cairo_text_path(_cr, utf8.c_str());
        Source(_cr, outline.a > 0 ? outline : c);
        cairo_set_line_width(_cr, size * (outline.a > 0 ? 0.16 : 0.05));
        cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(_cr);
    }
    // Stroking cleared the path and its current point, so the start position has to be set again.
    cairo_move_to(_cr, x, y);
    Source(_cr, c);
    cairo_show_text(_cr, utf8.c_str());
}

void Canvas::WrappedText(const std::string& utf8, float cx, float cy, float maxWidth, float size,
                         glm::vec4 c) {
    std::vector<std::string> lines;
    std::string line;
    for (const auto& ch : Utf8Chars(utf8)) {
        // Breaks between any two characters, without looking for spaces, which suits Chinese text.
        // The empty check lets a character wider than maxWidth stand on its own line instead of
        // producing blank ones.
        if (!line.empty() && TextWidth(line + ch, size) > maxWidth) {
            lines.push_back(line);
            line.clear();
        }
        line += ch;
    }
    if (!line.empty()) lines.push_back(line);
    const float lh = size * 1.35f;
    // Centres the block of lines on cy: three lines at size 20 are 27 apart, so the first is at cy
    // - 27.
    float y = cy - lh * (lines.size() - 1) / 2.0f;
    for (const auto& l : lines) {
        Text(l, cx, y, size, c);
        y += lh;
    }
}

void Canvas::Paste(const Image& img, float x, float y, float w, float h) {
    if (img.width == 0 || img.height == 0) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int j = 0; j < img.height; ++j)
        for (int i = 0; i < img.width; ++i) {
            const std::uint8_t* p = &img.rgba[(size_t(j) * img.width + i) * 4];
            const unsigned a = p[3];
            // ARGB32 is one native-endian 32-bit value with colour premultiplied by alpha: a red
            // of 200 at alpha 128 is stored as 100.
            std::uint32_t px = (a << 24) | (((p[0] * a + 127) / 255) << 16) |
                               (((p[1] * a + 127) / 255) << 8) | ((p[2] * a + 127) / 255);
            *reinterpret_cast<std::uint32_t*>(data + j * stride + i * 4) = px;
        }
    // cairo must be told that the pixels were written directly, or it may use stale cached data.
    cairo_surface_mark_dirty(s);
    // The smaller ratio fits the whole image without distortion, and the rest is split evenly as
    // margin. A 200x100 image in a 100x100 box gets k = 0.5 and moves down by 25.
    const double k = std::min(w / img.width, h / img.height);
    cairo_save(_cr);
    cairo_translate(_cr, x + (w - img.width * k) / 2, y + (h - img.height * k) / 2);
    cairo_scale(_cr, k, k);
    cairo_set_source_surface(_cr, s, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the surface becomes the
    // source.
    cairo_pattern_set_filter(cairo_get_source(_cr), CAIRO_FILTER_GOOD);
    cairo_paint(_cr);
    cairo_restore(_cr);
    cairo_surface_destroy(s);
}

Image Canvas::ToImage() const {
    // Completes pending drawing before the pixels are read directly.
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    Image out(_w, _h);
    for (int j = 0; j < _h; ++j)
        for (int i = 0; i < _w; ++i) {
            const std::uint32_t px =
                *reinterpret_cast<const std::uint32_t*>(data + j * stride + i * 4);
            const unsigned a = px >> 24;
            std::uint8_t* o = &out.rgba[(size_t(j) * _w + i) * 4];
            // Undoes the premultiplication with rounding, capped at 255; fully transparent pixels
            // become 0, which avoids dividing by zero. Precision is lost at lower alpha: the 100
            // stored for 200 at alpha 128 comes back as 199.
            auto un = [a](unsigned v) {
                return a ? static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a)) : 0;
            };
            o[0] = un((px >> 16) & 0xFF);
            o[1] = un((px >> 8) & 0xFF);
            o[2] = un(px & 0xFF);
            o[3] = static_cast<std::uint8_t>(a);
        }
    return out;
}

}  // namespace orvella
