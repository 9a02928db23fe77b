#pragma once
// The colour zone of the hour, on the object tagged "TimeZone". For now it
// keeps the zone; the layer colours, filters and stars come with the scenery.
#include "engine/world.hpp"

namespace core {

class ColorAdjustmentScript : public engine::Component {
public:
    int timeZoneNum = 1;
    static void fields(engine::Fields& f) { f.add("timeZoneNum", &ColorAdjustmentScript::timeZoneNum); }
    // hour -1 keeps the current zone.
    void timeZoneChange(int hour) {
        if (hour != -1) timeZoneNum = hourToTimeZoneNum(hour);
    }
    static int hourToTimeZoneNum(int hour) {
        if (hour <= 4) return 9;
        if (hour == 5) return 1;
        if (hour == 6) return 2;
        if (hour <= 8) return 3;
        if (hour <= 15) return 4;
        if (hour <= 19) return hour - 11;  // 16..19 -> 5..8
        return 9;
    }
};

}  // namespace core
