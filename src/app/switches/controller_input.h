#pragma once

#include <QObject>

#include <set>
#include <utility>

class QTimer;

namespace trazolo {

// Game controllers and joysticks as one switch, through SDL2's joystick API
// (game controllers are joysticks to it): any button of any connected device. Devices
// may come and go at any time. The first button down is the switch going
// down, the last one up is its release; a device pulled out while a button is
// held cancels that press.
//
// SDL has no window of ours to deliver through, so its events are polled
// while the input is switched on, every PollMs; off, SDL is not even opened.
class ControllerInput : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 4;
    explicit ControllerInput(QObject* parent);
    ~ControllerInput() override;

    void setEnabled(bool on);
    bool enabled() const { return open_; }
    // Reads what SDL has received; the timer calls it, tests may too.
    void poll();

signals:
    // The switch went down or up; `completes` is false for a press cancelled
    // by its device going away or the input being switched off.
    void switchEdge(bool down, bool completes);

private:
    void deviceAdded(int deviceIndex);
    void deviceRemoved(int instance);
    void button(int instance, int button, bool down);

    QTimer* timer_;
    bool open_ = false;
    std::set<int> devices_;              // instance ids we opened
    std::set<std::pair<int, int>> held_; // (instance, button) down now
};

} // namespace trazolo
