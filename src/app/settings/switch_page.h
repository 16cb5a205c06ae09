#pragma once

#include "settings/settings_dialog.h"

#include <QPushButton>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace trazolo {

// A button that, once clicked, takes the next key pressed as the switch's
// extra key. Escape gives up; modifier keys alone are not taken.
class KeyCaptureButton : public QPushButton {
public:
    explicit KeyCaptureButton(QWidget* parent);
    QString keyName() const { return keyName_; }
    void setKeyName(const QString& name);
    bool capturing() const { return capturing_; }
    // Space, Return and Enter have their own boxes: the page takes them.
    std::function<bool(int key)> takeOwnKey;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startCapture();
    void stopCapture();
    void showName();

    QString keyName_;
    bool capturing_ = false;
};

// The [switch] section: inputs, timing filters, scanning mode, long press,
// the switch user's own commands.
class SwitchPage : public SettingsPage {
public:
    explicit SwitchPage(QWidget* parent);
    void load(const Settings& settings) override;
    void store(Settings& settings) const override;
    QString problem() const override;

private:
    QWidget* buildInputs();
    QWidget* buildFilters();
    QWidget* buildMode();
    void updateEnabled();
    void tellOwnKey(const QString& key, bool alreadyOn);
    SwitchSettings chosen() const;

    std::array<QCheckBox*, kSwitchInputCount> inputs_{};
    KeyCaptureButton* key_ = nullptr;
    QLabel* keyNote_ = nullptr; // why Space or Enter did not become the extra key
    QSpinBox* ignoreRepeat_ = nullptr;
    QSpinBox* hold_ = nullptr;
    QCheckBox* longPressOn_ = nullptr;
    QSpinBox* longPress_ = nullptr;
    QComboBox* longPressAction_ = nullptr;
    QRadioButton* auto_ = nullptr;
    QRadioButton* step_ = nullptr;
    std::array<QCheckBox*, kSwitchInputCount> advance_{};
    QCheckBox* commands_ = nullptr;
};

} // namespace trazolo
