/*
 * Builds the cards of the current course once their bundle has loaded, and hands the chosen model
 * over to the model screen. Init lays out the window and starts the load, onCardsLoaded fills the
 * grid and picks the starting card, and a tap on a card ends in ChooseModel. The flag _bGoGame
 * links the last steps: it blocks a second choice and tells Back whether the course browser has to
 * reappear. Callbacks hold a Ref to the window and test it first, because they can run after the
 * window is gone.
 */
#include "src/model/ModelSelectPanel.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/course/CenterOnItem.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

namespace {

std::string courseId() {
    const auto& info = GameManager::Instance().CurCourseInfo;
    return info ? info->Id : std::string();
}

// Without a user manager the answer is model "1", the same id onCardsLoaded falls back to when the
// remembered card is missing.
std::string selectedModel() {
    UserInfoManager* user = UserInfoManager::Instance();
    return user != nullptr ? user->GetSelectedModelId(courseId()) : std::string("1");
}

}  // namespace

// A copy is a window not yet opened.
ModelSelectPanel::ModelSelectPanel(const ModelSelectPanel& other) : Window(other) {}

// For a course whose Name is "Sea" this gives "course/Sea/atlas/selectModels"; without a current
// course it is empty.
std::string ModelSelectPanel::cardBundleName() const {
    const auto& info = GameManager::Instance().CurCourseInfo;
    return info ? "course/" + info->Name + "/atlas/selectModels" : std::string();
}

void ModelSelectPanel::Init() {
    Window::Init();
    GameManager& game = GameManager::Instance();
    engine::SceneObject& root = GetSceneObject();
    // Found before the layout coroutine and the load are started, since both work on _grid.
    _grid = root.Find(GRID_PATH);
    if (game.WatchMode) {
        StartCoroutine(watchLayout());
    }
    if (engine::SceneObject* back = FindBack(root)) {
        back->SetActive(!game.RemoteControl);
        if (game.Signal == SignalType::didaduvari) {
            // The old listener goes first, so that a tap under this signal only quits the app and
            // does not also run the window's own back action.
            MyUtils::RemoveButtonListener(*back);
            MyUtils::AddButtonListener(*back, [] { GameManager::QuitApp(); });
        }
    }
    const std::string bundle = cardBundleName();
    LoadAbList = std::vector<std::string>{bundle};

    if (MainPanel* main = game.GetMainPanel()) {
        const float r = main->GetScreenAutoSizeRate();
        if (engine::SceneObject* grid = _grid.Get()) {
            grid->GetTransform().SetLocalScale(glm::vec3(r));
        }
        if (engine::SceneObject* scroll = root.Find(SCROLL_PATH)) {
            glm::vec3 p = scroll->GetTransform().LocalPosition();
            // The list moves down as the grid shrinks: a rate of 0.8 lowers it by (1 - 0.8) * 400
            // = 80 units, and a rate of 1 leaves it in place.
            p.y -= (1.0f - r) * 400.0f;
            scroll->GetTransform().SetLocalPosition(p);
        }
    }

    engine::Ref<ModelSelectPanel> self(this);
    ResourceManager::Instance().Load(bundle, [self](std::shared_ptr<engine::AssetBundle> b) {
        if (ModelSelectPanel* p = self.Get()) p->onCardsLoaded(std::move(b));
    });

    const auto& info = game.CurCourseInfo;
    const std::string chinese = info ? info->Chinese : std::string();
    if (engine::SceneObject* title = root.Find("Title")) {
        if (auto* text = title->GetComponent<engine::Text>()) text->SetText(chinese);
    }
    AudioManager::Instance().PlayBgSound(BG_SOUND);
    AnalysisManager::Instance().RecordEvent(AnalyticsEventID::ENTER_COURSE, chinese);
}

// Finds a card by its object name, which onCardsLoaded sets to the model id. Inactive children are
// passed over, so the hidden template never counts as a card. The result is null until the cards
// exist.
engine::SceneObject* ModelSelectPanel::Card(const std::string& modelId) const {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) {
        return nullptr;
    }
    for (engine::SceneObject* child : grid->Children()) {
        if (child->Name() == modelId && child->ActiveSelf()) return child;
    }
    return nullptr;
}

engine::SceneObject* ModelSelectPanel::firstCard() const {
    engine::SceneObject* grid = _grid.Get();
    if (grid == nullptr) {
        return nullptr;
    }
    for (engine::SceneObject* child : grid->Children()) {
        if (child->ActiveSelf()) return child;  // the template is inactive
    }
    return nullptr;
}

// Runs when the bundle load ends, which may be after the window was closed; then nothing is built.
// Without a bundle or a template there is nothing to choose from, so the window goes back, and as
// no model is chosen yet this shows the course browser.
void ModelSelectPanel::onCardsLoaded(std::shared_ptr<engine::AssetBundle> bundle) {
    if (IsClosed()) {
        return;
    }
    engine::SceneObject* grid = _grid.Get();
    engine::SceneObject* tpl = grid != nullptr ? grid->Find(CARD_TEMPLATE) : nullptr;
    if (!bundle || tpl == nullptr) {
        if (tpl == nullptr) engine::Log::Error("MODEL: ModelSelectPanel template has no card");
        Back();
        return;
    }
    // The template stays in the grid as a hidden child. Each copy therefore has to be activated,
    // and Card and firstCard can tell copies from the template by their active state.
    tpl->SetActive(false);
    engine::Scene& scene = *GetScene();
    engine::Ref<ModelSelectPanel> self(this);
    for (const auto& [id, model] : ConfigManager::Instance().GetCurCourseModelDc()) {
        engine::SceneObject* card = scene.Instantiate(*tpl, grid);
        card->SetName(id);
        card->SetActive(true);
        engine::SceneObject* bg = card->Find("bg");
        if (bg == nullptr) continue;
        if (engine::SceneObject* picture = bg->Find("model")) {
            if (auto* image = picture->GetComponent<engine::Image>()) {
                // A model without a sprite of its id in the bundle keeps the template's picture.
                if (auto sprite = bundle->LoadAsset<engine::Sprite>(id))
                    image->sprite = sprite.Lock();
                image->SetVerticesDirty();
            }
        }
        if (engine::SceneObject* name = bg->Find("Text")) {
            if (auto* text = name->GetComponent<engine::Text>()) text->SetText(model->Chinese);
        }
        // The listener outlives this loop step, so it captures its own copy of the id.
        const std::string modelId = id;
        MyUtils::AddButtonListener(*bg, [self, modelId] {
            if (ModelSelectPanel* p = self.Get()) p->ChooseModel(modelId);
        });
    }

    engine::SceneObject* scroll = GetSceneObject().Find(SCROLL_PATH);
    CenterOnItem* center = scroll != nullptr ? scroll->GetComponent<CenterOnItem>() : nullptr;
    const std::string last = selectedModel();
    // The last model's card, else model "1" (a remembered model may have left the course).
    engine::SceneObject* lastCard = Card(last);
    if (lastCard == nullptr) lastCard = Card("1");
    if (GameManager::Instance().RemoteControl) {
        // Under the remote some card must have the focus, or no key would reach a card.
        if (lastCard == nullptr) lastCard = firstCard();
        if (lastCard != nullptr) {
            RemoteController::Instance().ChangeSelectedTarget(lastCard->Find("bg"), true, {});
        }
        if (center != nullptr) center->StartFitter();
        RemoteController::Instance().AddKeyDownListener([](int key) {
            if (key == RemoteController::KEY_UP || key == RemoteController::KEY_DOWN ||
                key == RemoteController::KEY_LEFT || key == RemoteController::KEY_RIGHT) {
                AudioManager::Instance().PlayAudioOneShot(ARROW_SOUND);
            }
        });
    } else if (center != nullptr) {
        center->Center(lastCard);
    }
}

void ModelSelectPanel::ChooseModel(const std::string& modelId) {
    if (_bGoGame) {
        return;  // the model screen is on its way
    }
    // Set before the model screen is requested, because the callback below runs Back, which reads
    // the flag.
    _bGoGame = true;
    const std::string course = courseId();
    if (UserInfoManager* user = UserInfoManager::Instance()) {
        user->SetSelectModelId(course, modelId);
    }
    engine::Ref<ModelSelectPanel> self(this);
    // This window stays open until the callback runs; Back then closes it without bringing up the
    // course browser.
    GameManager::Instance().GoModelPanel(course, modelId, [self] {
        if (ModelSelectPanel* p = self.Get()) p->Back();
    });
}

// A second call does nothing, so the model screen's callback may arrive after the window has
// already closed.
void ModelSelectPanel::Back() {
    if (IsClosed()) {
        return;
    }
    if (!_bGoGame) {
        WindowManager::Instance().ShowByName("CoursePanel");
    }
    Window::Back();
}

// Rearranges the list for watch mode as a single column in a 450-unit-high scroll area, then
// enlarges it one frame later and sets up the "test" button.
engine::Coroutine ModelSelectPanel::watchLayout() {
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* grid = _grid.Get()) {
        if (auto* layout = grid->GetComponent<engine::GridLayoutGroup>()) {
            layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
            layout->constraintCount = 1;
        }
    }
    if (engine::SceneObject* scroll = root.Find(SCROLL_PATH)) {
        if (auto* rt = engine::AsRectTransform(scroll->GetTransform())) {
            rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 450.0f);
        }
    }
    co_await engine::EndOfFrame();
    if (engine::SceneObject* grid = _grid.Get()) {
        // The wait puts this after Init's own scaling, so the two factors multiply: a rate of 0.8
        // ends at 0.8 * 1.4 = 1.12. Done earlier, it would be overwritten by Init.
        grid->GetTransform().SetLocalScale(grid->GetTransform().LocalScale() * 1.4f);
    }
    if (engine::SceneObject* test = root.Find("test")) {
        test->SetActive(true);
        engine::Ref<ModelSelectPanel> self(this);
        MyUtils::AddButtonListener(*test, [self] {
            // The course is read at the tap and captured by value, so TestPanel gets the course
            // that was current then.
            const std::string course = courseId();
            WindowManager::Instance().ShowByName("TestPanel", [self, course](Window* w) {
                // The window is only hidden, not closed, and not before the callback of TestPanel
                // runs.
                if (ModelSelectPanel* p = self.Get()) p->GetSceneObject().SetActive(false);
                if (w != nullptr && !w->InvokeMethod("InitData", course)) {
                    engine::Log::Warn("MODEL: TestPanel has no InitData");
                }
            });
        });
    }
}

}  // namespace orvella
