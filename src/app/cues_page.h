#pragma once

#include "settings_dialog.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;

namespace trazolo {

// The [cues] and [display] sections: what the switch user hears on each
// step, how the highlight looks, and the size of the window.
class CuesPage : public SettingsPage {
public:
    explicit CuesPage(QWidget* parent);
    void load(const Settings& settings) override;
    void store(Settings& settings) const override;
    // Shows that this computer cannot speak (no speech service, no sound).
    void setSpeechUnavailable(bool unavailable);

private:
    QWidget* buildSound();
    QWidget* buildHighlight();
    QWidget* buildZoom();
    void updateEnabled();

    QButtonGroup* sound_ = nullptr;
    QLabel* noSpeech_ = nullptr;
    QButtonGroup* highlight_ = nullptr;
    QComboBox* colour_ = nullptr;
    QButtonGroup* zoom_ = nullptr;
};

} // namespace trazolo
