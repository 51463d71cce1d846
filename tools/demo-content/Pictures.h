// The pictures of the demo content, drawn with cairo and the software renderer: knowledge pages,
// model cards, food cards, structure diagrams, growth stages, course and quiz art, AR cards and
// colouring pages, the app's buttons, avatars and menu art, and the contact sheet.
#pragma once

#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Image.h"
#include "tools/demo-content/Model.h"
#include "tools/demo-content/Raster.h"

#include <string>
#include <vector>

namespace orvella {

// The model of a catalog entry (dispatches on the course).
Model BuildEntryModel(const CourseEntry& course, const ModelEntry& entry);
// A picture of a model on a transparent background, framed from the front-left.
Image RenderModel(const Model& model, int size, float yawDeg = 30.0f, float pitchDeg = 15.0f);

Image KnowledgePicture(const CourseEntry& c, const ModelEntry& m, int page, const Model& model);
Image SelectCard(const CourseEntry& c, const ModelEntry& m, const Model& model);
Image FoodCard(const Model& food, unsigned colour);
Image StructurePicture(const CourseEntry& c, const ModelEntry& m, const Model& model);
Image GrowthStagePicture(const ModelEntry& m, int stage, const Model& model);
Image CourseCard(const CourseEntry& c, bool selected, const Image& icon);
Image CourseBadge(const CourseEntry& c, const Image& icon);
Image ArEntryCard(const ArEntry& e, const Image& icon);
Image Medal(int stars);
Image StarPicture(bool full);
Image ArCard(const ModelEntry& m, const Model& model, int index);
// Where the outline drawing of a colouring page lies on the page, in pixels of the page, and the
// view it is drawn with (PageView): the page and the paintable model agree through them.
struct ColouringLayout {
    static constexpr int PAGE_W = 1024, PAGE_H = 724;
    static constexpr int DRAWING_X = 162, DRAWING_Y = 40, DRAWING_W = 700, DRAWING_H = 560;
};
RenderView PageView(const Model& model);
Image ColouringPage(const ModelEntry& m, const Model& model);
// The same page coloured in with the model's own colours, as the virtual camera films it.
Image ColouredPage(const ModelEntry& m, const Model& model);
// The model of a colouring page made paintable: its surfaces use the painting shader
// "Sample/TextureSample" and their texture coordinates are the points of the page (u left to
// right, v top to bottom as glTF writes it) where ColouringPage draws them, so the colours of the
// painted page land on the matching parts of the model. Near-black details keep their colour.
Model PaintableModel(const Model& model);
Image PrintSheet(const std::vector<Image>& pages, const std::string& title);
Image StarrySky(int w, int h);

// Built-in interface pictures by name: "play_bt", "pause_bt", "playSelect_bt", "pauseSelect_bt",
// "face/1" … "face/8", and the style set under "ui/" (see BuiltinPictureNames()).
std::vector<std::string> BuiltinPictureNames();
Image BuiltinPicture(const std::string& name);
// The nine-slice border (left, bottom, right, top, in pixels) of the stretchable built-in
// pictures (panels, buttons, bars, toast), or all zero for pictures drawn at their own size.
glm::vec4 BuiltinPictureBorder(const std::string& name);

struct SheetItem {
    std::string label;
    Image image;
};
Image ContactSheet(const std::vector<SheetItem>& items, int cell, int columns,
                   const std::string& title);

}  // namespace orvella
