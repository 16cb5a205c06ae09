#pragma once

// Shared helpers of the shell tests: controls by name and mouse events as
// the window system delivers them.
#include "window/main_window.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace shelltest {

QWidget* control(MainWindow& f, const QString& name);
QAction* menuAction(MainWindow& f, const QString& name);
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button);
// A click; the release may come at another point of the same widget.
void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = QPoint(-1, -1));
// Press, release, the second press as a double-click event, release.
void doubleClick(QWidget* w, QPoint at);
// The up look of a scan button's glyph, as the indicators show it.
QImage upLook(int button);

} // namespace shelltest
