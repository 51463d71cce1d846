// MenuPanel: the home screen — the earth with the product's title, the tiles "class" (courses),
// "test" (tests), "ar" (touch builds only) and the banner "adv", the settings entry and the
// version label. A full screen on the low layer, created and destroyed by the controller
// (GameManager::GoMenuPanel). On the first start it opens the intro carousel (and, on tarv, the
// privacy consent) and plays its intro when the carousel closes: the earth grows in, the name is
// spoken and the tiles slide in. The tiles stay unusable until the content tables are loaded
// (or their loading could be started from the packages on the device).
//
// Named methods for the login sequence: "InitData", "LoadedData", "SetVersionCode".
//
// Template: "UI/earth" (Image) with "UI/earth/title" and its "Text"; "Star"; "UI/version"
// (Text); "UI/setting" (button, hidden); "UI/buttons" (remote control) and "UI/buttons2"
// (touch), each with the tiles "class", "test", "ar", "adv" (RawImage), each tile with a child
// "select".
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace orvella {

class MenuPanel : public engine::Component {
    ORVELLA_COMPONENT(MenuPanel)

public:
    static constexpr const char* NOT_READY_TOAST = "我还没有准备好呢！等一等吧!";
    static constexpr const char* AR_LATER_TOAST = "我们即将上线，再等等吧！";
    static constexpr const char* NAME_SOUND = "sounds/menu/orvella";
    static constexpr const char* TILE_SOUND = "sounds/other/animChangeBt";

    // Downloads the banner picture and wires the banner link.
    void InitData();
    // Starts loading the content tables and marks the menu ready.
    void LoadedData();
    // "V " + app version + "." + stored resource version code.
    void SetVersionCode();
    void SetAppVersion(const std::string& version);

    // Tile clicks (also the remote's OK).
    void OnClickClass();
    void OnClickTest();
    void OnClickAr();

    bool IsAnimating() const { return _bIsAnim; }
    bool IsInited() const { return _bInited; }
    // The tiles have their click actions (from the menu's first frame on).
    bool TilesWired() const { return _bTilesWired; }
    engine::SceneObject* Buttons() const { return _buttons.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    engine::SceneObject* tile(const char* name) const;
    void startPose();
    void playIntro();
    void afterName();
    void moveTile(const char* name, float remoteX, float touchX, const char* nextTimer,
                  void (MenuPanel::*next)());
    void moveClass();
    void moveTest();
    void moveAdv();
    void endIntro();
    void enableUserArea();
    void getActivity();
    bool checkLoaded();
    bool checkRes();
    bool tileBlocked();
    void openFromTile(const char* window, const char* menuName);
    void onSelected(engine::SceneObject* go);

    engine::Ref<engine::SceneObject> _buttons;
    engine::Ref<engine::SceneObject> _lastSelectGo;
    bool _bInited = false;
    bool _bIsAnim = true;
    bool _bClicked = false;
    bool _bFocusPending = false;
    bool _bWindowsWereOpen = false;  // a window was over the menu in the last frame
    bool _bSettingWired = false;
    bool _bTilesWired = false;
};

}  // namespace orvella
