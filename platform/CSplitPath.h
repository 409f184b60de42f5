#pragma once
// A path in its four parts, as the program folder and the export and tips
// dialogs take paths apart: drive, directory (with its last separator), file
// name, and extension (from the file name's last dot, the dot included).
// Paths here have no drive: that part stays empty. Joined again, the parts
// give back the path.

#include <string>

namespace platform {

class CSplitPath {
public:
    explicit CSplitPath(const std::string& path);
    // The current directory, split as a path (its last folder is the file
    // name); every part empty when it cannot be read.
    CSplitPath();

    const std::string& GetDrive() const { return m_drive; }
    const std::string& GetDir() const { return m_dir; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetExt() const { return m_ext; }

private:
    void Split(const std::string& path);

    std::string m_drive;
    std::string m_dir;
    std::string m_fileName;
    std::string m_ext;
};

} // namespace platform
