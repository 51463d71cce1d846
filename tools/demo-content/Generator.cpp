/*
 * Plans the demo content as a list of jobs and then runs them on a pool of threads. A job is an
 * output path and a function that fills in the file's bytes. The Plan functions walk the catalogue
 * and add jobs through one Planner; the text tables are worked out while planning, whereas
 * pictures, models and sound are made only when RunJobs calls the job. The jobs therefore hold
 * copies of what they need. The tables and the pose functions share Place, so camera, scale and
 * size figure agree with one another.
 */
#include "tools/demo-content/Generator.h"

#include "tools/demo-content/Audio.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/FigureKit.h"
#include "tools/demo-content/Figures.h"
#include "tools/demo-content/GlbWriter.h"
#include "tools/demo-content/Narrator.h"
#include "tools/demo-content/Pictures.h"
#include "tools/demo-content/Raster.h"
#include "tools/demo-content/SceneProps.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace orvella {
namespace fs = std::filesystem;

namespace {

// Prints a number for a table cell with at most four decimals and no trailing zeros: 1.7 becomes
// "1.7000" and then "1.7", 240 becomes "240.0000" and then "240". Values too small to show are set
// to zero first, so no stray minus sign is left on them.
std::string Num(float v) {
    if (std::abs(v) < 5e-5f) v = 0.0f;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    // The format always puts a point before the four decimals, so stripping zeros stops there at
    // the latest and the zeros of a whole number such as 240 stay.
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A negative value right at the rounding limit can still print as "-0.0000", which the
    // stripping turns into "-0".
    return s == "-0" ? "0" : s;
}

// The parts are divided by "|" because the comma already divides the columns of a table and ";"
// the entries of a list within one cell.
std::string Vec(glm::vec3 v) { return Num(v.x) + "|" + Num(v.y) + "|" + Num(v.z); }

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Puts the separator before every element but the first, so an empty list gives an empty cell and
// a single element stands alone.
std::string Join(const std::vector<std::string>& v, const char* sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
    return out;
}

// How a model sits in its course's scene: a uniform scale that makes its largest extent
// MODEL_SIZE units, a camera in front (negative z) looking slightly down, and the real size per
// unit.
constexpr float MODEL_SIZE = 1.7f;

// For the "space" scene Place fills in only the scale and the camera; the other fields keep these
// defaults and do not describe the body.
struct Placement {
    float scale = 1;
    glm::vec3 cameraPos{0, 1, -4};
    glm::vec3 cameraRo{10, 0, 0};
    float halfWidth = 0.5f;  // scaled, across x
    float top = 1;           // scaled height of the highest point above the model's origin
    float unitsPerMetre = 1;
};

// Builds the entry's model anew to measure it, so a call costs a whole model build, and callers
// that need several values should keep the result. The model must have some extent, since its
// largest side is a divisor.
Placement Place(const CourseEntry& c, const ModelEntry& m) {
    Placement p;
    // Bodies in space are not fitted to MODEL_SIZE: the catalogue's own scale is taken as it is,
    // and the camera looks straight ahead from far back.
    if (c.scene == "space") {
        p.scale = m.scale;
        p.cameraPos = glm::vec3(0, 0, -500);
        p.cameraRo = glm::vec3(0);
        return p;
    }
    const Model model = BuildEntryModel(c, m);
    glm::vec3 mn, mx;
    ModelBounds(model, mn, mx);
    const glm::vec3 ext = mx - mn;
    const float e = std::max({ext.x, ext.y, ext.z});
    // A model with the extents 1, 2 and 4 gets the scale 1.7 / 4 = 0.425 and so stands 0.85 units
    // high.
    p.scale = MODEL_SIZE / e;
    const float h = ext.y * p.scale, centre = (mn.y + mx.y) * 0.5f * p.scale;
    // After scaling, the largest of the three extents is MODEL_SIZE, so the distance comes to 1.7
    // * 1.3 + 1.2 = 3.41 units, whatever the model's proportions.
    const float d = std::max({h, ext.z * p.scale, ext.x * p.scale}) * 1.3f + 1.2f;
    const float pitch = 12.0f;
    // The camera is raised by just as much as its downward pitch drops over the distance d, about
    // 0.72 units at 12 degrees, so its line of sight meets the axis above the origin at the
    // model's mid-height. Pitch and height have to change together.
    p.cameraPos = glm::vec3(0, centre + d * std::tan(glm::radians(pitch)), -d);
    p.cameraRo = glm::vec3(pitch, 0, 0);
    // The larger of width and depth is used, so a model that is longer than it is wide also keeps
    // the size figure at a distance that fits its length.
    p.halfWidth = std::max(ext.x, ext.z) * 0.5f * p.scale;
    p.top = mx.y * p.scale;
    const RealSize real = FigureRealSize(m.kind);
    // The scaled extent along the measured axis, divided by its real length, gives the scene units
    // for one real metre. A figure 1.7 units high that is 0.5 m in reality gives 3.4. The enum's
    // values index the vector directly, so they must stay in the order x, y, z.
    p.unitsPerMetre = p.scale * ext[real.along] / real.metres;
    return p;
}

// Title and text are joined by "|" and the points by ";". Nothing is escaped, so the catalogue's
// texts must not contain these marks or an ASCII comma; the full-width Chinese comma does no harm.
std::string KnowledgeColumn(const ModelEntry& m) {
    std::vector<std::string> parts;
    for (const auto& k : m.knowledge) parts.push_back(k.title + "|" + k.text);
    return Join(parts, ";");
}

// The cells are written in the order of the header line, so a new column has to be put at the same
// place in both. BookIsbn is left empty, which is the double comma after the knowledge points.
std::string ModelTable(const CourseEntry& c) {
    std::string t =
        "Id,Chinese,English,Intro,AnimCount,KnowledgePoints,BookIsbn,CameraPos,CameraRo,Pos,Ro,"
        "CameraFollow,AudioEffect,Scale\n";
    for (const auto& m : c.models) {
        const Placement p = Place(c, m);
        // The camera stands on the negative z side, so models are turned half round to face it.
        // Bodies in space keep their own orientation.
        const glm::vec3 ro = c.scene == "space" ? glm::vec3(0) : glm::vec3(0, 180, 0);
        t += m.id + "," + m.chinese + "," + m.pinyin + "," + m.intro + "," +
             std::to_string(m.animCount) + "," + KnowledgeColumn(m) + ",," + Vec(p.cameraPos) +
             "," + Vec(p.cameraRo) + "," + Vec(glm::vec3(0)) + "," + Vec(ro) + ",0," +
             (m.audioEffect ? "1" : "0") + "," + Num(p.scale) + "\n";
    }
    return t;
}

}  // namespace

// Hands out the same camera that ModelTable writes, by way of the same Place call, so a caller
// that uses it sees the model framed as the table says. It builds the model again for this, except
// in the "space" scene.
void ModelCamera(const CourseEntry& c, const ModelEntry& m, glm::vec3& position,
                 glm::vec3& rotation) {
    const Placement p = Place(c, m);
    position = p.cameraPos;
    rotation = p.cameraRo;
}

namespace {

// The highest point of a model as it stands in the scene (scaled, turned to face the camera)
// within `band` of the line across at x: where a finger coming from above touches it. The
// insect's own top (an antenna's tip) and its middle are not on its surface there; a fingertip
// put at their height hovers over the insect.
glm::vec3 InsectTopAt(const Model& model, float scale, float x, float band) {
    // When no vertex falls within the band, this start value is returned: the asked x at height
    // zero. The flag lets the first vertex in the band replace it even if that vertex lies below
    // zero; after that only a higher one wins, and of equals the first stays.
    glm::vec3 top(x, 0, 0);
    bool found = false;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const glm::mat4 w = model.WorldMatrix(static_cast<int>(i));
        for (const auto& prim : model.nodes[i].primitives)
            for (const auto& v : prim.mesh.vertices) {
                // Mirror and half turn cancel out in x and leave only z negated: at scale 2 the
                // point (0.2, 0.1, 0.3) lands at (0.4, 0.2, -0.6). Without the same change here
                // the search would look at the wrong place on the insect.
                const glm::vec3 own = glm::vec3(w * glm::vec4(v.position, 1.0f));
                // The glTF import mirrors x; the table's 180 degrees turn x and z.
                const glm::vec3 scene = scale * glm::vec3(own.x, own.y, -own.z);
                if (std::abs(scene.x - x) > band || (found && scene.y <= top.y)) continue;
                top = scene;
                found = true;
            }
    }
    return top;
}

}  // namespace

// Works in the scene's space, after the model's scaling and turn. The figures are built in metres,
// so unitsPerMetre serves as their scale and makes the comparison true to size.
SizeFigurePose PlaceSizeFigure(const CourseEntry& c, const ModelEntry& m) {
    const Placement p = Place(c, m);
    SizeFigurePose pose;
    pose.scale = p.unitsPerMetre;
    // For the child, the gap from the model's edge is 0.2 m at the figure's scale plus 0.1 units.
    // With a half width of 0.5 and 3.4 units per metre the child stands at x = -(0.5 + 0.68 + 0.1)
    // = -1.28.
    if (c.sizeFigure != "hand") {
        // The child stands beside the model, turned towards the camera like the model.
        pose.position = glm::vec3(-(p.halfWidth + 0.2f * p.unitsPerMetre + 0.1f), 0, 0);
        pose.rotation = glm::vec3(0, 180, 0);
        return pose;
    }
    // At true scale a child's hand is many times an insect: beside it, it would stretch out of
    // the picture and up to the camera. Its index finger reaches in from the upper left instead
    // and points down at the insect, the fingertip on its left half, nail towards the camera.
    pose.rotation = glm::vec3(60, 90, -90);
    // Under this order the finger's z axis ends up at about (0.5, -0.87, 0), to the right and
    // down. The turn of -90 about z happens around the finger itself, so it changes only which
    // side the nail is on, not where the finger points.
    const glm::quat q = EulerQuat(pose.rotation);  // y, then x, then z: the engine's order
    const glm::vec3 tip = HandFingertip();
    const glm::vec3 tipInScene(-tip.x, tip.y, tip.z);  // the glTF import mirrors x
    // The finger's rounded end (its radius there) reaches past the tip along the finger.
    const glm::vec3 pointing = glm::normalize(q * glm::vec3(0, 0, 1));
    // 8 mm at the figure's scale, since the hand is built in metres.
    const float endRadius = 0.008f * pose.scale;
    // The touching point is looked for at the middle of the left half, a quarter of the full width
    // from the centre, in a band of 15 percent of the half width to either side. The band is there
    // because vertices seldom lie exactly on the wanted x.
    const glm::vec3 touched =
        InsectTopAt(BuildEntryModel(c, m), p.scale, -p.halfWidth * 0.5f, p.halfWidth * 0.15f);
    // Solves for the hand's origin: the engine places the tip at position + scale * (q * tip), and
    // that must come to lie one end radius short of the touched point, so that the rounded end
    // rests on the surface and does not sink into it. A change to the rotation or the scale has to
    // come before this line.
    pose.position = touched - endRadius * pointing - pose.scale * (q * tipInScene);
    return pose;
}

namespace {

// HasRotation is always 1, so the rotation worked out by PlaceSizeFigure is written for the child
// as well as for the hand.
std::string SizeTable(const CourseEntry& c) {
    std::string t = "Id,SizeAnimType,SizeModelPos,SizeModelScale,HasRotation,SizeModelRotation\n";
    for (const auto& m : c.models) {
        const SizeFigurePose pose = PlaceSizeFigure(c, m);
        t += m.id + "," + m.sizeAnim + "," + Vec(pose.position) + "," + Num(pose.scale) + ",1," +
             Vec(pose.rotation) + "\n";
    }
    return t;
}

// The two camera positions lie on the z axis and are divided by ";", because "|" already divides
// the coordinates inside each. The two timers are plain numbers, so "|" divides them. Both round
// speeds are the same for the whole table.
std::string PlanetTable(const CourseEntry& c) {
    std::string t =
        "Id,PlanetType,IsSatellites,AnimTypeList,SingleRoundSpeed,TotalRoundSpeed,RoundSunDay,"
        "RoundSelfDay,camPosList,AnimTimers,CamIdleSize,CamRelativePosZ\n";
    for (const auto& m : c.models) {
        const PlanetShow& s = m.planet;
        t += m.id + "," + s.type + "," + s.satelliteOf + "," + Join(s.compare, "|") + ",10,1," +
             s.sunDays + "," + s.selfDays + "," + Vec(glm::vec3(0, 0, s.c0)) + ";" +
             Vec(glm::vec3(0, 0, s.c1)) + "," + Num(s.t0) + "|" + Num(s.t1) + "," +
             Num(s.idleSize) + "," + Num(s.orbitDistance) + "\n";
    }
    return t;
}

// Options are lettered by their position and written as "A|text;B|text". There are three letters,
// so a question may have at most three options; PlanCourse speaks the same three.
std::string TestTable(const CourseEntry& c) {
    std::string t = "Id,Title,Type,Options,RightOpt,PicPath\n";
    const char* letters[] = {"A", "B", "C"};
    for (const auto& q : c.questions) {
        std::vector<std::string> opts;
        for (size_t i = 0; i < q.options.size(); ++i)
            opts.push_back(std::string(letters[i]) + "|" + q.options[i]);
        t +=
            q.id + "," + q.title + ",1," + Join(opts, ";") + "," + q.right + "," + q.picture + "\n";
    }
    return t;
}

// The largest extent of a model standing on a colouring page, in world units (the page is 2.5
// wide); on a printed card it is the scene's MODEL_SIZE. A child holds a page closer and more
// from above than a card, to see the colours: the card's size there reaches out of the picture,
// over the screen's title.
constexpr float PAGE_MODEL_SIZE = 1.0f;

std::string ArModelTable(const CourseEntry& c, float modelSize) {
    std::string t =
        "Id,Chinese,English,Intro,AnimCount,StartPos,StartRo,CameraPos,CameraRo,Pos,Ro,Scale,"
        "AudioEffect,CameraFollow\n";
    for (const auto& m : c.models) {
        const Placement p = Place(c, m);
        t += m.id + "," + m.chinese + "," + m.pinyin + "," + m.intro + "," +
             std::to_string(m.animCount) + "," + Vec(glm::vec3(0)) + "," +
             Vec(glm::vec3(0, 180, 0)) + "," + Vec(p.cameraPos) + "," + Vec(p.cameraRo) + "," +
             Vec(glm::vec3(0)) + "," + Vec(glm::vec3(0, 180, 0)) + "," +
             Num(p.scale * modelSize / MODEL_SIZE) + "," + (m.audioEffect ? "1" : "0") + ",0\n";
    }
    return t;
}

// Collects jobs and does none of their work. It holds only a reference to the options, so they
// must outlive it. The functions stored in the jobs run later on other threads, when the planner
// and the loop variables of its callers are gone, so they have to capture by value.
struct Planner {
    const GeneratorOptions& opt;
    std::vector<Job> jobs;

    void Add(const std::string& path, std::function<bool(Bytes&)> make) {
        // The filter sees the full output path before the job is stored, so a path it turns down
        // costs no drawing, modelling or speech. Text handed to Text() has been worked out by then
        // all the same.
        if (opt.filter && !opt.filter(path)) return;
        jobs.push_back({path, std::move(make)});
    }
    void Text(const std::string& path, const std::string& text) {
        Add(path, [text](Bytes& b) {
            b = FromString(text);
            return true;
        });
    }
    // In a draft the drawing is swapped for a small flat picture before the job is stored, so the
    // given function never runs. An empty result counts as a failure, which RunJobs reports.
    void Png(const std::string& path, std::function<Image()> draw) {
        if (opt.draft) draw = [] { return Image(8, 8, glm::vec4(0.5f, 0.7f, 1.0f, 1.0f)); };
        Add(path, [draw](Bytes& b) {
            b = EncodePng(draw());
            return !b.empty();
        });
    }
    // An AR target picture. Draft placeholders must still be trackable (orvella-pack rates every
    // target picture): seeded blocks of grey all over instead of the drawing.
    void TargetPng(const std::string& path, std::function<Image()> draw, int seed) {
        if (opt.draft) {
            Add(path, [seed](Bytes& b) {
                Image image(240, 160, glm::vec4(1.0f));
                // The coordinates are divided by 6 as whole numbers, so the pixels of a 6 by 6
                // block share one hash and one grey: the picture has 40 columns and 27 rows of
                // blocks, the last row cut off. The unsigned products wrap round, which is defined
                // and gives the same picture for the same seed on every run.
                for (int y = 0; y < image.height; ++y)
                    for (int x = 0; x < image.width; ++x) {
                        std::uint32_t h = static_cast<std::uint32_t>(
                            (x / 6) * 73856093u ^ (y / 6) * 19349663u ^
                            static_cast<std::uint32_t>(seed) * 83492791u);
                        h = (h ^ (h >> 13)) * 1274126177u;
                        // The top byte is taken because the multiplication before it carries the
                        // lower bits upwards and mixes them best there.
                        const std::uint8_t grey = static_cast<std::uint8_t>(h >> 24);
                        std::uint8_t* px =
                            &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
                        px[0] = px[1] = px[2] = grey;
                        px[3] = 255;
                    }
                b = EncodePng(image);
                return !b.empty();
            });
            return;
        }
        Png(path, std::move(draw));
    }
    // Draft mode leaves models alone, so the packages hold the full geometry even when their
    // pictures are placeholders.
    void Glb(const std::string& path, std::function<Model()> build) {
        Add(path, [build](Bytes& b) {
            b = WriteGlb(build());
            return true;
        });
    }
    void Speech(const std::string& path, const std::string& text) {
        // Copied out of the options now, as the job must not reach back into the planner. Without
        // narration each clip is a short effect instead, so the file still exists under its name;
        // with narration a text that can't be spoken makes the job fail.
        const bool real = opt.narration;
        Add(path, [text, real](Bytes& b) {
            Pcm pcm;
            if (real) {
                if (!Speak(text, pcm)) return false;
            } else {
                pcm = SynthEffect("pop");
            }
            b = EncodeOgg(pcm);
            return !b.empty();
        });
    }
    void Effect(const std::string& path, const std::string& name) {
        Add(path, [name](Bytes& b) {
            b = EncodeOgg(SynthEffect(name));
            return !b.empty();
        });
    }
    void Music(const std::string& path, const std::string& style) {
        Add(path, [style](Bytes& b) {
            b = EncodeOgg(SynthMusic(style));
            return !b.empty();
        });
    }
};

// Marks the pictures of one atlas folder as sprites, by file name without the extension, so a list
// must be kept in step with the Png calls for its folder. The names become keys of an object:
// their order doesn't matter and a name given twice appears once.
std::string SpriteKinds(const std::vector<std::string>& names) {
    nlohmann::json j;
    for (const auto& n : names) j["kinds"][n] = "sprite";
    return j.dump(2) + "\n";
}

// Plans the package of one course and its quiz. The digits in the course's functions decide which
// optional parts are added; the model table, scene, music, models, names, intros and knowledge
// points are there for every course.
void PlanCourse(Planner& p, const CourseEntry& c) {
    const std::string root = "content/course/" + c.name + "/";
    p.Text(root + "config/ModelData.csv", ModelTable(c));
    if (c.HasFunction("1")) {
        std::string foods = "Id,Chinese\n", modelFoods = "Id,Chinese,Foods\n";
        for (const auto& f : c.foods) foods += f.id + "," + f.chinese + "\n";
        for (const auto& m : c.models)
            modelFoods += m.id + "," + m.chinese + "," + Join(m.likes, ";") + "\n";
        p.Text(root + "config/FoodData.csv", foods);
        p.Text(root + "config/ModelFoodData.csv", modelFoods);
        std::vector<std::string> ids;
        for (const auto& f : c.foods) {
            ids.push_back(f.id);
            // The job gets its own copy of the entry, since it runs long after this loop has moved
            // on.
            const FoodEntry food = f;
            const unsigned col = c.colour;
            p.Png(root + "atlas/foods/" + f.id + ".png",
                  [food, col] { return FoodCard(BuildFood(food.kind, food.id), col); });
            p.Glb(root + "foods/" + f.id + "/" + f.id + ".glb",
                  [food] { return BuildFood(food.kind, food.id); });
            p.Speech(root + "sounds/foods/food_" + f.id + "/food_" + f.id + ".ogg", f.chinese);
        }
        p.Text(root + "atlas/foods/bundle.meta.json", SpriteKinds(ids));
    }
    if (c.HasFunction("2")) {
        p.Text(root + "config/SizeData.csv", SizeTable(c));
        const bool hand = c.sizeFigure == "hand";
        p.Glb(root + "size/model/model.glb",
              [hand] { return hand ? BuildHandFigure() : BuildChildFigure(); });
    }
    if (c.HasFunction("3")) {
        std::string t = "Id,Chinese,Stages\n";
        for (const auto& m : c.models)
            t += m.id + "," + m.chinese + "," + Join(m.stages, "|") + "\n";
        p.Text(root + "config/ChangeData.csv", t);
        // One clip per stage key; the key names the stage (see the growth panel's name table).
        const std::map<std::string, std::string> keys = {
            {"1_1", "卵"},   {"1_2", "卵"},   {"1_3", "卵"},     {"2_1", "稚虫"}, {"2_2", "幼虫"},
            {"2_3", "若虫"}, {"3_1", "成虫"}, {"3_2", "亚成虫"}, {"3_3", "蛹"}};
        for (const auto& [k, name] : keys) p.Speech(root + "sounds/change/" + k + ".ogg", name);
        for (const auto& m : c.models) {
            std::vector<std::string> names;
            // Pictures are numbered from 1, in the order of the model's stages, and the same
            // numbers go into the sprite list below. k is captured by value, as the loop goes on
            // changing it before the job runs.
            for (size_t k = 1; k <= m.stages.size(); ++k) {
                names.push_back(std::to_string(k));
                const CourseEntry course = c;
                const ModelEntry entry = m;
                p.Png(root + "atlas/change/" + m.id + "/" + std::to_string(k) + ".png",
                      [course, entry, k] {
                          return GrowthStagePicture(entry, static_cast<int>(k),
                                                    BuildEntryModel(course, entry));
                      });
            }
            p.Text(root + "atlas/change/" + m.id + "/bundle.meta.json", SpriteKinds(names));
        }
    }
    if (c.HasFunction("6")) p.Text(root + "config/PlanetData.csv", PlanetTable(c));

    const std::string scene = c.scene;
    p.Glb(root + "scenes/bgscenes/BgScenes.glb", [scene] { return BuildScene(scene); });
    p.Music(root + "sounds/bg/bgSound/bgSound.ogg", c.scene);
    // Clips the content behaviours and the planet views play.
    p.Effect(root + "sounds/other/zhuomuniao.ogg", "knock");
    p.Effect(root + "sounds/other/feng.ogg", "wind");
    p.Effect(root + "sounds/other/feng1.ogg", "wind2");
    p.Effect(root + "sounds/other/qianshuizoudong.ogg", "bubbles");
    if (c.HasFunction("6"))
        p.Speech(root + "sounds/other/planetRelative.ogg", "我们来看看它在太阳系里的位置吧。");
    if (c.HasFunction("7"))
        p.Speech(root + "sounds/other/planetSize.ogg", "我们来比一比星球的大小吧。");
    // The material names its texture "stars", which is the picture planned right after it, without
    // the extension. The two names must change together.
    if (c.scene == "space") {
        p.Text(root + "skybox/skybox_solaysystem.mat.json",
               "{\n  \"shader\": \"Skybox\",\n  \"properties\": {\n    \"_Tex\": {\"texture\": "
               "\"stars\"},\n"
               "    \"_Tint\": {\"color\": [1, 1, 1, 1]}\n  }\n}\n");
        p.Png(root + "skybox/stars.png", [] { return StarrySky(2048, 1024); });
    }

    std::vector<std::string> selectIds;
    for (const auto& m : c.models) {
        const CourseEntry course = c;
        const ModelEntry entry = m;
        selectIds.push_back(m.id);
        p.Glb(root + "models/" + m.id + "/" + m.id + ".glb",
              [course, entry] { return BuildEntryModel(course, entry); });
        p.Speech(root + "sounds/name/name_" + m.id + "/name_" + m.id + ".ogg", m.chinese);
        p.Speech(root + "sounds/intro/intro_" + m.id + "/intro_" + m.id + ".ogg", m.intro);
        if (m.audioEffect)
            p.Effect(root + "sounds/audio/audio_" + m.id + "/audio_" + m.id + ".ogg", m.effect);
        p.Png(root + "atlas/selectModels/" + m.id + ".png", [course, entry] {
            return SelectCard(course, entry, BuildEntryModel(course, entry));
        });
        // Picture and clip of a knowledge point share the number k, which starts at 1, while the
        // list itself starts at 0; hence the k - 1 for the text.
        for (size_t k = 1; k <= m.knowledge.size(); ++k) {
            p.Png(root + "atlas/knowpoint/" + m.id + "/" + std::to_string(k) + ".png",
                  [course, entry, k] {
                      return KnowledgePicture(course, entry, static_cast<int>(k),
                                              BuildEntryModel(course, entry));
                  });
            p.Speech(root + "sounds/knowpoint/" + m.id + "/" + std::to_string(k) + ".ogg",
                     m.knowledge[k - 1].text);
        }
        if (c.HasFunction("5"))
            p.Speech(root + "sounds/story/story_" + m.id + "/story_" + m.id + ".ogg", m.story);
        if (c.HasFunction("8"))
            p.Png(root + "atlas/structure/" + m.id + "/" + m.id + ".png", [course, entry] {
                return StructurePicture(course, entry, BuildEntryModel(course, entry));
            });
        if (c.HasFunction("6"))
            p.Speech(root + "sounds/inter/inter_" + m.id + "/inter_" + m.id + ".ogg",
                     m.planet.interText);
        if (c.HasFunction("7"))
            p.Speech(root + "sounds/size/size_" + m.id + "/size_" + m.id + ".ogg",
                     m.planet.sizeText);
    }
    p.Text(root + "atlas/selectModels/bundle.meta.json", SpriteKinds(selectIds));

    // The course's quiz.
    const std::string test = "content/test/" + c.name + "/";
    p.Text(test + "config/TestData.csv", TestTable(c));
    const char* letters[] = {"A", "B", "C"};
    for (const auto& q : c.questions) {
        p.Speech(test + "sounds/" + q.id + "/question.ogg", q.title);
        // Three clips are planned even for a question with fewer options. The check on the size
        // keeps the index inside the list, and a missing option C gets a clip of the letter alone.
        for (size_t i = 0; i < 3; ++i)
            p.Speech(test + "sounds/" + q.id + "/" + letters[i] + ".ogg",
                     std::string(letters[i]) + "，" + (i < q.options.size() ? q.options[i] : ""));
    }
}

// Plans one AR package from the models of an existing course. Type 1 makes printed cards; other
// types make colouring pages, with a second, coloured picture for each page and models that take
// the paint. An entry whose course isn't in the catalogue adds no jobs.
void PlanAr(Planner& p, const ArEntry& e) {
    const CourseEntry* c = FindCourse(e.course);
    if (!c) return;
    const std::string root = "content/ar/" + e.name + "/";
    p.Text(root + "config/ARModelData.csv",
           ArModelTable(*c, e.type == 1 ? MODEL_SIZE : PAGE_MODEL_SIZE));
    nlohmann::json targets;
    // Set up as an array at once, so a course without models gives an empty list and not a null.
    targets["images"] = nlohmann::json::array();
    int index = 0;
    std::vector<std::string> ids;
    for (const auto& m : c->models) {
        const CourseEntry course = *c;
        const ModelEntry entry = m;
        // The position in the course serves as the card's number and as the draft picture's seed.
        // Pages add 100 and coloured pages 200, so with fewer than 100 models the draft pictures
        // of one package all get different seeds.
        const int i = index++;
        const std::string image = (e.type == 1 ? "card_" : "page_") + m.id + ".png";
        // Physical size in world units: the models stand about 1.7 units tall on a card.
        targets["images"].push_back(
            {{"name", m.id}, {"image", image}, {"size", {2.5, e.type == 1 ? 1.66 : 1.77}}});
        if (e.type == 1)
            p.TargetPng(
                root + "recdata/" + image,
                [course, entry, i] { return ArCard(entry, BuildEntryModel(course, entry), i); }, i);
        else {
            p.TargetPng(
                root + "recdata/" + image,
                [course, entry] { return ColouringPage(entry, BuildEntryModel(course, entry)); },
                100 + i);
            // The page coloured in, beside it: the virtual camera films these for magic painting
            // (plain files of the package, never a target of their own).
            p.TargetPng(
                root + "recdata/coloured/" + image,
                [course, entry] { return ColouredPage(entry, BuildEntryModel(course, entry)); },
                200 + i);
        }
        // The models of colouring pages take their colours from the painted page.
        const bool paintable = e.type != 1;
        // Every AR package carries its own copy of the models, because those for colouring pages
        // differ from the course's: they pass through PaintableModel before they are written.
        p.Glb(root + "models/" + m.id + "/" + m.id + ".glb", [course, entry, paintable] {
            Model model = BuildEntryModel(course, entry);
            return paintable ? PaintableModel(model) : model;
        });
        p.Speech(root + "sounds/name/name_" + m.id + "/name_" + m.id + ".ogg", m.chinese);
        p.Speech(root + "sounds/intro/intro_" + m.id + "/intro_" + m.id + ".ogg", m.intro);
        if (m.audioEffect)
            p.Effect(root + "sounds/audio/audio_" + m.id + "/audio_" + m.id + ".ogg", m.effect);
        p.Png(root + "atlas/selectModels/" + m.id + ".png", [course, entry] {
            return SelectCard(course, entry, BuildEntryModel(course, entry));
        });
        ids.push_back(m.id);
    }
    // Sprite list and target list are planned after the loop, since Text takes its contents as
    // they stand at the call.
    p.Text(root + "atlas/selectModels/bundle.meta.json", SpriteKinds(ids));
    p.Text(root + "recdata/targets.json", targets.dump(2) + "\n");
    p.Music(root + "sounds/bg/bgSound/bgSound.ogg", "ar");
}

// Shows the course's first model, or a simple stand-alone shape if there is none, as front() must
// not be called on an empty list. It builds and renders a model, so it is called inside the jobs
// and not while planning.
Image CourseIcon(const CourseEntry& c, int size) {
    if (!c.models.empty()) return RenderModel(BuildEntryModel(c, c.models.front()), size);
    // Courses without content yet: a sea turtle's shell pattern or a sprouting seed, drawn flat.
    Model m(c.name);
    const int mat = m.AddMaterial("icon", kit::Hex(0x26A69A));
    if (c.name == "Ocean") {
        m.AddMesh(0, Ellipsoid(glm::vec3(0.6f, 0.25f, 0.5f)), mat);
        const int head = m.AddMaterial("skin", kit::Hex(0x9CCC65));
        m.AddMesh(0, Sphere(0.18f).Transformed(Trs(glm::vec3(0, 0.05f, 0.6f))), head);
        // The two signs give the four corners (±0.55, ±0.3). The turn uses their product, so
        // neighbours turn in opposite directions and the shape stays symmetrical from left to
        // right and from front to back.
        for (int s = -1; s <= 1; s += 2)
            for (int k = -1; k <= 1; k += 2)
                m.AddMesh(0,
                          Ellipsoid(glm::vec3(0.25f, 0.05f, 0.12f))
                              .Transformed(Trs(glm::vec3(0.55f * s, -0.05f, 0.3f * k),
                                               glm::vec3(0, 30.0f * s * k, 0))),
                          head);
    } else {
        const int pot = m.AddMaterial("pot", kit::Hex(0xD84315));
        const int leaf = m.AddMaterial("leaf", kit::Hex(0x7CB342));
        m.AddMesh(0, Cone(0.35f, 0.45f, 0.5f), pot);
        m.AddMesh(0, Limb(glm::vec3(0, 0.5f, 0), glm::vec3(0, 1.0f, 0), 0.04f, 0.03f), leaf);
        // The sign turns both the shift and the tilt round, so the two leaves mirror each other at
        // the top of the stem.
        for (int s = -1; s <= 1; s += 2)
            m.AddMesh(
                0,
                Ellipsoid(glm::vec3(0.22f, 0.04f, 0.1f))
                    .Transformed(Trs(glm::vec3(0.2f * s, 1.0f, 0), glm::vec3(0, 0, 25.0f * s))),
                leaf);
    }
    return RenderModel(m, size);
}

// Plans what the app needs outside the course packages: the two main tables, the panel pictures
// and the spoken titles. Courses that aren't published or have no models get their pictures here
// as well, since CourseTable lists them too.
void PlanMain(Planner& p) {
    p.Text("content/config/CourseData/CourseData.csv", CourseTable());
    p.Text("content/config/ARData/ARData.csv", ArTable());
    std::vector<std::string> panel, testPanel = {"star_full"}, arPanel;
    for (const auto& c : Courses()) {
        const CourseEntry course = c;
        p.Png("content/atlas/coursePanel/normal_" + c.id + ".png",
              [course] { return CourseCard(course, false, CourseIcon(course, 240)); });
        p.Png("content/atlas/coursePanel/select_" + c.id + ".png",
              [course] { return CourseCard(course, true, CourseIcon(course, 240)); });
        panel.push_back("normal_" + c.id);
        panel.push_back("select_" + c.id);
        p.Png("content/atlas/courseTestPanel/" + c.id + ".png",
              [course] { return CourseBadge(course, CourseIcon(course, 200)); });
        testPanel.push_back(c.id);
        p.Speech("content/sounds/course/" + c.id + ".ogg", c.chinese);
    }
    p.Png("content/atlas/courseTestPanel/star_full.png", [] { return StarPicture(true); });
    p.Speech("content/sounds/course/nextTime.ogg", "这门课程马上就来，下次再来看看吧！");
    for (const auto& e : ArEntries()) {
        const ArEntry entry = e;
        const CourseEntry* c = FindCourse(e.course);
        const CourseEntry course = *c;
        p.Png("content/atlas/arCoursePanel/" + e.id + ".png", [entry, course] {
            // Type 1 shows the course's second model and other types its fifth, so the course must
            // have at least that many.
            Model m = BuildEntryModel(course, course.models[entry.type == 1 ? 1 : 4]);
            if (entry.type != 1)
                for (auto& mat : m.materials)
                    mat.color = glm::vec4(glm::vec3(mat.color) * 0.3f + 0.7f, mat.color.a);
            return ArEntryCard(entry, RenderModel(m, 200));
        });
        arPanel.push_back(e.id);
        p.Speech("content/sounds/ar/" + e.id + ".ogg", e.chinese);
    }
    for (int s = 1; s <= 5; ++s) {
        p.Png("content/atlas/testPanel/" + std::to_string(s) + ".png", [s] { return Medal(s); });
    }
    p.Png("content/atlas/testPanel/star_full.png", [] { return StarPicture(true); });
    p.Png("content/atlas/testPanel/star_empty.png", [] { return StarPicture(false); });
    p.Text("content/atlas/coursePanel/bundle.meta.json", SpriteKinds(panel));
    p.Text("content/atlas/courseTestPanel/bundle.meta.json", SpriteKinds(testPanel));
    p.Text("content/atlas/arCoursePanel/bundle.meta.json", SpriteKinds(arPanel));
    // This list is written out by hand and has to match the five medals and two stars planned
    // above.
    p.Text("content/atlas/testPanel/bundle.meta.json",
           SpriteKinds({"1", "2", "3", "4", "5", "star_full", "star_empty"}));
}

// The built-in resources under the folder r ("resources/" in the full set, "" when they are
// written straight into the build's resources folder). The pinyin table "config/SpellData" is
// not generated: the source tree's resources/ holds it.
// The short particle effects the model screen plays: sparkles where a food appears, and a
// fountain of confetti when the size figure steps in (templates, see docs/templates.md).
std::string EffectTemplate(const std::string& name) {
    // Any name other than "food" gets the second set of values. The rate over time is zero, so the
    // particles come only from the single burst at the start; its 24 or 40 stay below the limit of
    // 64, which must grow with them.
    const bool food = name == "food";
    nlohmann::json ps = {{"type", "ParticleSystem"},
                         {"duration", 1.0},
                         {"looping", false},
                         {"playOnAwake", true},
                         {"rateOverTime", 0},
                         {"bursts", {{{"time", 0.0}, {"count", food ? 24 : 40}}}},
                         {"maxParticles", 64},
                         {"startLifetime", food ? 0.8 : 1.2},
                         {"startSpeed", food ? 0.6 : 1.4},
                         {"startSize", food ? 0.06 : 0.09},
                         {"startColor", food ? "#FFE57FFF" : "#80D8FFFF"},
                         {"colorOverLifetimeStart", "#FFFFFFFF"},
                         {"colorOverLifetimeEnd", "#FFFFFF00"},
                         {"sizeOverLifetimeStart", 1.0},
                         {"sizeOverLifetimeEnd", 0.2},
                         {"gravityModifier", food ? -0.02 : 0.15},
                         {"shape", food ? "Sphere" : "Cone"},
                         {"shapeAngle", 35},
                         {"shapeRadius", food ? 0.05 : 0.2},
                         {"simulateInWorldSpace", false},
                         {"additive", true},
                         {"randomSeed", food ? 11 : 29}};
    // A braced list can't be an operand of "?:", so both rotations name the json type. The turn of
    // -90 about x points the z axis upwards for the cone; the sphere needs no turn.
    nlohmann::json t = {
        {"name", name},
        {"transform", {{"rotation", food ? nlohmann::json{0, 0, 0} : nlohmann::json{-90, 0, 0}}}},
        {"components", {ps}}};
    return t.dump(2) + "\n";
}

// The prefix r goes in front of every path, so the same plan serves the full set and the separate
// run for the build's resources folder. New files must use it too.
void PlanBuiltins(Planner& p, const std::string& r) {
    for (const char* effect : {"food", "size"})
        p.Text(r + "prefabs/particle/" + effect + ".json", EffectTemplate(effect));
    // The frames of the jungle's leaf shadows (the scene's LightCookie names them).
    const std::vector<std::string> cookie = LeafCookieFrameNames();
    // The frame's position in the name list is also the number passed to LeafCookieFrame, so the
    // order of the names decides which frame a file holds.
    for (std::size_t i = 0; i < cookie.size(); ++i)
        p.Png(r + cookie[i] + ".png", [i] { return LeafCookieFrame(static_cast<int>(i)); });
    for (const auto& n : BuiltinPictureNames()) {
        p.Png(r + "atlas/" + n + ".png", [n] { return BuiltinPicture(n); });
        const glm::vec4 b = BuiltinPictureBorder(n);
        // The extra file is written only for pictures with a border; a border of zero on all four
        // sides means there is none to describe.
        if (b != glm::vec4(0))
            p.Text(r + "atlas/" + n + ".png.sprite.json",
                   nlohmann::json({{"border", {b.x, b.y, b.z, b.w}}}).dump() + "\n");
    }
    p.Music(r + "sounds/main_bg.ogg", "menu");
    // Paths are relative to the sounds folder and have no extension; the loop below adds both. A
    // new clip needs only a new line here.
    const std::pair<const char*, const char*> speech[] = {
        {"menu/orvella", "奥维拉科学百科"},
        {"menu/class", "课程"},
        {"menu/test", "挑战"},
        {"menu/ar", "AR魔法卡片"},
        {"menu/adv", "精彩活动"},
        {"menu/downloading", "正在下载，请稍等一下哦。"},
        {"menu/nextTime", "我们即将上线，再等等吧！"},
        {"other/letter", "小朋友，欢迎来到奥维拉科学百科，我们一起去探索奇妙的世界吧！"},
        {"other/noNet", "好像没有网络了，请检查下网络吧！"},
        {"other/parents", "请家长按顺序输入数字。"},
        {"other/rest", "小朋友，你已经看了二十分钟啦，让眼睛休息一下吧！"},
        {"quit", "再按一次返回键退出应用。"},
        {"game/tooQuick", "哎呀，你按得太快啦，让我喘口气吧！"},
        {"game/sizeIntro", "和小朋友比一比，看看谁更大吧。"},
        {"game/changeIntro", "一起来看看它是怎样一点一点长大的吧。"},
        {"game/feedIntro", "小朋友，选一样食物喂给它吃吧。"},
        {"game/feedTip", "等我停下来，再喂我吃东西吧。"},
        {"game/like", "真好吃，我最喜欢吃这个了！"},
        {"game/idlike", "我不喜欢吃这个。"},
        {"game/structure", "一起来看看它的身体结构吧。"},
        {"game/nationStory", "听故事的时间到啦。"},
        {"game/intro_bt", "介绍"},
        {"game/know_bt", "知识点"},
        {"game/anim_bt", "动起来"},
        {"game/food_bt", "喂食"},
        {"game/size_bt", "比大小"},
        {"game/change_bt", "成长变化"},
        {"game/story_bt", "讲故事"},
        {"game/relative_bt", "星球位置"},
        {"game/planet_bt", "星球大小"},
        {"game/structure_bt", "身体结构"},
        {"test/quit", "小朋友，你要退出挑战吗？"},
    };
    for (const auto& [path, text] : speech) p.Speech(r + "sounds/" + path + ".ogg", text);
    const std::pair<const char*, const char*> effects[] = {
        {"other/functionBt", "click"}, {"other/animChangeBt", "whoosh"},
        {"game/size_anim", "boing"},   {"test/next", "whoosh"},
        {"test/over", "fanfare"},      {"test/right", "chime_up"},
        {"test/wrong", "soft_buzz"}};
    for (const auto& [path, name] : effects) p.Effect(r + "sounds/" + path + ".ogg", name);
}

// Each sheet is a single job that renders its pictures one after another, so these jobs take
// longer than most and don't spread over the threads. They go through Png, so a draft replaces the
// whole sheet with the placeholder.
void PlanSheets(Planner& p) {
    // The app's own interface art on one page, for people to review the look.
    p.Png("builtin-sheet.png", [] {
        std::vector<SheetItem> items;
        for (const auto& n : BuiltinPictureNames()) items.push_back({n, BuiltinPicture(n)});
        return ContactSheet(items, 200, 10, "Orvella 界面图片");
    });
    p.Png("contact-sheet.png", [] {
        std::vector<SheetItem> items;
        for (const auto& c : Courses())
            for (const auto& m : c.models)
                items.push_back(
                    {c.chinese + " · " + m.chinese,
                     RenderModel(BuildEntryModel(c, m), 240, c.scene == "garden" ? 30.0f : 40.0f,
                                 c.scene == "garden" ? 35.0f : 15.0f)});
        const CourseEntry* animals = FindCourse("1");
        for (const auto& f : animals->foods)
            items.push_back(
                {"食物 · " + f.chinese, RenderModel(BuildFood(f.kind, f.id), 240, 30, 35)});
        items.push_back({"比大小 · 小朋友", RenderModel(BuildChildFigure(), 240)});
        items.push_back({"比大小 · 小手", RenderModel(BuildHandFigure(), 240, 30, 40)});
        // Cards are numbered from 0 in the order of the models, as PlanAr does for the same
        // course. The printed sheet further down counts in the same way, so its cards carry the
        // numbers of the target pictures; the three must stay in step.
        int i = 0;
        for (const auto& m : animals->models) {
            items.push_back(
                {"AR卡片 · " + m.chinese, ArCard(m, BuildEntryModel(*animals, m), i++)});
        }
        for (const auto& m : animals->models)
            items.push_back(
                {"涂色页 · " + m.chinese, ColouringPage(m, BuildEntryModel(*animals, m))});
        return ContactSheet(items, 260, 8, "Orvella 演示内容：模型与卡片");
    });
    p.Png("print/ar-cards.png", [] {
        const CourseEntry* animals = FindCourse("1");
        std::vector<Image> pages;
        int i = 0;
        for (const auto& m : animals->models)
            pages.push_back(ArCard(m, BuildEntryModel(*animals, m), i++));
        return PrintSheet(pages, "动物卡片：打印后用摄像头扫一扫");
    });
    p.Png("print/colouring-pages.png", [] {
        const CourseEntry* animals = FindCourse("1");
        std::vector<Image> pages;
        for (const auto& m : animals->models)
            pages.push_back(ColouringPage(m, BuildEntryModel(*animals, m)));
        return PrintSheet(pages, "神奇画画：涂好颜色后用摄像头扫一扫");
    });
}

}  // namespace

// Lists every course, including those for which PlanJobs plans no package; the BPutaway column
// tells whether a course is published. BookList stays empty.
std::string CourseTable() {
    std::string t = "Id,Name,Chinese,Intro,BookList,Functions,BPutaway,SupportVersion\n";
    for (const auto& c : Courses())
        t += c.id + "," + c.name + "," + c.chinese + "," + c.intro + ",," + c.functions + "," +
             (c.published ? "1" : "0") + "," + c.supportVersion + "\n";
    return t;
}

// Lists the disabled entries as well, with 0 in the Enable column, and PlanJobs plans packages for
// them too.
std::string ArTable() {
    std::string t = "ID,Name,Chinese,Type,Enable,SupportVersion\n";
    for (const auto& e : ArEntries())
        t += e.id + "," + e.name + "," + e.chinese + "," + std::to_string(e.type) + "," +
             (e.enabled ? "1" : "0") + "," + e.supportVersion + "\n";
    return t;
}

// Fixes only which files are made, not when: nothing is written until the result is passed to
// RunJobs. The tables are worked out here on the calling thread, and the models measured for them
// are built here too.
std::vector<Job> PlanJobs(const GeneratorOptions& options) {
    Planner p{options, {}};
    PlanMain(p);
    // Every published course has its package, also the one this app is too old to open.
    for (const auto& c : Courses())
        if (c.published && !c.models.empty()) PlanCourse(p, c);
    for (const auto& e : ArEntries()) PlanAr(p, e);
    PlanBuiltins(p, "resources/");
    if (options.pictures) PlanSheets(p);
    // A member of a local object isn't moved by a plain return, so without std::move the whole
    // list and its stored functions would be copied.
    return std::move(p.jobs);
}

// The paths have no "resources/" in front here, so a filter written for the full set doesn't match
// them.
std::vector<Job> PlanBuiltinJobs(const GeneratorOptions& options) {
    Planner p{options, {}};
    PlanBuiltins(p, "");
    return std::move(p.jobs);
}

// Runs the jobs on several threads and waits for them. No two jobs may share a path, as both files
// could be written at the same time, and the job functions must not change shared state without a
// lock. The result is true only if errors is empty at the end, so the caller has to pass in an
// empty list.
bool RunJobs(const std::vector<Job>& jobs, const GeneratorOptions& options,
             std::vector<std::string>& errors) {
    // The number of hardware threads may be reported as 0 when it isn't known, so at least two
    // threads are used.
    const int n = options.jobs > 0
                      ? options.jobs
                      : std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    std::mutex m;
    auto work = [&] {
        for (;;) {
            // Taking the number and counting up is one atomic step, so no job is run twice or left
            // out. A thread that finds the list used up leaves, including one started beyond the
            // number of jobs.
            const size_t i = next++;
            if (i >= jobs.size()) return;
            Bytes bytes;
            bool ok = false;
            try {
                ok = jobs[i].make(bytes);
            } catch (const std::exception& e) {
                // An exception that left the thread's function would end the whole program, so it
                // becomes an entry in the error list, and the thread goes on with the next job.
                // The lock is needed because the threads share that list.
                std::lock_guard<std::mutex> lock(m);
                errors.push_back(jobs[i].path + ": " + e.what());
                continue;
            }
            const fs::path path = fs::path(options.out) / jobs[i].path;
            // The calls that take ec report trouble through it and don't throw. A folder that
            // can't be made shows up again when the file fails to open, so ec needs no check of
            // its own.
            std::error_code ec;
            bool written = false;
            if (ok) {
                fs::create_directories(path.parent_path(), ec);
                std::ofstream f(path, std::ios::binary | std::ios::trunc);
                f.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
                // Closed before the state is read, because the last buffered bytes are written
                // only then; a full disk might otherwise go unnoticed.
                f.close();
                written = static_cast<bool>(f);
            }
            if (!written) {
                // No empty or cut-off file is left where a reader would take it for content
                // (a previous run's file of that name goes too).
                fs::remove(path, ec);
                std::lock_guard<std::mutex> lock(m);
                errors.push_back(jobs[i].path + ": could not be made");
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    // The threads finish in a different order from run to run; sorting gives the same failures in
    // the same order. No lock is needed here, as the threads have been joined.
    std::sort(errors.begin(), errors.end());
    return errors.empty();
}

}  // namespace orvella
