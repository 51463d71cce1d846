#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

struct Entry {
    RenderPipeline::PassId id;
    int order;
    RenderPipeline::Pass pass;
    // Seen through both the live list and a running frame's copy, so a pass removed mid-frame is
    // skipped if its turn has not come.
    bool removed = false;
};

struct State {
    std::vector<std::shared_ptr<Entry>> passes;
    RenderPipeline::PassId nextId = 1;
    glm::vec4 clear{0.0f, 0.0f, 0.0f, 1.0f};
};

// The active engine's passes (EngineServices.h): a renderer left over from one engine does not
// draw in the next.
State& GetState() { return Services().Get<State>(); }

}  // namespace

RenderPipeline::PassId RenderPipeline::AddPass(int order, Pass pass) {
    State& state = GetState();
    auto entry = std::make_shared<Entry>(Entry{state.nextId++, order, std::move(pass)});
    // Insert after every pass of the same or a lower order: stable by insertion.
    auto at = std::upper_bound(state.passes.begin(), state.passes.end(), order,
                               [](int o, const std::shared_ptr<Entry>& e) { return o < e->order; });
    // With orders 0, 0 and 1000 present, a new 0 goes in at index 2, after its equals.
    state.passes.insert(at, entry);
    return entry->id;
}

void RenderPipeline::RemovePass(PassId id) {
    auto& passes = GetState().passes;
    for (auto it = passes.begin(); it != passes.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            passes.erase(it);
            return;
        }
    }
}

void RenderPipeline::RenderFrame(Renderer& renderer, int width, int height) {
    renderer.BeginFrame(width, height);
    renderer.Clear({GetState().clear, 1.0f, uint8_t{0}});
    // A copy, so passes may add or remove passes while this frame runs.
    const std::vector<std::shared_ptr<Entry>> passes = GetState().passes;
    // A pass added during the frame is absent from the copy and first runs in the next one.
    for (const auto& entry : passes) {
        if (!entry->removed && entry->pass) {
            entry->pass(renderer);
        }
    }
    renderer.EndFrame();
}

void RenderPipeline::SetClearColour(const glm::vec4& colour) { GetState().clear = colour; }

glm::vec4 RenderPipeline::ClearColour() { return GetState().clear; }

void RenderPipeline::Reset() {
    State& state = GetState();
    for (auto& entry : state.passes) {
        // Marking comes before clearing so that a frame in progress skips its remaining passes.
        // nextId is not restarted, so an old id cannot remove a newer pass.
        entry->removed = true;
    }
    state.passes.clear();
    state.clear = {0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace engine
