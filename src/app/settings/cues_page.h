#pragma once

#include "settings/settings_dialog.h"

#include <QSize>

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
    // Shows, while the sound chosen when the page was loaded stays chosen,
    // that this computer cannot make it heard: no audio device (`noOutput`),
    // or no speech service.
    void setSpeechUnavailable(bool unavailable, bool noOutput);
    // The room the screen leaves to the window, in screen pixels, against
    // which the chosen size is checked (by default, the screen the page is on).
    void setScreenArea(QSize area);

private:
    QWidget* buildSound();
    QWidget* buildHighlight();
    QWidget* buildZoom();
    void updateEnabled();
    void updateZoomNote();
    void updateSilentNote();

    QButtonGroup* sound_ = nullptr;
    QLabel* noSpeech_ = nullptr;
    bool silent_ = false;
    bool noOutput_ = false;
    int loadedSound_ = 0;
    QButtonGroup* highlight_ = nullptr;
    QComboBox* colour_ = nullptr;
    QButtonGroup* zoom_ = nullptr;
    QLabel* zoomNote_ = nullptr;
    QSize screenArea_;
};

} // namespace trazolo
