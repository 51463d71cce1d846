/*
 * Checks KeyCodeFromSdl against literal engine key numbers, so a changed mapping shows up here.
 */
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include "engine/platform/SdlKeyMap.h"

namespace engine {
namespace {

TEST(SdlKeyMap, MapsToTheEngineNumbers) {
    // The mapping is not one to one: escape and the back key both give 27, and the volume key
    // gives 0.
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_a, 97},       {SDLK_z, 122},      {SDLK_0, 48},       {SDLK_SPACE, 32},
        {SDLK_ESCAPE, 27},  {SDLK_AC_BACK, 27}, {SDLK_RETURN, 13},  {SDLK_BACKSPACE, 8},
        {SDLK_UP, 273},     {SDLK_DOWN, 274},   {SDLK_RIGHT, 275},  {SDLK_LEFT, 276},
        {SDLK_F1, 282},     {SDLK_F12, 293},    {SDLK_KP_5, 261},   {SDLK_KP_ENTER, 271},
        {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305},  {SDLK_DELETE, 127}, {SDLK_MENU, 319},
        {SDLK_VOLUMEUP, 0},
    };
    for (const auto& [sdl, engineCode] : cases) {
        EXPECT_EQ(static_cast<int>(KeyCodeFromSdl(sdl)), engineCode) << SDL_GetKeyName(sdl);
    }
}

}  // namespace
}  // namespace engine
