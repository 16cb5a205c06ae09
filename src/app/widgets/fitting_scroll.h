#pragma once

#include <QScrollArea>
#include <QSize>

namespace trazolo {

// Holds a dialog page at its full size, and scrolls it only where the screen
// is too small for it: the dialog then fits the screen and keeps its buttons
// in view. Unlimited, it asks exactly the page's size, so a dialog that fits
// looks as without it.
class FittingScroll : public QScrollArea {
public:
    FittingScroll(QWidget* page, QWidget* parent);
    // The most the page may take; an invalid size lifts the limit.
    void setLimit(QSize limit);
    QSize sizeHint() const override;

private:
    QSize limit_;
};

} // namespace trazolo
