#pragma once
// What went wrong with the files the program keeps (settings, message log),
// noted wherever it is found, on any thread, and told to the person by the
// shell: each fault with each file once a run.

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class EnvironmentFault {
    LogFileUnwritable,  // the message log could not be opened for writing
    LogFileWriteFailed, // a line could not be written (a full disk)
    SettingsReadOnly,   // the settings file is read-only: changes are not kept
    SettingsWriteFailed,
    SettingsMovedAside, // a damaged settings file moved aside; file: where it went
};

struct EnvironmentNotice {
    EnvironmentFault fault;
    std::string file;
};

// Notes the fault unless it was noted with that file before; then calls the
// listener, on the noting thread, outside any lock of its own.
void NoteEnvironmentFault(EnvironmentFault fault, const std::string& file);
// The notices not taken yet, in the order noted.
std::vector<EnvironmentNotice> TakeEnvironmentNotices();
// Called after each new notice (and at once when some wait); empty for none.
// It must only hand the work on, never wait.
void SetEnvironmentNoticeListener(std::function<void()> listener);
// Forgets every notice, taken or not (a new run in tests).
void ForgetEnvironmentNotices();

} // namespace platform
