// The orvella program: reads orvella.json and the command line, opens the window (or SDL's
// offscreen driver without a display), makes the app's services, loads the root scene, starts
// the application controller, listens for host messages on the command line and the control
// socket, and runs the frame loop until the app quits. Answers the process exit status.
//
// Order matters: the services (settings, HTTP, user state, resource update) are made before the
// scene and outlive it, since the scene's drivers and components call them until it is gone.
#pragma once

namespace orvella {

int RunOrvella(int argc, const char* const* argv);

}  // namespace orvella
