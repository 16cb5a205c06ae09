#include "svg_budget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace trazolo::picture {

namespace {

// Ink is measured in frames: one frame is width + height pixels, the
// city-block length of the frame's diagonal, but never less than
// kSmallestFrame, since Qt's costs are in pixels and a small picture must not
// refuse a stray point that a large one would draw. Real drawings lay at most
// about fifteen frames in all, no path more than two (a clip around the
// picture). Qt draws a path of 40 frames crossing a 755 x 1071 picture back
// and forth in about a third of a second; beyond that the time grows with the
// square of the ink.
constexpr double kFramesPerPath = 40.0;
constexpr double kFramesInAll = 160.0;
constexpr double kSmallestFrame = 2048.0;
// Ink outside the picture costs Qt time too, in proportion to its length:
// points are clamped into the
// picture grown by this many frames on every side, so a stray point far away
// weighs as much as one this far out, and ink just outside counts in full.
constexpr double kReachFrames = 4.0;

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Affine then(const Affine& m) const // this applied after m
    {
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
};

bool isSpace(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) || ch == ',';
}

// Reads the next number of `s` at `at`; nullopt (and `at` unchanged) if none.
std::optional<double> number(std::string_view s, std::size_t& at)
{
    while (at < s.size() && isSpace(s[at]))
        ++at;
    if (at >= s.size())
        return std::nullopt;
    const std::string token(s.substr(at, std::min<std::size_t>(s.size() - at, 40)));
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end == token.c_str())
        return std::nullopt;
    at += static_cast<std::size_t>(end - token.c_str());
    return std::isfinite(v) ? v : 0.0;
}

Affine oneTransform(std::string_view name, const std::vector<double>& v)
{
    const auto arg = [&](std::size_t i, double otherwise) { return i < v.size() ? v[i] : otherwise; };
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    if (name == "matrix" && v.size() >= 6)
        return {v[0], v[1], v[2], v[3], v[4], v[5]};
    if (name == "translate")
        return {1, 0, 0, 1, arg(0, 0), arg(1, 0)};
    if (name == "scale")
        return {arg(0, 1), 0, 0, arg(1, arg(0, 1)), 0, 0};
    if (name == "skewX")
        return {1, 0, std::tan(arg(0, 0) * kRadians), 1, 0, 0};
    if (name == "skewY")
        return {1, std::tan(arg(0, 0) * kRadians), 0, 1, 0, 0};
    if (name == "rotate") {
        const double r = arg(0, 0) * kRadians, cx = arg(1, 0), cy = arg(2, 0);
        const Affine turn{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
        return Affine{1, 0, 0, 1, cx, cy}.then(turn).then(Affine{1, 0, 0, 1, -cx, -cy});
    }
    return {};
}

Affine parseTransform(std::string_view s)
{
    Affine m;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = s.find('(', at);
        if (open == std::string_view::npos)
            return m;
        std::string_view name = s.substr(at, open - at);
        while (!name.empty() && isSpace(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isSpace(name.back()))
            name.remove_suffix(1);
        std::vector<double> values;
        at = open + 1;
        while (const auto v = number(s, at))
            values.push_back(*v);
        m = m.then(oneTransform(name, values));
        const std::size_t close = s.find(')', at);
        if (close == std::string_view::npos)
            return m;
        at = close + 1;
    }
}

// The value of attribute `name` in the start tag `tag`, if present.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name)
{
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const std::size_t eq = at + name.size();
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        if (tag.substr(eq, 2) != "=\"")
            continue;
        const std::size_t end = tag.find('"', eq + 2);
        if (end == std::string_view::npos)
            return std::nullopt;
        return tag.substr(eq + 2, end - eq - 2);
    }
    return std::nullopt;
}

// City-block length of a polyline once each point is mapped and clamped into
// the grown frame: at least the length of the part inside the picture.
class InkMeter {
public:
    InkMeter(const Affine& m, double width, double height, double frame)
        : m_(m), reach_(kReachFrames * frame), width_(width), height_(height)
    {
    }

    void moveTo(double x, double y) { at(x, y, false); }
    void lineTo(double x, double y) { at(x, y, true); }
    double ink() const { return ink_; }

private:
    void at(double x, double y, bool draw)
    {
        const auto clampInto = [this](double v, double side) {
            return std::isfinite(v) ? std::clamp(v, -reach_, side + reach_) : 0.0;
        };
        const double fx = clampInto(m_.a * x + m_.c * y + m_.e, width_);
        const double fy = clampInto(m_.b * x + m_.d * y + m_.f, height_);
        if (draw)
            ink_ += std::fabs(fx - lastX_) + std::fabs(fy - lastY_);
        lastX_ = fx;
        lastY_ = fy;
    }

    Affine m_;
    double reach_, width_, height_;
    double lastX_ = 0, lastY_ = 0, ink_ = 0;
};

int argumentCount(char command)
{
    switch (std::toupper(static_cast<unsigned char>(command))) {
    case 'H':
    case 'V':
        return 1;
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'S':
    case 'Q':
        return 4;
    case 'C':
        return 6;
    case 'A':
        return 7;
    default:
        return 0;
    }
}

// Curves count by their control polygon, which is never shorter than the
// curve; an arc counts as the chord to its end point.
double pathInk(std::string_view d, InkMeter meter)
{
    double x = 0, y = 0, startX = 0, startY = 0;
    char command = 'M';
    std::size_t at = 0;
    while (at < d.size()) {
        if (isSpace(d[at])) {
            ++at;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(d[at])) && d[at] != 'e' && d[at] != 'E')
            command = d[at++];
        if (std::toupper(static_cast<unsigned char>(command)) == 'Z') {
            x = startX;
            y = startY;
            meter.lineTo(x, y);
            command = 'M';
            continue;
        }
        const int count = argumentCount(command);
        double v[7] = {};
        for (int i = 0; i < count; ++i) {
            const auto n = number(d, at);
            if (!n)
                return meter.ink(); // Qt stops drawing the path here too
            v[i] = *n;
        }
        if (count == 0) {
            ++at;
            continue;
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const double ox = relative ? x : 0, oy = relative ? y : 0;
        if (upper == 'H')
            x = ox + v[0];
        else if (upper == 'V')
            y = oy + v[0];
        else if (upper == 'A') {
            x = ox + v[5];
            y = oy + v[6];
        } else {
            for (int i = 0; i + 2 < count; i += 2)
                meter.lineTo(ox + v[i], oy + v[i + 1]);
            x = ox + v[count - 2];
            y = oy + v[count - 1];
        }
        if (upper == 'M') {
            meter.moveTo(x, y);
            startX = x;
            startY = y;
            command = relative ? 'l' : 'L';
        } else {
            meter.lineTo(x, y);
        }
    }
    return meter.ink();
}

double pointsInk(std::string_view points, InkMeter meter)
{
    std::size_t at = 0;
    bool first = true;
    while (true) {
        const auto px = number(points, at);
        const auto py = px ? number(points, at) : std::nullopt;
        if (!py)
            return meter.ink();
        if (first)
            meter.moveTo(*px, *py);
        else
            meter.lineTo(*px, *py);
        first = false;
    }
}

} // namespace

bool svgWithinBudget(const std::string& text, int width, int height)
{
    const std::string_view svg(text);
    const double frame = std::max(static_cast<double>(width) + static_cast<double>(height), kSmallestFrame);
    std::vector<Affine> groups{Affine{}};
    double total = 0;
    for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at)) {
        if (svg.compare(at, 9, "<![CDATA[") == 0 || svg.compare(at, 4, "<!--") == 0) {
            const std::size_t end = svg.find(svg[at + 2] == '[' ? "]]>" : "-->", at);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        const std::size_t close = svg.find('>', at);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = svg.substr(at, close - at);
        at = close + 1;
        if (tag.size() < 2 || tag[1] == '?' || tag[1] == '!')
            continue;
        if (tag[1] == '/') {
            if (groups.size() > 1)
                groups.pop_back();
            continue;
        }
        const auto transform = attribute(tag, "transform");
        const Affine m = transform ? groups.back().then(parseTransform(*transform)) : groups.back();
        const InkMeter meter(m, width, height, frame);
        double ink = 0;
        if (const auto d = attribute(tag, "d"))
            ink = pathInk(*d, meter);
        else if (const auto points = attribute(tag, "points"))
            ink = pointsInk(*points, meter);
        total += ink;
        if (ink > kFramesPerPath * frame || total > kFramesInAll * frame)
            return false;
        if (tag.back() != '/')
            groups.push_back(m);
    }
    return true;
}

} // namespace trazolo::picture
