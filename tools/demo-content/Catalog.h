// The demo content set as data: courses, their models with texts for children, foods, growth
// stages, planet shows, quiz questions and AR entries. Everything the generator writes comes from
// here, so the texts can be reviewed in one place.
#pragma once

#include <string>
#include <vector>

namespace orvella {

struct KnowledgePoint {
    std::string title;
    std::string text;
};

struct PlanetShow {
    std::string type;                  // "0" smaller bodies, "1" bigger bodies, "2" marker close-up
    std::string satelliteOf;           // "0", or the model id of the planet a moon belongs to
    std::vector<std::string> compare;  // model ids of the comparison bodies
    float c0 = 1, c1 = 1;              // orthographic sizes of the two comparison steps
    float t0 = 1.5f, t1 = 6;           // first zoom length and start of the second comparison
    float idleSize = 1;                // orthographic size of the idle view
    float orbitDistance = 10;          // camera distance in the relation view
    std::string sunDays, selfDays;     // orbital and rotation periods in Earth days
    std::string interText, sizeText;   // narration of the relation view and of the size show
};

struct ModelEntry {
    std::string id;
    std::string kind;  // figure builder kind
    std::string chinese;
    std::string pinyin;  // tone numbers joined by "|"
    std::string intro;
    std::vector<KnowledgePoint> knowledge;
    std::string story;      // read by the story function
    std::string structure;  // spoken line of the structure picture, and the parts it labels
    std::vector<std::string> parts;
    std::vector<std::string> likes;  // food ids
    std::string sizeAnim = "1";
    std::vector<std::string> stages;      // growth stage variant codes
    std::vector<std::string> stageTexts;  // a sentence per stage, for the stage pictures
    bool audioEffect = false;
    std::string effect;  // synthesised effect: "roar", "trumpet"
    int animCount = 3;
    float scale = 1.0f;
    PlanetShow planet;
};

struct FoodEntry {
    std::string id, kind, chinese;
};

struct Question {
    std::string id, title;
    std::vector<std::string> options;  // A, B, C
    std::string right;                 // "A", "B" or "C"
    std::string picture;               // "<model id>_<knowledge page>"
};

struct CourseEntry {
    std::string id, name, chinese, intro, functions;
    bool published = true;
    std::string supportVersion = "0.1.0";
    std::string scene;           // background scene kind
    std::string sizeFigure;      // "child" or "hand"
    unsigned colour = 0x4FC3F7;  // card colour
    std::vector<ModelEntry> models;
    std::vector<FoodEntry> foods;
    std::vector<Question> questions;
    bool HasFunction(const std::string& code) const;
};

struct ArEntry {
    std::string id, name, chinese;
    int type = 1;
    bool enabled = true;
    std::string supportVersion = "0.1.0";
    std::string course;  // id of the course whose models it shows
};

const std::vector<CourseEntry>& Courses();
const std::vector<ArEntry>& ArEntries();
const CourseEntry* FindCourse(const std::string& id);

}  // namespace orvella
