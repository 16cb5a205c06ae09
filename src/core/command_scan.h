#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace trazolo {

// What the switch user can ask of the command panel. Back leaves the panel
// for the drawing scan.
enum class Command { Save, NewPicture, OpenGallery, Print, Back };

struct CommandEntry {
    Command command;
    std::string_view word; // UTF-8, shown on the panel, logged and spoken
    std::string_view name; // ASCII, for the event log's "command <name>" lines
};

// The panel's entries in scan order.
inline constexpr std::array kCommandEntries{
    CommandEntry{Command::Save, "Enregistrer", "save"},
    CommandEntry{Command::NewPicture, "Nouveau dessin", "new"},
    CommandEntry{Command::OpenGallery, "Ouvrir un dessin", "open"},
    CommandEntry{Command::Print, "Imprimer", "print"},
    CommandEntry{Command::Back, "Retour", "back"},
};
inline constexpr int kCommandEntryCount = static_cast<int>(kCommandEntries.size());

const CommandEntry& commandEntry(Command command);

// The scan of the command panel. Like the tool group, it starts on a head
// where nothing is highlighted and a press does nothing; each step moves to
// the next entry, and the step after « Retour » comes back to the head.
class CommandScan {
public:
    static constexpr int kHead = -1;

    // Back to the head, as when the panel opens.
    void open() { position_ = kHead; }
    void step();
    // The command of the highlighted entry; none on the head. The position
    // stays: whoever runs the command decides where the scan goes next.
    std::optional<Command> press() const;

    // kHead, or the index of the highlighted entry in kCommandEntries.
    int position() const { return position_; }
    bool onHead() const { return position_ == kHead; }
    // The highlighted entry; null on the head.
    const CommandEntry* highlighted() const;

private:
    int position_ = kHead;
};

} // namespace trazolo
