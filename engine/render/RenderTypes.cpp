/*
 * Compares vertex layouts and packs typed uniform values into one tagged struct. Each factory sets
 * the kind and fills only the part of the storage that kind uses; the name stays a view, so its
 * text must outlive the value.
 */
#include "engine/render/RenderTypes.h"

#include <cstring>

#include <glm/gtc/type_ptr.hpp>

namespace engine {

bool VertexLayout::operator==(const VertexLayout& other) const {
    if (stride != other.stride) {
        return false;
    }
    // Slots are compared by position, unused ones included, so the same attributes listed in
    // another order make a different layout.
    for (int i = 0; i < MAX_VERTEX_ATTRIBUTES; ++i) {
        const VertexAttribute& a = attributes[i];
        const VertexAttribute& b = other.attributes[i];
        if (a.semantic != b.semantic || a.type != b.type || a.components != b.components ||
            a.offset != b.offset) {
            return false;
        }
    }
    return true;
}

UniformValue UniformValue::Of(std::string_view name, float v) {
    UniformValue u{name, Kind::Float, {}};
    u.data[0] = v;
    return u;
}

UniformValue UniformValue::Of(std::string_view name, glm::vec2 v) {
    UniformValue u{name, Kind::Vec2, {}};
    std::memcpy(u.data, glm::value_ptr(v), sizeof(float) * 2);
    return u;
}

UniformValue UniformValue::Of(std::string_view name, glm::vec3 v) {
    UniformValue u{name, Kind::Vec3, {}};
    std::memcpy(u.data, glm::value_ptr(v), sizeof(float) * 3);
    return u;
}

UniformValue UniformValue::Of(std::string_view name, glm::vec4 v) {
    UniformValue u{name, Kind::Vec4, {}};
    std::memcpy(u.data, glm::value_ptr(v), sizeof(float) * 4);
    return u;
}

UniformValue UniformValue::Of(std::string_view name, const glm::mat4& v) {
    UniformValue u{name, Kind::Mat4, {}};
    // glm stores matrices column by column, and the 16 floats fill data exactly in that order.
    std::memcpy(u.data, glm::value_ptr(v), sizeof(float) * 16);
    return u;
}

UniformValue UniformValue::OfInt(std::string_view name, int v) {
    UniformValue u{name, Kind::Int, {}};
    // Integers travel in the float storage, which is exact up to 16777216 in magnitude.
    u.data[0] = static_cast<float>(v);
    return u;
}

UniformValue UniformValue::OfArray(std::string_view name, std::span<const glm::vec4> values) {
    UniformValue u{name, Kind::Vec4Array, {}};
    // Only the pointer is kept, so the vectors must stay alive and in place until the draw has
    // used them.
    u.array = values.data();
    u.count = static_cast<uint32_t>(values.size());
    return u;
}

}  // namespace engine
