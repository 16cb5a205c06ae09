#pragma once

#include "cue_settings.h"

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace trazolo {

// The large highlight: a frame around the scan button that is down, drawn
// outside the button over the panel and above every neighbour, so the
// button's own down look stays as it is inside it. It follows the radio
// group, whatever moved the highlight (a scan step, a press, a click).
class HighlightFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThickness = 3; // pixels, outside the button

    HighlightFrame(QWidget* panel, QButtonGroup* group);
    void setColour(HighlightColour colour);
    QColor colour() const { return colour_; }
    static QColor colourOf(HighlightColour colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QAbstractButton* button);

    QButtonGroup* group_;
    QColor colour_;
};

} // namespace trazolo
