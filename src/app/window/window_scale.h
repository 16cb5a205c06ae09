#pragma once

#include <QSize>
#include <QString>

namespace trazolo {

// The main window at a scale of 1: the fixed client area under a menu bar.
// The menu bar is 16 pixels high in the bitmap face and up to 20 in the
// scalable one that enlarged windows use.
inline constexpr QSize kDesignWindowSize{792, 566};
// What a window manager adds around a window (borders, title bar), in screen
// pixels, which it draws unscaled; a generous guess, since the frame is known
// only once the window is shown.
inline constexpr QSize kFrameAllowance{10, 40};
// Enlargements go by quarters: 1.25, 1.5, 1.75, 2...
inline constexpr int kScaleSteps = 4;

// The largest scale, at most `zoom` and at least 1, at which a window of
// `window` pixels at scale 1, with its frame, fits into `available` screen
// pixels. An unknown (empty) area keeps `zoom`. Nothing smaller than the
// design size is offered: at 1 the window is the original one.
double fittingScale(int zoom, QSize available, QSize window = kDesignWindowSize);

// The work area of the X screen the program starts on, in screen pixels,
// asked of the X server before the toolkit starts (the scale must be fixed
// before it): the primary monitor, where the window opens, less the panels
// the window manager reserves. Empty when there is no X server.
QSize startingScreenArea();

// "× 1", "× 1,75": a scale as the settings dialog writes it.
QString scaleText(double scale);

} // namespace trazolo
