#pragma once

#include <QFont>
#include <QImage>

class QApplication;

namespace trazolo {

// Process-wide settings that must precede the application object: the display
// platform below, and 96 dpi with a device-pixel ratio of `scale` (1 to 3,
// by quarters), whatever the screen.
void prepareDisplaySettings(double scale = 1);

// X11 (through Xwayland on a Wayland desktop, Wayland itself only without an X
// server) unless the user chose a display platform in QT_QPA_PLATFORM.
void chooseDisplayPlatform();

// The look of every window, dialog and message box: Qt's "Windows" style, the
// desktop's button colours and the "MS Sans Serif" 8 pt face (11-pixel font).
void applyDesktopLook(QApplication& app);

// The program's font for windows drawn on surfaces of `surface`'s kind: the
// Wine "MS Sans Serif" face where it draws there as on a 32-bit surface, else
// the closest scalable face; at a zoom above 1, Wine's scalable Tahoma,
// whose metrics are close to the bitmap face's. Ligatures are off either way.
QFont desktopFont(QImage::Format surface, int zoom = 1);

// The pixel format of what the primary screen draws on (its depth).
QImage::Format screenSurfaceFormat();

// True when `font` draws a sample text on a `surface` image as on a 32-bit
// one, within what the fewer bits per channel round away.
bool drawsAlike(const QFont& font, QImage::Format surface);

} // namespace trazolo
