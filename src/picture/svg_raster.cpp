#include "svg_raster.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <regex>

namespace trazolo::picture {

namespace {

// Far beyond any picture within budget, small enough for QPainter to be quick.
constexpr double kCoordinateLimit = 1.0e6;

bool startsNumber(const std::string& s, std::size_t i)
{
    const char c = s[i];
    const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    if (!numeric) return false;
    if (i == 0) return true;
    const char before = s[i - 1];
    return !std::isalnum(static_cast<unsigned char>(before)) && before != '#' && before != '.'
        && before != '_';
}

std::string clampNumbers(const std::string& svg)
{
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
        if (std::isfinite(v) && std::fabs(v) <= kCoordinateLimit) {
            out.append(svg, i, length);
        } else {
            out += std::isnan(v) ? "0" : (v < 0 ? "-1000000" : "1000000");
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

std::string tidySvg(const std::string& svg)
{
    return widenThinPens(clampNumbers(svg));
}

bool renderSvg(const std::string& svg, Bitmap& out)
{
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!renderer.isValid()) return false;
    QImage target(reinterpret_cast<uchar*>(out.data()), out.width(), out.height(), out.bytesPerLine(),
                  QImage::Format_RGBX8888);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    renderer.render(&painter, QRectF(0, 0, out.width(), out.height()));
    return true;
}

} // namespace trazolo::picture
