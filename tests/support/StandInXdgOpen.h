#pragma once
// A stand-in xdg-open first on PATH for the object's life, with the
// desktop's own launcher installed in front of it: it notes each target it
// is asked to open and ends with the exit status the test chooses (0 unless
// set), as a desktop with or without a program for the target would.

#include <filesystem>
#include <memory>
#include <string>

namespace platform {
class DesktopLauncher;
}

namespace testsupport {

class StandInXdgOpen {
public:
    // Its script and its notes in that folder.
    explicit StandInXdgOpen(const std::filesystem::path& folder);
    ~StandInXdgOpen();
    StandInXdgOpen(const StandInXdgOpen&) = delete;
    StandInXdgOpen& operator=(const StandInXdgOpen&) = delete;

    void SetExitStatus(int status);
    // Every target asked for since the last Forget, a line each.
    std::string Asked() const;
    void Forget();

private:
    std::filesystem::path m_asked;
    std::string m_path;
    std::shared_ptr<platform::DesktopLauncher> m_previousLauncher;
};

} // namespace testsupport
