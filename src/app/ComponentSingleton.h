// ComponentSingleton<T>: the single instance of a manager component that belongs to the scene it
// was found or made in (RemoteController, UnZip). Found or made like PersistentSingleton, but
// not kept across scene changes.
//
// Main thread only.
#pragma once

#include "src/app/detail/SceneSingleton.h"

namespace orvella {

template <typename T>
class ComponentSingleton : public detail::SceneSingleton<T, false> {};

}  // namespace orvella
