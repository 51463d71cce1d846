// SDL key codes to the engine's key codes.
#pragma once

#include <SDL2/SDL_keycode.h>

#include "engine/core/KeyCode.h"

namespace engine {

// KeyCode::None for keys the engine does not name. Android's back key (SDLK_AC_BACK) arrives
// as Escape, which is what the app listens for.
KeyCode KeyCodeFromSdl(SDL_Keycode key);

}  // namespace engine
