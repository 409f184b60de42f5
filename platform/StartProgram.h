#pragma once
// Starting a desktop helper program without a shell: the program is looked
// up along PATH, started with the arguments as given, and reaped on a thread
// of its own; nobody waits for it, though its end can be told.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// arguments[0] is the program. False when it could not be started.
bool StartProgram(const std::vector<std::string>& arguments);

// The same; once the program has ended, ended runs on the reaping thread
// with its exit status (-1 when a signal ended it). Not called when the
// program could not be started.
bool StartProgram(const std::vector<std::string>& arguments, std::function<void(int exitStatus)> ended);

// Programs started here that have not been reaped yet.
int CountUnreapedPrograms();

} // namespace platform
