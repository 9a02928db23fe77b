#pragma once
// Local notifications: channels, a notification scheduled some seconds
// ahead, and cancelling everything scheduled or shown. The phone provides the
// real service; the desktop build and the tests use RecordingNotifications.
#include <string>
#include <vector>

namespace engine {

// The platform's importance scale: 0 (none) to 4 (high, a heads-up notification).
inline constexpr int kImportanceDefault = 3;
inline constexpr int kImportanceHigh = 4;

struct NotificationChannel {
    std::string id, name, description;
    int importance = kImportanceDefault;
    bool operator==(const NotificationChannel&) const = default;
};

struct Notification {
    std::string channel;  // id of a registered channel
    std::string name;     // the caller's name for it
    std::string title, text;
    std::string smallIcon, largeIcon;
    int badge = 0;         // the number shown on the notification
    int secondsAhead = 0;  // fires at device time now + this
    bool operator==(const Notification&) const = default;
};

class Notifications {
public:
    virtual ~Notifications();
    virtual void registerChannel(const std::string& id, const std::string& name, const std::string& description,
                                 int importance) = 0;
    virtual void schedule(const Notification& notification) = 0;
    // Every scheduled notification and every one on show.
    virtual void cancelAll() = 0;
};

// Keeps what it is told and logs it, so a desktop run shows what a phone
// would have been asked to do.
class RecordingNotifications : public Notifications {
public:
    void registerChannel(const std::string& id, const std::string& name, const std::string& description,
                         int importance) override;
    void schedule(const Notification& notification) override;
    void cancelAll() override;

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    // Every notification ever scheduled, in order.
    const std::vector<Notification>& scheduled() const { return scheduled_; }
    // Those scheduled since the last cancel.
    std::vector<Notification> pending() const;
    int cancelCount() const { return cancels_; }

private:
    std::vector<NotificationChannel> channels_;
    std::vector<Notification> scheduled_;
    size_t pendingFrom_ = 0;
    int cancels_ = 0;
};

}  // namespace engine
