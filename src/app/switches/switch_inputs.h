#pragma once

#include "switch_settings.h"

#include <QObject>

#include <array>
#include <optional>

class QKeyEvent;
class QWidget;

namespace trazolo {

// Milliseconds of a steady clock, the time base of the switch rules.
std::int64_t switchClockMs();

// Takes the keys and the right button that the settings make switches, for
// one window: whatever control of it has the focus, and never inside a
// dialog or a menu, where they keep their ordinary meaning. Installed on the
// application, so that no control and no shortcut sees them first.
class SwitchInputs : public QObject {
    Q_OBJECT

public:
    explicit SwitchInputs(QWidget* window);
    ~SwitchInputs() override;

    // Which inputs are switches, and the extra key (Qt::Key, 0 for none).
    void setSwitches(SwitchInputSet inputs, int extraKey);

signals:
    // `completes` is false for a release that must not count (the keyboard
    // went elsewhere while the key was down).
    void switchEdge(trazolo::SwitchInput input, bool down, bool completes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(QObject* watched) const;
    std::optional<SwitchInput> keyInput(const QKeyEvent& event) const;
    bool filterKey(QEvent* event);
    void releaseKeys();

    static std::size_t slot(SwitchInput input) { return static_cast<std::size_t>(input); }

    QWidget* window_;
    SwitchInputSet inputs_;
    int extraKey_ = 0;
    std::array<bool, kSwitchInputCount> held_{}; // keys down, by input
    bool detecting_ = false;                     // X's detectable auto-repeat is on
};

// The Qt key of a key name ("F5"), 0 when the name is no single plain key.
int keyOfName(const QString& name);

} // namespace trazolo
