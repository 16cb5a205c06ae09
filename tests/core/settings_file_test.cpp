/*
 * Feeds settings texts to parseSettings and checks both halves of its answer, the values and the
 * warnings. Each table row names only what should differ from the defaults, so a key the row
 * leaves out must come back at its default. Values are compared whole, warnings by count, order
 * and a piece of their text. Two further tests turn to formatSettings: what it writes must parse
 * back to equal settings, and the defaults must write each listed line exactly once.
 */
#include "settings_file.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <string>

using namespace trazolo;

namespace {

// Key names the shell would recognise, for these tests.
bool knownKey(std::string_view name)
{
    // A short fixed list, so that key:Frobnicate is refused. F5 has to stay in it: everyKeyChanged
    // uses that name, and the round trip below would otherwise end in a warning.
    return name == "F5" || name == "A" || name == "Tab";
}

SwitchSettings withChanges(void (*change)(SwitchSettings&))
{
    SwitchSettings s;
    if (change)
        change(s);
    return s;
}

struct FileCase {
    const char* what;
    std::string text;
    void (*expected)(SwitchSettings&);                   // changes from the defaults; null: all defaults
    std::vector<std::string> warnings;                   // a piece of each warning, in order
    // Last and null by default, so that rows about [switch] alone can leave it out.
    void (*expectedCuesAndDisplay)(Settings&) = nullptr; // changes from the defaults there
};

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, GivesTheDefaultOfEachRefusedKeyAndOneLineForIt)
{
    const FileCase& c = GetParam();
    const ParsedSettings parsed = parseSettings(c.text, knownKey);
    EXPECT_EQ(parsed.values.switches, withChanges(c.expected));
    Settings others;
    if (c.expectedCuesAndDisplay)
        c.expectedCuesAndDisplay(others);
    EXPECT_EQ(parsed.values.cues, others.cues);
    EXPECT_EQ(parsed.values.display, others.display);
    // A wrong count must stop the test here: the loop indexes parsed.warnings by the length of the
    // expected list and would run past a shorter one.
    ASSERT_EQ(parsed.warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i)
        EXPECT_NE(parsed.warnings[i].find(c.warnings[i]), std::string::npos) << parsed.warnings[i];
}

// The literal is split after \x7f because a hex escape takes every hex digit that follows, and the
// E of ELF is one. The bytes also hold a well-formed hold_ms line, yet the row expects plain
// defaults: an unreadable file gives no value at all.
constexpr char kBinaryBytes[] = "\x7f"
                                "ELF\x02\x01\x01\0\0\0[switch]\nhold_ms = 300\n\xff\xfe";
// The length is passed because the bytes contain zeros, at which a plain C string would end. The 1
// taken off is the literal's closing zero.
const std::string kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);

// Some rows set a key twice: the last line decides, even when it is refused. So commands = on
// followed by commands = yes ends at off, the default, and not at the on accepted before.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFile,
    ::testing::Values(
        FileCase{"empty file", "", nullptr, {}},
        FileCase{"every key set, CRLF line ends, comments",
                 "; made by a script\r\n[switch]\r\ninputs = space, enter,right , controller, key:F5\r\n"
                 "ignore_repeat_ms=500\r\nhold_ms = 300\r\nmode = step\r\nadvance = enter, key:F5\r\n"
                 "long_press_ms = 1500\r\n# end\r\nlong_press_action = none\r\n",
                 [](SwitchSettings& s) {
                     // Left is expected although the text does not name it: the left click stays
                     // an input whatever the list says.
                     s.inputs = {SwitchInput::Left,  SwitchInput::Space,      SwitchInput::Enter,
                                 SwitchInput::Right, SwitchInput::Controller, SwitchInput::Key};
                     s.keyName = "F5";
                     s.ignoreRepeatMs = 500;
                     s.holdMs = 300;
                     s.mode = ScanMode::Step;
                     s.advance = {SwitchInput::Enter, SwitchInput::Key};
                     s.longPressMs = 1500;
                 },
                 {}},
        FileCase{"unknown key, unknown section, key outside any section",
                 "colour = red\n[switch]\nspeed = 3\nhold_ms = 100\n[cues]\nbeep = yes\n",
                 [](SwitchSettings& s) { s.holdMs = 100; },
                 {"ligne 1 : clé inconnue « colour » dans []",
                  "ligne 3 : clé inconnue « speed » dans [switch]",
                  "ligne 6 : clé inconnue « beep » dans [cues]"}},
        FileCase{"text where a number goes",
                 "[switch]\nhold_ms = long\nignore_repeat_ms = 1e3\nlong_press_ms = 1000 ms\nmode = step\n"
                 "inputs = space\n",
                 [](SwitchSettings& s) {
                     // Step mode needs an advancing input, here the default space, which the text
                     // switches on only after the mode line. The mode still stands, so it is
                     // checked against the inputs once the whole text is read, not line by line.
                     s.mode = ScanMode::Step;
                     s.inputs.set(SwitchInput::Space);
                 },
                 {"ligne 2 : valeur refusée « long » pour hold_ms (0 à 2000), valeur par défaut « 0 »",
                  "ligne 3 : valeur refusée « 1e3 » pour ignore_repeat_ms",
                  "ligne 4 : valeur refusée « 1000 ms »"}},
        FileCase{
            "out-of-range values",
            "[switch]\nhold_ms = 2001\nignore_repeat_ms = -50\nlong_press_ms = 999\nignore_repeat_ms = 120\n"
            "long_press_ms = 5001\nhold_ms = 99999999999999999999\n",
            nullptr,
            {"pour hold_ms", "pour ignore_repeat_ms", "pour long_press_ms", "« 120 » pour ignore_repeat_ms",
             "« 5001 » pour long_press_ms", "pour hold_ms"}},
        FileCase{"edges of the ranges are accepted",
                 "[switch]\nhold_ms = 2000\nignore_repeat_ms = 2000\nlong_press_ms = 5000\n",
                 [](SwitchSettings& s) {
                     // The last values accepted: the row above has 2001 refused for hold_ms and
                     // 5001 for long_press_ms.
                     s.holdMs = 2000;
                     s.ignoreRepeatMs = 2000;
                     s.longPressMs = 5000;
                 },
                 {}},
        FileCase{
            "bad lists and words",
            "[switch]\ninputs = space, mouse\nadvance = left, feet\nmode = fast\nlong_press_action = redo\n",
            nullptr,
            {"« space, mouse » pour inputs", "« left, feet » pour advance", "« fast » pour mode",
             "« redo » pour long_press_action (none, undo ou commands), valeur par défaut « none »"}},
        FileCase{"the switch user's commands, and a long press that opens them",
                 "[switch]\ncommands = on\nlong_press_ms = 2000\nlong_press_action = commands\n",
                 [](SwitchSettings& s) {
                     s.commands = true;
                     s.longPressMs = 2000;
                     s.longPressAction = "commands";
                 },
                 {}},
        FileCase{"commands takes off or on only; a refused value is off again",
                 "[switch]\ncommands = on\ncommands = yes\ncommands = On\ncommands = 1\n",
                 nullptr,
                 {"ligne 3 : valeur refusée « yes » pour commands (off ou on), valeur par défaut « off »",
                  "ligne 4 : valeur refusée « On »", "ligne 5 : valeur refusée « 1 »"}},
        FileCase{"a key the shell does not know, and two extra keys",
                 "[switch]\ninputs = key:Frobnicate\ninputs = key:F5, key:A\ninputs = enter, key:\n",
                 nullptr,
                 {"« key:Frobnicate »", "« key:F5, key:A »", "« enter, key: »"}},
        FileCase{
            "a line with no equals sign", "[switch]\nhold_ms 300\n", nullptr, {"ligne 2 : ligne incomprise"}},
        FileCase{"step mode with nothing to advance falls back to automatic",
                 "[switch]\nmode = step\nadvance = space\n",
                 nullptr,
                 {"mode = step demande"}},
        FileCase{"step mode where every input advances falls back to automatic",
                 "[switch]\ninputs = space\nmode = step\nadvance = left, space\n",
                 [](SwitchSettings& s) {
                     // Left and space are all the inputs there are and both advance, so none is
                     // left to choose with. Only the mode falls back; both lists keep what the
                     // text said.
                     s.inputs.set(SwitchInput::Space);
                     s.advance = {SwitchInput::Left, SwitchInput::Space};
                 },
                 {"mode = step demande"}},
        FileCase{"cues and display, every word",
                 "[cues]\nsound = speech\n[display]\nhighlight = large\nhighlight_colour = black\nzoom = 3\n",
                 nullptr,
                 {},
                 [](Settings& s) {
                     s.cues.sound = CueSound::Speech;
                     s.display = {HighlightLook::Large, HighlightColour::Black, 3};
                 }},
        FileCase{"cues and display, refused values keep their defaults",
                 "[cues]\nsound = beep\nsound = click\n[display]\nhighlight = huge\nhighlight_colour = Red\n"
                 "highlight_colour = blue\nzoom = 4\nzoom = 0\nzoom = 2x\n[switch]\nzoom = 2\n",
                 nullptr,
                 {"ligne 2 : valeur refusée « beep » pour sound (none, click ou speech), valeur par défaut « "
                  "none »",
                  "« huge » pour highlight (standard ou large), valeur par défaut « standard »",
                  "« Red » pour highlight_colour", "« 4 » pour zoom (1, 2 ou 3), valeur par défaut « 1 »",
                  "« 0 » pour zoom", "« 2x » pour zoom", "clé inconnue « zoom » dans [switch]"},
                 [](Settings& s) {
                     s.cues.sound = CueSound::Click;
                     // Red is refused for its capital, then blue is taken. Zoom stays at 1, since
                     // the one good value, 2, stands under [switch], where the key is unknown.
                     s.display.colour = HighlightColour::Blue;
                 }},
        FileCase{"a binary file", kBinary, nullptr, {"fichier illisible"}},
        FileCase{"a cut UTF-8 sequence", "[switch]\nhold_ms = 3\xc3", nullptr, {"fichier illisible"}}),
    [](const ::testing::TestParamInfo<FileCase>& row) { return "case" + std::to_string(row.index); });

// The defaults alone would prove little, as a key that was never written also reads back as its
// default. With everyKeyChanged such a key comes back different and the comparison fails.
TEST(SettingsFile, WrittenFileReadsBackTheSameWithoutWarning)
{
    for (const Settings& settings : {Settings{}, test::everyKeyChanged()}) {
        const ParsedSettings back = parseSettings(formatSettings(settings), knownKey);
        EXPECT_EQ(back.values, settings);
        EXPECT_TRUE(back.warnings.empty());
    }
}

TEST(SettingsFile, DefaultsWriteEveryKeyOnce)
{
    const std::string text = formatSettings(Settings{});
    for (const char* line :
         {"[switch]\n", "inputs = \n", "ignore_repeat_ms = 0\n", "hold_ms = 0\n", "mode = auto\n",
          "advance = space\n", "long_press_ms = 0\n", "long_press_action = none\n", "commands = off\n",
          "[cues]\n", "sound = none\n", "[display]\n", "highlight = standard\n",
          "highlight_colour = yellow\n", "zoom = 1\n"}) {
        // The newline in each searched line keeps zoom = 1 from matching a longer number.
        const auto at = text.find(line);
        // Must stop the test on a miss: npos + 1 wraps to 0, and the next search would start over
        // from the beginning.
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
}

} // namespace
