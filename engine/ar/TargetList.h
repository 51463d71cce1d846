// TargetList: the list of printed pictures an AR entry tracks — our own JSON format, the file
// "targets.json" beside its pictures (docs/ar-targets.md describes it and keeps its change log):
//
//     { "images": [ { "name": "1", "image": "card_1.png", "size": [2.5, 1.66] }, … ] }
//
// name    the target's key (the app shows the model of that id on it): unique, 1–128 bytes
// image   the picture's file, relative to the list's folder, inside it ("a/b.png", no "..")
// size    width and height of the printed picture in world units, positive
//
// The reader takes outside input: it refuses what is not this shape (listing every problem,
// with the entry's position) and never throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::ar {

struct TargetSpec {
    std::string name;
    std::string image;  // as written in the list
    float width = 0.0f;
    float height = 0.0f;
};

struct TargetList {
    std::vector<TargetSpec> targets;    // the valid entries, in file order
    std::vector<std::string> problems;  // empty when the whole list is valid
    bool Ok() const { return problems.empty(); }
};

// Reads the text of a list. Invalid entries are left out and named in `problems`.
TargetList ParseTargetList(std::string_view text);

// Reads the file; a missing or unreadable file is one problem.
TargetList LoadTargetList(const std::string& path);

// The folder of a list's path ("ar/dino/recdata/targets.json" → "ar/dino/recdata").
std::string TargetListFolder(const std::string& listPath);

// Whether `image` is a relative path that stays inside the list's folder.
bool IsSafeImagePath(std::string_view image);

}  // namespace engine::ar
