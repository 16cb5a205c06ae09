#include "widgets/widgets.h"

#include "bitmap_image.h"
#include "pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace trazolo {

namespace {

// One-pixel 3-D frame: `topLeft` along the top and left edges, `bottomRight`
// along the bottom and right ones. Returns the rectangle inside it.
QRect frame3D(QPainter& p, QRect r, BevelKind kind)
{
    if (kind == BevelKind::None)
        return r;
    const QColor light = kind == BevelKind::Raised ? kButtonHighlight : kButtonShadow;
    const QColor dark = kind == BevelKind::Raised ? kButtonShadow : kButtonHighlight;
    p.fillRect(r.left(), r.top(), r.width(), 1, light);
    p.fillRect(r.left(), r.top(), 1, r.height(), light);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, dark);
    p.fillRect(r.right(), r.top(), 1, r.height(), dark);
    return r.adjusted(1, 1, -1, -1);
}

void etchedLine(QPainter& p, int y, int width)
{
    p.fillRect(0, y, width, 1, kButtonShadow);
    p.fillRect(0, y + 1, width, 1, kButtonHighlight);
}

} // namespace

bool ClickRule::press(const QMouseEvent& event)
{
    armed_ = event.button() == Qt::LeftButton;
    return armed_;
}

ClickRule::Release ClickRule::release(const QMouseEvent& event, QSize size)
{
    if (event.button() != Qt::LeftButton || !armed_)
        return Release::None;
    armed_ = false;
    return QRect(QPoint(0, 0), size).contains(event.position().toPoint()) ? Release::Click : Release::Lost;
}

void ClickSurface::mousePressEvent(QMouseEvent* event)
{
    if (click_.press(*event))
        emit pressed();
}

void ClickSurface::mouseDoubleClickEvent(QMouseEvent*)
{
    click_.doubleClick();
}

void ClickSurface::mouseReleaseEvent(QMouseEvent* event)
{
    switch (click_.release(*event, size())) {
    case ClickRule::Release::Click:
        emit clicked();
        break;
    case ClickRule::Release::Lost:
        emit clickLost();
        break;
    case ClickRule::Release::None:
        break;
    }
}

void ClickSurface::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMoved();
}

ClientArea::ClientArea(QWidget* parent) : ClickSurface(parent)
{
    setMouseTracking(true);
}

Panel::Panel(QWidget* parent, BevelKind outer, BevelKind inner, QColor colour)
    : ClickSurface(parent), outer_(outer), inner_(inner), colour_(colour)
{
}

void Panel::setColour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void Panel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = frame3D(p, rect(), outer_);
    r = frame3D(p, r, inner_);
    p.fillRect(r, colour_);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    etchedLine(p, 0, width());
}

void Indicator::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void Indicator::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

PictureView::PictureView(QWidget* parent, Bitmap& picture) : QWidget(parent), picture_(picture)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::showPainted()
{
    const PixelBox painted = picture_.takePainted();
    const QSize size(picture_.width(), picture_.height());
    if (size != shownSize_) {
        // Where a smaller picture ends, the frame's colour must show.
        shownSize_ = size;
        update();
    } else if (!painted.empty()) {
        update(QRect(QPoint(painted.left, painted.top), QPoint(painted.right - 1, painted.bottom - 1)));
    }
}

namespace {

// About 64 KB of screen pixels at a time.
constexpr qsizetype kStripBytes = 64 * 1024;

// The core keeps red in the low byte; the window's surface wants 0xffRRGGBB.
// Handed the core's pixels as they are, Qt converts them span by span on its
// generic path and starts a pool of threads for that on the first paint. Its
// converter between the two formats is fast and, for a strip this small,
// stays on this thread; the converted strip is then copied line by line.
void drawPicture(QPainter& p, const Bitmap& picture, const QRect& area)
{
    if (area.isEmpty())
        return;
    const int rows = std::clamp(int(kStripBytes / (qsizetype(area.width()) * 4)), 1, area.height());
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        const int height = std::min(rows, area.bottom() + 1 - top);
        const QImage strip = viewOf(picture, QRect(area.left(), top, area.width(), height));
        p.drawImage(QPoint(area.left(), top), strip.convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect shown = QRect(0, 0, picture_.width(), picture_.height()) & rect();
    const QRegion rest = QRegion(event->rect()) - shown;
    for (const QRect& r : rest)
        p.fillRect(r, kWindowColour);
    drawPicture(p, picture_, event->rect() & shown);
}

MarkerView::MarkerView(QWidget* parent) : QWidget(parent)
{
}

void MarkerView::setCross(int cross)
{
    if (cross == cross_)
        return;
    cross_ = cross;
    update();
}

void MarkerView::paintEvent(QPaintEvent*)
{
    if (cross_ < 0)
        return;
    static const QImage crosses[3] = {pictures::cross(0), pictures::cross(1), pictures::cross(2)};
    QPainter p(this);
    p.drawImage(-3, -3, crosses[cross_ % 3]);
}

void ToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    etchedLine(p, 0, width());
    etchedLine(p, height() - 2, width());
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), note_(new QLabel(this)), grip_(new QSizeGrip(this))
{
    for (QLabel*& panel : panels_)
        panel = new QLabel(this);
    for (QLabel* panel : {panels_[0], panels_[1], note_}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
    note_->setObjectName(QStringLiteral("StatusNote"));
    note_->hide();
}

QString StatusBar::note() const
{
    return note_->text();
}

void StatusBar::setNote(const QString& text)
{
    if (note_->text() == text)
        return;
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    resizeEvent(nullptr);
}

QString StatusBar::text(int panel) const
{
    return panels_[panel]->text();
}

void StatusBar::setText(int panel, const QString& text)
{
    if (panels_[panel]->text() != text)
        panels_[panel]->setText(text);
}

void StatusBar::resizeEvent(QResizeEvent*)
{
    // Panels start 2 pixels below the top edge; the first one ends 2 pixels
    // before the second one begins at 50.
    const int h = height() - 2;
    const QSize g = grip_->sizeHint();
    const int noteWidth = !note_->text().isEmpty() ? note_->sizeHint().width() + g.width() : 0;
    panels_[0]->setGeometry(0, 2, 48, h);
    panels_[1]->setGeometry(50, 2, width() - 50 - (noteWidth ? noteWidth + 2 : 0), h);
    if (noteWidth)
        note_->setGeometry(width() - noteWidth, 2, noteWidth, h);
    grip_->setGeometry(width() - g.width(), height() - g.height(), g.width(), g.height());
    grip_->raise();
}

TrackBar::TrackBar(QWidget* parent, int minimum, int maximum, int position, int selStart, int selEnd)
    : QSlider(Qt::Horizontal, parent), selStart_(selStart), selEnd_(selEnd)
{
    setRange(minimum, maximum);
    setValue(position);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setFocusPolicy(Qt::StrongFocus);
    // actionTriggered comes only from the user; the value is applied right
    // after it, so the handler runs once the slider stands at its new place.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            changeLater();
    });
    // A click on the thumb, or a drag that ends where it began, triggers no
    // action, yet the user worked the slider: the handler runs on release too.
    connect(this, &QAbstractSlider::sliderReleased, this, &TrackBar::changeLater);
}

void TrackBar::changeLater()
{
    QMetaObject::invokeMethod(this, &TrackBar::changedByUser, Qt::QueuedConnection);
}

void TrackBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    const auto xOf = [&](int value) {
        value = std::clamp(value, minimum(), maximum());
        return groove.x() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
    };

    // The channel: a sunken slot with the selection highlighted in it.
    const QRect channel(xOf(minimum()) - 4, groove.center().y() - 3, xOf(maximum()) - xOf(minimum()) + 9, 7);
    p.fillRect(channel, kWindowColour);
    p.fillRect(QRect(QPoint(xOf(selStart_), channel.top() + 1), QPoint(xOf(selEnd_), channel.bottom() - 1)),
               palette().color(QPalette::Highlight));
    p.fillRect(channel.left(), channel.top(), channel.width(), 1, kButtonShadow);
    p.fillRect(channel.left(), channel.top(), 1, channel.height(), kButtonShadow);
    p.fillRect(channel.left(), channel.bottom(), channel.width(), 1, kButtonHighlight);
    p.fillRect(channel.right(), channel.top(), 1, channel.height(), kButtonHighlight);

    opt.subControls = QStyle::SC_SliderTickmarks | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

void TrackBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace trazolo
