/*
 * Works out how much the main window can be enlarged on the screen the program starts on.
 * startingScreenArea() asks the X server over a short-lived connection of its own; fittingScale()
 * goes down from the wanted zoom in quarters until window and frame fit, and scaleText() writes a
 * scale for the user. Failed monitor or work area queries fall back to the whole screen, and a
 * failed connection gives an empty size, which fittingScale() takes as no limit.
 */
#include "window/window_scale.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace trazolo {

double fittingScale(int zoom, QSize available, QSize window)
{
    if (available.isEmpty() || zoom <= 1)
        return std::max(zoom, 1);
    const auto fits = [&](int step) {
        const double scale = double(step) / kScaleSteps;
        return std::ceil(scale * window.width()) + kFrameAllowance.width() <= available.width() &&
               std::ceil(scale * window.height()) + kFrameAllowance.height() <= available.height();
    };
    int step = zoom * kScaleSteps;
    // With zoom 2, 1366 by 768 available and the 792 by 566 window, steps 8 and 7 are too wide and
    // 6 too high; step 5 needs 1000 by 748, so the result is 1.25. Step 4 is accepted untested.
    while (step > kScaleSteps && !fits(step))
        --step;
    return double(step) / kScaleSteps;
}

namespace {

struct FreeReply {
    // XCB replies are allocated with malloc, so they need free and not delete.
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The primary monitor, where the window opens; the whole screen where RandR
// names none.
QRect primaryMonitor(xcb_connection_t* x, const xcb_screen_t* screen)
{
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(x, xcb_randr_get_monitors(x, screen->root, 1), nullptr));
    if (!monitors)
        return whole;
    QRect first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const QRect r(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary)
            return r;
        if (first.isNull())
            first = r;
    }
    return first.isNull() ? whole : first;
}

// What the window manager leaves to windows (_NET_WORKAREA of the current
// desktop), or the whole screen without one.
QRect workArea(xcb_connection_t* x, const xcb_screen_t* screen)
{
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    static const char name[] = "_NET_WORKAREA";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return whole;
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        x, xcb_get_property(x, 0, screen->root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values, 16 bytes, are read below; a shorter property or another format must not
    // get that far.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 16)
        return whole;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3])) & whole;
}

} // namespace

QSize startingScreenArea()
{
    int number = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &number);
    QSize area;
    if (!xcb_connection_has_error(x)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
        // xcb_connect() put the display's screen number in number. If the server has fewer
        // screens, the iterator runs out and the area stays empty.
        for (; it.rem && number > 0; --number)
            xcb_screen_next(&it);
        if (it.rem)
            area = (primaryMonitor(x, it.data) & workArea(x, it.data)).size();
    }
    // Needed after a failed connection too, since xcb_connect() returns an object even then.
    xcb_disconnect(x);
    return area;
}

QString scaleText(double scale)
{
    // French decimals take a comma; quarters need at most two places.
    QString digits = QString::number(scale, 'f', 2);
    // "1.50" becomes "1.5", and "2.00" becomes "2." and then "2". The point stops the loop, so the
    // zeros of a whole number such as 10 are kept.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    return QStringLiteral("× ") + digits.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace trazolo
