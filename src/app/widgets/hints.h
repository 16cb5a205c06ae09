#pragma once

#include <QString>

class QObject;
class QWidget;

namespace trazolo {

// A hint text is "short|long"; without a bar the whole text is both parts.
QString shortHint(const QString& hint);
QString longHint(const QString& hint);

// Gives `object` (a widget or a menu action) its hint; a widget also shows
// the short part as its tool-tip.
void setHint(QObject* object, const QString& hint);
QString hintOf(const QObject* object);

// The hint of the widget under the pointer: its own, or the nearest
// enclosing widget's. Empty for no widget.
QString effectiveHint(const QWidget* widget);

} // namespace trazolo
