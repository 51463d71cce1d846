// ModelPanel's function column: one button per function the course switches on, each attaching
// its panel by type name and driving it by method name, and the open-state of each function.

#include "src/model/ModelPanel.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "src/app/GameManager.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/content/ConfigManager.h"
#include "src/model/ModelPanelSupport.h"

namespace orvella {

using namespace model_panel;

bool ModelPanel::IsFunctionOpen(const std::string& code) const {
    if (code == "1") return _bIsFcFood;
    if (code == "2") return _bIsThanTheSize;
    if (code == "3") return _bIsChange;
    if (code == "5") return _bIsPlayStory;
    if (code == "6") return _bIsPlanetInter;
    if (code == "7") return _bIsPlanetSize;
    if (code == "8") return _bIsStructure;
    if (code == "know") return _bIsKnowPoint;
    return false;
}

engine::Component* ModelPanel::attachPanel(const char* typeName, engine::SceneObject* host) {
    if (host == nullptr) return nullptr;
    if (engine::Component* existing = host->GetComponentByTypeName(typeName)) return existing;
    const engine::ComponentTypeInfo* type = engine::ComponentRegistry::Default().Find(typeName);
    return type != nullptr ? type->create(*host) : nullptr;
}

bool ModelPanel::callPanel(engine::Component* panel, std::string_view method,
                           std::string_view argument) {
    return panel != nullptr && panel->InvokeMethod(method, argument);
}

void ModelPanel::initUI() {
    const auto& course = GameManager::Instance().CurCourseInfo;
    const std::vector<std::string> functions =
        course ? course->Functions : std::vector<std::string>{};
    for (const std::string& code : functions) addFunction(code);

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
            p->PlayIntro(false);
        });
    }
    if (engine::SceneObject* know = find("RightPanel/functionBts/buttons/know_bt")) {
        MyUtils::AddButtonListener(*know, [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = p->activityValue();
            if (p->_bIsKnowPoint) return;
            p->CloseAllFunctions();
            p->PlayIntro(true);
            callPanel(p->_knowPointPanel.Get(), "ShowKnowPanel", "true");
            p->ShowTip(false);
            p->_bIsKnowPoint = true;
            record(AnalyticsEventID::CLICK_PLAY_KNOW);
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
            rt->SetSizeDelta(
                glm::vec2(106.0f, 100.0f * static_cast<float>(functions.size()) + 240.0f));
        }
    }
    ShowRightUI(!GameManager::Instance().WatchMode);
}

void ModelPanel::addFunction(const std::string& code) {
    struct Entry {
        const char* code;
        const char* button;
    };
    static constexpr Entry BUTTONS[] = {
        {"1", "food_bt"},  {"2", "size_bt"},     {"3", "change_bt"}, {"4", "anim_bt"},
        {"5", "story_bt"}, {"6", "relative_bt"}, {"7", "planet_bt"}, {"8", "structure_bt"}};
    const char* buttonName = nullptr;
    for (const Entry& e : BUTTONS) {
        if (code == e.code) buttonName = e.button;
    }
    engine::SceneObject* buttons = _trButtons.Get();
    engine::SceneObject* button =
        buttonName != nullptr && buttons != nullptr ? buttons->Find(buttonName) : nullptr;
    if (buttonName == nullptr) return;  // unknown codes are skipped
    if (button == nullptr) {
        engine::Log::Warn("MODEL: the template has no button {}", buttonName);
        return;
    }
    const std::string id = _curModelInfo ? _curModelInfo->Id : std::string();
    engine::Ref<ModelPanel> self(this);
    std::function<void()> handler;
    if (code == "1") {
        _modelFoodPanel = attachPanel("ModelFoodPanel", find("BottomPanel/ModelFoodPanel"));
        callPanel(_modelFoodPanel.Get(), "InitFood");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            if (p->_bIsFcFood) return;
            if (p->_isPlayIntro) p->PlayIntro(true);
            if (GameManager::Instance().WatchMode) p->ShowRightUI(false);
            p->_bIsFcFood = true;
            callPanel(p->_modelFoodPanel.Get(), "ShowFoodPanel", "true");
            p->ShowTip(false);
            record(AnalyticsEventID::CLICK_FEED_ANIMAL);
        };
    } else if (code == "2") {
        _modelSizePanel = attachPanel("ModelSizePanel", &GetSceneObject());
        callPanel(_modelSizePanel.Get(), "InitSize");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            p->_bIsThanTheSize = !p->_bIsThanTheSize;
            if (p->_bIsThanTheSize) p->PlayIntro(true);
            callPanel(p->_modelSizePanel.Get(), "ThanTheSize");
            if (p->_bIsThanTheSize) record(AnalyticsEventID::CLICK_PLAY_SIZE);
        };
    } else if (code == "3") {
        _modelChangePanel = attachPanel("ModelChangePanel", find("CenterPanel/ModelChangePanel"));
        callPanel(_modelChangePanel.Get(), "InitChange");
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            if (p->_bIsChange) return;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsChange = true;
            callPanel(p->_modelChangePanel.Get(), "ShowChangePanel", "true");
            p->ShowTip(false);
            record(AnalyticsEventID::CLICK_PLAY_CHANGE);
        };
    } else if (code == "4") {
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr) return;
            p->NoOperaTimer = 0.0f;
            p->PlayAnim();
        };
    } else if (code == "5") {
        _storyPanel = attachPanel("StoryPanel", find("RightPanel/StoryPanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->NoOperaTimer = 0.0f;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsPlayStory = true;
            callPanel(p->_storyPanel.Get(), "PlayStory", p->_curModelInfo->Id);
            record(AnalyticsEventID::PLAY_STROY);
        };
    } else if (code == "6") {
        _planetCamManager = attachPanel("PlanetCamManager", &GetSceneObject());
        if (_curModelInfo) {
            auto planet = ConfigManager::Instance().GetPlanetInfoById(_curModelInfo->Id);
            callPanel(_planetCamManager.Get(), "Init", planet ? planet->CamIdleSize : "0");
        }
        _relativePanel = attachPanel("RelativePanel", find("CenterPanel/PlanetRelativePanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            if (p->_bIsPlanetInter) {
                callPanel(p->_relativePanel.Get(), "StopGame");
                p->_bIsPlanetInter = false;
                p->initCamera();
            } else {
                callPanel(p->_planetPanel.Get(), "StopGame");
                p->_bIsPlanetInter = true;
                callPanel(p->_planetCamManager.Get(), "SetCanTargetView", "false");
                callPanel(p->_relativePanel.Get(), "PlayGame", p->_curModelInfo->Id);
            }
        };
    } else if (code == "7") {
        _planetPanel = attachPanel("PlanetPanel", &GetSceneObject());
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->_bIsPlanetInter = false;
            callPanel(p->_relativePanel.Get(), "StopGame");
            p->_bIsPlanetSize = true;
            callPanel(p->_planetCamManager.Get(), "SetCanTargetView", "false");
            callPanel(p->_planetPanel.Get(), "PlayGame", p->_curModelInfo->Id);
        };
    } else if (code == "8") {
        _structurePanel = attachPanel("StructurePanel", find("CenterPanel/StructurePanel"));
        handler = [self] {
            ModelPanel* p = self.Get();
            if (p == nullptr || !p->_curModelInfo) return;
            p->NoOperaTimer = 0.0f;
            if (p->_isPlayIntro) p->PlayIntro(true);
            p->_bIsStructure = true;
            callPanel(p->_structurePanel.Get(), "ShowStructure", p->_curModelInfo->Id);
            record(AnalyticsEventID::SHOW_STRUCTURE);
        };
    }
    button->SetActive(true);
    MyUtils::AddButtonListener(*button, std::move(handler));
}

bool ModelPanel::IsInFunctions() const {
    return _bIsChange || _bIsKnowPoint || _bIsFcFood || _bIsPlayStory || _bIsPlanetInter ||
           _bIsPlanetSize || _bIsStructure;
}

void ModelPanel::CloseAllFunctions() {
    if (_bIsFcFood) {
        callPanel(_modelFoodPanel.Get(), "ShowFoodPanel", "false");
        _bIsFcFood = false;
    }
    if (_bIsChange) {
        callPanel(_modelChangePanel.Get(), "ShowChangePanel", "false");
        _bIsChange = false;
        if (engine::SceneObject* b = find("RightPanel/functionBts/buttons/change_bt")) {
            RemoteController::Instance().ChangeSelectedTarget(b, true, {});
        }
    }
    if (_bIsKnowPoint) {
        callPanel(_knowPointPanel.Get(), "ShowKnowPanel", "false");
        _bIsKnowPoint = false;
    }
    if (_bIsThanTheSize) {
        callPanel(_modelSizePanel.Get(), "ThanTheSize");
        _bIsThanTheSize = false;
    }
    if (_bIsPlayStory) {
        callPanel(_storyPanel.Get(), "StopStory");
        _bIsPlayStory = false;
    }
    if (_bIsPlanetInter) {
        callPanel(_relativePanel.Get(), "StopGame");
        _bIsPlanetInter = false;
    }
    if (_bIsPlanetSize) {
        callPanel(_planetPanel.Get(), "StopGame");
        _bIsPlanetSize = false;
    }
    if (_bIsStructure) {
        callPanel(_structurePanel.Get(), "Close");
        _bIsStructure = false;
    }
    ShowTip(true);
}

}  // namespace orvella
