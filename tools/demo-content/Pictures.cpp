/*
 * Draws the pictures of the demo content and returns them as Image values: learning cards, AR
 * cards, colouring pages, print and contact sheets, and the built-in interface art. A typical
 * function makes a Canvas, paints shapes from back to front, pastes a rendered model and converts
 * the result with ToImage. The colouring functions share PageView and the page layout, which is
 * what makes PaintableModel's texture coordinates land on the printed drawing. Interface art is
 * chosen by name: BuiltinPictureNames gives the list and BuiltinPicture sends a name to the helper
 * that draws it. Scattered details take their places from Hash01 with fixed seeds, so a picture
 * comes out the same on each run.
 */
#include "tools/demo-content/Pictures.h"

#include "tools/demo-content/Canvas.h"
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/Noise.h"
#include "tools/demo-content/Raster.h"

#include <cairo.h>

#include <cmath>

namespace orvella {

using kit::Hex;

namespace {

// Moves a colour towards white by the share k: 0 leaves it as it is and 1 gives white. A channel
// of 0.4 with k = 0.55 becomes 0.4 + 0.6 * 0.55 = 0.73.
glm::vec4 Lighter(unsigned hex, float k) { return glm::mix(Hex(hex), glm::vec4(1.0f), k); }
// Scales a colour towards black and makes it opaque: a channel of 0.8 with k = 0.35 becomes 0.52.
glm::vec4 Darker(unsigned hex, float k) {
    return glm::vec4(glm::vec3(Hex(hex)) * (1.0f - k), 1.0f);
}
const glm::vec4 WHITE(1.0f), INK = Hex(0x37474F);

unsigned CourseColour(const CourseEntry& c) { return c.colour; }

// Soft hills, flowers, ferns or stars behind a model, by course.
void Backdrop(Canvas& cv, const CourseEntry& c, int variant) {
    const int w = cv.Width(), h = cv.Height();
    // Space has its own sky and returns here, so the hills, flowers and sun below are for the
    // other scenes. The variant changes the seeds for the star positions, while size and
    // brightness of star i stay the same.
    if (c.scene == "space") {
        cv.VerticalGradient(Hex(0x0B1030), Hex(0x27306B));
        for (int i = 0; i < 160; ++i)
            cv.Circle(Hash01(i, 31 + variant) * w, Hash01(i, 37 + variant) * h,
                      0.6f + 1.6f * Hash01(i, 41),
                      glm::vec4(1, 1, 0.9f, 0.5f + 0.5f * Hash01(i, 43)));
        return;
    }
    // The variant may be any number from 0 up, as the index wraps. KnowledgePicture passes its
    // page number, so pages 1, 2 and 3 take the second, third and first sky.
    const unsigned sky[] = {0xBFE8FF, 0xFFF1C9, 0xD7F5E3};
    cv.VerticalGradient(Hex(sky[variant % 3]), glm::vec4(1.0f));
    const unsigned hill = c.scene == "jungle"   ? 0x9CCC65
                          : c.scene == "garden" ? 0xAED581
                                                : 0xC5E1A5;
    // The centres lie below the bottom edge, so just the tops rise into the picture. (variant + k)
    // % 2 swaps which of the two hills is the higher one from page to page.
    for (int k = 0; k < 2; ++k)
        cv.Ellipse(w * (0.25f + 0.5f * k), h * 1.05f, w * 0.5f,
                   h * (0.35f + 0.08f * ((variant + k) % 2)), Lighter(hill, 0.2f * k));
    if (c.scene == "jungle") {
        cv.Ellipse(w * 0.85f, h * 0.62f, w * 0.12f, h * 0.3f, Hex(0x8D6E63));
        cv.Ellipse(w * 0.85f, h * 0.34f, w * 0.04f, h * 0.03f, Hex(0xFF7043));
    } else {
        const unsigned petals[] = {0xFF80AB, 0xFFEB3B, 0xBA68C8, 0xFF8A65};
        for (int i = 0; i < 9; ++i) {
            const float x = w * Hash01(i, 51 + variant), y = h * (0.8f + 0.17f * Hash01(i, 53));
            // 1.2566 is a fifth of a full turn in radians, which spreads the five petals evenly.
            // The yellow centre is drawn after them to cover the place where they meet.
            for (int p = 0; p < 5; ++p)
                cv.Circle(x + 7 * std::cos(p * 1.2566f), y + 7 * std::sin(p * 1.2566f), 5,
                          Hex(petals[i % 4]));
            cv.Circle(x, y, 4, Hex(0xFFC107));
        }
    }
    cv.Circle(w * 0.12f, h * 0.16f, h * 0.08f, glm::vec4(1.0f, 0.93f, 0.5f, 0.9f));
}

// A pill-shaped label with its top left corner at (x, y), as wide as its text needs. The corner
// radius is half the height, which makes the ends round: on a canvas 400 high the text size is 30,
// the pill 51 high and the radius 25.5.
void Badge(Canvas& cv, const std::string& text, float x, float y, unsigned colour) {
    const float size = cv.Height() * 0.075f;
    const float tw = cv.TextWidth(text, size);
    cv.RoundRect(x, y, tw + size * 1.2f, size * 1.7f, size * 0.85f, Hex(colour), WHITE, 3.0f);
    cv.Text(text, x + (tw + size * 1.2f) / 2, y + size * 0.85f, size, WHITE, true);
}

// Works on its own copy, so the caller's model keeps its wings. The nodes stay and lose just their
// primitives; removing them would shift the indices that children and animation channels hold.
Model WithoutWings(Model m) {
    for (auto& n : m.nodes)
        if (n.name.rfind("wing", 0) == 0) n.primitives.clear();
    return m;
}

// Also works on a copy. It mixes the colour by the share k and keeps alpha, so see-through parts
// stay see-through. Textures are not touched.
Model Tinted(Model m, glm::vec3 towards, float k) {
    for (auto& mat : m.materials)
        mat.color = glm::vec4(glm::mix(glm::vec3(mat.color), towards, k), mat.color.a);
    return m;
}

}  // namespace

// The course's scene decides which builder reads entry.kind; a scene not named here is treated as
// animals. For space the entry's scale goes onto node 0, the root, so the whole body grows with
// it.
Model BuildEntryModel(const CourseEntry& course, const ModelEntry& entry) {
    if (course.scene == "space") {
        Model m = BuildBody(entry.kind, entry.id);
        m.nodes[0].scale = glm::vec3(entry.scale);
        return m;
    }
    if (course.scene == "garden") return BuildInsect(entry.kind, entry.id);
    if (course.scene == "jungle") return BuildDinosaur(entry.kind, entry.id);
    if (course.scene == "field") return BuildPlant(entry.kind, entry.id);
    return BuildAnimal(entry.kind, entry.id);
}

Image RenderModel(const Model& model, int size, float yawDeg, float pitchDeg) {
    RenderView v = FramedView(model, size, size, yawDeg, pitchDeg);
    return Render(model, v);
}

// page counts from 1. It picks the background, the viewing angle and the side: odd pages have the
// figure at x = 220, even ones at x = 80, so neighbouring pages look different.
Image KnowledgePicture(const CourseEntry& c, const ModelEntry& m, int page, const Model& model) {
    Canvas cv(640, 400);
    Backdrop(cv, c, page);
    const float yaws[] = {30.0f, -40.0f, 75.0f};
    const Image fig =
        RenderModel(model, 360, yaws[(page - 1) % 3], c.scene == "garden" ? 35.0f : 15.0f);
    const float x = page % 2 ? 220 : 80;
    cv.Paste(fig, x, 30, 340, 340);
    // A page beyond the entry's knowledge list still gets its picture, but no title. The badge
    // turns orange when the course's own colour is the usual badge blue, which would not stand
    // out.
    if (page - 1 < static_cast<int>(m.knowledge.size()))
        Badge(cv, m.knowledge[page - 1].title, 24, 22,
              CourseColour(c) == 0x5C6BC0 ? 0xFF7043 : 0x5C6BC0);
    return cv.ToImage();
}

// The card carries no text. The model is rendered at 220 pixels and pasted at the same size, so it
// is not resampled to another scale.
Image SelectCard(const CourseEntry& c, const ModelEntry& m, const Model& model) {
    Canvas cv(256, 256);
    cv.RoundRect(6, 6, 244, 244, 36, Lighter(CourseColour(c), 0.55f), WHITE, 8);
    cv.Circle(128, 128, 96, Lighter(CourseColour(c), 0.8f));
    cv.Paste(RenderModel(model, 220), 18, 14, 220, 220);
    (void)m;
    return cv.ToImage();
}

Image FoodCard(const Model& food, unsigned colour) {
    Canvas cv(200, 200);
    cv.Circle(100, 100, 92, Lighter(colour, 0.7f), WHITE, 8);
    cv.Paste(RenderModel(food, 160, 30, 35), 20, 20, 160, 160);
    return cv.ToImage();
}

// Shows the model with name labels to the left and right and a line from each label to its part. A
// part name is turned into a node name, the node's origin is projected with the same view that
// rendered the picture, and the result is moved to where the picture was pasted.
Image StructurePicture(const CourseEntry& c, const ModelEntry& m, const Model& model) {
    Canvas cv(800, 500);
    cv.VerticalGradient(Lighter(CourseColour(c), 0.75f), WHITE);
    // The view is kept for Project below. Its size must match the paste size of 520 by 440, or the
    // marks would drift off the parts.
    RenderView v = FramedView(model, 520, 440, 60, 12);
    cv.Paste(Render(model, v), 140, 30, 520, 440);
    // Labels with leader lines to the parts they name.
    auto nodeFor = [&](const std::string& part) -> std::string {
        // Several parts share a node, since eyes, mouth or horns are not looked up on their own
        // but through the head. A part that is not in the table falls back to the body.
        static const std::pair<const char*, const char*> map[] = {
            {"耳朵", "ear_r"}, {"鼻子", "head"},   {"黑眼圈", "head"}, {"眼睛", "head"},
            {"鬃毛", "head"},  {"嘴", "head"},     {"象牙", "head"},   {"头盾", "head"},
            {"角", "head"},    {"头", "head"},     {"脖子", "head"},   {"四肢", "leg_fr"},
            {"腿", "leg_fr"},  {"前腿", "leg_fr"}, {"后腿", "leg_br"}, {"前肢", "arm_r"},
            {"尾巴", "tail"},  {"尾刺", "tail"},   {"尾锤", "tail"},   {"翅膀", "wing_r"},
            {"脚", "foot_r"},  {"斑块", "body"},   {"骨板", "body"},   {"骨甲", "body"},
            {"肚子", "body"},  {"身体", "body"},   {"根", "roots"},    {"茎", "stem"},
            {"花", "flower"},  {"树冠", "crown"},  {"刺", "stem"},     {"叶", "stem"}};
        for (const auto& [k, n] : map)
            if (part == k) return n;
        return "body";
    };
    for (size_t i = 0; i < m.parts.size(); ++i) {
        std::string node = nodeFor(m.parts[i]);
        // Looks for the node in steps: first the one from the table, then leg_r for models that
        // lack the front and back leg nodes, then the body. If none of them exists the label is
        // dropped, and its place stays empty because places follow i.
        int n = model.Find(node);
        if (n < 0 && node == "leg_br") n = model.Find("leg_r");
        if (n < 0 && node == "leg_fr") n = model.Find("leg_r");
        if (n < 0) n = model.Find("body");
        if (n < 0) continue;
        glm::vec3 p = glm::vec3(model.WorldMatrix(n) * glm::vec4(0, 0, 0, 1));
        // Halves the height of the mark, which otherwise sits at the node's origin. The test uses
        // the name that was asked for, so it also applies when leg_r or the body stood in.
        if (node.rfind("leg", 0) == 0) p.y *= 0.5f;
        // A tail node's origin is where the tail joins the body. The mark is moved towards the
        // model's lowest z instead: with a minimum of -2 it goes to -1.6, near the tip.
        if (m.parts[i] == "尾巴" || m.parts[i] == "尾刺" || m.parts[i] == "尾锤") {
            glm::vec3 mn, mx;
            ModelBounds(model, mn, mx);
            p.z = mn.z * 0.8f;
        }
        const glm::vec2 s = Project(v, p) * (440.0f / 440.0f) + glm::vec2(140, 30);
        const bool left = i % 2 == 0;
        // Even parts go left and odd ones right, with the right column 55 lower: parts 0 to 3 sit
        // at y = 90, 145, 200 and 255. Part 7 is at 475 and just fits the height of 500; a ninth
        // part would fall below the edge.
        const float lx = left ? 90 : 710, ly = 90 + 110 * (i / 2) + (left ? 0 : 55);
        // The line starts 45 from the label's centre, inside the box that reaches 70. The box is
        // drawn afterwards and covers that end.
        cv.Line(lx + (left ? 45 : -45), ly, s.x, s.y, INK, 3);
        cv.Circle(s.x, s.y, 6, Hex(0xFF7043), WHITE, 2);
        cv.RoundRect(lx - 70, ly - 24, 140, 48, 24, WHITE, Hex(CourseColour(c)), 4);
        cv.Text(m.parts[i], lx, ly, 26, INK);
    }
    return cv.ToImage();
}

// stage counts from 1 and must not exceed the entry's stages. The stage number and the text stored
// for it together choose the drawing: "2" at stage 2 is a larva and "3" at stage 3 a pupa. Other
// combinations after the eggs show the model itself, changed where the stage needs it.
Image GrowthStagePicture(const ModelEntry& m, int stage, const Model& model) {
    Canvas cv(240, 240);
    cv.RoundRect(4, 4, 232, 232, 30, Hex(0xF1F8E9), Hex(0x9CCC65), 6);
    const std::string v = m.stages[stage - 1];
    const bool aquatic = m.kind == "dragonfly" || m.kind == "mayfly";
    const glm::vec4 body(
        glm::vec3(model.materials.size() > 2 ? model.materials[2].color : Hex(0x8BC34A)), 1.0f);
    // Drawn first, so that the eggs or the young insect lie on top of the water.
    if (aquatic && stage <= 2) cv.Ellipse(120, 170, 105, 50, Hex(0x81D4FA));
    if (stage == 1) {
        // Eggs on a leaf (or in the water).
        if (!aquatic) cv.Ellipse(120, 140, 95, 45, Hex(0x7CB342), -15);
        // Seven eggs in two rows: i / 4 is the row and i % 4 the column. The second row holds
        // three and is set 6 to the right and 16 lower, so the eggs nest between each other.
        for (int i = 0; i < 7; ++i)
            cv.Ellipse(85 + 12 * (i % 4) + 6 * (i / 4), 125 + 16 * (i / 4), 9, 12,
                       m.kind == "ladybug" ? Hex(0xFFD54F) : Hex(0xFFF8E1));
    } else if (stage == 2 && v == "2") {
        // A larva: a segmented caterpillar or grub.
        cv.Ellipse(120, 175, 100, 30, Hex(0x7CB342), -5);
        const glm::vec4 lc = m.kind == "ladybug" ? Hex(0x37474F) : Hex(0x8BC34A);
        // Seven overlapping circles 22 apart make the body from x = 50 to 182, with a sine of 6
        // pixels to bend it. The head is the eighth at x = 204, and the eye follows on top.
        for (int i = 0; i < 7; ++i)
            cv.Circle(50 + 22 * i, 140 - 6 * std::sin(i * 0.9f), 16, lc, Darker(0x558B2F, 0.2f), 2);
        cv.Circle(50 + 22 * 7, 128, 18, lc, Darker(0x558B2F, 0.2f), 2);
        cv.Circle(50 + 22 * 7 + 6, 122, 4, Hex(0x212121));
    } else if (stage == 3 && v == "3") {
        // A pupa hanging under a twig.
        cv.Line(40, 40, 200, 40, Hex(0x795548), 10);
        cv.Line(120, 40, 120, 62, Hex(0xBCAAA4), 3);
        cv.Ellipse(120, 125, 32, 62, m.kind == "ladybug" ? Hex(0xFFA726) : Hex(0x9CCC65));
        for (int i = 0; i < 4; ++i)
            cv.Line(95, 100 + 18 * i, 145, 100 + 18 * i, glm::vec4(0, 0, 0, 0.15f), 2);
    } else {
        // Nymphs look like wingless adults; a subimago is a dull adult; the rest is the adult.
        Model shown = (stage == 2) ? WithoutWings(model) : model;
        // Text "2" at stage 3 marks the dull adult between nymph and final form, so the colours go
        // halfway to grey while the wings stay.
        if (stage == 3 && v == "2") shown = Tinted(shown, glm::vec3(0.55f), 0.5f);
        // The scale is set on the root node, so it stretches the whole insect. shown is a copy,
        // and the caller's model keeps its shape.
        if (stage == 2 && m.kind == "dragonfly") {
            // The naiad living in the pond: short, stout and muddy brown.
            shown.nodes[0].scale = glm::vec3(1.5f, 0.9f, 0.4f);
            shown = Tinted(shown, glm::vec3(0.45f, 0.38f, 0.22f), 0.6f);
        }
        cv.Paste(RenderModel(shown, 200, 30, 35), 20, 24, 200, 200);
    }
    (void)body;
    return cv.ToImage();
}

Image CourseCard(const CourseEntry& c, bool selected, const Image& icon) {
    Canvas cv(300, 400);
    const unsigned col = CourseColour(c);
    // The yellow shape is 10 pixels larger on each side and lies under the card, so it shows as a
    // glowing rim. The rest is the same in both states, and the picture does not jump when the
    // selection changes.
    if (selected) cv.RoundRect(4, 4, 292, 392, 44, Hex(0xFFEB3B));
    cv.RoundRect(14, 14, 272, 372, 36, Hex(col), WHITE, 8);
    cv.Circle(150, 165, 112, Lighter(col, 0.6f));
    cv.Paste(icon, 45, 60, 210, 210);
    cv.RoundRect(40, 300, 220, 64, 32, WHITE);
    cv.Text(c.chinese, 150, 332, 40, Darker(col, 0.45f), true);
    return cv.ToImage();
}

// The test selection's course picture: no name on it, the window writes the name under it.
Image CourseBadge(const CourseEntry& c, const Image& icon) {
    Canvas cv(260, 260);
    cv.Circle(130, 130, 120, Hex(CourseColour(c)), WHITE, 8);
    cv.Paste(icon, 35, 35, 190, 190);
    return cv.ToImage();
}

Image ArEntryCard(const ArEntry& e, const Image& icon) {
    Canvas cv(300, 300);
    // Type 1 gets orange and any other type violet.
    const unsigned col = e.type == 1 ? 0xFF8A65 : 0xBA68C8;
    cv.RoundRect(10, 10, 280, 280, 40, Hex(col), WHITE, 8);
    cv.Paste(icon, 50, 30, 200, 200);
    cv.Text(e.chinese, 150, 250, 34, WHITE, false, Darker(col, 0.5f));
    return cv.ToImage();
}

Image Medal(int stars) {
    static const unsigned cols[] = {0xB0BEC5, 0xCD7F32, 0xC0C0C0, 0xFFD54F, 0xFFC107};
    Canvas cv(240, 280);
    cv.RoundRect(80, 0, 30, 110, 8, Hex(0xE53935));
    cv.RoundRect(130, 0, 30, 110, 8, Hex(0x1E88E5));
    // The colour index is held to 1 to 5, but the number printed below is the one passed in: 0
    // shows "0" on the grey medal and 7 shows "7" on the last gold.
    const unsigned c = cols[std::clamp(stars, 1, 5) - 1];
    cv.Circle(120, 170, 100, Hex(c), Darker(c, 0.3f), 10);
    cv.Circle(120, 170, 76, Lighter(c, 0.3f));
    cv.Star(120, 170, 58, 26, WHITE, Darker(c, 0.35f), 4);
    cv.Text(std::to_string(stars), 120, 174, 40, Darker(c, 0.5f), true);
    return cv.ToImage();
}

// Both states use the same centre and radii, so a row of stars keeps its outline when one of them
// fills up.
Image StarPicture(bool full) {
    Canvas cv(96, 96);
    if (full)
        cv.Star(48, 50, 44, 20, Hex(0xFFCA28), Hex(0xF57F17), 4);
    else
        cv.Star(48, 50, 44, 20, Hex(0xE0E0E0), Hex(0x9E9E9E), 4);
    return cv.ToImage();
}

// index chooses the background and the seeds of the confetti, so cards with different indices get
// different patterns for the tracker, and the same index gives the same card again.
Image ArCard(const ModelEntry& m, const Model& model, int index) {
    // Lots of small high-contrast shapes: an image tracker needs corners and texture everywhere.
    Canvas cv(1024, 680);
    const unsigned bgs[] = {0xFFE082, 0xB3E5FC, 0xC8E6C9, 0xF8BBD0, 0xD1C4E9, 0xFFCCBC};
    cv.Clear(Hex(bgs[index % 6]));
    const unsigned confetti[] = {0xE53935, 0x1E88E5, 0x43A047, 0xFDD835,
                                 0x8E24AA, 0xFB8C00, 0x00ACC1, 0x212121};
    // x, y, size and colour read from seeds 100 apart, which keeps the four series separate for
    // indices below 100. With shared seeds the position and colour of a shape would depend on each
    // other.
    for (int i = 0; i < 700; ++i) {
        const float x = Hash01(i, 100 + index) * 1024, y = Hash01(i, 200 + index) * 680;
        const float s = 4 + 18 * Hash01(i, 300 + index);
        // Hash01 stays below 1, so the product falls in 0 to 7 and picks one of the eight colours.
        const glm::vec4 col = Hex(confetti[static_cast<int>(Hash01(i, 400 + index) * 8) % 8]);
        switch (i % 4) {
            case 0:
                cv.Circle(x, y, s * 0.5f, col);
                break;
            case 1:
                cv.Star(x, y, s * 0.7f, s * 0.3f, col);
                break;
            case 2:
                cv.RoundRect(x, y, s, s * 0.6f, 2, col);
                break;
            default:
                cv.Line(x, y, x + s, y + s * 0.5f, col, 3);
                break;
        }
    }
    // The fill is transparent, so the frame leaves the confetti visible. The panel after it is 93
    // percent white, which calms the pattern behind the model without hiding it fully.
    cv.RoundRect(40, 40, 944, 600, 40, glm::vec4(0, 0, 0, 0), Hex(0x263238), 14);
    cv.RoundRect(262, 70, 500, 470, 60, glm::vec4(1, 1, 1, 0.93f), Hex(0x263238), 6);
    cv.Paste(RenderModel(model, 440), 292, 80, 440, 440);
    cv.RoundRect(332, 548, 360, 78, 39, Hex(0x263238));
    cv.Text(m.chinese, 512, 587, 48, WHITE);
    return cv.ToImage();
}

namespace {

using L = ColouringLayout;
// The page size and the drawing's rectangle on it, in page pixels. The pages are drawn by these
// numbers and PaintableModel divides by them, so a change reaches both sides and pages printed
// earlier no longer match.
constexpr int PAGE_W = L::PAGE_W, PAGE_H = L::PAGE_H;
constexpr int DRAWING_X = L::DRAWING_X, DRAWING_Y = L::DRAWING_Y;
constexpr int DRAWING_W = L::DRAWING_W, DRAWING_H = L::DRAWING_H;

// Removes base colour, texture and glow but leaves the geometry alone, so the white copy covers
// the same pixels as the original under the same view.
Model WhiteModel(const Model& model) {
    Model white = model;
    for (auto& mat : white.materials) {
        mat.color = glm::vec4(1.0f);
        mat.texture = -1;
        mat.emissive = glm::vec3(0.0f);
    }
    return white;
}

// Pupils and other near-black details keep their own colour on a painted model.
bool KeepsItsColour(const Material& m) {
    // A weighted brightness in which green counts most. A grey of 0.14 gives 0.14 and is kept; a
    // dark red of (0.4, 0.1, 0.1) gives 0.19 and is painted over. Just the base colour counts, not
    // a texture.
    return glm::dot(glm::vec3(m.color), glm::vec3(0.3f, 0.59f, 0.11f)) < 0.15f;
}

}  // namespace

// The printed page, the coloured page and PaintableModel each call this for themselves, so it must
// depend on nothing but the model's geometry. Any difference between the calls would move the
// colours off the outlines.
RenderView PageView(const Model& model) {
    // Framed by what the drawing really covers, not by the bounding sphere: a big drawing is
    // easier to colour in. A few rounds of centring and moving closer converge.
    RenderView v = FramedView(model, DRAWING_W, DRAWING_H, 30, 12);
    // Moving the camera changes the perspective and with it the covered area, so the area is
    // measured afresh in each round.
    for (int round = 0; round < 3; ++round) {
        // Starts inside out, so the first projected vertex sets both corners.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (size_t n = 0; n < model.nodes.size(); ++n) {
            const glm::mat4 world = model.WorldMatrix(static_cast<int>(n));
            for (const auto& prim : model.nodes[n].primitives)
                for (const auto& vert : prim.mesh.vertices) {
                    const glm::vec2 p = Project(v, glm::vec3(world * glm::vec4(vert.position, 1)));
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
        }
        // Without vertices the corners are still inside out, and an area with no width or height
        // would give a zero fill. In both cases the view is kept as it stands.
        if (hi.x <= lo.x || hi.y <= lo.y) break;
        const glm::vec3 forward = glm::normalize(v.target - v.eye);
        const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
        const glm::vec3 up = glm::cross(right, forward);
        const float dist = glm::length(v.target - v.eye);
        // The size of one drawing pixel in model units at the target's distance. At distance 5 and
        // a field of view of 30 degrees the view is 2 * 5 * tan(15) = 2.68 units high, shared
        // among DRAWING_H pixels.
        const float pixel = 2.0f * dist * std::tan(glm::radians(v.fovDeg * 0.5f)) / DRAWING_H;
        const glm::vec2 off = ((lo + hi) * 0.5f - glm::vec2(DRAWING_W, DRAWING_H) * 0.5f) * pixel;
        const glm::vec3 shift = right * off.x - up * off.y;  // pixel y runs down
        // Target and eye move by the same amount, so the drawing slides to the centre and the
        // viewing direction stays the same.
        v.target += shift;
        v.eye += shift;
        // The share of the drawing area covered in the tighter direction. The distance is scaled
        // by fill / 0.9: a fill of 0.6 brings the eye to two thirds of the distance, and 1.2 moves
        // it back by a third. The drawing ends at about 90 percent, which leaves a margin.
        const float fill = std::max((hi.x - lo.x) / DRAWING_W, (hi.y - lo.y) / DRAWING_H);
        v.eye = v.target + (v.eye - v.target) * (fill / 0.9f);
    }
    return v;
}

// Makes the copy that wears the filmed page: each vertex gets as its uv the place on the page
// where the printed drawing shows it. Vertices that are one behind the other in the drawing get
// the same uv, so the far side takes the colours of the near side.
Model PaintableModel(const Model& model) {
    Model out = model;
    const RenderView view = PageView(WhiteModel(model));
    // One answer per material. The second loop looks it up by the primitive's material index, so
    // dark details keep their uvs as well as their colour.
    std::vector<bool> keep(out.materials.size());
    for (size_t i = 0; i < out.materials.size(); ++i) {
        keep[i] = KeepsItsColour(out.materials[i]);
        if (keep[i]) continue;
        out.materials[i].shader = "Sample/TextureSample";
        out.materials[i].color = glm::vec4(1.0f);
        out.materials[i].texture = -1;
        out.materials[i].emissive = glm::vec3(0.0f);
    }
    for (size_t n = 0; n < out.nodes.size(); ++n) {
        // The node's world matrix at rest is used, as the page shows that pose. The uvs are fixed
        // from then on, so the colours travel with the surface when the model is animated.
        const glm::mat4 world = out.WorldMatrix(static_cast<int>(n));
        for (auto& prim : out.nodes[n].primitives) {
            if (keep[prim.material]) continue;
            for (auto& v : prim.mesh.vertices) {
                const glm::vec2 px = Project(view, glm::vec3(world * glm::vec4(v.position, 1.0f)));
                // Drawing pixels become page pixels by adding the drawing's corner, then fractions
                // of the page. v is 0 at the top of the page, because pixel rows count downwards.
                v.uv = glm::vec2((DRAWING_X + px.x) / PAGE_W, (DRAWING_Y + px.y) / PAGE_H);
            }
        }
    }
    return out;
}

Image ColouringPage(const ModelEntry& m, const Model& model) {
    const Model white = WhiteModel(model);
    RenderView v = PageView(white);
    // White materials, full ambient light and a white background leave the ink outlines as the
    // picture to colour in.
    v.ambient = 1.0f;
    v.background = glm::vec4(1.0f);
    v.outlineWidth = 2.5f;
    v.outlineInk = true;
    Canvas cv(PAGE_W, PAGE_H);
    cv.Clear(WHITE);
    cv.RoundRect(24, 24, 976, 676, 30, glm::vec4(0), Hex(0x212121), 8);
    // Corner marks give the tracker fixed features that colouring cannot hide.
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row, which gives the corners (60, 60), (930, 60),
        // (60, 640) and (930, 640).
        const float x = i % 2 ? 930 : 60, y = i / 2 ? 640 : 60;
        cv.Star(x, y, 26, 11, Hex(0x212121));
    }
    cv.Paste(Render(white, v), DRAWING_X, DRAWING_Y, DRAWING_W, DRAWING_H);
    cv.Text("给" + m.chinese + "涂上漂亮的颜色吧", 512, 650, 40, Hex(0x212121));
    return cv.ToImage();
}

Image ColouredPage(const ModelEntry& m, const Model& model) {
    // The page as a child might hand it back: the same outlines and layout, the drawing filled
    // in with the animal's own colours (what the virtual camera films for magic painting).
    const Model white = WhiteModel(model);
    // The view comes from the white copy, as on the empty page, while the render below uses the
    // coloured model. These settings, the frame and the stars must stay the same as in
    // ColouringPage, or the filmed page and the uvs would no longer fit together.
    RenderView v = PageView(white);
    v.ambient = 1.0f;
    v.background = glm::vec4(1.0f);
    v.outlineWidth = 2.5f;
    v.outlineInk = true;
    Canvas cv(PAGE_W, PAGE_H);
    cv.Clear(WHITE);
    cv.RoundRect(24, 24, 976, 676, 30, glm::vec4(0), Hex(0x212121), 8);
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? 930 : 60, y = i / 2 ? 640 : 60;
        cv.Star(x, y, 26, 11, Hex(0x212121));
    }
    cv.Paste(Render(model, v), DRAWING_X, DRAWING_Y, DRAWING_W, DRAWING_H);
    cv.Text("给" + m.chinese + "涂上漂亮的颜色吧", 512, 650, 40, Hex(0x212121));
    return cv.ToImage();
}

Image PrintSheet(const std::vector<Image>& pages, const std::string& title) {
    // A4 portrait at 150 dpi, two pictures a row.
    Canvas cv(1240, 1754);
    cv.Clear(WHITE);
    cv.Text(title, 620, 70, 52, INK);
    const float cellW = 560, cellH = 380;
    // A sheet holds eight pictures and further ones are not drawn, so the caller has to split a
    // longer list. The fourth row starts at 130 + 3 * 400 = 1330 and ends at 1710, inside the
    // height of 1754.
    for (size_t i = 0; i < pages.size() && i < 8; ++i) {
        const float x = 40 + (i % 2) * 600, y = 130 + (i / 2) * 400;
        cv.RoundRect(x - 4, y - 4, cellW + 8, cellH + 8, 6, glm::vec4(0),
                     glm::vec4(0.6f, 0.6f, 0.6f, 1), 2);
        cv.Paste(pages[i], x, y, cellW, cellH);
    }
    return cv.ToImage();
}

Image StarrySky(int w, int h) {
    Image img(w, h, glm::vec4(0.02f, 0.03f, 0.09f, 1.0f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A faint milky band across the sky.
            const float band = std::exp(-std::pow(
                (y - h * 0.5f - 0.15f * h * std::sin(x * 6.2831853f / w)) / (h * 0.08f), 2.0f));
            // The noise breaks the band into clouds. Away from the band its factor drops to almost
            // 0, and the colour returns to the plain night blue of the fill. The band follows one
            // whole sine wave across the width, so its line meets itself at the left and right
            // edges.
            const float n = Fbm(x * 0.02f, y * 0.02f, 77);
            img.Set(x, y,
                    glm::vec4(0.02f + 0.12f * band * n, 0.03f + 0.1f * band * n,
                              0.09f + 0.16f * band * n, 1.0f));
        }
    // One star for every 300 pixels, each a single pixel: 1024 by 512 gives 1747 stars. They are
    // set after the band, so they replace its colour. Blue is slightly lower than red and green,
    // which warms the white.
    for (int i = 0; i < w * h / 300; ++i) {
        const int x = static_cast<int>(Hash01(i, 61) * w), y = static_cast<int>(Hash01(i, 67) * h);
        const float b = 0.4f + 0.6f * Hash01(i, 71);
        img.Set(x, y, glm::vec4(b, b, b * 0.95f, 1.0f));
    }
    return img;
}

// A name added here also needs a drawing in BuiltinPicture. An unknown "ui/" name does not fail
// there but ends as a grey round button without a symbol.
std::vector<std::string> BuiltinPictureNames() {
    std::vector<std::string> n = {"play_bt", "pause_bt", "playSelect_bt", "pauseSelect_bt"};
    for (int i = 1; i <= 8; ++i) n.push_back("face/" + std::to_string(i));
    for (const char* u :
         {"ui/tile_class", "ui/tile_test", "ui/tile_ar", "ui/panel", "ui/panel_dark", "ui/button",
          "ui/button_pressed", "ui/back_bt", "ui/close_bt", "ui/next_bt", "ui/arrow_left",
          "ui/arrow_right", "ui/dot", "ui/dot_select", "ui/lock", "ui/download", "ui/progress_bg",
          "ui/progress_fill", "ui/menu_earth", "ui/menu_title", "ui/settings_bt", "ui/camera_bt",
          "ui/share_bt", "ui/toast", "ui/intro_bt", "ui/know_bt", "ui/anim_bt", "ui/food_bt",
          "ui/size_bt", "ui/change_bt", "ui/story_bt", "ui/relative_bt", "ui/planet_bt",
          "ui/structure_bt",
          // The shell's windows (docs/builtin-art.md): tinted shapes, the check box, the loading
          // picture.
          "ui/round_rect", "ui/round_rect_glow", "ui/checkbox", "ui/checkmark", "ui/loading",
          "ui/icon_back", "ui/icon_back_glow",
          // The menu, the intro carousel, the course browser and the model screen.
          "menu/bg", "menu/earth", "menu/star", "menu/icon_class", "menu/icon_test", "menu/icon_ar",
          "menu/banner", "menu/icon_setting", "start/page1", "start/page2", "start/page3",
          "start/page4", "course/bg", "course/lock", "course/download", "ui/back", "model/know_bt",
          "model/anim_bt", "model/food_bt", "model/size_bt", "model/change_bt", "model/story_bt",
          "model/relative_bt", "model/planet_bt", "model/structure_bt", "model/arrow_left",
          "model/arrow_right", "model/replay", "ui/close", "test/light"})
        n.push_back(u);
    return n;
}

glm::vec4 BuiltinPictureBorder(const std::string& name) {
    // Corners plus the frame and shadow drawn around them stay unstretched.
    if (name == "ui/panel" || name == "ui/panel_dark" || name == "ui/toast") return glm::vec4(64);
    // The button picture is 240 by 96. The upper and lower borders of 48 take up its whole height,
    // and of the width 140 columns remain to stretch between the round ends.
    if (name == "ui/button" || name == "ui/button_pressed") return glm::vec4(50, 48, 50, 48);
    // Covers the margin of 1 and the corner radius of 32 that ShellPicture draws with.
    if (name == "ui/round_rect" || name == "ui/round_rect_glow") return glm::vec4(36);
    // The bar's margin of 2 and end radius of 18 add up to 20. Top and bottom have no border.
    if (name == "ui/progress_bg" || name == "ui/progress_fill") return glm::vec4(20, 0, 20, 0);
    return glm::vec4(0);
}

namespace {

// Takes its size from the width, so the canvas must be square. The dark disc lies 3 pixels lower
// and shows as an edge under the button; when pressed, the face sinks 2 pixels towards it and
// darkens a little.
void RoundButton(Canvas& cv, unsigned col, bool pressed) {
    const float s = cv.Width();
    cv.Circle(s / 2, s / 2 + 3, s / 2 - 4, Darker(col, 0.35f));
    cv.Circle(s / 2, s / 2 + (pressed ? 2 : 0), s / 2 - 6, pressed ? Darker(col, 0.12f) : Hex(col),
              WHITE, 4);
}

// Draws a white symbol around (cx, cy). The shapes are given in units of r with y pointing down,
// so one description serves a 90-pixel button and a 320-pixel tile. A name without a branch draws
// nothing.
void Icon(Canvas& cv, const std::string& what, float cx, float cy, float r) {
    cairo_t* cr = cv.Cr();
    // Fills a polygon given in units of r. The new path at the start drops whatever an earlier
    // call may have left on the shared cairo context.
    auto poly = [&](std::initializer_list<glm::vec2> pts) {
        cairo_new_path(cr);
        bool first = true;
        for (auto p : pts) {
            if (first)
                cairo_move_to(cr, cx + p.x * r, cy + p.y * r);
            else
                cairo_line_to(cr, cx + p.x * r, cy + p.y * r);
            first = false;
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
    };
    if (what == "play")
        poly({{-0.35f, -0.5f}, {0.55f, 0}, {-0.35f, 0.5f}});
    else if (what == "pause") {
        cv.RoundRect(cx - 0.45f * r, cy - 0.5f * r, 0.3f * r, r, 0.08f * r, WHITE);
        cv.RoundRect(cx + 0.15f * r, cy - 0.5f * r, 0.3f * r, r, 0.08f * r, WHITE);
    } else if (what == "back" || what == "arrow_left")
        poly({{0.4f, -0.55f}, {-0.45f, 0}, {0.4f, 0.55f}});
    else if (what == "next" || what == "arrow_right")
        poly({{-0.4f, -0.55f}, {0.45f, 0}, {-0.4f, 0.55f}});
    else if (what == "close") {
        cv.Line(cx - 0.4f * r, cy - 0.4f * r, cx + 0.4f * r, cy + 0.4f * r, WHITE, 0.22f * r);
        cv.Line(cx + 0.4f * r, cy - 0.4f * r, cx - 0.4f * r, cy + 0.4f * r, WHITE, 0.22f * r);
    } else if (what == "intro") {
        cv.Circle(cx, cy, 0.18f * r, WHITE);
        // Two arcs of 0.8 radians up and down from the right, at 0.3 r and 0.6 r, look like sound
        // leaving the dot.
        for (int i = 1; i <= 2; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, 0.3f * r * i, -0.8, 0.8);
            cairo_set_line_width(cr, 0.1f * r);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_stroke(cr);
        }
    } else if (what == "know") {
        cv.RoundRect(cx - 0.5f * r, cy - 0.4f * r, 0.45f * r, 0.8f * r, 0.05f * r, WHITE);
        cv.RoundRect(cx + 0.05f * r, cy - 0.4f * r, 0.45f * r, 0.8f * r, 0.05f * r, WHITE);
    } else if (what == "anim")
        cv.Star(cx, cy, 0.55f * r, 0.25f * r, WHITE);
    else if (what == "food") {
        cv.Circle(cx, cy + 0.1f * r, 0.45f * r, WHITE);
        cv.Ellipse(cx + 0.15f * r, cy - 0.45f * r, 0.2f * r, 0.1f * r, WHITE, -30);
    } else if (what == "size") {
        cv.RoundRect(cx - 0.5f * r, cy - 0.1f * r, 0.35f * r, 0.6f * r, 0.05f * r, WHITE);
        cv.RoundRect(cx + 0.0f * r, cy - 0.55f * r, 0.45f * r, 1.05f * r, 0.05f * r, WHITE);
    } else if (what == "change") {
        cv.Circle(cx - 0.35f * r, cy + 0.3f * r, 0.15f * r, WHITE);
        cv.Circle(cx, cy, 0.22f * r, WHITE);
        cv.Circle(cx + 0.35f * r, cy - 0.3f * r, 0.3f * r, WHITE);
    } else if (what == "story") {
        poly({{-0.55f, -0.35f},
              {0.0f, -0.2f},
              {0.55f, -0.35f},
              {0.55f, 0.45f},
              {0.0f, 0.6f},
              {-0.55f, 0.45f}});
    } else if (what == "relative") {
        cv.Circle(cx, cy, 0.22f * r, WHITE);
        cairo_new_path(cr);
        // The squashed scale applies while the arc is laid down and is undone before the stroke.
        // Cairo keeps the path across the restore, so the orbit is an ellipse but its line has the
        // same width all round.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.0, 0.45);
        cairo_arc(cr, 0, 0, 0.55f * r, 0, 6.2832);
        cairo_restore(cr);
        cairo_set_line_width(cr, 0.08f * r);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke(cr);
    } else if (what == "planet") {
        cv.Circle(cx - 0.25f * r, cy + 0.1f * r, 0.2f * r, WHITE);
        cv.Circle(cx + 0.25f * r, cy - 0.05f * r, 0.35f * r, WHITE);
    } else if (what == "structure") {
        cv.Circle(cx, cy - 0.35f * r, 0.17f * r, WHITE);
        cv.Line(cx, cy - 0.2f * r, cx, cy + 0.25f * r, WHITE, 0.1f * r);
        cv.Line(cx - 0.4f * r, cy - 0.05f * r, cx + 0.4f * r, cy - 0.05f * r, WHITE, 0.1f * r);
        cv.Line(cx, cy + 0.25f * r, cx - 0.3f * r, cy + 0.6f * r, WHITE, 0.1f * r);
        cv.Line(cx, cy + 0.25f * r, cx + 0.3f * r, cy + 0.6f * r, WHITE, 0.1f * r);
    } else if (what == "settings") {
        // A gear: eight teeth around a ring.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // The teeth reach from 0.3 r to 0.6 r at steps of 45 degrees. The disc of 0.45 r drawn
        // next overlaps their inner half, so no gap shows.
        for (int t = 0; t < 8; ++t) {
            cairo_save(cr);
            cairo_rotate(cr, t * 3.14159265 / 4);
            cairo_rectangle(cr, -0.12 * r, -0.6 * r, 0.24 * r, 0.3 * r);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
        cv.Circle(cx, cy, 0.45f * r, WHITE);
        cv.Circle(cx, cy, 0.2f * r, glm::vec4(0.3f, 0.4f, 0.5f, 1));
    } else if (what == "camera") {
        cv.RoundRect(cx - 0.55f * r, cy - 0.3f * r, 1.1f * r, 0.75f * r, 0.12f * r, WHITE);
        cv.Circle(cx, cy + 0.07f * r, 0.24f * r, glm::vec4(0.3f, 0.4f, 0.5f, 1));
    } else if (what == "share") {
        cv.Circle(cx - 0.35f * r, cy, 0.15f * r, WHITE);
        cv.Circle(cx + 0.35f * r, cy - 0.35f * r, 0.15f * r, WHITE);
        cv.Circle(cx + 0.35f * r, cy + 0.35f * r, 0.15f * r, WHITE);
        cv.Line(cx - 0.35f * r, cy, cx + 0.35f * r, cy - 0.35f * r, WHITE, 0.08f * r);
        cv.Line(cx - 0.35f * r, cy, cx + 0.35f * r, cy + 0.35f * r, WHITE, 0.08f * r);
    }
}

}  // namespace

namespace {

// The shell's pictures that templates tint: white where the colour shows, grey where it shows
// darker, transparent outside.
Image ShellPicture(const std::string& ui) {
    const glm::vec4 rimGrey = Hex(0xC8C8C8);
    if (ui == "round_rect" || ui == "round_rect_glow") {
        Canvas cv(96, 96);
        if (ui == "round_rect") {
            cv.RoundRect(1, 1, 94, 94, 32, WHITE);
        } else {
            cv.RoundRect(1, 1, 94, 94, 32, WHITE);
            // Leaves a white rim of 8 pixels around the grey middle.
            cv.RoundRect(9, 9, 78, 78, 24, rimGrey);
        }
        return cv.ToImage();
    }
    if (ui == "checkbox") {
        Canvas cv(64, 64);
        cv.RoundRect(5, 5, 54, 54, 14, WHITE, Hex(0x8D99AE), 6);
        return cv.ToImage();
    }
    if (ui == "checkmark") {
        Canvas cv(64, 64);
        cairo_t* cr = cv.Cr();
        cairo_new_path(cr);
        cairo_move_to(cr, 14, 34);
        cairo_line_to(cr, 27, 47);
        cairo_line_to(cr, 51, 18);
        cairo_set_line_width(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke(cr);
        return cv.ToImage();
    }
    if (ui == "icon_back" || ui == "icon_back_glow") {
        Canvas cv(128, 128);
        cv.RoundRect(2, 2, 124, 124, 28, WHITE);
        if (ui == "icon_back_glow") cv.RoundRect(10, 10, 108, 108, 22, rimGrey);
        // The arrow is cut out of the square.
        cairo_t* cr = cv.Cr();
        // This operator erases to transparent whatever the source colour is, so the background
        // shows through the arrow. It stays set on the context until OVER is put back.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_new_path(cr);
        cairo_move_to(cr, 30, 64);
        cairo_line_to(cr, 62, 34);
        cairo_line_to(cr, 62, 52);
        cairo_line_to(cr, 98, 52);
        cairo_line_to(cr, 98, 76);
        cairo_line_to(cr, 62, 76);
        cairo_line_to(cr, 62, 94);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return cv.ToImage();
    }
    // "loading": a smiling sun in full colours with a thick dark outline, readable on sky blue.
    Canvas cv(256, 256);
    const glm::vec4 ink = Hex(0x3E2723);
    cairo_t* cr = cv.Cr();
    // Twelve copies of one triangle, turned by 30 degrees each. They are drawn before the face,
    // whose disc of radius 80 and its outline cover their bases.
    for (int k = 0; k < 12; ++k) {
        const double a = k * 3.14159265 / 6;
        cairo_save(cr);
        cairo_translate(cr, 128, 128);
        cairo_rotate(cr, a);
        cairo_new_path(cr);
        cairo_move_to(cr, -14, -80);
        cairo_line_to(cr, 0, -122);
        cairo_line_to(cr, 14, -80);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1.0, 0.6, 0.1);
        // Keeps the path after filling, because the stroke below outlines the same triangle.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
        cairo_set_line_width(cr, 5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cv.Circle(128, 128, 80, Hex(0xFFD93D), ink, 7);
    cv.Circle(100, 112, 9, ink);
    cv.Circle(156, 112, 9, ink);
    cv.Circle(103, 109, 3, WHITE);
    cv.Circle(159, 109, 3, WHITE);
    cv.Ellipse(84, 142, 13, 8, Hex(0xFF8A80));
    cv.Ellipse(172, 142, 13, 8, Hex(0xFF8A80));
    cairo_new_path(cr);
    // Angles grow clockwise here since y points down, so the arc from 0.2 to just under half a
    // turn runs through the bottom and makes a smile.
    cairo_arc(cr, 128, 136, 30, 0.2, 3.14159265 - 0.2);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return cv.ToImage();
}

}  // namespace

namespace {

// A soft sky with faint clouds, and optionally green hills (the browsers' background).
Image SkyBackground(bool hills) {
    Canvas cv(1280, 720);
    cv.VerticalGradient(Hex(0x7FD1F5), Hex(0xE3F6FD));
    const glm::vec4 cloud(1, 1, 1, 0.55f);
    const float clouds[][2] = {{620, 120}, {980, 90}, {1120, 260}, {760, 300}};
    // Three half-transparent ellipses per cloud. Where they overlap the white is denser, which
    // gives the cloud a thicker core.
    for (const auto& c : clouds) {
        cv.Ellipse(c[0], c[1], 90, 30, cloud);
        cv.Ellipse(c[0] - 40, c[1] - 14, 50, 28, cloud);
        cv.Ellipse(c[0] + 35, c[1] - 18, 55, 30, cloud);
    }
    if (hills) {
        // The middle hill comes last and so stands in front of the two others.
        cv.Ellipse(260, 760, 620, 200, Hex(0x9CCC65));
        cv.Ellipse(1020, 780, 620, 220, Hex(0x8BC34A));
        cv.Ellipse(640, 820, 700, 200, Hex(0xAED581));
    }
    return cv.ToImage();
}

// A white symbol on transparent for the templates to tint.
Image TintedIcon(const std::string& what, int size) {
    Canvas cv(size, size);
    // 0.42 of the size leaves a margin of 8 percent on each side: at 120 pixels r is 50.4 around
    // the centre at 60.
    const float c = size / 2.0f, r = size * 0.42f;
    cairo_t* cr = cv.Cr();
    if (what == "book") {
        cv.RoundRect(c - r, c - 0.6f * r, r * 0.95f, 1.3f * r, 0.12f * r, WHITE);
        cv.RoundRect(c + 0.05f * r, c - 0.6f * r, r * 0.95f, 1.3f * r, 0.12f * r, WHITE);
        // A paw print cut out of the right page.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // With the clear operator set on the shared context these circles remove paint, and the
        // white passed to them does not show.
        cv.Circle(c + 0.5f * r, c + 0.18f * r, 0.2f * r, WHITE);
        for (int k = 0; k < 3; ++k)
            cv.Circle(c + (0.25f + 0.25f * k) * r, c - 0.2f * r - (k == 1 ? 0.08f * r : 0),
                      0.08f * r, WHITE);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (what == "trophy") {
        cv.Circle(c, c - 0.15f * r, 0.62f * r, WHITE);
        cv.RoundRect(c - 0.45f * r, c + 0.55f * r, 0.9f * r, 0.3f * r, 0.08f * r, WHITE);
        cv.Line(c, c + 0.3f * r, c, c + 0.6f * r, WHITE, 0.2f * r);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Two lines that meet at the bottom cut a tick out of the cup. Their ends have to match
        // for the tick to be one piece.
        cv.Line(c - 0.3f * r, c - 0.15f * r, c - 0.05f * r, c + 0.1f * r, WHITE, 0.14f * r);
        cv.Line(c - 0.05f * r, c + 0.1f * r, c + 0.35f * r, c - 0.4f * r, WHITE, 0.14f * r);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (what == "camera") {
        Icon(cv, "camera", c, c + 0.08f * r, r);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cv.Star(c + 0.7f * r, c - 0.7f * r, 0.22f * r, 0.08f * r, WHITE);
    } else if (what == "gear") {
        // The gear is drawn at 1.4 r, so its painted hub has a radius of 0.28 r. The cut of 0.25 r
        // goes inside it and makes the centre transparent for tinting.
        Icon(cv, "settings", c, c, r * 1.4f);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cv.Circle(c, c, 0.25f * r, WHITE);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    } else if (what == "back") {
        cv.Circle(c, c, r, glm::vec4(0), WHITE, 0.12f * r);
        cv.Line(c - 0.45f * r, c, c + 0.45f * r, c, WHITE, 0.18f * r);
        cv.Line(c - 0.45f * r, c, c - 0.05f * r, c - 0.4f * r, WHITE, 0.18f * r);
        cv.Line(c - 0.45f * r, c, c - 0.05f * r, c + 0.4f * r, WHITE, 0.18f * r);
    } else if (what == "replay" || what == "close") {
        // The knowledge page's read-again (a speaker) and close marks.
        Icon(cv, what == "replay" ? "intro" : "close", c, c, r * 1.2f);
    } else {  // chevrons "left" / "right"
        // s mirrors the chevron. For "left" the tip lies at c - 0.3 r and the open ends at c + 0.3
        // r; any other name points right.
        const float s = what == "left" ? -1.0f : 1.0f;
        cv.Line(c - 0.3f * r * s, c - 0.6f * r, c + 0.3f * r * s, c, WHITE, 0.3f * r);
        cv.Line(c + 0.3f * r * s, c, c - 0.3f * r * s, c + 0.6f * r, WHITE, 0.3f * r);
    }
    return cv.ToImage();
}

// A picture of the intro carousel's pages.
Image StartPage(int page) {
    Canvas cv(300, 300);
    static const unsigned bgs[] = {0xFFF3C4, 0xD7F0FF, 0xFFE0EC, 0xE4F5D9};
    // Pages count from 1, and a number other than 1, 2 or 3 shows the parent and child.
    cv.Circle(150, 150, 140, Hex(bgs[(page - 1) % 4]));
    if (page == 1) {
        cv.Paste(RenderModel(BuildAnimal("panda", "p"), 200), 40, 50, 170, 170);
        cv.Paste(RenderModel(BuildDinosaur("stegosaurus", "d"), 120), 175, 140, 110, 110);
        cv.Circle(225, 80, 34, Hex(0x5C6BC0));
        cv.Ellipse(225, 80, 56, 12, glm::vec4(1, 0.85f, 0.4f, 0.9f), -15);
    } else if (page == 2) {
        cv.Ellipse(95, 150, 45, 70, Hex(0xF8C9A0));
        cv.Ellipse(100, 150, 22, 40, Hex(0xE8A98A));
        cv.RoundRect(150, 60, 120, 80, 30, WHITE, Hex(0x4CC9F0), 6);
        cv.Text("你好!", 210, 100, 30, Hex(0x2B2D42));
        cv.RoundRect(150, 170, 55, 75, 8, Hex(0xFF9F1C));
        cv.RoundRect(207, 170, 55, 75, 8, Hex(0xFFB74D));
    } else if (page == 3) {
        cv.Circle(110, 150, 62, Hex(0xFFD54F), Hex(0xFFA000), 8);
        cv.Star(110, 150, 40, 17, Hex(0xFFFFFF));
        cv.RoundRect(175, 90, 90, 120, 12, WHITE, Hex(0x26A69A), 6);
        cv.Paste(RenderModel(BuildAnimal("lion", "l"), 100), 180, 105, 80, 80);
    } else {
        // A parent and a child hand in hand under a clock.
        cv.Circle(220, 80, 40, WHITE, Hex(0x5A3E2B), 6);
        cv.Line(220, 80, 220, 55, Hex(0x5A3E2B), 5);
        cv.Line(220, 80, 238, 88, Hex(0x5A3E2B), 5);
        cv.Circle(100, 120, 24, Hex(0xF8C9A0));
        cv.RoundRect(76, 148, 48, 90, 18, Hex(0x4CC9F0));
        cv.Circle(165, 160, 18, Hex(0xFAD7B5));
        cv.RoundRect(147, 181, 36, 60, 14, Hex(0xFF9F1C));
        cv.Line(124, 190, 147, 200, Hex(0xF8C9A0), 8);
    }
    return cv.ToImage();
}

// The menu's, browsers' and model screen's pictures (docs/builtin-art.md).
Image ScreenPicture(const std::string& name) {
    if (name == "menu/bg") return SkyBackground(false);
    if (name == "course/bg") return SkyBackground(true);
    if (name == "menu/earth") {
        Model e = BuildBody("earth", "earth", false);
        RenderView v = FramedView(e, 440, 440, 30, 10);
        // Returned straight from the renderer without a canvas or an outline, so the globe has no
        // drawn edge or backdrop of its own.
        v.outline = false;
        return Render(e, v);
    }
    if (name == "menu/star") {
        Canvas cv(160, 160);
        cv.Star(80, 84, 72, 34, Hex(0xFFD93D), Hex(0xF9A825), 6);
        cv.Circle(66, 80, 5, Hex(0x5A3E2B));
        cv.Circle(94, 80, 5, Hex(0x5A3E2B));
        cairo_t* cr = cv.Cr();
        cairo_new_path(cr);
        cairo_arc(cr, 80, 90, 12, 0.3, 3.14159265 - 0.3);
        cairo_set_source_rgb(cr, 0.35, 0.24, 0.17);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return cv.ToImage();
    }
    if (name == "menu/icon_class") return TintedIcon("book", 120);
    if (name == "menu/icon_test") return TintedIcon("trophy", 120);
    if (name == "menu/icon_ar") return TintedIcon("camera", 120);
    if (name == "menu/icon_setting") return TintedIcon("gear", 110);
    if (name == "ui/back") return TintedIcon("back", 110);
    if (name == "model/arrow_left") return TintedIcon("left", 32);
    if (name == "model/arrow_right") return TintedIcon("right", 32);
    if (name == "model/replay") return TintedIcon("replay", 80);
    if (name == "menu/banner") {
        Canvas cv(200, 200);
        static const unsigned confetti[] = {0xFF7043, 0x4CC9F0, 0xFFD93D, 0x2EC4B6, 0xBA68C8};
        // Fixed seeds put the 40 dots between 10 and 190 on the 200-pixel canvas, with radii of 3
        // to 7, so none is cut off at the edge.
        for (int i = 0; i < 40; ++i)
            cv.Circle(10 + Hash01(i, 3) * 180, 10 + Hash01(i, 5) * 180, 3 + 4 * Hash01(i, 7),
                      Hex(confetti[i % 5]));
        cv.Star(100, 100, 80, 56, Hex(0xFF9F1C), WHITE, 6);
        cv.Text("新", 100, 100, 56, WHITE, true, Darker(0xFF9F1C, 0.4f));
        return cv.ToImage();
    }
    if (name == "course/lock" || name == "course/download") {
        Canvas cv(72, 72);
        if (name == "course/lock") {
            cairo_t* cr = cv.Cr();
            cairo_new_path(cr);
            // The end angle is smaller than the start, so cairo adds a full turn and the arc runs
            // from the left over the top to the right. The lock's body is drawn afterwards and
            // covers the ends of the shackle.
            cairo_arc(cr, 36, 30, 13, 3.14159265, 0);
            cairo_set_source_rgb(cr, 0.75, 0.56, 0.1);
            cairo_set_line_width(cr, 7);
            cairo_stroke(cr);
            cv.RoundRect(16, 30, 40, 32, 8, Hex(0xFFC83D), Hex(0xB8860B), 3);
            cv.Circle(36, 44, 5, Hex(0x5A3E2B));
            cv.Line(36, 44, 36, 54, Hex(0x5A3E2B), 4);
        } else {
            cv.Circle(36, 36, 32, Hex(0xFF9F1C), WHITE, 4);
            cv.Line(36, 16, 36, 42, WHITE, 7);
            cv.Line(24, 32, 36, 44, WHITE, 7);
            cv.Line(48, 32, 36, 44, WHITE, 7);
            cv.Line(22, 52, 50, 52, WHITE, 6);
        }
        return cv.ToImage();
    }
    // The page number follows the ten characters of "start/page". std::stoi throws if there is no
    // digit.
    if (name.rfind("start/page", 0) == 0) return StartPage(std::stoi(name.substr(10)));
    // "model/<function>_bt": round function buttons of the model screen.
    static const std::pair<const char*, unsigned> cols[] = {
        {"know", 0x29B6F6},     {"anim", 0xEC407A},   {"food", 0x9CCC65},
        {"size", 0xFF7043},     {"change", 0x7E57C2}, {"story", 0x8D6E63},
        {"relative", 0x5C6BC0}, {"planet", 0x26C6DA}, {"structure", 0x78909C}};
    // Drops the six characters of "model/" and the three of "_bt": "model/know_bt" gives "know",
    // which serves both as the colour key and as the symbol's name. The arrows and the replay
    // picture must be handled before this point, as they lack that ending.
    std::string icon = name.substr(6, name.size() - 6 - 3);
    unsigned col = 0x90A4AE;
    for (const auto& [k, c] : cols)
        if (icon == k) col = c;
    Canvas cv(90, 90);
    RoundButton(cv, col, false);
    Icon(cv, icon, 45, 45, 30);
    return cv.ToImage();
}

// The light that turns behind the quiz's medal: twelve soft white rays on transparent, brightest
// at the centre (tinted by the template).
Image LightRays() {
    Canvas cv(256, 256);
    cairo_t* cr = cv.Cr();
    const double c = 128.0, r = 126.0;
    cairo_pattern_t* fade = cairo_pattern_create_radial(c, c, 8, c, c, r);
    cairo_pattern_add_color_stop_rgba(fade, 0.0, 1, 1, 1, 1.0);
    cairo_pattern_add_color_stop_rgba(fade, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, fade);
    // The rays are 30 degrees apart and 9 degrees wide to each side, which leaves gaps of 12
    // degrees. They are gathered into one path and filled once, so the fade runs from the common
    // centre.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6.0, w = M_PI / 20.0;
        cairo_move_to(cr, c, c);
        cairo_line_to(cr, c + r * std::cos(a - w), c + r * std::sin(a - w));
        cairo_line_to(cr, c + r * std::cos(a + w), c + r * std::sin(a + w));
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so letting go of this one here is enough
    // to avoid a leak.
    cairo_pattern_destroy(fade);
    return cv.ToImage();
}

}  // namespace

// Tests run from the special names to the general ones. The "ui/" pictures with their own helpers
// must be caught first, since what is left after the faces is taken to start with "ui/" and loses
// three characters. The last case, a round button, takes whatever no earlier test matched.
Image BuiltinPicture(const std::string& name) {
    if (name.rfind("menu/", 0) == 0 || name.rfind("start/", 0) == 0 ||
        name.rfind("course/", 0) == 0 || name.rfind("model/", 0) == 0 || name == "ui/back")
        return ScreenPicture(name);
    if (name == "ui/close") return TintedIcon("close", 80);
    if (name == "test/light") return LightRays();
    for (const char* shell : {"ui/round_rect", "ui/round_rect_glow", "ui/checkbox", "ui/checkmark",
                              "ui/loading", "ui/icon_back", "ui/icon_back_glow"})
        if (name == shell) return ShellPicture(name.substr(3));
    if (name == "play_bt" || name == "pause_bt" || name == "playSelect_bt" ||
        name == "pauseSelect_bt") {
        Canvas cv(96, 96);
        // "Select" in the name means the pressed look; whether it starts with "play" decides the
        // symbol.
        const bool sel = name.find("Select") != std::string::npos;
        RoundButton(cv, sel ? 0xFFA000 : 0xFFC107, sel);
        Icon(cv, name.rfind("play", 0) == 0 ? "play" : "pause", 48, 48, 34);
        return cv.ToImage();
    }
    if (name.rfind("face/", 0) == 0) {
        const int i = std::stoi(name.substr(5));
        static const unsigned skins[] = {0xF8C9A0, 0xE8B08A, 0xFAD7B5, 0xD9A27A};
        static const unsigned hairs[] = {0x3E2723, 0x5D4037, 0x212121, 0x8D6E63};
        static const unsigned bgs[] = {0x81D4FA, 0xF48FB1, 0xA5D6A7, 0xFFE082,
                                       0xCE93D8, 0xFFAB91, 0x80CBC4, 0xB39DDB};
        Canvas cv(128, 128);
        // Background, hair and skin are chosen from i. Hair and skin repeat after four faces and
        // the background after eight, so faces 1 and 5 differ just in the disc behind them.
        cv.Circle(64, 64, 60, Hex(bgs[(i - 1) % 8]), WHITE, 6);
        const glm::vec4 hair = Hex(hairs[i % 4]);
        const bool girl = i % 2 == 0;
        // The long hair goes behind the face, so it is drawn first. The cap of hair after the face
        // covers its top.
        if (girl) cv.Ellipse(64, 70, 42, 44, hair);
        cv.Circle(64, 70, 34, Hex(skins[i % 4]));
        cv.Ellipse(64, 44, 36, 18, hair);
        if (girl) {
            cv.Circle(30, 52, 10, Hex(0xE91E63));
            cv.Circle(98, 52, 10, Hex(0xE91E63));
        }
        cv.Circle(52, 70, 5, Hex(0x212121));
        cv.Circle(76, 70, 5, Hex(0x212121));
        cv.Ellipse(46, 82, 6, 3.5f, Hex(0xF48FB1, 0.8f));
        cv.Ellipse(82, 82, 6, 3.5f, Hex(0xF48FB1, 0.8f));
        cairo_t* cr = cv.Cr();
        cairo_new_path(cr);
        cairo_arc(cr, 64, 82, 10, 0.3, 2.84);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgb(cr, 0.6, 0.2, 0.2);
        cairo_stroke(cr);
        return cv.ToImage();
    }
    const std::string ui = name.substr(3);
    if (ui.rfind("tile_", 0) == 0) {
        Canvas cv(320, 320);
        // A tile name other than class and test gets the AR look, here as well as for the symbol
        // and the text below.
        const unsigned col = ui == "tile_class"  ? 0x4FC3F7
                             : ui == "tile_test" ? 0xFFB74D
                                                 : 0xBA68C8;
        cv.RoundRect(10, 16, 300, 300, 56, Darker(col, 0.3f));
        cv.RoundRect(10, 6, 300, 300, 56, Hex(col), WHITE, 8);
        if (ui == "tile_class") {
            Model m = BuildAnimal("panda", "tile");
            cv.Paste(RenderModel(m, 200), 50, 20, 220, 220);
        } else if (ui == "tile_test") {
            cv.Star(160, 120, 80, 36, Hex(0xFFEB3B), WHITE, 6);
        } else {
            Icon(cv, "camera", 160, 120, 90);
        }
        cv.Text(ui == "tile_class"  ? "课程"
                : ui == "tile_test" ? "挑战"
                                    : "AR",
                160, 262, 44, WHITE, false, Darker(col, 0.5f));
        return cv.ToImage();
    }
    if (ui == "panel" || ui == "panel_dark" || ui == "toast") {
        Canvas cv(256, 256);
        cv.RoundRect(
            8, 8, 240, 240, 48,
            ui == "panel" ? glm::vec4(1, 1, 1, 0.96f) : glm::vec4(0.1f, 0.15f, 0.25f, 0.85f),
            ui == "panel" ? Hex(0xFFB74D) : glm::vec4(1, 1, 1, 0.6f), 8);
        return cv.ToImage();
    }
    if (ui == "button" || ui == "button_pressed") {
        Canvas cv(240, 96);
        // The dark base stays at y = 10 in both states. The face moves from 4 to 8 when pressed,
        // so less of the base shows under it.
        cv.RoundRect(6, 10, 228, 80, 40, Darker(0x66BB6A, 0.35f));
        cv.RoundRect(6, ui == "button" ? 4 : 8, 228, 80, 40,
                     Hex(ui == "button" ? 0x66BB6A : 0x4CAF50), WHITE, 5);
        return cv.ToImage();
    }
    if (ui == "dot" || ui == "dot_select") {
        Canvas cv(32, 32);
        cv.Circle(16, 16, 12, ui == "dot" ? glm::vec4(1, 1, 1, 0.6f) : Hex(0xFFB300), WHITE, 3);
        return cv.ToImage();
    }
    if (ui == "progress_bg" || ui == "progress_fill") {
        Canvas cv(400, 40);
        // Both bars have the same shape, so the fill lies exactly over the background. Just the
        // background has a border.
        cv.RoundRect(
            2, 2, 396, 36, 18, ui == "progress_bg" ? glm::vec4(1, 1, 1, 0.8f) : Hex(0x66BB6A),
            ui == "progress_bg" ? Hex(0x90A4AE) : glm::vec4(0), ui == "progress_bg" ? 3.0f : 0.0f);
        return cv.ToImage();
    }
    if (ui == "lock" || ui == "download") {
        Canvas cv(96, 96);
        cv.Circle(48, 48, 44, glm::vec4(0, 0, 0, 0.45f));
        if (ui == "lock") {
            cairo_t* cr = cv.Cr();
            cairo_new_path(cr);
            // Goes over the top from left to right, as cairo adds a full turn to the smaller end
            // angle.
            cairo_arc(cr, 48, 40, 14, 3.1416, 0);
            cairo_set_line_width(cr, 7);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_stroke(cr);
            cv.RoundRect(28, 40, 40, 32, 6, WHITE);
        } else {
            cv.Line(48, 22, 48, 60, WHITE, 8);
            cairo_t* cr = cv.Cr();
            cairo_new_path(cr);
            cairo_move_to(cr, 30, 50);
            cairo_line_to(cr, 48, 70);
            cairo_line_to(cr, 66, 50);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
        return cv.ToImage();
    }
    if (ui == "menu_earth") {
        Model e = BuildBody("earth", "earth", false);
        RenderView v = FramedView(e, 512, 512, 30, 10);
        v.outline = false;
        return Render(e, v);
    }
    if (ui == "menu_title") {
        Canvas cv(800, 200);
        cv.Text("Orvella 科学百科", 400, 100, 92, Hex(0xFFFFFF), false, Hex(0xFF7043));
        return cv.ToImage();
    }
    // Round icon buttons.
    Canvas cv(100, 100);
    static const std::pair<const char*, unsigned> cols[] = {
        {"back_bt", 0x42A5F5},     {"close_bt", 0xEF5350},    {"next_bt", 0x66BB6A},
        {"arrow_left", 0xFFA726},  {"arrow_right", 0xFFA726}, {"settings_bt", 0x78909C},
        {"camera_bt", 0xAB47BC},   {"share_bt", 0x26A69A},    {"intro_bt", 0xFFC107},
        {"know_bt", 0x29B6F6},     {"anim_bt", 0xEC407A},     {"food_bt", 0x9CCC65},
        {"size_bt", 0xFF7043},     {"change_bt", 0x7E57C2},   {"story_bt", 0x8D6E63},
        {"relative_bt", 0x5C6BC0}, {"planet_bt", 0x26C6DA},   {"structure_bt", 0x78909C}};
    // Stays grey when the name is not in the table.
    unsigned col = 0x90A4AE;
    for (const auto& [k, c] : cols)
        if (ui == k) col = c;
    RoundButton(cv, col, false);
    std::string icon = ui;
    // "know_bt" becomes "know", the name Icon uses. The arrow names have no such ending and go
    // through unchanged.
    if (icon.size() > 3 && icon.substr(icon.size() - 3) == "_bt")
        icon = icon.substr(0, icon.size() - 3);
    Icon(cv, icon, 50, 50, 34);
    return cv.ToImage();
}

Image ContactSheet(const std::vector<SheetItem>& items, int cell, int columns,
                   const std::string& title) {
    // Rounds up, so a part-filled last row gets its space: 7 items in 3 columns need (7 + 2) / 3 =
    // 3 rows. An empty list gives 0 rows and a sheet with just the title. columns must be above 0.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    const int head = 70, label = 34;
    Canvas cv(columns * cell, head + rows * (cell + label));
    cv.Clear(Hex(0xFAFAFA));
    cv.Text(title, columns * cell / 2.0f, head / 2.0f, 36, INK);
    for (size_t i = 0; i < items.size(); ++i) {
        // Items fill the rows from left to right. A row is as high as the square picture plus its
        // label strip, which is also how the canvas height was worked out.
        const float x = (i % columns) * cell, y = head + (i / columns) * (cell + label);
        cv.RoundRect(x + 4, y + 4, cell - 8, cell + label - 8, 12, Hex(0xECEFF1));
        cv.Paste(items[i].image, x + 8, y + 8, cell - 16, cell - 16);
        cv.Text(items[i].label, x + cell / 2.0f, y + cell + label / 2.0f - 6, 20, INK);
    }
    return cv.ToImage();
}

}  // namespace orvella
