#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trazolo::picture {

// Caps the process at `cpuSeconds` more seconds of processor time and, when
// `memoryBytes` is not 0, at that much more address space than it has now.
// False if a limit could not be set.
bool limitResources(std::uint32_t cpuSeconds, std::uint64_t memoryBytes);

// Gives up every capability and, for a process of root's, root's user and
// groups for nobody's (65534) where the system has them. False if a
// capability could not be dropped.
bool dropPrivileges();

// Where the kernel has Landlock: from now on no path can be opened but
// those under `readable` (files, or folders with all beneath them), and
// for reading only; /proc and the user's files are out of reach. Without
// it (or when it fails) the process says so on standard error and stays as
// it was. False then.
bool confineFiles(const std::vector<std::string>& readable);

// Drops the privileges and confines file access as above, then from now on
// the process may read files, use memory and threads, and write to
// `answerFd` (also resize it), `channelFd` and standard error only. Any
// other call fails with EPERM. False if the privileges or the filter could
// not be dealt with; a kernel without Landlock is no failure.
bool closeIn(int answerFd, int channelFd, const std::vector<std::string>& readable);

} // namespace trazolo::picture
