/*
 * Maps the shader names and rendering modes that materials carry to a fixed set of surfaces, and
 * builds GPU programs for those surfaces from embedded source text. A static table holds one row
 * per surface, and the lookups, the program names and both loading paths read it. Sources are put
 * together by placing define lines first and then expanding includes recursively. Programs can be
 * compiled all at once or one by one on first request, and both ways end in the same helper, which
 * skips a program the renderer already has.
 */
#include "engine/render3d/ShaderLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render3d/detail/ShaderFiles.h"

namespace engine {

namespace {

constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 HALF_GREY{0.5f, 0.5f, 0.5f, 0.5f};
constexpr glm::vec4 TILING{1.0f, 1.0f, 0.0f, 0.0f};

constexpr SamplerSlot LIT_SAMPLERS[] = {
    {"_MainTex", FallbackTexture::White},      {"_MetallicGlossMap", FallbackTexture::White},
    {"_OcclusionMap", FallbackTexture::White}, {"_EmissionMap", FallbackTexture::White},
    {"_BumpMap", FallbackTexture::FlatNormal}, {"u_cookie", FallbackTexture::White}};
constexpr SamplerSlot MAIN_SAMPLER[] = {{"_MainTex", FallbackTexture::White}};
constexpr SamplerSlot EARTH_SAMPLERS[] = {{"_MainTex", FallbackTexture::White},
                                          {"_NightTex", FallbackTexture::Black}};
constexpr SamplerSlot FACE_SAMPLER[] = {{"_FaceTex", FallbackTexture::Grey}};
constexpr SamplerSlot PANORAMA_SAMPLER[] = {{"_MainTex", FallbackTexture::Grey}};
constexpr SamplerSlot PARTICLE_SAMPLER[] = {{"_MainTex", FallbackTexture::SoftDot}};

// Default uniform values, one list per surface, except that both sky surfaces share one. A uniform
// missing here gets no default from this table.
struct Defaults {
    std::vector<UniformValue> standard{
        UniformValue::Of("_Color", WHITE),
        UniformValue::Of("_Metallic", 0.0f),
        UniformValue::Of("_Glossiness", 0.5f),
        UniformValue::Of("_Cutoff", 0.0f),
        UniformValue::Of("_MainTex_ST", TILING),
        UniformValue::Of("_EmissionColor", glm::vec4(0.0f)),
        UniformValue::Of("_BumpScale", 1.0f),
    };
    std::vector<UniformValue> unlit{
        UniformValue::Of("_Color", WHITE),
        UniformValue::Of("_Cutoff", 0.0f),
        UniformValue::Of("_MainTex_ST", TILING),
    };
    std::vector<UniformValue> textureSample{
        UniformValue::Of("_Color", WHITE),
        UniformValue::Of("_Uvpoint1", glm::vec4(0.0f)),
        UniformValue::Of("_Uvpoint2", glm::vec4(0.0f)),
        UniformValue::Of("_Uvpoint3", glm::vec4(0.0f)),
        UniformValue::Of("_Uvpoint4", glm::vec4(0.0f)),
    };
    std::vector<UniformValue> nightEarth{
        UniformValue::Of("_Color", WHITE),
        UniformValue::Of("_MainTex_ST", TILING),
        UniformValue::Of("_LightPos", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)),
        UniformValue::Of("_LightDir", glm::vec4(0.0f)),
    };
    std::vector<UniformValue> sky{
        UniformValue::Of("_Tint", HALF_GREY),
        UniformValue::Of("_Exposure", 1.0f),
    };
    std::vector<UniformValue> particle{UniformValue::Of("_TintColor", WHITE)};
};

const Defaults& GetDefaults() {
    // Built on the first call and kept until exit, so the surface table can be made from it
    // whatever order static objects are initialised in.
    static const Defaults defaults;
    return defaults;
}

// Rows must stand in the order of the Surface enum, because GetSurfaceInfo indexes by enum value
// without looking at the row's own surface field. A row out of place would give one surface the
// files and defaults of another.
const std::array<SurfaceInfo, SURFACE_COUNT>& SurfaceTable() {
    static const std::array<SurfaceInfo, SURFACE_COUNT> table = [] {
        const Defaults& d = GetDefaults();
        return std::array<SurfaceInfo, SURFACE_COUNT>{{
            {Surface::Standard, "Standard", "Standard.vert", "Standard.frag", true, LIT_SAMPLERS,
             d.standard},
            {Surface::Unlit, "Unlit", "Standard.vert", "Unlit.frag", true, MAIN_SAMPLER, d.unlit},
            {Surface::TextureSample, "TextureSample", "TextureSample.vert", "TextureSample.frag",
             true, MAIN_SAMPLER, d.textureSample},
            {Surface::NightEarth, "NightEarth", "Standard.vert", "NightEarth.frag", true,
             EARTH_SAMPLERS, d.nightEarth},
            {Surface::SkyboxSided, "SkyboxSided", "Skybox.vert", "SkyboxSided.frag", false,
             FACE_SAMPLER, d.sky},
            {Surface::SkyboxPanoramic, "SkyboxPanoramic", "Skybox.vert", "SkyboxPanoramic.frag",
             false, PANORAMA_SAMPLER, d.sky},
            {Surface::Particle, "Particle", "Particle.vert", "Particle.frag", false,
             PARTICLE_SAMPLER, d.particle},
        }};
    }();
    return table;
}

struct NamedSurface {
    // Must be written in lower case: ChooseSurface lowers only the name it is given, so an entry
    // with a capital would never match.
    std::string_view name;
    Surface surface;
    // The starting blend mode. A high rendering mode can turn it to Alpha for Standard and
    // NightEarth, but a low one never turns Alpha back to Opaque.
    BlendMode blend;
};

// Shader names content uses, compared without case.
constexpr NamedSurface NAMED_SURFACES[] = {
    {"standard", Surface::Standard, BlendMode::Opaque},
    {"standard (specular setup)", Surface::Standard, BlendMode::Opaque},
    {"diffuse", Surface::Standard, BlendMode::Opaque},
    {"legacy shaders/diffuse", Surface::Standard, BlendMode::Opaque},
    {"mobile/diffuse", Surface::Standard, BlendMode::Opaque},
    {"transparent/diffuse", Surface::Standard, BlendMode::Alpha},
    {"legacy shaders/transparent/diffuse", Surface::Standard, BlendMode::Alpha},
    {"transparent", Surface::Standard, BlendMode::Alpha},
    {"unlit", Surface::Unlit, BlendMode::Opaque},
    {"unlit/texture", Surface::Unlit, BlendMode::Opaque},
    {"unlit/color", Surface::Unlit, BlendMode::Opaque},
    {"mobile/unlit (supports lightmap)", Surface::Unlit, BlendMode::Opaque},
    {"unlit/transparent", Surface::Unlit, BlendMode::Alpha},
    {"unlit/transparent cutout", Surface::Unlit, BlendMode::Opaque},
    {"sample/texturesample", Surface::TextureSample, BlendMode::Opaque},
    {"custom/nightearth", Surface::NightEarth, BlendMode::Opaque},
    {"nightearth", Surface::NightEarth, BlendMode::Opaque},
    {"skybox", Surface::SkyboxSided, BlendMode::Opaque},
    {"skybox/6 sided", Surface::SkyboxSided, BlendMode::Opaque},
    {"skybox/cubemap", Surface::SkyboxSided, BlendMode::Opaque},
    {"skybox/panoramic", Surface::SkyboxPanoramic, BlendMode::Opaque},
    {"particles/additive", Surface::Particle, BlendMode::Additive},
    {"legacy shaders/particles/additive", Surface::Particle, BlendMode::Additive},
    {"mobile/particles/additive", Surface::Particle, BlendMode::Additive},
    {"particles/alpha blended", Surface::Particle, BlendMode::Alpha},
    {"legacy shaders/particles/alpha blended", Surface::Particle, BlendMode::Alpha},
    {"mobile/particles/alpha blended", Surface::Particle, BlendMode::Alpha},
    {"particles/standard unlit", Surface::Particle, BlendMode::Alpha},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Linear search with an exact, case-sensitive match; returns null when no file has the name, and
// Expand turns that into a logged failure.
const detail::ShaderFile* FindFile(std::string_view name) {
    for (const detail::ShaderFile& file : detail::ShaderFiles3d()) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

// Appends `name` with its includes expanded; false when a file is missing.
bool Expand(std::string_view name, std::set<std::string, std::less<>>& seen, std::string& out) {
    // A file already expanded adds nothing and still counts as success, so an include shared by
    // two files appears once in the result.
    if (seen.contains(name)) {
        return true;
    }
    const detail::ShaderFile* file = FindFile(name);
    if (file == nullptr) {
        Log::Error("RENDER: 3D shader file '{}' does not exist", name);
        return false;
    }
    // Recorded before the body is read, so a cycle ends: if A includes B and B includes A, the
    // inner A returns at once.
    seen.emplace(name);
    std::string_view rest = file->text;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        // At the last line there may be no newline; rest then becomes empty and the loop ends. The
        // line still gets a newline on output, which keeps it from running into the text that
        // follows an include.
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string_view::npos && line.substr(start).starts_with("#include")) {
            const size_t open = line.find('"');
            // When no opening quote exists, close takes the same npos, so the one check below
            // covers both missing quotes. Searching from open + 1 would wrap round to position 0
            // instead.
            const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
            if (close == std::string_view::npos) {
                Log::Error("RENDER: bad include line in '{}': {}", name, line);
                return false;
            }
            // For the line #include "a.glsl", open is 9 and close is 16, so the name is the 6
            // characters from position 10. On failure, out keeps the partial text, and
            // ComposeShaderSource throws it away.
            if (!Expand(line.substr(open + 1, close - open - 1), seen, out)) {
                return false;
            }
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

}  // namespace

// The index is not range-checked, so surface must be a real enum value below SURFACE_COUNT.
const SurfaceInfo& GetSurfaceInfo(Surface surface) {
    return SurfaceTable()[static_cast<size_t>(surface)];
}

// The returned view points into a static array built once. Standard gives "3d/Standard" or,
// skinned, "3d/Standard+skin"; Particle is not skinnable and gives "3d/Particle" both times.
std::string_view ProgramName(Surface surface, bool skinned) {
    static const std::array<std::array<std::string, 2>, SURFACE_COUNT> names = [] {
        std::array<std::array<std::string, 2>, SURFACE_COUNT> out;
        for (const SurfaceInfo& info : SurfaceTable()) {
            out[static_cast<size_t>(info.surface)] = {fmt::format("3d/{}", info.name),
                                                      fmt::format("3d/{}+skin", info.name)};
        }
        return out;
    }();
    const bool variant = skinned && GetSurfaceInfo(surface).skinnable;
    return names[static_cast<size_t>(surface)][variant ? 1 : 0];
}

// Tries the exact table first, then looser matches on the lowered name, and falls back to an
// opaque Standard surface marked as not known.
SurfaceChoice ChooseSurface(std::string_view shaderName, float renderingMode) {
    const std::string lower = Lower(shaderName);
    for (const NamedSurface& named : NAMED_SURFACES) {
        if (named.name == lower) {
            SurfaceChoice choice{named.surface, named.blend, true};
            // Standard and the night-side surface blend in their fade and transparent modes.
            const bool blends =
                named.surface == Surface::Standard || named.surface == Surface::NightEarth;
            // The mode arrives as a float, so the threshold lies between whole values: 1 keeps the
            // table's blend mode, 2 and above selects Alpha.
            if (blends && renderingMode >= 1.5f) {
                choice.blend = BlendMode::Alpha;
            }
            return choice;
        }
    }
    // Families we know by their prefix or a word in the name.
    SurfaceChoice choice{Surface::Standard, BlendMode::Opaque, false};
    if (lower.starts_with("skybox/")) {
        choice = {Surface::SkyboxSided, BlendMode::Opaque, true};
    } else if (lower.find("particle") != std::string::npos) {
        // Matches "add" anywhere in the name: "Custom/Particle Add" becomes Additive,
        // "Custom/Particle Glow" becomes Alpha.
        const bool additive = lower.find("add") != std::string::npos;
        choice = {Surface::Particle, additive ? BlendMode::Additive : BlendMode::Alpha, true};
    } else if (lower.starts_with("unlit/")) {
        choice = {Surface::Unlit, BlendMode::Opaque, true};
    }
    // Runs after the family checks so it can refine them: "Unlit/Transparent Tinted" stays Unlit
    // but blends. Particles are left out because this would overwrite an Additive choice. An
    // otherwise unknown name counts as known here, so it draws as Standard without a warning.
    if (lower.find("transparent") != std::string::npos && choice.surface != Surface::Particle) {
        choice.blend = BlendMode::Alpha;
        choice.known = true;
    }
    if (choice.surface == Surface::Standard && renderingMode >= 1.5f) {
        choice.blend = BlendMode::Alpha;
    }
    if (!choice.known) {
        static std::mutex mutex;
        static std::set<std::string, std::less<>> warned;
        std::lock_guard lock(mutex);
        // Warns once per spelling, since the set stores the name as given and not lowered. The
        // mutex guards the set if several threads choose surfaces at once.
        if (warned.insert(std::string(shaderName)).second) {
            Log::Warn("RENDER: unknown shader '{}' draws as Standard", shaderName);
        }
    }
    return choice;
}

// Each define is passed without its directive, so "SKINNED 1" becomes "#define SKINNED 1". Defines
// come before all file text, so includes see them too.
std::optional<std::string> ComposeShaderSource(std::string_view file,
                                               std::span<const std::string> defines) {
    std::string out;
    for (const std::string& define : defines) {
        out += "#define ";
        out += define;
        out += '\n';
    }
    // A fresh set per call lets the vertex and the fragment source each receive their own copy of
    // a shared include.
    std::set<std::string, std::less<>> seen;
    if (!Expand(file, seen, out)) {
        return std::nullopt;
    }
    return out;
}

namespace {

// Compiles one program unless the renderer has it; false when it does not compile.
bool loadProgram(Renderer& renderer, const SurfaceInfo& info, bool skinned) {
    const std::string_view name = ProgramName(info.surface, skinned);
    if (renderer.HasShader(name)) {
        return true;
    }
    // The limits come from the C++ constants, so shader text using these names follows any change
    // to them.
    std::vector<std::string> defines{fmt::format("MAX_JOINTS {}", MAX_GPU_JOINTS),
                                     fmt::format("MAX_LIGHTS {}", MAX_LIGHTS)};
    // Callers must pass skinned only for a skinnable surface. Otherwise ProgramName gives the
    // plain name while the source is built with SKINNED, and the skinned build would be stored
    // under the unskinned name.
    if (skinned) {
        defines.emplace_back("SKINNED 1");
    }
    const auto vs = ComposeShaderSource(info.vertexFile, defines);
    const auto fs = ComposeShaderSource(info.fragmentFile, defines);
    return vs && fs && renderer.LoadShader(name, *vs, *fs);
}

}  // namespace

bool LoadShaders3d(Renderer& renderer) {
    bool ok = true;
    for (const SurfaceInfo& info : SurfaceTable()) {
        for (bool skinned : {false, true}) {
            if (skinned && !info.skinnable) {
                continue;
            }
            // The load stands left of && so that it still runs after an earlier failure; swapped,
            // the first failure would skip every later program.
            ok = loadProgram(renderer, info, skinned) && ok;
        }
    }
    return ok;
}

std::string_view ShaderPrograms3d::Get(Surface surface, bool skinned) {
    const SurfaceInfo& info = GetSurfaceInfo(surface);
    const std::string_view name = ProgramName(surface, skinned);
    // Program names are static text, so the view outlives this object. A surface without a
    // skinned variant names its one program either way.
    if (_tried.insert(name).second) {
        // The name was recorded before this call, so a program that fails to compile is not tried
        // again by this object on every draw. The result is ignored and the name is returned
        // either way.
        loadProgram(_renderer, info, skinned && info.skinnable);
    }
    return name;
}

}  // namespace engine
