/*
 * Translates event ids to their text and back through one shared table, so both directions agree.
 * Each lookup scans the table from the start, and an unknown input gives an empty result, not an
 * error.
 */
#include "src/platform/AnalyticsEventID.h"

#include <array>
#include <utility>

namespace orvella {
namespace {

using E = AnalyticsEventID;
// Keep the size equal to the number of entries: a larger one compiles but adds pairs of value 0
// and an empty name, and an empty text would then be found as OPEN_APP.
constexpr std::array<std::pair<E, std::string_view>, 21> NAMES = {{
    {E::OPEN_APP, "OPEN_APP"},
    {E::OPEN_COURSE_PANEL, "OPEN_COURSE_PANEL"},
    {E::OPEN_TEST_PANEL, "OPEN_TEST_PANEL"},
    {E::OPEN_SETTING_PANEL, "OPEN_SETTING_PANEL"},
    {E::ENTER_COURSE, "ENTER_COURSE"},
    {E::ENTER_TEST, "ENTER_TEST"},
    {E::CLICK_MODEL, "CLICK_MODEL"},
    {E::CLICK_PLAY_ANIM, "CLICK_PLAY_ANIM"},
    {E::CLICK_PLAY_INTRO, "CLICK_PLAY_INTRO"},
    {E::CLICK_FEED_ANIMAL, "CLICK_FEED_ANIMAL"},
    {E::CLICK_PLAY_KNOW, "CLICK_PLAY_KNOW"},
    {E::CLICK_PLAY_SIZE, "CLICK_PLAY_SIZE"},
    {E::CLICK_PLAY_CHANGE, "CLICK_PLAY_CHANGE"},
    {E::CLICK_PLAY_NEXT, "CLICK_PLAY_NEXT"},
    {E::PLAY_MODEL, "PLAY_MODEL"},
    {E::PLAY_STROY, "PLAY_STROY"},
    {E::OPEN_SELECT_AR_PANEL, "OPEN_SELECT_AR_PANEL"},
    {E::OPEN_AR_MODEL_PANEL, "OPEN_AR_MODEL_PANEL"},
    {E::CLICK_PLAY_AR_INTRO, "CLICK_PLAY_AR_INTRO"},
    {E::REC_AR_MODEL, "REC_AR_MODEL"},
    {E::SHOW_STRUCTURE, "SHOW_STRUCTURE"},
}};

}  // namespace

std::string_view AnalyticsEventName(AnalyticsEventID id) {
    for (const auto& [value, name] : NAMES) {
        if (value == id) {
            return name;
        }
    }
    // Value 4, for example, has no entry and ends here; callers test for the empty name.
    return {};
}

std::optional<AnalyticsEventID> AnalyticsEventFromName(std::string_view name) {
    for (const auto& [value, n] : NAMES) {
        // The match is exact and case-sensitive: "open_app" finds nothing.
        if (n == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace orvella
