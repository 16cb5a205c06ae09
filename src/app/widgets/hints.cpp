/*
 * Keeps hint texts as a dynamic property of each object, splits them at the bar, and searches up
 * the parents for the one that applies.
 */
#include "widgets/hints.h"

#include <QVariant>
#include <QWidget>

namespace trazolo {

namespace {
constexpr const char* kHintProperty = "trazoloHint";
}

QString shortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    // Only the first bar splits: "a|b|c" gives "b|c" here and "a" in shortHint.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QObject* object, const QString& hint)
{
    object->setProperty(kHintProperty, hint);
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(shortHint(hint));
}

QString hintOf(const QObject* object)
{
    return object ? object->property(kHintProperty).toString() : QString();
}

QString effectiveHint(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString hint = hintOf(widget);
        if (!hint.isEmpty())
            return hint;
        // The window's own hint still counts, but a dialog does not take one from its parent
        // window.
        if (widget->isWindow())
            break;
    }
    return {};
}

} // namespace trazolo
