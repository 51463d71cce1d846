// Every call the app makes into the host activity's Java classes, with its class, method and
// arguments, in one place: this is the list an Android backend of engine::HostBridge implements
// with JNI (static methods, boxed arguments).
//
//   cn.tarv.bridgeutils.Util.getUniqueId()                        -> text: stable device id
//   cn.tarv.bridgeutils.Util.getFolderSize(path)                  -> float: kilobytes
//   cn.tarv.bridgeutils.Util.getAvailSpace(path)                  -> long: free bytes
//   cn.tarv.bridgeutils.Util.downApkInstall(url, object, method)  -> nothing; progress arrives
//                                                                    as messages object.method
//   cc.tarv.orvellaplugin.MainActivity.openLink(link)             (duzodAudio only)
//   cc.tarv.orvella.VirizActivity.sentEvent(eventId, label)       (viriz only)
//   cc.tarv.orvella.ZodaDiActivity.recordEvent(eventId, label)    (zodadi only)
#pragma once

#include <string>

#include "engine/platform/HostBridge.h"

namespace orvella::hostcalls {

inline constexpr const char* UTIL_CLASS = "cn.tarv.bridgeutils.Util";
inline constexpr const char* DUZOD_CLASS = "cc.tarv.orvellaplugin.MainActivity";
inline constexpr const char* VIRIZ_CLASS = "cc.tarv.orvella.VirizActivity";
inline constexpr const char* ZODADI_CLASS = "cc.tarv.orvella.ZodaDiActivity";

inline engine::HostCall GetUniqueId() { return {UTIL_CLASS, "getUniqueId", {}}; }
inline engine::HostCall GetFolderSize(const std::string& path) {
    return {UTIL_CLASS, "getFolderSize", {path}};
}
inline engine::HostCall GetAvailSpace(const std::string& path) {
    return {UTIL_CLASS, "getAvailSpace", {path}};
}
inline engine::HostCall DownApkInstall(const std::string& url, const std::string& objectName,
                                       const std::string& method) {
    return {UTIL_CLASS, "downApkInstall", {url, objectName, method}};
}
inline engine::HostCall OpenLink(const std::string& link) {
    return {DUZOD_CLASS, "openLink", {link}};
}
// Event ids travel as their names ("OPEN_APP"), as the analytics service receives them.
inline engine::HostCall SentVirizEvent(const std::string& eventId, const std::string& label) {
    return {VIRIZ_CLASS, "sentEvent", {eventId, label}};
}
inline engine::HostCall RecordZodaDiEvent(const std::string& eventId, const std::string& label) {
    return {ZODADI_CLASS, "recordEvent", {eventId, label}};
}

}  // namespace orvella::hostcalls
