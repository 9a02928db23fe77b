/*
 * Turns the game's notification calls into requests on the service the caller passes in, and keeps
 * no state between calls. AddSchedule supplies the game's own channel and leaves the building of
 * the request to SetAndroidNotification, which can be called directly for another channel.
 * Channels are registered separately, through RegisterChannel.
 */
#include "core/notify.hpp"

#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"

namespace core {

void LocalPushNotification::RegisterChannel(engine::Notifications* service, const std::string& cannelId,
                                            const std::string& title, const std::string& description) {
    // AddSchedule posts on channelId, so these settings apply to its notifications only when
    // cannelId is that same id.
    if (service) service->registerChannel(cannelId, title, description, engine::kImportanceHigh);
}

void LocalPushNotification::AllClear(engine::Notifications* service) {
    if (service) service->cancelAll();
}

void LocalPushNotification::AddSchedule(engine::Notifications* service, const std::string& title,
                                        const std::string& message, int badgeCount, int elapsedTime,
                                        const std::string& id) {
    SetAndroidNotification(service, title, message, badgeCount, elapsedTime, channelId, id);
    // Logged even when service is null, so this line shows a request, not an accepted
    // notification.
    engine::logInfo("Notification add schedule ----- ", title, " : ", message, " : badge ", badgeCount, " : ",
                    elapsedTime, " s");
}

void LocalPushNotification::SetAndroidNotification(engine::Notifications* service, const std::string& title,
                                                   const std::string& message, int badgeCount, int elapsedTime,
                                                   const std::string& cannelId, const std::string& name) {
    if (!service) return;
    engine::Notification n;
    n.channel = cannelId;
    n.name = name;
    n.title = title;
    n.text = message;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.badge = badgeCount;
    n.secondsAhead = elapsedTime;
    service->schedule(n);
}

}  // namespace core
