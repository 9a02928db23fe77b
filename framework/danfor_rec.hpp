/*
 * Declares the start-up component and the rating helper, both of which keep their shared state in
 * the world's context, reached through static methods that take the world. Application callbacks
 * and the start-up routine drive the instance side.
 */
#pragma once
// The framework's start-up object: analytics, the typed store, the rating helper, the
// app-start count with the cross-promotion panel, the application state and the ads.
#include <string>

#include "framework/singleton.hpp"

class DanforRec : public engine::Component {
public:
    struct State {
        engine::Ref<DanforRec> _rec;
        // Stays 0 until the start-up routine has passed its network check and its wait; at most
        // 100 once saved.
        int app_start_times = 0;
    };

    bool isShownAd = false;
    // Refocus events so far, counted even when OnGameRefocused returns early.
    int count = 0;

    static DanforRec* Instance(engine::World& world);
    static void ShowDanforAd(engine::World& world);
    static int appStartTimes(engine::World& world);

    void awake() override;

private:
    engine::Routine TryRateStars();
    void OnGameRefocused();
};

namespace com::ombrik::corvanes {

class CorvanesAppRate : public SingletonMono<CorvanesAppRate> {
public:
    static constexpr const char* kClassName = "CorvanesAppRate";
    static constexpr const char* APPID = "1122334455";
    static constexpr int DaysUntilPrompt = 0, UsesUntilPrompt = 4, SignificantEventsUntilPrompt = 1,
                         TimeBeforeReminding = 1;
    static constexpr bool DebugMode = false;
    struct State {
        // Set by Init on platforms other than Android and iPhone; ShowRateApp then does nothing.
        bool isPCEditor = false;
    };

    bool isPause = false;
    bool isFocus = false;

    static void Init(engine::World& world);
    static void ShowRateApp(engine::World& world);
    static void AppGoesToBackground(engine::World& world, bool isInBackground);
    static bool isPCEditor(engine::World& world);

    void onApplicationPause(bool paused) override;
    void onApplicationFocus(bool focused) override;
};

}  // namespace com::ombrik::corvanes
