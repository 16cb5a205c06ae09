#include "widgets/fitting_scroll.h"

#include <QScrollBar>

namespace trazolo {

FittingScroll::FittingScroll(QWidget* page, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // No tab stop of its own, and the page's background shows through.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setWidget(page);
    page->setAutoFillBackground(false);
}

void FittingScroll::setLimit(QSize limit)
{
    limit_ = limit;
    updateGeometry();
}

QSize FittingScroll::sizeHint() const
{
    const QSize page = widget()->sizeHint();
    if (!limit_.isValid())
        return page;
    QSize shown = page.boundedTo(limit_);
    // A scroll bar takes its room beside the page, not from it.
    if (shown.height() < page.height())
        shown.rwidth() += verticalScrollBar()->sizeHint().width();
    if (shown.width() < page.width())
        shown.rheight() += horizontalScrollBar()->sizeHint().height();
    return shown;
}

} // namespace trazolo
