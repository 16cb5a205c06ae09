#pragma once

// Shared by the callbacks that the WMF player calls back into.

#include "wmf_painter.h"

#include <libwmf/api.h>

#include <stdexcept>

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

} // namespace trazolo::picture
