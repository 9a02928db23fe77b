/*
 * Stands in for the phone's notification service by recording and logging each request. Channels
 * are kept one per id, while notifications are only ever appended, so the full history survives a
 * cancel.
 */
#include "engine/platform/notifications.hpp"

#include <algorithm>

#include "engine/log.hpp"

namespace engine {

Notifications::~Notifications() = default;

void RecordingNotifications::registerChannel(const std::string& id, const std::string& name,
                                             const std::string& description, int importance) {
    NotificationChannel channel{id, name, description, importance};
    // Registering an id again updates that channel, as the phone does.
    auto same = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == id; });
    if (same != channels_.end())
        *same = channel;
    else
        channels_.push_back(channel);
    logInfo("notifications: channel \"", id, "\" (", name, ", importance ", importance, ")");
}

void RecordingNotifications::schedule(const Notification& n) {
    // An unregistered channel only earns a warning; the notification is recorded all the same.
    if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == n.channel; }))
        logWarning("[RecordingNotifications] \"", n.name, "\" is on the unregistered channel \"", n.channel, "\"");
    scheduled_.push_back(n);
    logInfo("notifications: \"", n.name, "\" in ", n.secondsAhead, " s, badge ", n.badge, ": ", n.title, " ",
            n.text);
}

void RecordingNotifications::cancelAll() {
    // Cancelling moves a mark and erases nothing. After three schedules the mark is 3, so a fourth
    // is the only one pending() returns, while scheduled() still lists four.
    pendingFrom_ = scheduled_.size();
    ++cancels_;
    logInfo("notifications: all cancelled");
}

std::vector<Notification> RecordingNotifications::pending() const {
    // With nothing scheduled since the last cancel, both ends meet and the result is empty.
    return {scheduled_.begin() + static_cast<std::ptrdiff_t>(pendingFrom_), scheduled_.end()};
}

}  // namespace engine
