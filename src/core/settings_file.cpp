/*
 * Turns the text of the settings file into a Settings value and back, driven by one table in which
 * each key has its own read, write and reset function. parseSettings checks the encoding, then
 * goes line by line: it remembers the current section, looks up the row for section and name, and
 * lets the row's reader change the result. A refused value is reset and reported, so parsing goes
 * on to the end of the text. The step mode check comes last because it depends on several keys.
 * formatSettings walks the same table, so a new row is both read and written.
 */
#include "settings_file.h"

#include <charconv>
#include <optional>
#include <type_traits>

namespace trazolo {

namespace {

// The result is a view into the caller's text and must not outlive it. Blank text gives an empty
// view. Dropping '\r' makes lines ending in CR LF read like those ending in LF.
std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Plain decimal digits only: no sign, no blank inside, no trailing text.
std::optional<int> wholeNumber(std::string_view s)
{
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars would take "-5", and would stop without an error at the "m" of "50ms", hence the
    // tests on the sign and the end. A leading "+" or a number too large for int sets the error.
    if (s.empty() || s.front() == '-' || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Hands over the trimmed items one by one and stops at the first refusal. An empty list gives no
// item and succeeds, and one comma at the end does no harm. "space,,enter" hands over an empty
// item, which both readers below refuse because no input has an empty name.
template <typename Each>
bool eachListItem(std::string_view list, Each each)
{
    while (!trimmed(list).empty()) {
        const auto comma = list.find(',');
        if (!each(trimmed(list.substr(0, comma))))
            return false;
        // After the last item npos + 1 would wrap to 0 and remove nothing, so without this exit
        // the loop would read that item for ever.
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

constexpr std::string_view kKeyPrefix = "key:";

bool readInputs(std::string_view value, SwitchSettings& s, const KeyNameCheck& isKeyName)
{
    // Starts from the defaults, so Left is in the set even when the list does not name it: "space"
    // gives Left and Space, an empty value Left alone. Collecting here keeps `s` untouched when a
    // later item is refused.
    SwitchSettings read;
    const bool ok = eachListItem(value, [&](std::string_view item) {
        if (item.starts_with(kKeyPrefix)) {
            const std::string_view name = trimmed(item.substr(kKeyPrefix.size()));
            // One extra key only: the dialog captures one.
            if (read.inputs.has(SwitchInput::Key) || name.empty() || !isKeyName(name))
                return false;
            read.inputs.set(SwitchInput::Key);
            read.keyName = std::string(name);
            return true;
        }
        // The bare word "key" names an input but not which key to watch, so it is refused here;
        // only the "key:<name>" form sets Key.
        const auto input = switchInputNamed(item);
        if (!input || *input == SwitchInput::Key)
            return false;
        read.inputs.set(*input);
        return true;
    });
    if (!ok)
        return false;
    s.inputs = read.inputs;
    s.keyName = read.keyName;
    return true;
}

// Unlike the set in readInputs this one starts empty, so Left advances only when it is named. The
// name after "key:" is not checked, as only the presence of Key matters here.
bool readAdvance(std::string_view value, SwitchSettings& s)
{
    SwitchInputSet read;
    const bool ok = eachListItem(value, [&](std::string_view item) {
        // "key:<name>" is accepted for "key", so that a script may copy the
        // item of `inputs`.
        const auto input = switchInputNamed(item.starts_with(kKeyPrefix) ? "key" : item);
        if (input)
            read.set(*input);
        return input.has_value();
    });
    if (ok)
        s.advance = read;
    return ok;
}

// Lists the inputs in enum order, whatever order the file had. Space and Key with the name "F5"
// give "space, key:F5". `inputs` leaves Left out because readInputs puts it back; `advance` has to
// write it, or it would be lost on the next read.
std::string inputList(SwitchInputSet inputs, const std::string& keyName, bool withLeft)
{
    std::string out;
    for (int i = 0; i < kSwitchInputCount; ++i) {
        const auto input = static_cast<SwitchInput>(i);
        if (!inputs.has(input) || (input == SwitchInput::Left && !withLeft))
            continue;
        if (!out.empty())
            out += ", ";
        out += switchInputName(input);
        if (input == SwitchInput::Key && !keyName.empty())
            out += ":" + keyName;
    }
    return out;
}

using Reader = bool (*)(std::string_view, Settings&, const KeyNameCheck&);
using Writer = std::string (*)(const Settings&);
using Resetter = void (*)(Settings&);

// One row per key of the file. Read refuses a bad value (returns false) and
// leaves the settings untouched; Reset puts the key back to its default.
struct KeyRow {
    // These views need text that lasts as long as the table: string literals, or the static string
    // of longPressActionNames.
    std::string_view section;
    std::string_view name;
    std::string_view allowed; // for the warning
    Reader read;
    Writer write;
    Resetter reset;
};

// Stores the number only when it lies in low..high, both included, and is a multiple of step. With
// 0, 2000 and 50, "150" is stored, while "75" (remainder 25) and "2050" are refused. A step of 1
// lets every whole number in the range pass.
template <int SwitchSettings::*Member>
bool readRange(std::string_view v, Settings& s, int low, int high, int step)
{
    const auto n = wholeNumber(v);
    if (!n || *n < low || *n > high || *n % step != 0)
        return false;
    s.switches.*Member = *n;
    return true;
}

// Takes the default from a fresh SwitchSettings, so the initialisers in the struct remain the one
// place where defaults are set.
template <auto Member>
void resetSwitch(Settings& s)
{
    s.switches.*Member = SwitchSettings{}.*Member;
}

// A key whose value is one word of a fixed list, stored as the enum of the
// same order.
template <auto Section, auto Member, const auto& Names>
bool readWord(std::string_view v, Settings& s, const KeyNameCheck&)
{
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == v) {
            // The index in Names becomes the value: "on" is at 1 in kOffOnNames, so `commands`
            // turns true. The order of the words and of the enum must therefore change together.
            auto& field = s.*Section.*Member;
            field = static_cast<std::remove_reference_t<decltype(field)>>(i);
            return true;
        }
    return false;
}

// Indexes Names without a range check, so the field must hold a value below Names.size(), as the
// ones stored by readWord do.
template <auto Section, auto Member, const auto& Names>
std::string writeWord(const Settings& s)
{
    return std::string(Names[static_cast<std::size_t>(s.*Section.*Member)]);
}

// The same as resetSwitch for a member of any section; the section's type is deduced from the
// Settings member.
template <auto Section, auto Member>
void resetMember(Settings& s)
{
    s.*Section.*Member = std::remove_reference_t<decltype(s.*Section)>{}.*Member;
}

// Names is a template argument because a row stores plain function pointers, which cannot carry
// captured data.
template <auto Section, auto Member, const auto& Names>
constexpr KeyRow wordRow(std::string_view section, std::string_view name, std::string_view allowed)
{
    return {section,
            name,
            allowed,
            readWord<Section, Member, Names>,
            writeWord<Section, Member, Names>,
            resetMember<Section, Member>};
}

// Every long-press action's name, for the warning: "none ou undo".
std::string_view longPressActionNames()
{
    // Static, since the row keeps only a view of this string. It is built on the first call, which
    // the table makes during its own initialisation.
    static const std::string names = [] {
        std::string out;
        for (std::size_t i = 0; i < kLongPressActions.size(); ++i) {
            // The last name is joined with " ou " and the earlier ones with a comma: three rows
            // give "none, undo ou commands".
            if (i > 0)
                out += i + 1 == kLongPressActions.size() ? " ou " : ", ";
            out += kLongPressActions[i].name;
        }
        return out;
    }();
    return names;
}

// The order of the rows is the order of the written file. Rows of one section must stay together,
// or formatSettings would write its heading twice.
const KeyRow kKeys[] = {
    {"switch", "inputs", "liste de space, enter, right, controller, key:<touche>",
     [](std::string_view v, Settings& s, const KeyNameCheck& k) { return readInputs(v, s.switches, k); },
     [](const Settings& s) { return inputList(s.switches.inputs, s.switches.keyName, false); },
     [](Settings& s) {
         // One key of the file fills two fields, so both go back together; otherwise a key name
         // could remain without its input.
         s.switches.inputs = SwitchSettings{}.inputs;
         s.switches.keyName.clear();
     }},
    {"switch", "ignore_repeat_ms", "0 à 2000 par pas de 50",
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         return readRange<&SwitchSettings::ignoreRepeatMs>(v, s, 0, kMaxFilterMs, kIgnoreRepeatStepMs);
     },
     [](const Settings& s) { return std::to_string(s.switches.ignoreRepeatMs); },
     resetSwitch<&SwitchSettings::ignoreRepeatMs>},
    {"switch", "hold_ms", "0 à 2000",
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         return readRange<&SwitchSettings::holdMs>(v, s, 0, kMaxFilterMs, 1);
     },
     [](const Settings& s) { return std::to_string(s.switches.holdMs); },
     resetSwitch<&SwitchSettings::holdMs>},
    {"switch", "mode", "auto ou step",
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         if (v != "auto" && v != "step")
             return false;
         s.switches.mode = v == "step" ? ScanMode::Step : ScanMode::Auto;
         return true;
     },
     [](const Settings& s) { return std::string(s.switches.mode == ScanMode::Step ? "step" : "auto"); },
     resetSwitch<&SwitchSettings::mode>},
    {"switch", "advance", "liste de left, space, enter, right, controller, key",
     [](std::string_view v, Settings& s, const KeyNameCheck&) { return readAdvance(v, s.switches); },
     [](const Settings& s) { return inputList(s.switches.advance, {}, true); },
     resetSwitch<&SwitchSettings::advance>},
    {"switch", "long_press_ms", "0, ou 1000 à 5000",
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         const auto n = wholeNumber(v);
         // Two ranges are accepted: 0 alone, then kMinLongPressMs to kMaxLongPressMs, so "500" is
         // refused. Text that is not a number gives an empty optional, which does not equal 0, and
         // the second call refuses it.
         if (n == 0)
             return readRange<&SwitchSettings::longPressMs>(v, s, 0, 0, 1);
         return readRange<&SwitchSettings::longPressMs>(v, s, kMinLongPressMs, kMaxLongPressMs, 1);
     },
     [](const Settings& s) { return std::to_string(s.switches.longPressMs); },
     resetSwitch<&SwitchSettings::longPressMs>},
    {"switch", "long_press_action", longPressActionNames(),
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         if (!isLongPressAction(v))
             return false;
         s.switches.longPressAction = std::string(v);
         return true;
     },
     [](const Settings& s) { return s.switches.longPressAction; },
     resetSwitch<&SwitchSettings::longPressAction>},
    wordRow<&Settings::switches, &SwitchSettings::commands, kOffOnNames>("switch", "commands", "off ou on"),
    wordRow<&Settings::cues, &CueSettings::sound, kCueSoundNames>("cues", "sound", "none, click ou speech"),
    wordRow<&Settings::display, &DisplaySettings::highlight, kHighlightLookNames>("display", "highlight",
                                                                                  "standard ou large"),
    wordRow<&Settings::display, &DisplaySettings::colour, kHighlightColourNames>(
        "display", "highlight_colour", "yellow, red, green, blue ou black"),
    {"display", "zoom", "1, 2 ou 3",
     [](std::string_view v, Settings& s, const KeyNameCheck&) {
         const auto n = wholeNumber(v);
         if (!n || *n < 1 || *n > kMaxZoom)
             return false;
         s.display.zoom = *n;
         return true;
     },
     [](const Settings& s) { return std::to_string(s.display.zoom); },
     resetMember<&Settings::display, &DisplaySettings::zoom>},
};

// Both names must match exactly, case included. Null means that the key is unknown in this
// section, even if another section has it.
const KeyRow* rowOf(std::string_view section, std::string_view name)
{
    for (const KeyRow& row : kKeys)
        if (row.section == section && row.name == name)
            return &row;
    return nullptr;
}

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0; // continuation bytes after the lead byte
        if (c == 0)
            return false;
        // The high bits of the lead byte tell the length. 0xC3 0xA9 is accepted: 0xC3 asks for one
        // more byte, and 0xA9 has the 10xxxxxx form. A continuation byte in the lead position
        // matches no case and is refused.
        if (c >= 0x80) {
            if ((c & 0xE0) == 0xC0)
                follow = 1;
            else if ((c & 0xF0) == 0xE0)
                follow = 2;
            else if ((c & 0xF8) == 0xF0)
                follow = 3;
            else
                return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + follow >= text.size())
            return false;
        for (std::size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

std::string lineWarning(int line, const std::string& what)
{
    return "ligne " + std::to_string(line) + " : " + what;
}

} // namespace

ParsedSettings parseSettings(std::string_view text, const KeyNameCheck& isKeyName)
{
    ParsedSettings out;
    if (!isUtf8(text)) {
        out.warnings.push_back("fichier illisible (ce n'est pas du texte), réglages par défaut");
        return out;
    }
    std::string section;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Moves past the line before any `continue` below, so each turn shortens the text and the
        // loop ends. A last line without '\n' takes all that remains.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so that a warning gives the line number an editor
        // shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // An unknown section brings no warning by itself; each of its keys then does, as rowOf
            // finds none of them.
            section = std::string(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // Only the first '=' separates, so a value may itself contain one.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            out.warnings.push_back(lineWarning(lineNumber, "ligne incomprise, ignorée"));
            continue;
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        const KeyRow* row = rowOf(section, name);
        if (!row) {
            out.warnings.push_back(lineWarning(lineNumber, "clé inconnue « " + std::string(name) +
                                                               " » dans [" + section + "], ignorée"));
            continue;
        }
        if (!row->read(value, out.values, isKeyName)) {
            // An earlier line may have given this key a good value. The reset drops that value
            // too, and must come before the warning, which prints the default by writing the key
            // from the result.
            row->reset(out.values);
            out.warnings.push_back(
                lineWarning(lineNumber, "valeur refusée « " + std::string(value) + " » pour " +
                                            std::string(name) + " (" + std::string(row->allowed) +
                                            "), valeur par défaut « " + row->write(out.values) + " »"));
        }
    }
    // Checked after the last line because `mode`, `inputs` and `advance` may come in any order.
    // "mode = step" alone falls back to automatic: Space is the default advancing input, but it is
    // not among the default inputs.
    SwitchSettings& sw = out.values.switches;
    if (sw.mode == ScanMode::Step && !sw.stepModeUsable()) {
        sw.mode = ScanMode::Auto;
        out.warnings.push_back("mode = step demande un contacteur qui avance (advance) et un qui choisit, "
                               "parmi les entrées ; valeur par défaut « auto »");
    }
    return out;
}

std::string formatSettings(const Settings& settings)
{
    std::string out = "# Réglages de Trazolo, écrits par la boîte « Réglages... » (man trazolo).\n";
    std::string_view section;
    for (const KeyRow& row : kKeys) {
        // The section starts empty, so the first row also writes its heading.
        if (row.section != section) {
            section = row.section;
            out += "\n[" + std::string(section) + "]\n";
        }
        out += std::string(row.name) + " = " + row.write(settings) + "\n";
    }
    return out;
}

} // namespace trazolo
