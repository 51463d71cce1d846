// The JNI signatures of the host methods the app calls (src/platform/HostCalls.h) and of the
// host activity's own entries (share, the keystore's secret store), for the Android host bridge,
// which resolves them once at start. Kept beside HostCalls.h so that a new host call and its
// signature change together.
#pragma once

#include <string>
#include <vector>

namespace orvella {

struct AndroidHostMethod {
    std::string className;
    std::string method;
    std::string signature;
};

inline constexpr const char* ORVELLA_HOST_CLASS = "cc.tarv.orvella.OrvellaHost";

std::vector<AndroidHostMethod> AndroidHostMethods();

}  // namespace orvella
