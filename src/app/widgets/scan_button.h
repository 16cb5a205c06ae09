#pragma once

#include <QAbstractButton>
#include <QImage>

namespace trazolo {

// A flat picture button of the scan panel: no border while up, a raised one
// under the mouse, sunken on a dithered face with the down image shifted one
// pixel while down (the scan highlight), the held image while the left
// button is held on it.
class ScanButton : public QAbstractButton {
public:
    ScanButton(QWidget* parent, int number);
    int number() const { return number_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int number_;
    QImage up_;
    QImage held_;
    QImage down_;
    bool hot_ = false;
};

} // namespace trazolo
