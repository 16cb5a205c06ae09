/*
 * Moves the panel's highlight through a fixed table and finds entries by using a command's value
 * as index.
 */
#include "command_scan.h"

namespace trazolo {

namespace {

constexpr bool inCommandOrder()
{
    for (std::size_t i = 0; i < kCommandEntries.size(); ++i)
        if (kCommandEntries[i].command != static_cast<Command>(i))
            return false;
    return true;
}
static_assert(inCommandOrder(), "commandEntry() looks entries up by their command");

} // namespace

const CommandEntry& commandEntry(Command command)
{
    return kCommandEntries[static_cast<std::size_t>(command)];
}

void CommandScan::step()
{
    // From kHead, -1 + 1 gives entry 0; from entry 4, 5 equals the count, so it wraps.
    position_ = position_ + 1 < kCommandEntryCount ? position_ + 1 : kHead;
}

std::optional<Command> CommandScan::press() const
{
    // highlighted() is null on the head, so this must precede the dereference.
    if (onHead())
        return std::nullopt;
    return highlighted()->command;
}

const CommandEntry* CommandScan::highlighted() const
{
    if (onHead())
        return nullptr;
    return &kCommandEntries[static_cast<std::size_t>(position_)];
}

} // namespace trazolo
