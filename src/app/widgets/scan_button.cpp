#include "widgets/scan_button.h"

#include "pictures.h"
#include "widgets/widgets.h"

#include <QButtonGroup>
#include <QPainter>

namespace trazolo {

namespace {

// The face of a button that is down: face colour and white in a checkerboard.
const QBrush& ditheredFace()
{
    static const QBrush brush = [] {
        QImage tile(2, 2, QImage::Format_RGB32);
        tile.setPixelColor(0, 0, kButtonHighlight);
        tile.setPixelColor(1, 1, kButtonHighlight);
        tile.setPixelColor(1, 0, kButtonFace);
        tile.setPixelColor(0, 1, kButtonFace);
        return QBrush(tile);
    }();
    return brush;
}

void frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    p.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
}

} // namespace

ScanButton::ScanButton(QWidget* parent, int number)
    : QAbstractButton(parent), number_(number), up_(pictures::glyphLook(number, 0)),
      held_(pictures::glyphLook(number, 2)), down_(pictures::glyphLook(number, 3))
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // The colour buttons overlap their neighbours by one pixel, and a button
    // made later covers the one before: the scan highlight is drawn above
    // them all, so it shows whole.
    connect(this, &QAbstractButton::toggled, this, [this](bool down) {
        if (down)
            raise();
    });
}

void ScanButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int glyphLeft = (width() - 16 + 1) / 2;
    const int glyphTop = (height() - 16 + 1) / 2;
    if (isChecked()) {
        p.fillRect(r, ditheredFace());
        frame(p, r, kButtonShadow, kButtonHighlight);
        p.drawImage(glyphLeft + 1, glyphTop + 1, down_);
    } else if (isDown()) {
        p.fillRect(r, kButtonFace);
        frame(p, r, kButtonShadow, kButtonHighlight);
        p.drawImage(glyphLeft + 1, glyphTop + 1, held_);
    } else {
        p.fillRect(r, kButtonFace);
        if (hot_)
            frame(p, r, kButtonHighlight, kButtonShadow);
        p.drawImage(glyphLeft, glyphTop, up_);
    }
}

void ScanButton::enterEvent(QEnterEvent* event)
{
    hot_ = true;
    raise();
    // Beside a hot neighbour the scan highlight stays whole: the switch user
    // watches it, not the pointer.
    if (QAbstractButton* highlight = group() ? group()->checkedButton() : nullptr;
        highlight && highlight != this)
        highlight->raise();
    update();
    QAbstractButton::enterEvent(event);
}

void ScanButton::leaveEvent(QEvent* event)
{
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace trazolo
