/*
 * Shows one course on a reusable carousel card and reports presses on it. Init binds the card to a
 * course and leaves it in the side-card look; SelectItem and LostItem then only switch between the
 * two pictures Init loaded, so they need Init first. The marks are worked out from the current
 * CourseId and can be refreshed on their own.
 */
#include "src/course/CourseItem.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/MyUtils.h"
#include "src/content/ConfigManager.h"
#include "src/course/PackageSizeMark.h"
#include "src/update/NetServices.h"
#include "src/update/ResUpdate.h"

namespace orvella {

namespace {

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 text, pass through
// unchanged.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// Only the base is copied. _inited stays false, so the copy's first Init finds its own children
// and adds its own listener.
CourseItem::CourseItem(const CourseItem& other) : Component(other) {}

void CourseItem::findChildren() {
    if (engine::SceneObject* b = GetSceneObject().Find("Button")) {
        _button = b->GetComponent<engine::Button>();
    }
    if (engine::SceneObject* t = GetSceneObject().Find("Text")) {
        _title = t->GetComponent<engine::Text>();
    }
    if (!_button) {
        engine::Log::Warn("COURSE: card {} has no Button", GetSceneObject().Path());
    }
}

void CourseItem::Init(const std::string& courseId, int index,
                      const std::shared_ptr<engine::AssetBundle>& atlesAb, Callback callback) {
    if (!_inited) {
        _inited = true;
        findChildren();
        if (engine::Button* button = _button.Get()) {
            // The listener is wired once but reads CourseId, Index and _callback at press time, so
            // a reused card reports the course it shows now. The Ref turns a press after the card
            // is gone into nothing.
            engine::Ref<CourseItem> self(this);
            MyUtils::AddButtonListener(*button, [self] {
                CourseItem* item = self.Get();
                if (item != nullptr && item->_callback) {
                    // A copy: the callback may rebuild the list and with it this card.
                    Callback cb = item->_callback;
                    cb(item->CourseId, item->Index);
                }
            });
        }
    }
    CourseId = courseId;
    Index = index;
    _callback = std::move(callback);
    // Dropped first, so a reused card cannot keep the previous course's picture when the bundle is
    // null or lacks a sprite.
    _spNormal.reset();
    _spSelect.reset();
    if (atlesAb) {
        if (auto s = atlesAb->LoadAsset<engine::Sprite>("normal_" + courseId)) {
            _spNormal = s.Lock();
        }
        if (auto s = atlesAb->LoadAsset<engine::Sprite>("select_" + courseId)) {
            _spSelect = s.Lock();
        }
    }
    _bSelected = false;
    showSprite(_spNormal);
    if (engine::Text* title = _title.Get()) {
        auto info = ConfigManager::Instance().GetCourseInfoById(courseId);
        title->SetText(info ? info->Chinese : std::string());
    }
    SetDownload();
}

void CourseItem::showSprite(const engine::SpritePtr& sprite) {
    engine::Button* button = _button.Get();
    if (button == nullptr) {
        return;
    }
    if (auto* image = button->GetSceneObject().GetComponent<engine::Image>()) {
        image->sprite = sprite;
        image->SetVerticesDirty();
        // Without a sprite there is no native size to take, so the old size stays.
        if (sprite) {
            image->SetNativeSize();
        }
    }
}

void CourseItem::SelectItem() {
    _bSelected = true;
    // A course without a select picture keeps its normal one when centred.
    showSprite(_spSelect ? _spSelect : _spNormal);
    if (engine::Text* title = _title.Get()) {
        title->GetSceneObject().SetActive(true);
    }
    if (engine::Button* button = _button.Get()) {
        button->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
}

void CourseItem::LostItem() {
    _bSelected = false;
    showSprite(_spNormal);
    if (engine::Text* title = _title.Get()) {
        title->GetSceneObject().SetActive(false);
    }
    if (engine::Button* button = _button.Get()) {
        button->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
}

void CourseItem::SetDownload() {
    engine::SceneObject* lock = GetSceneObject().Find("lock");
    engine::SceneObject* download = GetSceneObject().Find("download");
    auto info = ConfigManager::Instance().GetCourseInfoById(CourseId);
    // A course missing from the table counts as unpublished: lock shown, download mark hidden.
    const bool published = info && info->BPutaway;
    if (lock != nullptr) {
        lock->SetActive(!published);
    }
    if (download != nullptr) {
        bool onDevice = false;
        if (NetServices* services = NetServices::Instance()) {
            onDevice = services->Res().IsExistCourseFile(CourseId);
        }
        // An unpublished course shows only its lock.
        download->SetActive(published && !onDevice);
        if (published && !onDevice) {
            engine::Ref<CourseItem> self(this);
            // The id is copied because the card may be reused for another course before the size
            // is filled in; the check then turns false and the size is not meant for this card any
            // more.
            const std::string courseId = CourseId;
            ShowPackageSize(*download, "course/" + LowerAscii(info->Name), [self, courseId] {
                const CourseItem* item = self.Get();
                return item != nullptr && item->CourseId == courseId;
            });
        }
    }
}

}  // namespace orvella
