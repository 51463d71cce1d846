// Whether a configuration may serve: the signing values compiled in as defaults and the
// certificate scripts/make-demo-cert makes are public (they are in the source tree), so a server
// using either lets anyone forge the app's requests or impersonate it. Such a server starts only
// when it says it is a demonstration ("demo": true in its configuration, or --demo).
#pragma once

#include <filesystem>
#include <string>

#include "server/ServerConfig.h"

namespace orvella {

// The organisation name make-demo-cert writes into the demo certificate's subject.
inline constexpr const char* DEMO_CERTIFICATE_ORGANISATION = "Orvella demo";

// Why `config` must not serve (the demo signing values or certificate without config.demo), or
// an empty text when it may. Never names the salt.
std::string DemoUseRefusal(const ServerConfig& config);

// Whether the PEM certificate at `file` is the demo certificate (its subject's organisation is
// DEMO_CERTIFICATE_ORGANISATION). False when it cannot be read.
bool IsDemoCertificate(const std::filesystem::path& file);

}  // namespace orvella
