// ComponentRegistry: component types by name, with the fields templates may set, so that a
// template can say {"type": "Image", "color": "#FF0000FF"} and a saved tree can be written back.
//
// Default() is the active engine's registry (one per engine, EngineServices.h). A module's types
// join every engine's registry through RegisterModule: the module's registration function is
// added to the program's list once and runs on each engine's registry, so a new engine (a new
// test) starts with every module's types and nothing else — a stand-in a test registered under
// a module's name is gone with the test's engine.
//
// Registering one type (a second registration of a name replaces the first):
//
//     auto& r = engine::ComponentRegistry::Default();
//     r.Register<MyPanel>()                       // name from ORVELLA_COMPONENT(MyPanel)
//         .Field("speed", &MyPanel::speed)         // public member of a JSON-able type
//         .Property("title", &MyPanel::Title, &MyPanel::SetTitle)
//         .Reference("target", &MyPanel::target)   // Ref<SceneObject> or Ref<SomeComponent>
//         .Custom("items", readFn, writeFn);       // anything else
//
// Modules register their own types in one function called at start-up (the UI module's
// RegisterUiComponents(), the app's own), because static initialisers in static libraries are
// dropped by the linker. ORVELLA_REGISTER_COMPONENTS(fn) runs fn at start-up for code linked
// straight into an executable.
//
// Transforms: a type registered with AsTransform() replaces the object's transform instead of
// being added (RectTransform); the template key "rect" uses the type named "RectTransform".
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/TemplateJson.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class TemplateReader;
class TemplateWriter;

struct ComponentField {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, TemplateReader&)> read;
    // Null for fields that are only read.
    std::function<nlohmann::json(const Component&, TemplateWriter&)> write;
};

struct ComponentTypeInfo {
    std::string name;
    std::function<Component*(SceneObject&)> create;
    bool bTransform = false;
    std::vector<ComponentField> fields;
    const ComponentField* FindField(std::string_view fieldName) const;
};

// Object and component references inside a template: {"ref": "a/b"} relative to the object that
// holds the component ("" itself, ".." its parent, a leading "/" the template root), with
// "component": "TypeName" for a component on that object. Resolved after the whole tree exists.
class TemplateReader {
public:
    explicit TemplateReader(SceneObject& root) : _root(root) {}
    SceneObject& Root() const { return _root; }
    SceneObject* Current() const { return _current; }
    void SetCurrent(SceneObject* o) { _current = o; }

    SceneObject* ResolveObject(const SceneObject& from, std::string_view path) const;
    // Runs after every object and component of the template exists.
    void Defer(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }
    void RunDeferred();
    // For warnings: "MenuPanel/bg".
    std::string Where() const;

private:
    SceneObject& _root;
    SceneObject* _current = nullptr;
    std::vector<std::function<void()>> _deferred;
};

class TemplateWriter {
public:
    explicit TemplateWriter(const SceneObject& root) : _root(root) {}
    const SceneObject& Root() const { return _root; }
    const SceneObject* Current() const { return _current; }
    void SetCurrent(const SceneObject* o) { _current = o; }
    // The relative path from the current object to `target`, or null JSON when the target is
    // outside the tree being written.
    nlohmann::json RefTo(const SceneObject* target, std::string_view componentType = {}) const;

private:
    const SceneObject& _root;
    const SceneObject* _current = nullptr;
};

template <typename T>
class ComponentTypeBuilder;

class ComponentRegistry {
public:
    using ModuleFn = void (*)(ComponentRegistry&);

    // The active engine's registry, with the types of every module registered so far.
    static ComponentRegistry& Default();
    // Adds `fn` to the modules every engine's registry holds (once per name) and runs it on the
    // active engine's registry unless it ran there already.
    static void RegisterModule(std::string_view name, ModuleFn fn);

    template <typename T>
    ComponentTypeBuilder<T> Register(std::string_view name = T::kTypeName);

    const ComponentTypeInfo* Find(std::string_view name) const;
    std::vector<std::string> TypeNames() const;

private:
    template <typename T>
    friend class ComponentTypeBuilder;
    ComponentTypeInfo& add(std::string name);
    void runModule(std::string_view name, ModuleFn fn);
    std::vector<std::unique_ptr<ComponentTypeInfo>> _types;
    std::vector<std::string> _modules;  // the modules whose functions ran on this registry
};

template <typename T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentTypeInfo& info) : _info(info) {}

    // The type replaces the object's Transform (ReplaceTransform) instead of being added.
    ComponentTypeBuilder& AsTransform() {
        if constexpr (std::is_base_of_v<Transform, T>) {
            _info.bTransform = true;
            _info.create = [](SceneObject& o) -> Component* {
                if (auto* existing = dynamic_cast<T*>(&o.GetTransform())) {
                    return existing;
                }
                return &o.ReplaceTransform<T>();
            };
        }
        return *this;
    }

    template <typename M, typename C>
    ComponentTypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        return Custom(
            std::move(name),
            [member](T& c, const nlohmann::json& j, TemplateReader&) {
                return FromJson(j, c.*member);
            },
            [member](const T& c, TemplateWriter&) { return ToJson(c.*member); });
    }

    template <typename G, typename S>
    ComponentTypeBuilder& Property(std::string name, G getter, S setter) {
        return Custom(
            std::move(name),
            [setter](T& c, const nlohmann::json& j, TemplateReader&) {
                std::decay_t<decltype((std::declval<const T&>().*getter)())> v{};
                if (!FromJson(j, v)) {
                    return false;
                }
                (c.*setter)(v);
                return true;
            },
            [getter](const T& c, TemplateWriter&) { return ToJson((c.*getter)()); });
    }

    // An enum field written by name: {{"Simple", Type::Simple}, …}; the number of a listed
    // value is accepted too (others are refused, so content cannot make a value the code does
    // not know).
    template <typename E, typename C>
    ComponentTypeBuilder& Enum(std::string name, E C::*member,
                               std::vector<std::pair<std::string, E>> names) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        return Custom(
            std::move(name),
            [member, names](T& c, const nlohmann::json& j, TemplateReader&) {
                int number = 0;
                if (j.is_number_integer() && FromJson(j, number)) {
                    for (const auto& [n, v] : names) {
                        if (static_cast<int>(v) == number) {
                            c.*member = v;
                            return true;
                        }
                    }
                    return false;
                }
                if (j.is_string()) {
                    for (const auto& [n, v] : names) {
                        if (n == j.get<std::string>()) {
                            c.*member = v;
                            return true;
                        }
                    }
                }
                return false;
            },
            [member, names](const T& c, TemplateWriter&) -> nlohmann::json {
                for (const auto& [n, v] : names) {
                    if (v == c.*member) {
                        return n;
                    }
                }
                return static_cast<int>(c.*member);
            });
    }

    // Ref<SceneObject> or Ref<SomeComponent> members, written as {"ref": path}.
    template <typename U, typename C>
    ComponentTypeBuilder& Reference(std::string name, Ref<U> C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        return Custom(
            std::move(name),
            [member](T& c, const nlohmann::json& j, TemplateReader& reader) {
                if (j.is_null()) {
                    c.*member = nullptr;
                    return true;
                }
                if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
                    return false;
                }
                const std::string path = j["ref"].get<std::string>();
                T* target = &c;
                reader.Defer([target, member, path, &reader] {
                    SceneObject* o = reader.ResolveObject(target->GetSceneObject(), path);
                    if constexpr (std::is_same_v<U, SceneObject>) {
                        target->*member = o;
                    } else {
                        target->*member = o != nullptr ? o->GetComponent<U>() : nullptr;
                    }
                    if (!(target->*member)) {
                        Log::Warn("TEMPLATE: reference \"{}\" from {} not found", path,
                                  target->GetSceneObject().Path());
                    }
                });
                return true;
            },
            [member](const T& c, TemplateWriter& writer) -> nlohmann::json {
                U* target = (c.*member).Get();
                if (target == nullptr) {
                    return nullptr;
                }
                if constexpr (std::is_same_v<U, SceneObject>) {
                    return writer.RefTo(target);
                } else {
                    return writer.RefTo(&target->GetSceneObject(), target->TypeName());
                }
            });
    }

    ComponentTypeBuilder& Custom(
        std::string name, std::function<bool(T&, const nlohmann::json&, TemplateReader&)> read,
        std::function<nlohmann::json(const T&, TemplateWriter&)> write) {
        ComponentField f;
        f.name = std::move(name);
        f.read = [read = std::move(read)](Component& c, const nlohmann::json& j,
                                          TemplateReader& r) {
            auto* t = dynamic_cast<T*>(&c);
            return t != nullptr && read(*t, j, r);
        };
        if (write) {
            f.write = [write = std::move(write)](const Component& c, TemplateWriter& w) {
                auto* t = dynamic_cast<const T*>(&c);
                return t != nullptr ? write(*t, w) : nlohmann::json();
            };
        }
        for (auto& existing : _info.fields) {
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        }
        _info.fields.push_back(std::move(f));
        return *this;
    }

private:
    ComponentTypeInfo& _info;
};

template <typename T>
ComponentTypeBuilder<T> ComponentRegistry::Register(std::string_view name) {
    ComponentTypeInfo& info = add(std::string(name));
    if constexpr (!std::is_base_of_v<Transform, T>) {
        info.create = [](SceneObject& o) -> Component* { return o.AddComponent<T>(); };
    }
    ComponentTypeBuilder<T> builder(info);
    if constexpr (std::is_base_of_v<Transform, T>) {
        builder.AsTransform();
    }
    return builder;
}

namespace detail {
struct ComponentRegistration {
    ComponentRegistration(const char* name, ComponentRegistry::ModuleFn fn) {
        ComponentRegistry::RegisterModule(name, fn);
    }
};
}  // namespace detail

#define ORVELLA_REGISTER_COMPONENTS_CAT2(a, b) a##b
#define ORVELLA_REGISTER_COMPONENTS_CAT(a, b) ORVELLA_REGISTER_COMPONENTS_CAT2(a, b)
// Runs `fn(ComponentRegistry&)` at start-up (only reliable in code linked into an executable).
#define ORVELLA_REGISTER_COMPONENTS(fn)                                             \
    static ::engine::detail::ComponentRegistration ORVELLA_REGISTER_COMPONENTS_CAT( \
        _orvellaComponentRegistration, __LINE__)(#fn, fn)

}  // namespace engine
