#pragma once

// The callbacks that the WMF player calls back into (wmf_calls.cpp for
// drawing, wmf_calls_text.cpp for bitmaps, text and regions).

#include "wmf_painter.h"

#include <libwmf/api.h>

#include <QFont>

#include <stdexcept>

extern "C" {
struct _wmfFunctionReference;
struct _wmfFont;
}

namespace trazolo::picture {

// Throws (and the guard swallows) when the player calls before a canvas exists.
inline WmfCanvas& canvasOf(wmfAPI* api)
{
    if (!api->device_data)
        throw std::logic_error("no canvas");
    return *static_cast<WmfCanvas*>(api->device_data);
}

// Nothing may be thrown back through the C player.
template <typename F>
void guarded(F&& draw)
{
    try {
        draw();
    } catch (...) {
    }
}

// Fills the player's table of drawing calls with ours; the second fills
// the bitmap, text and region calls.
void setWmfCallbacks(_wmfFunctionReference& calls);
void setWmfBitmapAndTextCallbacks(_wmfFunctionReference& calls);

// The family a metafile font asks for, from its pitch and family bits. Its
// face name is never read: the player can hand a font whose name pointer is
// left unset.
QFont wmfBaseFont(const _wmfFont* font);

} // namespace trazolo::picture
