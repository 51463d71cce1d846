/*
 * Keeps component types by name for each engine and turns object references in templates into
 * pointers and back. Modules go into one program-wide list, which Default() replays when an
 * engine's registry is first made; runModule keeps each name to one run per registry. On loading,
 * TemplateReader queues references and RunDeferred resolves them through ResolveObject; on saving,
 * TemplateWriter::RefTo builds the relative path that ResolveObject can walk.
 */
#include "engine/assets/ComponentRegistry.h"

#include <algorithm>
#include <utility>

#include "engine/core/EngineServices.h"

namespace engine {

const ComponentField* ComponentTypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

namespace {

struct Module {
    std::string name;
    ComponentRegistry::ModuleFn fn;
};

// The program's component modules: which code is linked in, the same for every engine; the
// types themselves live in each engine's registry.
std::vector<Module>& programModules() {
    // A function-local static is built on first use, so registrations from static initialisers in
    // other source files can rely on it.
    static std::vector<Module> modules;
    return modules;
}

}  // namespace

ComponentRegistry& ComponentRegistry::Default() {
    EngineServices& services = Services();
    if (ComponentRegistry* made = services.Find<ComponentRegistry>()) {
        return *made;
    }
    // Once the registry exists, a module that calls Default() gets it from the lookup above
    // instead of starting this replay again.
    ComponentRegistry& registry = services.Get<ComponentRegistry>();
    // A copy: a module's function may register further modules.
    const std::vector<Module> modules = programModules();
    for (const Module& m : modules) {
        registry.runModule(m.name, m.fn);
    }
    return registry;
}

void ComponentRegistry::RegisterModule(std::string_view name, ModuleFn fn) {
    std::vector<Module>& modules = programModules();
    if (std::none_of(modules.begin(), modules.end(),
                     [&](const Module& m) { return m.name == name; })) {
        modules.push_back({std::string(name), fn});
    }
    // If this call is what makes the registry, the replay has already run the module just listed,
    // and runModule then returns on its name.
    Default().runModule(name, fn);
}

void ComponentRegistry::runModule(std::string_view name, ModuleFn fn) {
    if (std::find(_modules.begin(), _modules.end(), name) != _modules.end()) {
        return;
    }
    // Recorded before the call, so a module that registers itself again from within fn does not
    // recurse.
    _modules.emplace_back(name);
    fn(*this);
}

ComponentTypeInfo& ComponentRegistry::add(std::string name) {
    for (auto& t : _types) {
        if (t->name == name) {
            // A repeated name gets a fresh entry in the same slot, with none of the old fields;
            // pointers Find returned for the old entry are no longer valid.
            t = std::make_unique<ComponentTypeInfo>();
            t->name = std::move(name);
            return *t;
        }
    }
    _types.push_back(std::make_unique<ComponentTypeInfo>());
    _types.back()->name = std::move(name);
    return *_types.back();
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : _types) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& t : _types) {
        names.push_back(t->name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Walks the path part by part. Empty parts and "." stay put, so "a//b" equals "a/b", "" gives
// `from` and "/" gives the root.
SceneObject* TemplateReader::ResolveObject(const SceneObject& from, std::string_view path) const {
    const SceneObject* at = &from;
    if (!path.empty() && path.front() == '/') {
        at = &_root;
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") {
            // Never above the template's root: references stay inside the template.
            if (at == &_root || at->Parent() == nullptr) {
                return nullptr;
            }
            at = at->Parent();
        } else if (!part.empty() && part != ".") {
            at = at->Find(part);
            if (at == nullptr) {
                return nullptr;
            }
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

void TemplateReader::RunDeferred() {
    // Deferred work may defer more; run until none is left.
    while (!_deferred.empty()) {
        // Moved out first, since a function that calls Defer() would otherwise grow the vector
        // being iterated.
        auto batch = std::move(_deferred);
        _deferred.clear();
        for (auto& fn : batch) {
            fn();
        }
    }
}

std::string TemplateReader::Where() const {
    return _current != nullptr ? _current->Path() : _root.Path();
}

// With root R holding A/B and C/D, going from B to D lists D, C, R in `down`, climbs B, A, R as
// "../..", then appends C and D: "../../C/D". A target equal to the current object gives "".
nlohmann::json TemplateWriter::RefTo(const SceneObject* target,
                                     std::string_view componentType) const {
    if (target == nullptr || _current == nullptr ||
        !(target == &_root || target->IsChildOf(_root))) {
        return nullptr;
    }
    // Climb from the current object to the common ancestor, then down to the target.
    std::vector<const SceneObject*> down;
    for (const SceneObject* t = target; t != nullptr; t = t->Parent()) {
        down.push_back(t);
        if (t == &_root) {
            break;
        }
    }
    std::string path;
    const SceneObject* up = _current;
    while (true) {
        auto it = std::find(down.begin(), down.end(), up);
        if (it != down.end()) {
            // The reverse iterator starts one entry before the common ancestor, whose own name
            // must stay out because the climb already reached it.
            for (auto r = std::make_reverse_iterator(it); r != down.rend(); ++r) {
                if (!path.empty()) {
                    path += '/';
                }
                path += (*r)->Name();
            }
            break;
        }
        // Reached without a match when the current object lies outside the tree being written.
        if (up == &_root || up->Parent() == nullptr) {
            return nullptr;
        }
        up = up->Parent();
        path += path.empty() ? ".." : "/..";
    }
    nlohmann::json j = {{"ref", path}};
    if (!componentType.empty()) {
        j["component"] = std::string(componentType);
    }
    return j;
}

}  // namespace engine
