// InstallDCOM, DetectMDAC and InstallMDAC: version comparisons and the setup
// programs stored in the package.

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/installer/setrune/ActionTest.h"

namespace setrunetest {
namespace {

// Name of the Binary row that InstallDCOM extracts and runs.
const char kDcom[] = "DCOM95_EXE.B6C2C595_F68D_11D3_B2CB_0080ADC9AB90";
// Registry value holding the installed version that InstallDCOM compares against.
const char kDcomKey[] = "CLSID\\{BDC67890-4FC0-11D0-A805-00AA006D2EA4}\\InstalledVersion";
// Binary row names for the setup programs. InstallMDAC runs them in this array order whatever the
// table order, and DetectMDAC's required version depends on which of them are present.
const char* const kMdac[] = {
    "MDAC_EXE.2D733AE4_F6A6_11D3_B2CC_0080ADC9AB90",
    "MDAC_EXE.96FDBB7D_43AB_4028_B133_1B3C8EA8F4B8",
    "MDAC_EXE.EF93DD86_437F_424B_BD56_26CB2921998C",
    "MDAC_EXE.4F7040AC_65D2_4AF4_917D_8884F3F1CCAD",
};
// The properties DetectMDAC sets or clears together; InstallMDAC acts on the first one.
const char* const kInstallMdac[] = {
    "INSTALLMDAC.2D733AE4_F6A6_11D3_B2CC_0080ADC9AB90",
    "INSTALLMDAC.96FDBB7D_43AB_4028_B133_1B3C8EA8F4B8",
    "INSTALLMDAC.EF93DD86_437F_424B_BD56_26CB2921998C",
    "INSTALLMDAC.4F7040AC_65D2_4AF4_917D_8884F3F1CCAD",
};
const char kCommon[] = "C:\\Program Files\\Common Files";
// The file DetectMDAC reads the version of: kCommon followed by \System\ADO\msado15.dll.
const char kMsado[] = "C:\\Program Files\\Common Files\\System\\ADO\\msado15.dll";

// Deterministic bytes that differ by seed, so each stored program can be told apart in host.runs.
// Each byte is seed + 7 * i, wrapped by the char cast; seed 'a' gives "ah" for size 2.
std::string Program(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// Little-endian 16-bit write; Put32 below does the same for 32 bits.
void Put16(std::vector<unsigned char>& b, size_t at, unsigned v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A version block as a file carries it: wide (32-bit) or narrow (16-bit) form.
std::vector<unsigned char> VersionBlock(std::array<unsigned, 4> v, bool wide = true, size_t size = 160,
                                        uint32_t signature = 0xFEEF04BD)
{
    // Layout: total length at 0, value length 52 at 2, the key at 6 as 16-bit characters (wide) or
    // at 4 (narrow), and the fixed part at 40 or 20 with signature, structure version and then the
    // version halves. For example, {2, 50, 4403, 9} gives 0x00020032 and 0x11330009.
    std::vector<unsigned char> b(size, 0);
    const char key[] = "VS_VERSION_INFO";
    size_t fixed = wide ? 40 : 20;
    // Blocks under 4 bytes stay all zero so the too-short cases have no header at all.
    if (b.size() < 4)
        return b;
    Put16(b, 0, static_cast<unsigned>(size));
    Put16(b, 2, 52);
    for (size_t i = 0; i < sizeof key && (wide ? 6 + 2 * i : 4 + i) < b.size(); ++i)
        b[wide ? 6 + 2 * i : 4 + i] = key[i];
    // The fixed part is written only if all 52 bytes fit: 92 bytes wide, 72 narrow. The 60-byte
    // and 19-byte cases therefore carry a header but no version.
    if (fixed + 52 <= b.size()) {
        Put32(b, fixed, signature);
        Put32(b, fixed + 4, 0x00010000);
        Put32(b, fixed + 8, v[0] << 16 | v[1]);
        Put32(b, fixed + 12, v[2] << 16 | v[3]);
    }
    return b;
}

class SetupPrograms : public ActionTest {
protected:
    SetupPrograms()
    {
        session.CreateDatabase().AddTable("Binary",
                                          {{"Name", msi::ColumnType::Text}, {"Data", msi::ColumnType::Stream}});
    }
    void AddBinary(const std::string& name, const std::string& bytes)
    {
        session.CreateDatabase().Insert("Binary", {name, msi::Value::Stream({bytes.begin(), bytes.end()})});
    }
    // The program file named by a command line.
    std::string ProgramPath(const std::string& commandLine) const
    {
        // The command line starts with a quoted path; this returns the text up to the next quote.
        // For example, "\"C:\t\a.EXE\" /r:n" gives C:\t\a.EXE.
        return commandLine.substr(1, commandLine.find('"', 1) - 1);
    }
};

class InstallDcom : public SetupPrograms {};

TEST_F(InstallDcom, RunsOnWindows95BelowTheRequiredVersion)
{
    // Among these cases, only Version9X values 400 and 409 run the program, and only while the
    // installed version is below 4.71.0.3328, written with commas or dots.
    struct Case {
        const char* version9x;
        const char* installed; // null: no value
        bool runs;
    } cases[] = {
        {"400", "4,71,0,3328", false},   {"400", "4,71,0,3327", true},
        {"400", "4.71.0.3328", false},   {"400", "4,71,0,3329", false},
        {"400", "4,70,9999,9999", true}, {"400", "4,72", false},
        {"400", "4,71", true}, // the missing parts read as 0
        {"400", nullptr, true},          {"409", "1,0,0,0", true},
        {"410", "1,0,0,0", false}, // Windows 98
        {"399", "1,0,0,0", false},       {"", nullptr, false},
    };
    AddBinary(kDcom, Program(100, 'd'));
    // Suppresses the reboot so every run answers ERROR_SUCCESS, as the loop expects.
    session.SetProperty("OlvaneMDACSuppressReboot", "1");
    for (const auto& c : cases) {
        // Cleared for each case so one case's installed version cannot carry into the next.
        Registry().Clear();
        if (c.installed)
            Registry().SetString(HKEY_CLASSES_ROOT, kDcomKey, "", c.installed);
        session.SetProperty("Version9X", c.version9x);
        host.runs.clear();
        EXPECT_EQ(Run("InstallDCOM"), ERROR_SUCCESS);
        EXPECT_EQ(host.runs.size(), c.runs ? 1u : 0u) << c.version9x << " " << (c.installed ? c.installed : "-");
    }
}

TEST_F(InstallDcom, TheProgramRunsFromAFreshTemporaryFileThatIsRemoved)
{
    // Stream sizes around the 1024-byte reads.
    for (size_t size : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
        // A fresh session without the suppress property, so the program's run must end in
        // ForceReboot, REBOOTNOW and ERROR_INSTALL_SUSPEND.
        msi::Session s;
        s.CreateDatabase().AddTable("Binary", {{"Name", msi::ColumnType::Text}, {"Data", msi::ColumnType::Stream}});
        const std::string program = Program(size, 'x');
        s.CreateDatabase().Insert("Binary", {kDcom, msi::Value::Stream({program.begin(), program.end()})});
        s.SetProperty("Version9X", "400");
        host.runs.clear();
        EXPECT_EQ(FindAction("InstallDCOM")(s.Handle()), ERROR_INSTALL_SUSPEND);
        ASSERT_EQ(host.runs.size(), 1u);
        const auto& run = host.runs[0];
        EXPECT_EQ(run.program, program) << size;
        const std::string path = ProgramPath(run.commandLine);
        EXPECT_EQ(run.commandLine, "\"" + path + "\" /r:n /q:a");
        // The temporary file lies in the host's temporary folder, starts with OVM and ends in
        // .EXE; the check at the end shows it is deleted after the run.
        EXPECT_EQ(path.rfind(host.tempFolder + "OVM", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".EXE");
        EXPECT_EQ(s.ActionsDone(), std::vector<std::string>{"ForceReboot"});
        EXPECT_TRUE(s.Mode(MSIRUNMODE_REBOOTNOW));
        EXPECT_TRUE(FilesIn(host.tempFolder).empty()) << size;
    }
}

TEST_F(InstallDcom, NoPredictableNameAndNoLeftoverWhenTheProgramCannotStart)
{
    AddBinary(kDcom, Program(10, 'a'));
    session.SetProperty("Version9X", "400");
    // A name someone could have prepared is never used.
    WriteFile(host.tempFolder + "~OVMTMP6.EXE", "planted");
    host.programsStart = false;
    // When the program cannot start, the action still succeeds, but it does not schedule
    // ForceReboot.
    EXPECT_EQ(Run("InstallDCOM"), ERROR_SUCCESS);
    EXPECT_EQ(FilesIn(host.tempFolder), std::vector<std::string>{"~OVMTMP6.EXE"});
    EXPECT_EQ(ReadFile(host.tempFolder + "~OVMTMP6.EXE"), "planted");
    EXPECT_TRUE(session.ActionsDone().empty());

    // No temporary file can be made: nothing runs.
    host.programsStart = true;
    // Without the temporary folder no file can be created, so nothing may run.
    std::filesystem::remove_all(host.tempFolder);
    EXPECT_EQ(Run("InstallDCOM"), ERROR_SUCCESS);
    EXPECT_TRUE(host.runs.empty());
}

TEST_F(InstallDcom, TheRebootAfterTheProgram)
{
    // Empty, "0" and "abc" for the suppress property lead to the reboot; "1" and "-3" do not. A
    // non-empty OLVANEREBOOT also lets the installation continue.
    struct Case {
        const char* suppress;
        const char* olvaneReboot;
        UINT result;
    } cases[] = {
        {"", "", ERROR_INSTALL_SUSPEND},
        {"0", "", ERROR_INSTALL_SUSPEND},
        {"abc", "", ERROR_INSTALL_SUSPEND},
        {"1", "", ERROR_SUCCESS},
        {"-3", "", ERROR_SUCCESS},
        // The package keeps the reboot for later: the installation goes on.
        {"", "1", ERROR_SUCCESS},
    };
    AddBinary(kDcom, Program(10, 'a'));
    session.SetProperty("Version9X", "400");
    for (const auto& c : cases) {
        session.SetProperty("OlvaneMDACSuppressReboot", c.suppress);
        session.SetProperty("OLVANEREBOOT", c.olvaneReboot);
        EXPECT_EQ(Run("InstallDCOM"), c.result) << c.suppress << "/" << c.olvaneReboot;
    }
}

TEST_F(InstallDcom, NothingWithoutTheStoredProgram)
{
    session.SetProperty("Version9X", "400");
    // No Binary row at all: nothing is extracted and nothing runs.
    EXPECT_EQ(Run("InstallDCOM"), ERROR_SUCCESS);
    EXPECT_TRUE(host.runs.empty());
    EXPECT_TRUE(FilesIn(host.tempFolder).empty());
}

class DetectMdac : public SetupPrograms {
protected:
    DetectMdac()
    {
        // DetectMDAC builds the msado15.dll path from this value.
        Registry().SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
                             kCommon);
    }
    // "1" when all four properties ask for MDAC, "" when none does.
    std::string Properties()
    {
        // Any disagreement among the four properties shows up as "mixed" instead of hiding behind
        // the first value.
        std::string first = session.Property(kInstallMdac[0]);
        for (const char* name : kInstallMdac)
            if (session.Property(name) != first)
                return "mixed";
        return first;
    }
};

TEST_F(DetectMdac, ComparesMsado15WithTheVersionThePackageNeeds)
{
    struct Case {
        std::array<unsigned, 4> installed;
        std::vector<int> records; // indexes into kMdac
        std::string properties;
    } cases[] = {
        {{2, 50, 4403, 9}, {}, ""},     {{2, 50, 4403, 8}, {}, "1"},
        {{2, 51, 0, 0}, {}, ""},        {{3, 0, 0, 0}, {0}, ""},
        {{2, 61, 7326, 0}, {2}, ""},    {{2, 60, 9999, 9}, {2}, "1"},
        {{2, 61, 7326, 0}, {3}, "1"},   {{2, 70, 7713, 0}, {3}, ""},
        {{2, 61, 7326, 0}, {2, 3}, ""}, // the 2.61 record is looked for first
    };
    for (const auto& c : cases) {
        // A fresh session per case so the Binary rows of one case do not add to the next.
        msi::Session s;
        auto& db = s.CreateDatabase();
        db.AddTable("Binary", {{"Name", msi::ColumnType::Text}, {"Data", msi::ColumnType::Stream}});
        for (int r : c.records)
            db.Insert("Binary", {kMdac[r], msi::Value::Stream({1})});
        host.versionBlocks[kMsado] = VersionBlock(c.installed);
        EXPECT_EQ(FindAction("DetectMDAC")(s.Handle()), ERROR_SUCCESS);
        for (const char* name : kInstallMdac)
            EXPECT_EQ(s.Property(name), c.properties) << name << " " << c.installed[0] << "." << c.installed[1] << "."
                                                      << c.installed[2] << "." << c.installed[3];
    }
}

TEST_F(DetectMdac, AVersionBlockItCannotReadLeavesMdacToInstall)
{
    // A block is accepted as wide or narrow. Missing blocks, too-short blocks, blocks over 4096
    // bytes, blocks without the fixed part, blocks with another signature and blocks with another
    // key all count as unreadable, which sets the properties to "1".
    struct Case {
        const char* what;
        std::vector<unsigned char> block;
        bool present;
        std::string properties;
    } cases[] = {
        {"wide", VersionBlock({9, 0, 0, 0}, true), true, ""},
        {"narrow", VersionBlock({9, 0, 0, 0}, false), true, ""},
        {"no block", {}, false, "1"},
        {"19 bytes", VersionBlock({9, 0, 0, 0}, false, 19), true, "1"},
        {"4097 bytes", VersionBlock({9, 0, 0, 0}, true, 4097), true, "1"},
        {"4096 bytes", VersionBlock({9, 0, 0, 0}, true, 4096), true, ""},
        {"cut before the fixed part", VersionBlock({9, 0, 0, 0}, true, 60), true, "1"},
        {"wrong signature", VersionBlock({9, 0, 0, 0}, true, 160, 0x12345678), true, "1"},
        {"other key", std::vector<unsigned char>(160, 'x'), true, "1"},
    };
    for (const auto& c : cases) {
        // Cleared so the "no block" case really has none.
        host.versionBlocks.clear();
        if (c.present)
            host.versionBlocks[kMsado] = c.block;
        EXPECT_EQ(Run("DetectMDAC"), ERROR_SUCCESS);
        EXPECT_EQ(Properties(), c.properties) << c.what;
    }
}

TEST_F(DetectMdac, WithoutCommonFilesDirThePropertiesAreRemoved)
{
    // Clearing removes CommonFilesDir; the properties must then be deleted, not set to empty.
    Registry().Clear();
    for (const char* name : kInstallMdac)
        session.SetProperty(name, "1");
    EXPECT_EQ(Run("DetectMDAC"), ERROR_SUCCESS);
    for (const char* name : kInstallMdac)
        EXPECT_FALSE(session.HasProperty(name)) << name;
}

TEST_F(DetectMdac, TheFolderGetsItsBackslash)
{
    // With a trailing backslash, the path must still match kMsado; a doubled separator would miss
    // the block and ask for MDAC.
    Registry().SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
                         std::string(kCommon) + "\\");
    host.versionBlocks[kMsado] = VersionBlock({9, 0, 0, 0});
    EXPECT_EQ(Run("DetectMDAC"), ERROR_SUCCESS);
    EXPECT_EQ(Properties(), "");
}

class InstallMdac : public SetupPrograms {};

TEST_F(InstallMdac, RunsTheStoredProgramsInOrderUntilOneAsksForTheReboot)
{
    // Inserted as 3, 0, 2 and with record 1 missing. Without suppression, the first run stops
    // after program 0 because it asks for the reboot.
    AddBinary(kMdac[3], Program(20, '3'));
    AddBinary(kMdac[0], Program(20, '0'));
    AddBinary(kMdac[2], Program(20, '2'));
    session.SetProperty(kInstallMdac[0], "1");

    EXPECT_EQ(Run("InstallMDAC"), ERROR_INSTALL_SUSPEND);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].program, Program(20, '0'));

    host.runs.clear();
    session.SetProperty("OlvaneMDACSuppressReboot", "1");
    EXPECT_EQ(Run("InstallMDAC"), ERROR_SUCCESS);
    ASSERT_EQ(host.runs.size(), 3u);
    EXPECT_EQ(host.runs[0].program, Program(20, '0'));
    EXPECT_EQ(host.runs[1].program, Program(20, '2'));
    EXPECT_EQ(host.runs[2].program, Program(20, '3'));
    for (const auto& run : host.runs)
        EXPECT_EQ(run.commandLine, "\"" + ProgramPath(run.commandLine) + "\" /r:n /q:a /c:\"setup.exe /qnt\"");
    EXPECT_TRUE(FilesIn(host.tempFolder).empty());
}

TEST_F(InstallMdac, OnlyWhenDetectionAskedForIt)
{
    AddBinary(kMdac[0], Program(20, '0'));
    // Going by these cases, the value must start with "1": "1x" runs the program, while "01" and
    // "yes" do not.
    for (const char* flag : {"", "0", "yes", "01"}) {
        session.SetProperty(kInstallMdac[0], flag);
        EXPECT_EQ(Run("InstallMDAC"), ERROR_SUCCESS);
    }
    EXPECT_TRUE(host.runs.empty());
    session.SetProperty(kInstallMdac[0], "1x");
    EXPECT_EQ(Run("InstallMDAC"), ERROR_INSTALL_SUSPEND);
}

} // namespace
} // namespace setrunetest
