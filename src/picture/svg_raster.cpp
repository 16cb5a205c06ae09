#include "svg_raster.h"

#include "bitmap_image.h"
#include "picture_bytes.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <regex>

namespace trazolo::picture {

namespace {

bool startsNumber(const std::string& s, std::size_t i)
{
    const char c = s[i];
    const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    if (!numeric)
        return false;
    if (i == 0)
        return true;
    const char before = s[i - 1];
    // Names such as "clip-1804289383" are not numbers.
    if (before == '-' && i >= 2 && std::isalnum(static_cast<unsigned char>(s[i - 2])))
        return false;
    return !std::isalnum(static_cast<unsigned char>(before)) && before != '#' && before != '.' &&
           before != '_';
}

// Far points cost Qt's stroker time in proportion to their distance (a pen
// line out to 65536 and back takes a quarter of a second): numbers are held
// within four times the picture's width plus height, which still leaves room
// for the four-times scale-down some files draw through, and never under
// 16384 so that small pictures keep their strays drawn as before.
double numberLimit(int width, int height)
{
    const double pictureSpan = 4.0 * (static_cast<double>(width) + static_cast<double>(height));
    return std::clamp(pictureSpan, 16384.0, kCoordinateLimit);
}

std::string clampNumbers(const std::string& svg, double limit)
{
    char clamped[32];
    std::snprintf(clamped, sizeof clamped, "%.0f", limit);
    std::string out;
    out.reserve(svg.size());
    std::size_t i = 0;
    while (i < svg.size()) {
        // Text and embedded pictures (base64) are copied untouched.
        const bool text = svg.compare(i, 9, "<![CDATA[") == 0;
        if (text || svg.compare(i, 6, "\"data:") == 0) {
            const std::size_t end = text ? svg.find("]]>", i) : svg.find('"', i + 1);
            const std::size_t stop = end == std::string::npos ? svg.size() : end + (text ? 3 : 1);
            out.append(svg, i, stop - i);
            i = stop;
            continue;
        }
        if (!startsNumber(svg, i)) {
            out.push_back(svg[i++]);
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(svg.c_str() + i, &end);
        const auto length = static_cast<std::size_t>(end - (svg.c_str() + i));
        if (length == 0) {
            out.push_back(svg[i++]);
            continue;
        }
        if (std::isfinite(v) && std::fabs(v) <= limit) {
            out.append(svg, i, length);
        } else {
            if (!std::isnan(v) && v < 0)
                out += '-';
            out += std::isnan(v) ? "0" : clamped;
        }
        i += length;
    }
    return out;
}

std::string widenThinPens(const std::string& svg)
{
    static const std::regex width(R"re(stroke-width="([0-9.eE+-]+)")re");
    std::string out;
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), width), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        if (std::strtod((*it)[1].str().c_str(), nullptr) < 1.0)
            out += R"(stroke-width="1" vector-effect="non-scaling-stroke")";
        else
            out.append((*it)[0].first, (*it)[0].second);
        last = (*it)[0].second;
    }
    out.append(last, svg.cend());
    return out;
}

} // namespace

std::string tidySvg(const std::string& svg, int width, int height)
{
    return widenThinPens(clampNumbers(svg, numberLimit(width, height)));
}

bool renderSvg(const std::string& svg, Bitmap& out)
{
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid())
        return false;
    QImage target = paintableViewOf(out);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    renderer.render(&painter, QRectF(0, 0, out.width(), out.height()));
    return true;
}

} // namespace trazolo::picture
