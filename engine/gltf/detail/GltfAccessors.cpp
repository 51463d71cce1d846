/*
 * Turns glTF accessors into flat arrays of floats or unsigned integers. ReadFloats and ReadUInts
 * both go through readAccessor, which validates the accessor, asks viewSpan for a checked pointer
 * and stride, widens every component to double and then lays sparse values over the result. The
 * two public readers narrow those doubles and refuse values that do not fit their purpose.
 * Elements lie one after another in the output, so component c of element i is at i * components +
 * c. The model is only read, and no state is kept between calls.
 */
#include "engine/gltf/detail/GltfAccessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include <fmt/format.h>
#include "engine/gltf/detail/TinyGltfConfig.h"

#include "engine/gltf/GltfImport.h"

namespace engine::detail {

namespace {

// Counted in components, not elements: 4194304 values, which is 1048576 elements of a
// four-component type.
constexpr std::uint64_t SPARSE_ONLY_LIMIT = std::uint64_t{1} << 22;

// Bytes per component. Every other type code gives 0, which readAccessor treats as an unknown
// type.
int componentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// VEC4 and MAT2 both give 4, so a caller that allows 4 components accepts either one.
int componentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
        case TINYGLTF_TYPE_MAT2:
            return 4;
        case TINYGLTF_TYPE_MAT3:
            return 9;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

template <typename T>
double readAs(const unsigned char* p, bool bNormalized) {
    T v;
    // Copied rather than cast, since file data need not be aligned for T.
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::is_floating_point_v<T>) {
        return v;
    } else {
        constexpr double MAX = static_cast<double>(std::numeric_limits<T>::max());
        // Signed normalised values reach -1 at both the lowest and the next-lowest integer.
        return bNormalized ? std::max(v / MAX, -1.0) : static_cast<double>(v);
    }
}

// Picks the C++ type for a component code. The default is not reached from readAccessor, which
// refuses codes of size 0 first.
double readComponent(const unsigned char* p, int componentType, bool bNormalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return readAs<std::int8_t>(p, bNormalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return readAs<std::uint8_t>(p, bNormalized);
        case TINYGLTF_COMPONENT_TYPE_SHORT:
            return readAs<std::int16_t>(p, bNormalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return readAs<std::uint16_t>(p, bNormalized);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return readAs<std::uint32_t>(p, bNormalized);
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return readAs<float>(p, bNormalized);
        default:
            return 0.0;
    }
}

// A checked view of `count` elements of `elementSize` bytes, `stride` apart.
struct Span {
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
};

// Checks the whole chain from view index to buffer to byte range before forming a pointer.
// `offset` is relative to the view, and `defaultStride` applies when the view declares none. `out`
// is written only on success.
bool viewSpan(const tinygltf::Model& model, int viewIndex, std::uint64_t offset,
              std::uint64_t count, std::uint64_t elementSize, std::uint64_t defaultStride,
              Span& out, std::string& error) {
    if (viewIndex < 0 || static_cast<std::size_t>(viewIndex) >= model.bufferViews.size()) {
        error = fmt::format("buffer view {} does not exist", viewIndex);
        return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(viewIndex)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
        error = fmt::format("buffer {} does not exist", view.buffer);
        return false;
    }
    const std::vector<unsigned char>& data =
        model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::uint64_t viewStart = view.byteOffset;
    const std::uint64_t viewLength = view.byteLength;
    // The start is tested first, so the subtraction cannot wrap and a huge start plus length
    // cannot slip past as a small sum.
    if (viewStart > data.size() || viewLength > data.size() - viewStart) {
        error = fmt::format("buffer view {} lies outside its buffer", viewIndex);
        return false;
    }
    const std::uint64_t stride = view.byteStride > 0 ? view.byteStride : defaultStride;
    // A smaller stride would make elements overlap. It would also break the sparse reads in
    // readAccessor, which rely on the checked stride being no smaller than the element.
    if (stride < elementSize) {
        error = fmt::format("buffer view {} has a stride smaller than its elements", viewIndex);
        return false;
    }
    if (count > 0) {
        // The last element needs only its own bytes, not a full stride. Three 12-byte elements
        // with stride 16 from offset 0 end at 16 * 2 + 12 = 44, so a view of 44 bytes is enough.
        const std::uint64_t last = offset + stride * (count - 1) + elementSize;
        // The comparison of `last` with `offset` catches a sum that wrapped around.
        if (offset > viewLength || last > viewLength || last < offset) {
            error = fmt::format("accessor data runs past buffer view {}", viewIndex);
            return false;
        }
    }
    out.data = data.data() + viewStart + offset;
    out.stride = static_cast<std::size_t>(stride);
    return true;
}

// Reads into doubles (wide enough for every component type), sparse values applied.
bool readAccessor(const tinygltf::Model& model, int index, std::initializer_list<int> allowed,
                  std::vector<double>& out, int& gotComponents, std::string& error) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = fmt::format("accessor {} does not exist", index);
        return false;
    }
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    const int csize = componentSize(a.componentType);
    const int ccount = componentCount(a.type);
    if (csize == 0 || ccount == 0) {
        error = fmt::format("accessor {} has an unknown type", index);
        return false;
    }
    if (std::find(allowed.begin(), allowed.end(), ccount) == allowed.end()) {
        error = fmt::format("accessor {} has {} components per element", index, ccount);
        return false;
    }
    // Bounds the count before it enters any product or allocation below.
    if (a.count > MAX_GLTF_ELEMENTS) {
        error = fmt::format("accessor {} holds too many elements ({})", index, a.count);
        return false;
    }
    const std::uint64_t count = a.count;
    const std::uint64_t elementSize = static_cast<std::uint64_t>(csize) * ccount;
    gotComponents = ccount;
    // Memory is taken only for data that is really there: a buffer view must hold every element;
    // an accessor made of sparse values alone may not claim more than SPARSE_ONLY_LIMIT values.
    Span span;
    if (a.bufferView >= 0) {
        if (!viewSpan(model, a.bufferView, a.byteOffset, count, elementSize, elementSize, span,
                      error)) {
            return false;
        }
    } else if (count * static_cast<std::uint64_t>(ccount) > SPARSE_ONLY_LIMIT) {
        error = fmt::format("accessor {} claims too many values without data", index);
        return false;
    }
    // The zeros are the base values of an accessor without a buffer view; sparse entries then
    // replace some of them.
    out.assign(static_cast<std::size_t>(count * ccount), 0.0);
    if (a.bufferView >= 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* e = span.data + i * span.stride;
            for (int c = 0; c < ccount; ++c) {
                // Components within an element are read back to back, while `stride` only
                // separates elements.
                out[i * ccount + c] = readComponent(e + c * csize, a.componentType, a.normalized);
            }
        }
    } else if (!a.sparse.isSparse) {
        // Neither a buffer view nor sparse entries: this is an error even when the count is 0.
        error = fmt::format("accessor {} has no data", index);
        return false;
    }
    if (a.sparse.isSparse) {
        const auto& sp = a.sparse;
        // The sign is tested before the cast, since a negative count would turn into a huge
        // unsigned one.
        if (sp.count < 0 || static_cast<std::uint64_t>(sp.count) > count) {
            error = fmt::format("accessor {} has a bad sparse count", index);
            return false;
        }
        const int isize = componentSize(sp.indices.componentType);
        // Signed index types pass this test; a negative index is caught by the range check on each
        // entry.
        if (isize == 0 || sp.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            error = fmt::format("accessor {} has bad sparse indices", index);
            return false;
        }
        Span idx;
        Span val;
        const auto n = static_cast<std::uint64_t>(sp.count);
        // Both arrays hold `n` entries and are checked in full before either is read. The values
        // have the accessor's own component type and element size.
        if (!viewSpan(model, sp.indices.bufferView, sp.indices.byteOffset, n,
                      static_cast<std::uint64_t>(isize), static_cast<std::uint64_t>(isize), idx,
                      error) ||
            !viewSpan(model, sp.values.bufferView, sp.values.byteOffset, n, elementSize,
                      elementSize, val, error)) {
            return false;
        }
        // Sparse views are tightly packed whatever a stride says.
        idx.stride = static_cast<std::size_t>(isize);
        val.stride = static_cast<std::size_t>(elementSize);
        for (std::size_t i = 0; i < n; ++i) {
            const double target =
                readComponent(idx.data + i * idx.stride, sp.indices.componentType, false);
            // Each index is checked before it is used to write. The test is exact, as a double
            // holds every 32-bit integer without rounding.
            if (target < 0 || target >= static_cast<double>(count)) {
                error = fmt::format("accessor {} has a sparse index out of range", index);
                return false;
            }
            const auto t = static_cast<std::size_t>(target);
            // Replaces a whole element. With repeated indices the last entry wins.
            for (int c = 0; c < ccount; ++c) {
                out[t * ccount + c] = readComponent(val.data + i * val.stride + c * csize,
                                                    a.componentType, a.normalized);
            }
        }
    }
    return true;
}

}  // namespace

// Reports the count the accessor declares, without checking it against the limit or the data. A
// result of 0 is an existing but empty accessor, unlike -1.
long long AccessorCount(const tinygltf::Model& model, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        return -1;
    }
    return static_cast<long long>(model.accessors[static_cast<std::size_t>(index)].count);
}

// Integers that are not marked normalised come through at their own value, so 200 becomes 200.0.
// If a value is refused, `out` has its full size but is filled only up to that value.
bool ReadFloats(const tinygltf::Model& model, int index, std::initializer_list<int> allowed,
                std::vector<float>& out, int& gotComponents, std::string& error) {
    std::vector<double> wide;
    if (!readAccessor(model, index, allowed, wide, gotComponents, error)) {
        return false;
    }
    out.resize(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const float v = static_cast<float>(wide[i]);
        // NaN and infinity in float data are stopped here, so callers need not test for them.
        // Large 32-bit integers pass but may be rounded to the nearest float.
        if (!std::isfinite(v)) {
            error = fmt::format("accessor {} holds a value that is not a finite number", index);
            return false;
        }
        out[i] = v;
    }
    return true;
}

bool ReadUInts(const tinygltf::Model& model, int index, std::initializer_list<int> allowed,
               std::vector<std::uint32_t>& out, int& gotComponents, std::string& error) {
    // Tested ahead of the shared reader, which accepts floats. The bounds test guards this lookup
    // alone; a bad index falls through and is reported by readAccessor.
    if (index >= 0 && static_cast<std::size_t>(index) < model.accessors.size() &&
        model.accessors[static_cast<std::size_t>(index)].componentType ==
            TINYGLTF_COMPONENT_TYPE_FLOAT) {
        error = fmt::format("accessor {} holds floats where integers belong", index);
        return false;
    }
    std::vector<double> wide;
    if (!readAccessor(model, index, allowed, wide, gotComponents, error)) {
        return false;
    }
    out.resize(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Signed types can hold negative numbers, which no index or joint can be.
        if (wide[i] < 0.0) {
            error = fmt::format("accessor {} holds a negative index", index);
            return false;
        }
        out[i] = static_cast<std::uint32_t>(wide[i]);
    }
    return true;
}

}  // namespace engine::detail
