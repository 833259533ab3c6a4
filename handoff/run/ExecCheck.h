#pragma once

// What exec would answer before a program is started. posix_spawn() reports a failed exec
// itself where it runs the child in this process's memory until the exec, as glibc does on
// Linux; under an emulator that runs the child as a plain fork (qemu-user), the child just ends
// with status 127 and the reason is lost. Asking first gives the same answer everywhere.

#include <string>

namespace handoff {

// 0 when `program` can be started from the folder `dir` (empty: here) with the search path
// `path` (the value of PATH; a bare name is looked for in it as execvp does), else the errno
// exec would give: ENOENT when it is nowhere, EACCES when it is there but not executable (or a
// folder), and for `dir` itself what entering it would give.
int ExecError(const std::string &program, const std::string &path, const std::string &dir);

}  // namespace handoff
