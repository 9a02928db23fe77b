#pragma once
// The game's local notifications, over the platform's service. Every call
// takes the service first; without one (a build with no notifications) the
// calls do nothing. The game never checks that a notification was accepted.
#include <string>

namespace engine {
class Notifications;
}

namespace core {

class LocalPushNotification {
public:
    static constexpr const char* channelId = "rarozazarari";
    static constexpr const char* smallIcon = "icon_small";
    static constexpr const char* largeIcon = "icon_large";

    // Importance high; nothing else on the channel (no badge, lights or vibration).
    static void RegisterChannel(engine::Notifications* service, const std::string& cannelId, const std::string& title,
                                const std::string& description);
    // Cancels the scheduled notifications and removes the ones on show.
    static void AllClear(engine::Notifications* service);
    // One notification elapsedTime seconds ahead on the game's channel; id is its name.
    static void AddSchedule(engine::Notifications* service, const std::string& title, const std::string& message,
                            int badgeCount, int elapsedTime, const std::string& id);
    static void SetAndroidNotification(engine::Notifications* service, const std::string& title,
                                       const std::string& message, int badgeCount, int elapsedTime,
                                       const std::string& cannelId, const std::string& name = {});
};

}  // namespace core
