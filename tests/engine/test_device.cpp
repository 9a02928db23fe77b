#include <gtest/gtest.h>

#include "engine/platform/device.hpp"
#include "engine/platform/screen.hpp"

using namespace engine;

TEST(Device, LanguageOverrideGivesTheLanguageAndRegion) {
    struct Case {
        const char* given;
        const char* language;
        const char* region;
    };
    for (const Case& c : {Case{"ja", "ja", ""}, Case{"zh_TW", "zh", "TW"}, Case{"ko-KR", "ko", "KR"}, Case{"EN", "en", ""}}) {
        DeviceInfo d;
        d.setLanguageOverride(c.given);
        EXPECT_EQ(d.language(), c.language) << c.given;
        EXPECT_EQ(d.region(), c.region) << c.given;
    }
}

TEST(Device, ReachabilityIsASettingUnlessAProbeIsGiven) {
    DeviceInfo d;
    EXPECT_FALSE(d.networkReachable());
    d.setNetworkSetting(true);
    EXPECT_TRUE(d.networkReachable());
    d.setReachabilityProbe([] { return false; });
    EXPECT_FALSE(d.networkReachable());
}

TEST(Device, TheWindowsAspectDecidesTheOrientation) {
    Screen s(288, 512);
    EXPECT_EQ(s.orientation(), Orientation::Portrait);
    int resizedW = 0, resizedH = 0;
    s.onResizeRequest = [&](int w, int h) { resizedW = w, resizedH = h; };
    s.requestOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(s.orientation(), Orientation::LandscapeLeft);
    EXPECT_EQ(resizedW, 512);
    EXPECT_EQ(resizedH, 288);
    s.requestOrientation(Orientation::LandscapeRight);  // already landscape: no resize, other side
    EXPECT_EQ(s.orientation(), Orientation::LandscapeRight);
    s.setSize(300, 300);  // square counts as landscape
    EXPECT_NE(s.orientation(), Orientation::Portrait);
}
