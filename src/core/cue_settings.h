#pragma once

#include <array>
#include <string_view>

namespace trazolo {

// What the switch user hears of the scan: nothing, a click on each step (and
// another sound for an accepted press), or the name of the highlighted entry.
enum class CueSound { None, Click, Speech };
inline constexpr std::array<std::string_view, 3> kCueSoundNames{"none", "click", "speech"};

// The [cues] section; the default is silence.
struct CueSettings {
    CueSound sound = CueSound::None;

    bool operator==(const CueSettings&) const = default;
};

enum class HighlightLook { Standard, Large };
inline constexpr std::array<std::string_view, 2> kHighlightLookNames{"standard", "large"};

enum class HighlightColour { Yellow, Red, Green, Blue, Black };
inline constexpr std::array<std::string_view, 5> kHighlightColourNames{"yellow", "red", "green", "blue",
                                                                       "black"};

// Whole multiples of every pixel of the window: 1, 2 or 3.
inline constexpr int kMaxZoom = 3;

// The [display] section. Every default is the original look: the sunken
// button alone, the window at its own size.
struct DisplaySettings {
    HighlightLook highlight = HighlightLook::Standard;
    HighlightColour colour = HighlightColour::Yellow;
    int zoom = 1;

    bool operator==(const DisplaySettings&) const = default;
};

} // namespace trazolo
