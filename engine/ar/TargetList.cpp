/*
 * Turns the text of a target list into checked entries plus a list of problems. LoadTargetList()
 * reads the file and hands it to ParseTargetList(), which first refuses the whole text for its
 * size, nesting, syntax or shape, then checks the entries one at a time. A bad entry costs only
 * itself: it adds one problem and the loop moves on, so a caller can get targets and problems
 * together.
 */
#include "engine/ar/TargetList.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine::ar {

namespace {

constexpr std::size_t MAX_NAME = 128;
constexpr std::size_t MAX_TARGETS = 1000;
constexpr std::size_t MAX_TEXT = 1 << 20;
// A valid list needs four levels (object, images array, entry, size array), so 16 leaves room for
// nested values under extra keys, which the reader ignores.
constexpr int MAX_DEPTH = 16;
constexpr double MAX_SIZE = 1000.0;

// Deep nesting is no list of ours; refusing it before parsing keeps the parser's and the
// destructor's recursion bounded on hostile files.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool bInString = false, bEscaped = false;
    for (char c : text) {
        // Brackets inside a string are text, so a name such as "[[[" adds no depth. The escape
        // flag keeps an escaped quote from ending the string early, and lasts for one character
        // only.
        if (bInString) {
            if (bEscaped)
                bEscaped = false;
            else if (c == '\\')
                bEscaped = true;
            else if (c == '"')
                bInString = false;
            continue;
        }
        if (c == '"')
            bInString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool ReadSize(const nlohmann::json& size, float& width, float& height) {
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number())
        return false;
    const double w = size[0].get<double>(), h = size[1].get<double>();
    // Checked as double, before narrowing to float. `width` and `height` are written only once
    // both pass, so a refused size leaves them as they were.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0 || h <= 0.0 || w > MAX_SIZE ||
        h > MAX_SIZE)
        return false;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

}  // namespace

bool IsSafeImagePath(std::string_view image) {
    if (image.empty() || image.size() > 1024 || image.front() == '/' ||
        image.find('\\') != std::string_view::npos || image.find('\0') != std::string_view::npos ||
        image.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // `<=` makes a trailing slash show up as an empty last part: for "a/" the second round starts
    // at 2, the length, and refuses. For "a/b.png" the parts are "a" and "b.png", then start is 8,
    // past the length 7, and the loop ends.
    while (start <= image.size()) {
        const std::size_t end = std::min(image.find('/', start), image.size());
        const std::string_view part = image.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

TargetList ParseTargetList(std::string_view text) {
    TargetList list;
    if (text.size() > MAX_TEXT) {
        list.problems.push_back("the list is larger than 1 MB");
        return list;
    }
    if (!NestingWithin(text, MAX_DEPTH)) {
        list.problems.push_back("the list is nested too deeply");
        return list;
    }
    // The `false` turns parse exceptions off; a syntax error comes back as a discarded value
    // instead.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        list.problems.push_back("not JSON");
        return list;
    }
    const auto images = json.is_object() ? json.find("images") : json.end();
    if (!json.is_object() || images == json.end() || !images->is_array()) {
        list.problems.push_back("no \"images\" array");
        return list;
    }
    if (images->size() > MAX_TARGETS) {
        list.problems.push_back("more than 1000 targets");
        return list;
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < images->size(); ++i) {
        const nlohmann::json& entry = (*images)[i];
        const std::string where = "target " + std::to_string(i + 1);
        if (!entry.is_object()) {
            list.problems.push_back(where + ": not an object");
            continue;
        }
        TargetSpec spec;
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string() ||
            name->get_ref<const std::string&>().empty() ||
            name->get_ref<const std::string&>().size() > MAX_NAME) {
            list.problems.push_back(where + ": \"name\" must be a text of 1 to 128 bytes");
            continue;
        }
        spec.name = name->get<std::string>();
        const std::string named = where + " (" + spec.name + ")";
        // The name is claimed before image and size are checked, so a later entry with the same
        // name is refused even when the first one fails below.
        if (!names.insert(spec.name).second) {
            list.problems.push_back(named + ": the name is used twice");
            continue;
        }
        const auto image = entry.find("image");
        if (image == entry.end() || !image->is_string() ||
            !IsSafeImagePath(image->get_ref<const std::string&>())) {
            list.problems.push_back(named +
                                    ": \"image\" must be a picture file inside the list's folder");
            continue;
        }
        spec.image = image->get<std::string>();
        const auto size = entry.find("size");
        if (size == entry.end() || !ReadSize(*size, spec.width, spec.height)) {
            list.problems.push_back(named + ": \"size\" must be [width, height], both positive");
            continue;
        }
        list.targets.push_back(std::move(spec));
    }
    return list;
}

TargetList LoadTargetList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        TargetList list;
        list.problems.push_back("cannot read " + path);
        return list;
    }
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and fails, yet gcount() still counts its bytes, hence
    // the second condition.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Keeps a huge file from filling memory. The text is already over the limit here, so
        // ParseTargetList() still refuses it for its size.
        if (text.size() > MAX_TEXT) break;
    }
    return ParseTargetList(text);
}

std::string TargetListFolder(const std::string& listPath) {
    return std::filesystem::path(listPath).parent_path().string();
}

}  // namespace engine::ar
