#pragma once

#include <cstdint>

namespace trazolo::picture {

// Caps the process at `cpuSeconds` more seconds of processor time and, when
// `memoryBytes` is not 0, at that much more address space than it has now.
// False if a limit could not be set.
bool limitResources(std::uint32_t cpuSeconds, std::uint64_t memoryBytes);

// From now on the process may read files, use memory and threads, and write
// to `answerFd` (also resize it), `channelFd` and standard error only. Any
// other call fails with EPERM. False if the filter could not be installed.
bool closeIn(int answerFd, int channelFd);

} // namespace trazolo::picture
