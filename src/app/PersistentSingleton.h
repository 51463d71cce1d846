// PersistentSingleton<T>: the single instance of a manager component that lives for the whole
// run (GameManager, WindowManager, AudioManager …).
//
// Instance() answers the remembered instance while it lives; otherwise the first active T in the
// scene; otherwise a new scene object named after T with a T added. The instance's object is
// marked to be kept across scene changes on first access. Once the instance is destroyed the
// next Instance() finds or makes a new one.
//
//   class AudioManager : public PersistentSingleton<AudioManager> {
//       ORVELLA_COMPONENT(AudioManager)
//   };
//
// Main thread only.
#pragma once

#include "src/app/detail/SceneSingleton.h"

namespace orvella {

template <typename T>
class PersistentSingleton : public detail::SceneSingleton<T, true> {};

}  // namespace orvella
