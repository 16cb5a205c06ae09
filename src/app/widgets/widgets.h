#pragma once

#include "bitmap.h"

#include <QColor>
#include <QImage>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace trazolo {

// The desktop colours the window is drawn in.
inline const QColor kButtonFace{0xF0, 0xF0, 0xF0};
inline const QColor kButtonShadow{0xA0, 0xA0, 0xA0};
inline const QColor kButtonHighlight{0xFF, 0xFF, 0xFF};
inline const QColor kWindowColour{0xFF, 0xFF, 0xFF};

// A left click as the switch surfaces count it: press and release of the left
// button, the release inside the surface. The second press of a double click
// disarms, so its release is never a second click.
class ClickRule {
public:
    enum class Release { None, Click, Lost };
    // True for a left press: a click may follow.
    bool press(const QMouseEvent& event);
    void doubleClick() { armed_ = false; }
    // The release of an armed left press completes a click on a surface of
    // `size`, or loses it when it comes outside.
    Release release(const QMouseEvent& event, QSize size);

private:
    bool armed_ = false;
};

// A widget that takes left clicks by the ClickRule and tells of pointer
// moves; one nobody listens to still stops them reaching its parent.
class ClickSurface : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void pressed();   // the left button went down: a click may follow
    void clicked();   // ... and came up inside: a whole click
    void clickLost(); // ... and came up outside: no click
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ClickRule click_;
};

// The window's own background: every point of the client area that no
// control covers. Children stop mouse events from reaching it.
class ClientArea : public ClickSurface {
public:
    explicit ClientArea(QWidget* parent);
};

enum class BevelKind { None, Raised, Lowered };

// A panel: a face colour, an outer and an inner one-pixel bevel, and an
// optional centred caption. Only the target panel's clicks and mouse moves
// are listened to.
class Panel : public ClickSurface {
public:
    Panel(QWidget* parent, BevelKind outer, BevelKind inner, QColor colour);
    QColor colour() const { return colour_; }
    QString caption() const { return caption_; }
    // Unchanged values repaint nothing.
    void setColour(const QColor& colour);
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelKind outer_;
    BevelKind inner_;
    QColor colour_;
    QString caption_;
};

// An etched line along the top edge.
class Bevel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture drawn at its natural size from the top-left corner, opaque and
// clipped to the control; nothing when it holds no picture.
class Indicator : public QWidget {
public:
    using QWidget::QWidget;
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// The drawing: the picture 1:1 from the top-left corner; where a smaller
// picture ends the frame's window colour shows.
class PictureView : public QWidget {
public:
    PictureView(QWidget* parent, Bitmap& picture);
    // Schedules the repaint of what the canvas painted since the last call;
    // all of the view when the picture changed size.
    void showPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bitmap& picture_;
    QSize shownSize_;
};

// The 9 x 9 cursor marker: the 16 x 16 cross centred, so its pixels 3..11
// show; see-through elsewhere. Shows nothing for cross -1.
class MarkerView : public QWidget {
public:
    explicit MarkerView(QWidget* parent);
    int cross() const { return cross_; }
    void setCross(int cross);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int cross_ = -1;
};

// The tool bar's ground: etched lines along its top and bottom edges.
class ToolBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Two sunken panels (the first 50 pixels wide, the second to the right end)
// and a size grip. A note, when there is one, takes a third panel at the
// right end, as wide as its text; with none the bar is as it always was.
class StatusBar : public QWidget {
public:
    explicit StatusBar(QWidget* parent);
    QString text(int panel) const;
    void setText(int panel, const QString& text);
    QString note() const;
    void setNote(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* panels_[2];
    QLabel* note_;
    QWidget* grip_;
};

// A horizontal slider that signals changedByUser on each of the user's
// actions (mouse, wheel, keyboard), also one that leaves it where it was, and
// never when the program sets its position. The keys move
// it as on the desktop it comes from: Up and Page Up towards the minimum.
//
// Its channel shows a selection range, highlighted, as the desktop's sliders
// with a selection do; both of the program's cover their whole range.
class TrackBar : public QSlider {
    Q_OBJECT

public:
    TrackBar(QWidget* parent, int minimum, int maximum, int position, int selStart, int selEnd);

signals:
    // Queued: the slider stands at its new place when it arrives.
    void changedByUser();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void changeLater();

    int selStart_;
    int selEnd_;
};

} // namespace trazolo
