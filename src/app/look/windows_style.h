#pragma once

class QStyle;

namespace trazolo {

// Qt's "Windows" style, as the program draws every window with it (null when
// Qt has no such style). The one difference is unseen: the picture of the
// menu bar's overflow button is read when that button is first drawn.
QStyle* makeWindowsStyle();

} // namespace trazolo
