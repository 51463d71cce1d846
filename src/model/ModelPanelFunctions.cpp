// ModelPanel's function column as one table: each function the course switches on by code gets
// its button, its panel (attached by registered type name, so panels of other modules join
// without changes here), its set-up call, its open-flag and its analytics event from FUNCTIONS.
// The buttons' handlers differ only where the functions behave differently (the size toggle,
// the animation, the two planet views); the rest open a panel the same way.

#include "src/model/ModelPanel.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/content/ConfigManager.h"
#include "src/model/ModelPanelSupport.h"
#include "src/model/PlanetShowState.h"

namespace orvella {

using namespace model_panel;
using Id = AnalyticsEventID;

namespace {

// How a panel function opens: the panel's method and what it is given.
struct Opening {
    // Matches the code of a FUNCTIONS row. Each row there whose handler is openPanelFunction needs
    // an entry in OPENINGS, because that handler asserts and returns when it finds none.
    const char* code;
    const char* method;
    // PlayStory and ShowStructure get the current model's Id; ShowFoodPanel and ShowChangePanel
    // get "true", the counterpart of the "false" that closes them.
    bool withModelId;     // else the argument "true"
    // Where this is false (codes 5 and 8), a second press calls the panel's method again with the
    // current model's Id and records the event again.
    bool ignoreWhenOpen;  // a second press does nothing (the story's and structure's repeat)
    bool hidesTip;
    bool slidesColumnOut;  // on a watch, so the strip has the screen's width
};
// Holds only what openPanelFunction needs to open a panel. How the same function closes is in its
// FUNCTIONS row: code 1 opens with ShowFoodPanel "true" here and closes with ShowFoodPanel "false"
// there.
constexpr Opening OPENINGS[] = {
    {"1", "ShowFoodPanel", false, true, true, true},
    {"3", "ShowChangePanel", false, true, true, false},
    {"5", "PlayStory", true, false, false, false},
    {"8", "ShowStructure", true, false, false, false},
};

// Returns a pointer into the constant table, which stays valid for the whole run, or nullptr for a
// code that opens in some other way, such as "2" or "know".
const Opening* openingOf(std::string_view code) {
    for (const Opening& o : OPENINGS) {
        if (code == o.code) return &o;
    }
    return nullptr;
}

}  // namespace

// The table is a function-local static, built on the first call and never changed, so pointers to
// its rows stay valid; the button listeners rely on that. The initialisers are positional. An
// empty host path puts the panel on ModelPanel's own object, and a null panel type, slot or flag
// means the function has none, as with "4". A row with a flag also needs a panel slot, since
// CloseAllFunctions reads the slot without checking it.
std::span<const ModelPanel::Function> ModelPanel::Functions() {
    // In the order CloseAllFunctions closes them. The knowledge points' button is always there; the
    // others only for the codes of the course's Functions list.
    static const Function FUNCTIONS[] = {
        {"1", "food_bt", "ModelFoodPanel", "BottomPanel/ModelFoodPanel", "InitFood",
         &ModelPanel::_modelFoodPanel, &ModelPanel::_bIsFcFood, &ModelPanel::openPanelFunction,
         "ShowFoodPanel", "false", Id::CLICK_FEED_ANIMAL},
        {"3", "change_bt", "ModelChangePanel", "CenterPanel/ModelChangePanel", "InitChange",
         &ModelPanel::_modelChangePanel, &ModelPanel::_bIsChange, &ModelPanel::openPanelFunction,
         "ShowChangePanel", "false", Id::CLICK_PLAY_CHANGE},
        {"know", "know_bt", "KnowPointPanel", "CenterPanel/KnowPointPanel", nullptr,
         &ModelPanel::_knowPointPanel, &ModelPanel::_bIsKnowPoint,
         &ModelPanel::openKnowledgeFunction, "ShowKnowPanel", "false", Id::CLICK_PLAY_KNOW},
        {"2", "size_bt", "ModelSizePanel", "", "InitSize", &ModelPanel::_modelSizePanel,
         &ModelPanel::_bIsThanTheSize, &ModelPanel::toggleSizeFunction, "ThanTheSize", "",
         Id::CLICK_PLAY_SIZE},
        {"4", "anim_bt", nullptr, nullptr, nullptr, nullptr, nullptr, &ModelPanel::playAnimFunction,
         nullptr, nullptr, std::nullopt},
        {"5", "story_bt", "StoryPanel", "RightPanel/StoryPanel", nullptr, &ModelPanel::_storyPanel,
         &ModelPanel::_bIsPlayStory, &ModelPanel::openPanelFunction, "StopStory", "",
         Id::PLAY_STROY},
        {"6", "relative_bt", "RelativePanel", "CenterPanel/PlanetRelativePanel", nullptr,
         &ModelPanel::_relativePanel, &ModelPanel::_bIsPlanetInter,
         &ModelPanel::toggleRelationFunction, "StopGame", "", std::nullopt},
        {"7", "planet_bt", "PlanetPanel", "", nullptr, &ModelPanel::_planetPanel,
         &ModelPanel::_bIsPlanetSize, &ModelPanel::openPlanetFunction, "StopGame", "",
         std::nullopt},
        {"8", "structure_bt", "StructurePanel", "CenterPanel/StructurePanel", nullptr,
         &ModelPanel::_structurePanel, &ModelPanel::_bIsStructure, &ModelPanel::openPanelFunction,
         "Close", "", Id::SHOW_STRUCTURE},
    };
    return FUNCTIONS;
}

const ModelPanel::Function* ModelPanel::FindFunction(std::string_view code) {
    for (const Function& f : Functions()) {
        if (code == f.code) return &f;
    }
    return nullptr;
}

// An unknown code and a function without a flag ("4", the animation) both count as not open.
// Unlike IsInFunctions, this also answers for the size comparison, code "2".
bool ModelPanel::IsFunctionOpen(const std::string& code) const {
    const Function* f = FindFunction(code);
    return f != nullptr && f->flag != nullptr && this->*(f->flag);
}

// Gives the panel component of that type on the host, creating it through the registry only if the
// host has none. A null host or an unregistered type is logged and yields nullptr, which callers
// may store: callPanel accepts a null panel.
engine::Component* ModelPanel::attachPanel(const char* typeName, engine::SceneObject* host) {
    if (host == nullptr) {
        engine::Log::Error("MODEL: the template has no place for the panel {}", typeName);
        return nullptr;
    }
    // Looked up before the registry, so a panel the template already carries is reused rather than
    // doubled, and it works even if its type is not registered.
    if (engine::Component* existing = host->GetComponentByTypeName(typeName)) return existing;
    const engine::ComponentTypeInfo* type = engine::ComponentRegistry::Default().Find(typeName);
    if (type == nullptr) {
        engine::Log::Error("MODEL: function panel type \"{}\" is not registered", typeName);
        return nullptr;
    }
    return type->create(*host);
}

// All calls to function panels go by method name through here, with the argument as text. The
// result is true only if the panel exists and accepted the method; callers in this class ignore
// it, so a missing panel or method costs that one feature and not the screen.
bool ModelPanel::callPanel(engine::Component* panel, std::string_view method,
                           std::string_view argument) {
    if (panel != nullptr && panel->InvokeMethod(method, argument)) return true;
    // The attach already named a missing panel; a panel without the method is named here.
    if (panel == nullptr) return false;
    // Each missing method is logged once per panel type. The key joins both names, for example
    // "StoryPanel.StopStory", so another missing method on the same panel still gets its own
    // message.
    std::string key = std::string(panel->TypeName()) + "." + std::string(method);
    if (std::find(_reportedMissing.begin(), _reportedMissing.end(), key) ==
        _reportedMissing.end()) {
        engine::Log::Error("MODEL: the panel {} has no method {}", panel->TypeName(), method);
        _reportedMissing.push_back(std::move(key));
    }
    return false;
}

// Builds the function column from the course's list, then wires the next-model and intro buttons.
// Without a course the list is empty and only the knowledge button is added. Template parts that
// are not found are passed over, so a reduced template still works.
void ModelPanel::initUI() {
    const auto& course = GameManager::Instance().CurCourseInfo;
    const std::vector<std::string> functions =
        course ? course->Functions : std::vector<std::string>{};
    for (const std::string& code : functions) {
        const Function* f = FindFunction(code);
        // "know" is left out of the loop because it is added right after it; handling it here too
        // would register its listener twice.
        if (f == nullptr || code == "know") continue;  // unknown codes are skipped
        addFunction(*f);
    }
    // The result is dereferenced unchecked, which holds as long as FUNCTIONS keeps its "know" row.
    addFunction(*FindFunction("know"));

    engine::Ref<ModelPanel> self(this);
    if (engine::SceneObject* next = find("CenterPanel/nextAnim")) {
        MyUtils::AddButtonListener(*next, [self] {
            if (ModelPanel* p = self.Get()) p->onNextClicked();
        });
    }
    if (engine::SceneObject* intro = find("RightPanel/functionBts/buttons/intro_bt")) {
        MyUtils::AddButtonListener(*intro, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = p->activityValue();
            // With false this acts as a toggle: PlayIntro stops the narration if it is playing and
            // otherwise starts it.
            p->PlayIntro(false);
        });
    }
    if (!GameManager::Instance().RemoteControl) {
        if (engine::SceneObject* next = find("CenterPanel/nextAnim"))
            MyUtils::RemoveButtonHighPress(*next);
        if (engine::SceneObject* buttons = _trButtons.Get()) {
            for (engine::SceneObject* c : buttons->Children()) MyUtils::RemoveButtonHighPress(*c);
        }
    }
    if (engine::SceneObject* bg = find("RightPanel/functionBts/bg")) {
        if (auto* rt = engine::AsRectTransform(bg->GetTransform())) {
            // The background grows by 100 for each listed function on top of a fixed 240: an empty
            // list gives a height of 240, four functions give 640.
            rt->SetSizeDelta(
                glm::vec2(106.0f, 100.0f * static_cast<float>(functions.size()) + 240.0f));
        }
    }
    // The column starts out shown, except on a watch, where it starts slid away and the drag
    // handle brings it in.
    ShowRightUI(!GameManager::Instance().WatchMode);
}

// Attaches and sets up the function's panel first and only then shows the button, so a press
// cannot come before the set-up call. If the template lacks the button, the function is left out
// entirely, panel included.
void ModelPanel::addFunction(const Function& f) {
    engine::SceneObject* buttons = _trButtons.Get();
    engine::SceneObject* button = buttons != nullptr ? buttons->Find(f.button) : nullptr;
    if (button == nullptr) {
        engine::Log::Error("MODEL: the template has no button {}", f.button);
        return;
    }
    if (f.panelType != nullptr) {
        ORVELLA_ASSERT(f.panel != nullptr, "a function with a panel type has a panel slot", return);
        // The knowledge panel is the template's own and set up with each model.
        if (!(this->*(f.panel))) {
            engine::SceneObject* host =
                *f.panelHost == '\0' ? &GetSceneObject() : find(f.panelHost);
            this->*(f.panel) = attachPanel(f.panelType, host);
        }
        // Also reached when attaching failed; callPanel then returns without doing anything, and
        // the button is still shown.
        if (f.setUp != nullptr) callPanel((this->*(f.panel)).Get(), f.setUp);
    }
    // The relation view brings the planet camera both planet views turn with.
    if (f.flag == &ModelPanel::_bIsPlanetInter) setUpPlanetCamera();
    engine::Ref<ModelPanel> self(this);
    // The listener outlives this call, so it keeps a pointer to the row. This is valid only
    // because rows live in the static table; never pass a temporary Function here.
    const Function* entry = &f;
    button->SetActive(true);
    MyUtils::AddButtonListener(*button, [self, entry] {
        if (ModelPanel* p = self.Get()) (p->*(entry->onClick))(*entry);
    });
}

// Attaches the camera manager once, then initialises it with the idle size of the current model's
// planet, or "0" when the configuration has no planet for that Id. Without a current model the
// manager is attached but not initialised. onModelLoaded also tests whether this manager exists.
void ModelPanel::setUpPlanetCamera() {
    if (!_planetCamManager) _planetCamManager = attachPanel("PlanetCamManager", &GetSceneObject());
    if (_curModelInfo) {
        auto planet = ConfigManager::Instance().GetPlanetInfoById(_curModelInfo->Id);
        callPanel(_planetCamManager.Get(), "Init", planet ? planet->CamIdleSize : "0");
    }
}

// Shared handler for codes 1, 3, 5 and 8, steered by their OPENINGS entry. It does not close other
// open functions; openKnowledgeFunction does that.
void ModelPanel::openPanelFunction(const Function& f) {
    const Opening* how = openingOf(f.code);
    ORVELLA_ASSERT(how != nullptr, "a panel function without its opening", return);
    if (!_curModelInfo) return;
    // Comes before the repeat check, so even a press that is otherwise ignored resets the timer.
    NoOperaTimer = 0.0f;
    if (how->ignoreWhenOpen && this->*(f.flag)) return;
    if (_isPlayIntro) PlayIntro(true);
    if (how->slidesColumnOut && GameManager::Instance().WatchMode) ShowRightUI(false);
    // Set before the panel is called, so code that asks IsFunctionOpen during the call already
    // sees the function as open.
    this->*(f.flag) = true;
    callPanel((this->*(f.panel)).Get(), how->method,
              how->withModelId ? std::string_view(_curModelInfo->Id) : "true");
    if (how->hidesTip) ShowTip(false);
    if (f.event) record(*f.event);
}

// The flag and the panel's own state must flip together, as the panel is told only to toggle, not
// which way. CloseAllFunctions calls the same method, and only while the flag is true, so there it
// always switches the comparison off.
void ModelPanel::toggleSizeFunction(const Function& f) {
    NoOperaTimer = 0.0f;
    _bIsThanTheSize = !_bIsThanTheSize;
    if (_bIsThanTheSize) PlayIntro(true);
    // The panel toggles the comparison itself.
    callPanel((this->*(f.panel)).Get(), "ThanTheSize");
    if (_bIsThanTheSize && f.event) record(*f.event);
}

void ModelPanel::playAnimFunction(const Function&) {
    NoOperaTimer = 0.0f;
    PlayAnim();
}

// Opens the knowledge points as the only function. The order matters: CloseAllFunctions ends with
// ShowTip(true), so the tip is hidden after it, and the flag is set after it so that the panel is
// not closed again at once.
void ModelPanel::openKnowledgeFunction(const Function& f) {
    NoOperaTimer = activityValue();
    if (_bIsKnowPoint) return;
    CloseAllFunctions();
    PlayIntro(true);
    callPanel(_knowPointPanel.Get(), "ShowKnowPanel", "true");
    ShowTip(false);
    _bIsKnowPoint = true;
    if (f.event) record(*f.event);
}

// Asks the planet panel through the PlanetShowState interface. A missing panel, or one that does
// not implement it, casts to nullptr and counts as not running, so the planet buttons stay usable.
bool ModelPanel::isPlanetShowRunning() const {
    const auto* show = dynamic_cast<const PlanetShowState*>(_planetPanel.Get());
    return show != nullptr && show->IsShowRunning();
}

void ModelPanel::toggleRelationFunction(const Function&) {
    // The show's bodies and camera are in flight: both planet buttons wait for its end.
    if (!_curModelInfo || isPlanetShowRunning()) return;
    if (_bIsPlanetInter) {
        callPanel(_relativePanel.Get(), "StopGame");
        _bIsPlanetInter = false;
        // Puts the camera back on the current model once the relation view has ended.
        initCamera();
    } else {
        // The planet view is stopped before the relation view starts, and openPlanetFunction does
        // the reverse, so the two do not drive the screen together.
        callPanel(_planetPanel.Get(), "StopGame");
        _bIsPlanetInter = true;
        callPanel(_planetCamManager.Get(), "SetCanTargetView", "false");
        callPanel(_relativePanel.Get(), "PlayGame", _curModelInfo->Id);
    }
}

void ModelPanel::openPlanetFunction(const Function&) {
    if (!_curModelInfo || isPlanetShowRunning()) return;
    _bIsPlanetInter = false;
    callPanel(_relativePanel.Get(), "StopGame");
    // Unlike the relation button this one does not toggle: pressed again after the show has ended,
    // it calls PlayGame once more.
    _bIsPlanetSize = true;
    callPanel(_planetCamManager.Get(), "SetCanTargetView", "false");
    callPanel(_planetPanel.Get(), "PlayGame", _curModelInfo->Id);
}

// Leaves out the size comparison on purpose of its callers: with only that open, the remote's left
// and right still turn the model and the back key leaves the screen.
bool ModelPanel::IsInFunctions() const {
    return _bIsChange || _bIsKnowPoint || _bIsFcFood || _bIsPlayStory || _bIsPlanetInter ||
           _bIsPlanetSize || _bIsStructure;
}

// Closes each open function by its row's close method and argument, then clears its flag.
// Functions that are not open get no call, which the toggling size panel depends on.
void ModelPanel::CloseAllFunctions() {
    for (const Function& f : Functions()) {
        if (f.flag == nullptr || !(this->*(f.flag))) continue;
        callPanel((this->*(f.panel)).Get(), f.closeMethod, f.closeArgument);
        this->*(f.flag) = false;
        if (f.flag == &ModelPanel::_bIsChange) {
            // The growth cards held the focus: it goes back to their button.
            if (engine::SceneObject* b = find("RightPanel/functionBts/buttons/change_bt")) {
                RemoteController::Instance().ChangeSelectedTarget(b, true, {});
            }
        }
    }
    // Runs even if nothing was open; ShowTip itself does nothing without the remote control.
    ShowTip(true);
}

}  // namespace orvella
