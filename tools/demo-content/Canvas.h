// A 2D drawing surface on cairo for the generated pictures: shapes, gradients, Chinese text (the
// WenQuanYi Micro Hei font from Debian) and pasting rendered model pictures.
#pragma once

#include "tools/demo-content/Image.h"

#include <glm/glm.hpp>

#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace orvella {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return _w; }
    int Height() const { return _h; }
    cairo_t* Cr() { return _cr; }

    void Clear(glm::vec4 c);
    void VerticalGradient(glm::vec4 top, glm::vec4 bottom);
    void RoundRect(float x, float y, float w, float h, float r, glm::vec4 fill,
                   glm::vec4 stroke = glm::vec4(0.0f), float strokeWidth = 0.0f);
    void Circle(float cx, float cy, float r, glm::vec4 fill, glm::vec4 stroke = glm::vec4(0.0f),
                float strokeWidth = 0.0f);
    void Ellipse(float cx, float cy, float rx, float ry, glm::vec4 fill, float angleDeg = 0.0f);
    void Line(float x0, float y0, float x1, float y1, glm::vec4 c, float width);
    void Star(float cx, float cy, float rOuter, float rInner, glm::vec4 fill,
              glm::vec4 stroke = glm::vec4(0.0f), float strokeWidth = 0.0f);
    // Text centred at (cx, cy) in the CJK font; bold draws a darker outline first.
    void Text(const std::string& utf8, float cx, float cy, float size, glm::vec4 c,
              bool bold = false, glm::vec4 outline = glm::vec4(0.0f));
    // Width of a text at a size.
    float TextWidth(const std::string& utf8, float size);
    // Text wrapped to a width, lines centred, block centred vertically at cy.
    void WrappedText(const std::string& utf8, float cx, float cy, float maxWidth, float size,
                     glm::vec4 c);
    // Paste a picture scaled into the rectangle (keeping its aspect ratio, centred).
    void Paste(const Image& img, float x, float y, float w, float h);

    Image ToImage() const;

private:
    int _w, _h;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

// Splits UTF-8 text into code points (for wrapping Chinese text character by character).
std::vector<std::string> Utf8Chars(const std::string& s);

}  // namespace orvella
