// Graphic: the base of everything a canvas draws (Image, RawImage, Text). A graphic builds its
// mesh in its rect's local space when it is dirty; each frame the canvas places it in draw order
// and the draw list turns it into screen-pixel vertices.
//
// Colour: the drawn colour is `color` × the tint selectables apply × the canvas-group alpha.
// Ray casts hit a graphic when raycastTarget is set, its object is active, and the point is
// inside its rect (and inside every mask above it).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/ui/RectMath.h"

namespace engine {

class Canvas;
class RectTransform;

// Vertices in the graphic's local rect space.
struct UiMeshVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    // False: the graphic's colour applies. True: the vertex keeps its own colour (rich-text
    // colour tags) and only takes the graphic's alpha.
    bool ownColor = false;
};

// One batch of a graphic's mesh with one texture (a text can use several atlas pages).
struct UiMeshPart {
    TexturePtr texture;
    bool bGlyphs = false;
    std::vector<UiMeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);
};

class Graphic : public Component {
    ORVELLA_COMPONENT(Graphic)

public:
    Graphic() = default;
    Graphic(const Graphic& other);

    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    const glm::vec4& Color() const { return color; }
    void SetColor(const glm::vec4& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

    // Selectables' colour transition; multiplies `color`.
    glm::vec4 tint{1.0f};

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;

    // The mesh, rebuilt when dirty.
    const std::vector<UiMeshPart>& Mesh();
    void SetVerticesDirty() { _bDirty = true; }
    bool IsDirty() const { return _bDirty; }

    // Whether a screen/world point (x, y) lies on the graphic (its rect, local space test).
    virtual bool RaycastHit(glm::vec2 worldPoint) const;

    // Draw order index of the last layout (higher draws later, on top); -1 when not drawn.
    int Depth() const { return _depth; }

    // The sizes layout groups ask for (-1: no preference).
    virtual float PreferredWidth() { return -1.0f; }
    virtual float PreferredHeight() { return -1.0f; }

    // Builds the mesh in local rect space; vertex colours multiply the graphic's colour.
    virtual void PopulateMesh(std::vector<UiMeshPart>& parts) = 0;
    // Subclasses whose public fields feed the mesh answer true when they changed since the last
    // build (checked before every use of the mesh).
    virtual bool ContentChanged() { return false; }

protected:
    void OnEnable() override { _bDirty = true; }

private:
    friend class Canvas;
    std::vector<UiMeshPart> _mesh;
    glm::vec2 _builtSize{-1.0f};
    float _builtScale = 0.0f;
    bool _bDirty = true;
    int _depth = -1;
};

}  // namespace engine
