#include "widgets/highlight_frame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QPainter>

namespace trazolo {

HighlightFrame::HighlightFrame(QWidget* panel, QButtonGroup* group)
    : QWidget(panel), group_(group), colour_(colourOf(HighlightColour::Yellow))
{
    setObjectName(QStringLiteral("highlightFrame"));
    // Clicks go through to what lies beneath, as if the frame were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool down) {
        if (down)
            follow(button);
    });
    // A button under the mouse raises itself over its neighbours: the frame
    // goes back on top of it.
    for (QAbstractButton* button : group->buttons())
        button->installEventFilter(this);
    hide();
    if (group->checkedButton())
        follow(group->checkedButton());
}

QColor HighlightFrame::colourOf(HighlightColour colour)
{
    switch (colour) {
    case HighlightColour::Red:
        return QColor(255, 0, 0);
    case HighlightColour::Green:
        return QColor(0, 128, 0);
    case HighlightColour::Blue:
        return QColor(0, 0, 255);
    case HighlightColour::Black:
        return QColor(0, 0, 0);
    case HighlightColour::Yellow:
        break;
    }
    return QColor(255, 255, 0);
}

void HighlightFrame::setColour(HighlightColour colour)
{
    colour_ = colourOf(colour);
    update();
}

void HighlightFrame::follow(QAbstractButton* button)
{
    const QRect around = button->geometry().adjusted(-kThickness, -kThickness, kThickness, kThickness);
    setGeometry(around);
    // Only the ring belongs to the frame: inside it the button shows and
    // repaints as ever.
    setMask(QRegion(rect()).subtracted(
        QRegion(rect().adjusted(kThickness, kThickness, -kThickness, -kThickness))));
    raise();
    show();
}

bool HighlightFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ZOrderChange && watched != this && isVisible())
        raise();
    return QWidget::eventFilter(watched, event);
}

void HighlightFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), colour_);
}

} // namespace trazolo
