#pragma once
// The process's standard error kept in a file for as long as the capture
// lives (the toolkit writes its complaints there), then given back.

#include <string>

namespace testsupport {

class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written so far.
    std::string Text() const;
    // The first line holding a toolkit's complaint ("-CRITICAL", "-WARNING"),
    // or an empty text.
    std::string FirstComplaint() const;

private:
    std::string m_path;
    int m_saved = -1;
};

} // namespace testsupport
