#include "picture_test_support.h"

#include "picture_read.h"
#include "svg_budget.h"
#include "svg_raster.h"

#include <chrono>
#include <iostream>
#include <string>

namespace trazolo {
namespace {

using test::messageOf;

std::string svgOf(const std::string& body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" + body + "</svg>";
}

// A polygon that crosses the 100 x 100 picture `times` times, corner to corner.
std::string zigzag(int times, const char* attributes = "")
{
    std::string d = "M 0,0";
    for (int i = 0; i < times; ++i)
        d += i % 2 ? " L 0,0" : " L 100,100";
    return std::string("<path ") + attributes + " d=\"" + d + " Z\" fill=\"#000000\"/>";
}

// Segments one unit long, back and forth.
std::string tinyZigzag(int times)
{
    std::string d;
    for (int i = 0; i < times; ++i)
        d += i % 2 ? " L 0,0" : " L 1,1";
    return d;
}

struct BudgetCase {
    const char* name;
    std::string svg;
    bool accepted;
};

void PrintTo(const BudgetCase& c, std::ostream* os)
{
    *os << c.name;
}

class InkBudget : public ::testing::TestWithParam<BudgetCase> {};

// One frame here is 2048 pixels of city-block ink (the floor for small
// pictures); a corner-to-corner crossing of this picture lays 200.
TEST_P(InkBudget, RefusesOnlyDrawingsThatWouldFreezeTheRenderer)
{
    EXPECT_EQ(picture::svgWithinBudget(GetParam().svg, 100, 100), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Svg, InkBudget,
    ::testing::Values(
        BudgetCase{"OrdinaryPolygon", svgOf(zigzag(300)), true},
        BudgetCase{"PolygonCrossingTooOften", svgOf(zigzag(500)), false},
        BudgetCase{"ManyOrdinaryPathsTooMuchInAll",
                   svgOf(zigzag(300) + zigzag(300) + zigzag(300) + zigzag(300) + zigzag(300) + zigzag(300)),
                   false},
        BudgetCase{"PolylinePoints", svgOf(R"(<polyline points="0,0 100,100 0,0 100,100"/>)"), true},
        // Only the part near the picture counts: a stray point far away
        // weighs as much as one four frames out.
        BudgetCase{"StrayFarPoint", svgOf(R"(<path d="M 50,50 L 1e9,1e9 L 50,50 Z"/>)"), true},
        BudgetCase{"ManyStrayFarPoints",
                   svgOf(R"(<path d="M 50,50 L 1e9,1e9 L 50,50 L -1e9,1e9 L 50,50)"
                         R"( L 1e9,-1e9 L 50,50 L -1e9,-1e9 L 50,50 Z"/>)"),
                   false},
        // Small numbers blown up by a group's transform are measured on the picture.
        BudgetCase{"ScaledDownByGroup", svgOf(R"~(<g transform="scale(0.01)">)~" + zigzag(500) + "</g>"),
                   true},
        BudgetCase{"ScaledUpByGroup",
                   svgOf(R"~(<g transform="matrix(100 0 0 100 0 0)"><path d="M 0,0)~" + tinyZigzag(500) +
                         R"("/></g>)"),
                   false},
        BudgetCase{
            "NestedScalesMultiply",
            svgOf(R"~(<g transform="scale(100)"><g transform="rotate(45) scale(100)"><path d="M 0,0)~" +
                  tinyZigzag(12) + R"("/></g></g>)"),
            false},
        BudgetCase{"ClosedGroupNoLongerScales", svgOf(R"~(<g transform="scale(0.001)"></g>)~" + zigzag(500)),
                   false},
        BudgetCase{"CurvesCountTheirControlPolygon",
                   svgOf(R"(<path d="M 0,0 C 100,100 0,0 100,100 C 0,0 100,100 0,0"/>)"), true},
        BudgetCase{
            "TextAndCommentsAreSkipped",
            svgOf(R"(<!-- <path d="M 0,0 L 1e9,1e9"/> --><text><![CDATA[ <g> ]]></text>)" + zigzag(300)),
            true}));

TEST(TidySvg, FarNumbersAreHeldNearTheirPicture)
{
    // Four times width + height, but never under 16384.
    EXPECT_EQ(picture::tidySvg(R"(<path d="M 99999,-99999"/>)", 100, 100), R"(<path d="M 16384,-16384"/>)");
    EXPECT_EQ(picture::tidySvg(R"(<path d="M 99999,-99999"/>)", 8000, 4000), R"(<path d="M 48000,-48000"/>)");
    EXPECT_EQ(picture::tidySvg(R"(<path d="M 15000,-15000"/>)", 100, 100), R"(<path d="M 15000,-15000"/>)");
}

class SlowMetafile : public ::testing::TestWithParam<const char*> {};

// Inputs that once took minutes to draw: each now opens or is refused with
// the format's message. The time is logged, not checked: the ink budget is
// what bounds it.
TEST_P(SlowMetafile, OpensOrIsRefusedWithoutFreezing)
{
    const std::string path = std::string(TRAZOLO_REGRESSIONS) + "/" + GetParam();
    const auto start = std::chrono::steady_clock::now();
    const std::string message = messageOf([&] { readPictureFile(path); });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << GetParam() << ": " << (message.empty() ? "opened" : message) << " in " << took.count()
              << " s\n";
    EXPECT_TRUE(message.empty() || message == "MetaFichier incorrect") << message;
}

INSTANTIATE_TEST_SUITE_P(Files, SlowMetafile,
                         ::testing::Values("zigzag-across-frame.emf", "stray-far-points.emf"));

} // namespace
} // namespace trazolo
