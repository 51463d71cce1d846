// AnalyticsEventID: the usage events. The member's name is the id sent to the analytics service,
// the channel's host and the content server, so names and values are fixed; 4 and 5 are
// reserved and never recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvella {

enum class AnalyticsEventID : int32_t {
    OPEN_APP = 0,
    OPEN_COURSE_PANEL = 1,
    OPEN_TEST_PANEL = 2,
    OPEN_SETTING_PANEL = 3,
    ENTER_COURSE = 6,
    ENTER_TEST = 7,
    CLICK_MODEL = 8,
    CLICK_PLAY_ANIM = 9,
    CLICK_PLAY_INTRO = 10,
    CLICK_FEED_ANIMAL = 11,
    CLICK_PLAY_KNOW = 12,
    CLICK_PLAY_SIZE = 13,
    CLICK_PLAY_CHANGE = 14,
    CLICK_PLAY_NEXT = 15,
    PLAY_MODEL = 16,
    PLAY_STROY = 17,
    OPEN_SELECT_AR_PANEL = 18,
    OPEN_AR_MODEL_PANEL = 19,
    CLICK_PLAY_AR_INTRO = 20,
    REC_AR_MODEL = 21,
    SHOW_STRUCTURE = 22,
};

// The member's name ("OPEN_APP"); empty for a value that is not a member (the reserved ones).
std::string_view AnalyticsEventName(AnalyticsEventID id);
std::optional<AnalyticsEventID> AnalyticsEventFromName(std::string_view name);

}  // namespace orvella
