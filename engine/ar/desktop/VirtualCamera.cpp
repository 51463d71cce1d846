/*
 * Renders a small 3D scene, picture cards lying on a wooden table, and hands the result out as
 * camera frames together with where each card truly appears. BuildScene makes the scene once; for
 * each frame DrawFrame poses the camera, renders, reads the pixels back, computes the truth and
 * adds blur and noise. Frames are drawn by the app through RenderWith or, as long as that has not
 * been called, by Grab in an offscreen GL context. _frameIndex serves as the clock: it sets pose,
 * timestamp and noise, and moves on by one per frame handed out.
 */
#include "engine/ar/desktop/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/desktop/OffscreenGl.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/GlRenderer.h"
#include "engine/render3d/SceneRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"

namespace engine::ar {

namespace {

constexpr float TABLE_SIZE = 40.0f;
constexpr float TABLE_TILE = 4.0f;   // world units one repeat of the table's grain covers
constexpr float CARD_LIFT = 0.002f;  // above the table, clear of depth fighting

// A flat rectangle in the XZ plane facing +Y, v = 1 along the +Z edge (a picture's top).
std::shared_ptr<Mesh> FlatRectangle(float width, float depth, const std::string& name) {
    auto mesh = std::make_shared<Mesh>(name);
    const float x = 0.5f * width;
    const float z = 0.5f * depth;
    mesh->SetPositions({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}});
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    mesh->SetUv0({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Counter-clockwise seen from above, the side that faces the camera.
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    return mesh;
}

// Mixes the lattice coordinates and the seed into spread-out bits. Unsigned arithmetic wraps by
// definition, so the same input gives the same value each time.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth noise from 0 to 1: hashed values at the four whole-number corners around the point,
// blended with eased weights. Corners wrap at period, negative ones too (with period 4, 4 becomes
// 0 and -1 becomes 3), so the pattern repeats without a seam when the caller's range spans whole
// periods.
float ValueNoise(float x, float y, std::uint32_t seed, int period) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int ix, int iy) {
        const auto px = static_cast<std::uint32_t>(((ix % period) + period) % period);
        const auto py = static_cast<std::uint32_t>(((iy % period) + period) % period);
        return (Hash(px, py, seed) & 0xFFFF) / 65535.0f;
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// A wooden table top: grain lines bent by low noise, with fine speckle, tiling seamlessly. A
// table with texture, not a plain colour, so the tracker's false detections get a fair chance.
TexturePtr TableTexture(std::uint32_t seed) {
    constexpr int SIZE = 512;
    auto texture = std::make_shared<Texture>(SIZE, SIZE);
    auto pixels = texture->MutablePixels();
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float u = static_cast<float>(x) / SIZE, v = static_cast<float>(y) / SIZE;
            // The scale equals the period (4 here, 64 below) and the grain runs 24 whole cycles,
            // so opposite edges of the texture meet.
            const float warp = ValueNoise(u * 4, v * 4, seed, 4) * 3.0f;
            const float grain = 0.5f + 0.5f * std::sin((v * 24.0f + warp) * 6.2831853f);
            const float fine = ValueNoise(u * 64, v * 64, seed + 1, 64);
            // Runs from 0.75 to 1, so red stays between 112 and 150.
            const float shade = 0.75f + 0.15f * grain + 0.1f * fine;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * SIZE + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(150.0f * shade, 0.0f, 255.0f));
            p[1] = static_cast<std::uint8_t>(std::clamp(105.0f * shade, 0.0f, 255.0f));
            p[2] = static_cast<std::uint8_t>(std::clamp(70.0f * shade, 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    texture->MarkDirty();
    return texture;
}

}  // namespace

VirtualCamera::VirtualCamera(VirtualCameraOptions options) : _options(std::move(options)) {
    _options.width = std::max(_options.width, 16);
    _options.height = std::max(_options.height, 16);
    // A divisor in PoseForFrame, Grab and PostProcess, so it must be positive.
    if (_options.framesPerSecond <= 0.0) _options.framesPerSecond = 30.0;
    // PoseForFrame searches the path by time and PathDuration reads its last shot, so both need it
    // sorted.
    std::sort(_options.path.begin(), _options.path.end(),
              [](const VirtualShot& a, const VirtualShot& b) { return a.time < b.time; });
    BuildScene();
}

VirtualCamera::~VirtualCamera() {
    // The GPU copies belong to the renderer that made them; drop them while it still exists.
    _sceneRenderer.reset();
    _scene.reset();
    if (_ownGl) _ownGl->MakeCurrent();
    _ownGl.reset();
}

void VirtualCamera::BuildScene() {
    _scene = std::make_unique<Scene>();
    SceneObject* table = _scene->CreateObject("Table");
    auto tableMaterial = std::make_shared<Material>();
    tableMaterial->SetShader(std::string(SHADER_STANDARD));
    tableMaterial->SetMainTexture(TableTexture(_options.seed));
    // 40 / 4 = 10 repeats of the grain along each side.
    tableMaterial->SetTextureScale("_MainTex", glm::vec2(TABLE_SIZE / TABLE_TILE));
    tableMaterial->SetFloat("_Metallic", 0.0f);
    table->AddComponent<MeshRenderer>(FlatRectangle(TABLE_SIZE, TABLE_SIZE, "Table"))
        ->SetSharedMaterial(tableMaterial);
    // Kept so that PoseForFrame can tint the table and the cards with the shot's light.
    _materials.push_back(tableMaterial);

    for (const VirtualCard& card : _options.cards) {
        SceneObject* object = _scene->CreateObject(card.name.empty() ? "Card" : card.name);
        auto material = std::make_shared<Material>();
        material->SetShader(std::string(SHADER_STANDARD));
        if (card.picture) material->SetMainTexture(card.picture);
        material->SetFloat("_Metallic", 0.0f);
        object->AddComponent<MeshRenderer>(FlatRectangle(card.width, card.height, "Card"))
            ->SetSharedMaterial(material);
        _materials.push_back(material);
        // Pushed in the order of _options.cards: the placement loop below and ComputeTruth use one
        // index for both lists.
        _cardObjects.push_back(object);
    }
    for (std::size_t i = 0; i < _options.cards.size(); ++i)
        SetCardPlacement(i, _options.cards[i].position, _options.cards[i].yawDegrees);

    SceneObject* sun = _scene->CreateObject("Light");
    // From above and a little behind the viewer, as a ceiling lamp is.
    sun->GetTransform().SetEulerAngles({65.0f, 20.0f, 0.0f});
    sun->AddComponent<Light>()->intensity = 1.0f;

    SceneObject* eye = _scene->CreateObject("VirtualCamera");
    _camera = eye->AddComponent<Camera>();
    _camera->fieldOfView = _options.verticalFovDegrees;
    _camera->nearClipPlane = 0.05f;
    _camera->farClipPlane = 60.0f;
    _camera->clearFlags = CameraClearFlags::SolidColor;
    _camera->backgroundColor = {0.35f, 0.33f, 0.3f, 1.0f};
    _camera->targetTexture = std::make_shared<RenderTexture>(_options.width, _options.height);
    if (!_options.path.empty()) {
        _manualPosition = _options.path.front().position;
        _manualLookAt = _options.path.front().lookAt;
    }
}

bool VirtualCamera::Open(int index) {
    if (index != 0) {
        Log::Warn("AR: the virtual camera has one device, not {}", index);
        return false;
    }
    _bOpen = true;
    _bEnded = false;
    _frameIndex = 0;
    // Drops a frame drawn before reopening, so the path starts again at frame 0.
    _drawn = {};
    NotifyOpened(Device());
    return true;
}

void VirtualCamera::Close() { _bOpen = false; }

CameraDeviceInfo VirtualCamera::Device() const {
    CameraDeviceInfo device;
    device.index = _bOpen ? 0 : -1;
    device.name = "virtual";
    device.facing = _options.facing;
    return device;
}

double VirtualCamera::PathDuration() const {
    return _options.path.empty() ? 0.0 : _options.path.back().time;
}

// Takes effect at the next frame drawn, and only with an empty path, since a path replaces the
// manual pose. The two points must differ, as PoseForFrame normalizes the line between them.
void VirtualCamera::SetCameraPose(const glm::vec3& position, const glm::vec3& lookAt) {
    _manualPosition = position;
    _manualLookAt = lookAt;
}

// position is (x, z) on the table; an index past the last card is ignored.
void VirtualCamera::SetCardPlacement(std::size_t card, const glm::vec2& position,
                                     float yawDegrees) {
    if (card >= _cardObjects.size()) return;
    Transform& t = _cardObjects[card]->GetTransform();
    t.SetPosition({position.x, CARD_LIFT, position.y});
    t.SetEulerAngles({0.0f, yawDegrees, 0.0f});
}

void VirtualCamera::PoseForFrame(std::uint64_t index) {
    glm::vec3 position = _manualPosition, lookAt = _manualLookAt;
    float light = 1.0f;
    const auto& path = _options.path;
    if (!path.empty()) {
        double t = static_cast<double>(index) / _options.framesPerSecond;
        const double duration = PathDuration();
        // With a duration of 9 s, t = 10 becomes 1. A path of one shot at time 0 has no duration,
        // and that shot is held instead.
        if (_options.bLoopPath && duration > 0.0) t = std::fmod(t, duration);
        // Finds the first shot later than t. At 30 frames a second, frame 30 is t = 1; between
        // shots at 0 and 4 s that gives f = 0.25 and s = 0.156. Before the first shot or after the
        // last, the nearest one holds.
        auto next =
            std::upper_bound(path.begin(), path.end(), t,
                             [](double time, const VirtualShot& s) { return time < s.time; });
        if (next == path.begin()) {
            position = next->position, lookAt = next->lookAt, light = next->light;
        } else if (next == path.end()) {
            position = path.back().position, lookAt = path.back().lookAt, light = path.back().light;
        } else {
            const VirtualShot& a = *(next - 1);
            const VirtualShot& b = *next;
            const float f = static_cast<float>((t - a.time) / std::max(b.time - a.time, 1e-9));
            // Smooth in and out of each key, as a hand moving a phone does.
            const float s = f * f * (3.0f - 2.0f * f);
            position = glm::mix(a.position, b.position, s);
            lookAt = glm::mix(a.lookAt, b.lookAt, s);
            light = a.light + (b.light - a.light) * s;
        }
    }
    Transform& t = _camera->GetSceneObject().GetTransform();
    t.SetPosition(position);
    const glm::vec3 forward = glm::normalize(lookAt - position);
    // Looking down at a table the picture's top (+Z) is up; looking level, the sky is.
    const glm::vec3 up = std::abs(forward.y) > 0.7f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The up vector must not run along the view; the threshold of 0.7 switches it at about 44
    // degrees above or below level.
    t.LookAt(lookAt, up);
    _light = light;
    // The lamp keeps its intensity; tinting the materials dims the table and the cards but not the
    // clear colour.
    for (auto& material : _materials) material->SetColor(glm::vec4(light, light, light, 1.0f));
}

bool VirtualCamera::DrawFrame(Renderer& renderer) {
    // A SceneRenderer is made for one renderer, so a change of renderer needs a new one.
    if (_sceneRendererFor != &renderer) {
        _sceneRenderer = std::make_unique<SceneRenderer>(renderer);
        _sceneRendererFor = &renderer;
    }
    PoseForFrame(_frameIndex);
    _camera->targetTexture->RequestReadBack();
    _sceneRenderer->Render(*_scene);
    const Texture& pixels = _camera->targetTexture->ReadBackPixels();
    if (pixels.Width() != _options.width || pixels.Height() != _options.height) {
        Log::Error("AR: the virtual camera's picture did not come back");
        return false;
    }
    // Uses the transforms PoseForFrame has just set, so the truth belongs to the pixels just read.
    ComputeTruth();
    // Kept beside _drawn until Grab hands both out.
    _drawnTruth = _truth;
    _drawn = PostProcess(pixels);
    return true;
}

// Called by the app with its renderer, after which Grab no longer draws by itself. Nothing is
// drawn while the last frame waits to be grabbed, so no step of the path is lost however fast the
// app renders.
void VirtualCamera::RenderWith(Renderer& renderer) {
    _appRenderer = &renderer;
    if (!_bOpen || _bEnded || !_drawn.Empty()) return;
    DrawFrame(renderer);
}

CameraFrame VirtualCamera::Grab() {
    if (!_bOpen || _bEnded) return {};
    const double duration = PathDuration();
    // With a 3 s path at 30 frames a second, frame 90 (t = 3) is still delivered and frame 91 ends
    // the source; 1e-9 absorbs rounding.
    if (!_options.path.empty() && !_options.bLoopPath &&
        static_cast<double>(_frameIndex) / _options.framesPerSecond > duration + 1e-9) {
        _bEnded = true;
        return {};
    }
    if (_appRenderer == nullptr) {
        if (!_ownGl) {
            _ownGl = OffscreenGl::Create();
            if (!_ownGl) {
                _bEnded = true;
                return {};
            }
        }
        _ownGl->MakeCurrent();
        GlRenderer& r = _ownGl->Renderer();
        r.BeginFrame(_options.width, _options.height);
        const bool bDrawn = DrawFrame(r);
        r.EndFrame();
        if (!bDrawn) {
            _bEnded = true;
            return {};
        }
    }
    if (_drawn.Empty()) return {};
    CameraFrame frame = std::move(_drawn);
    _drawn = {};
    _truth = _drawnTruth;
    ++_frameIndex;
    ApplyMirror(frame);
    // The corners follow the flipped picture: at width 640, x = 0 becomes 639.
    if (frame.bMirrored) {
        for (auto& truth : _truth)
            for (auto& c : truth.corners) c.x = static_cast<float>(_options.width - 1) - c.x;
    }
    return frame;
}

void VirtualCamera::ComputeTruth() {
    _truth.clear();
    const glm::mat4 cameraFromWorld = _camera->GetSceneObject().GetTransform().WorldToLocalMatrix();
    const float w = static_cast<float>(_options.width), h = static_cast<float>(_options.height);
    for (std::size_t i = 0; i < _cardObjects.size(); ++i) {
        const VirtualCard& card = _options.cards[i];
        const Transform& t = _cardObjects[i]->GetTransform();
        VirtualCardTruth truth;
        truth.name = card.name;
        truth.cameraFromCard = cameraFromWorld * t.LocalToWorldMatrix();
        const float x = 0.5f * card.width, z = 0.5f * card.height;
        // Corners in picture order: top left, top right, bottom right, bottom left, with +Z as the
        // top.
        const glm::vec3 local[4] = {{-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}};
        bool bInFront = true, bInside = true;
        for (const glm::vec3& corner : local) {
            // At height 480 the screen point (0.5, 479.5), the centre of the top-left pixel,
            // becomes (0, 0).
            const glm::vec3 s = _camera->WorldToScreenPoint(t.TransformPoint(corner));
            bInFront = bInFront && s.z > _camera->nearClipPlane;
            // Screen points have their origin at the bottom-left corner of the bottom-left pixel;
            // OpenCV's pixel centres are whole numbers from the top.
            const cv::Point2f p(s.x - 0.5f, (h - s.y) - 0.5f);
            bInside = bInside && p.x >= 0 && p.y >= 0 && p.x <= w - 1 && p.y <= h - 1;
            truth.corners.push_back(p);
        }
        truth.bInView = bInFront && bInside;
        // A corner behind the near plane has no meaningful place in the picture, so no area is
        // computed then.
        if (bInFront) {
            // The part of the card inside the frame.
            const std::vector<cv::Point2f> frame = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
            std::vector<cv::Point2f> quad = truth.corners, visible;
            // Reversed if needed, to wind the same way as frame.
            if (cv::contourArea(quad, true) < 0) std::reverse(quad.begin(), quad.end());
            // frame spans pixel centres, so a card that fills a 640x480 view gives 639 * 479 /
            // 307200, about 0.996.
            const float area = cv::intersectConvexConvex(quad, frame, visible, true);
            truth.areaFraction = std::max(0.0f, area) / (w * h);
        }
        _truth.push_back(std::move(truth));
    }
}

CameraFrame VirtualCamera::PostProcess(const Texture& pixels) {
    const cv::Mat rgba(pixels.Height(), pixels.Width(), CV_8UC4,
                       const_cast<std::uint8_t*>(pixels.Pixels().data()));
    CameraFrame frame;
    cv::cvtColor(rgba, frame.rgb, cv::COLOR_RGBA2RGB);
    // Blur comes before noise, or it would smooth the noise away.
    if (_options.blurSigma > 0.0f)
        cv::GaussianBlur(frame.rgb, frame.rgb, cv::Size(0, 0), _options.blurSigma);
    if (_options.noiseSigma > 0.0f) {
        // Sums can fall below 0 or pass 255, hence the signed 16 bits; the conversion back clamps,
        // so 250 + 12 becomes 255. The seed includes the frame index, which gives a frame the same
        // noise in each run.
        cv::Mat noise(frame.rgb.size(), CV_16SC3);
        cv::RNG rng(static_cast<std::uint64_t>(_options.seed) * 0x9E3779B97F4A7C15ull +
                    _frameIndex);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, _options.noiseSigma);
        cv::Mat sum;
        frame.rgb.convertTo(sum, CV_16SC3);
        sum += noise;
        sum.convertTo(frame.rgb, CV_8UC3);
    }
    frame.timestamp = static_cast<double>(_frameIndex) / _options.framesPerSecond;
    frame.index = _frameIndex;
    frame.intrinsics = CameraIntrinsics::FromVerticalFov(_options.width, _options.height,
                                                         _options.verticalFovDegrees);
    return frame;
}

// Tilt 0 looks straight down and 90 lies level with the table; distance 3.2 at tilt 25 puts the
// camera 2.9 above the centre and 1.35 to its side. The card's yaw is added to the azimuth, so the
// shot is taken relative to the card's own orientation.
VirtualShot ShotOfCard(const VirtualCard& card, float distance, float tiltDegrees, double time,
                       float azimuthDegrees) {
    VirtualShot shot;
    shot.time = time;
    const float tilt = glm::radians(tiltDegrees);
    const float azimuth = glm::radians(azimuthDegrees + card.yawDegrees);
    const glm::vec3 centre(card.position.x, 0.0f, card.position.y);
    // From the card's near (−Z) side, swung by the azimuth about the card.
    const glm::vec3 back(-std::sin(azimuth), 0.0f, -std::cos(azimuth));
    shot.position =
        centre + distance * (std::cos(tilt) * glm::vec3(0, 1, 0) + std::sin(tilt) * back);
    shot.lookAt = centre;
    return shot;
}

}  // namespace engine::ar
