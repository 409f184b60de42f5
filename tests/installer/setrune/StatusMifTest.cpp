// StatusMifInit and StatusMifCommit: the record kept between them and the
// status MIF, through the status library or as text from the template.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/setrune/ActionTest.h"

namespace setrunetest {
namespace {

// The product code the session carries; kRecordName below is this text with each brace and hyphen
// turned into an underscore and ".TMP" added, and it is the name the tests look for in the temp
// folder.
const char kProduct[] = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
const char kRecordName[] = "_12345678_9ABC_DEF0_1234_56789ABCDEF0_.TMP";

// The template as a distribution system reads it, for the given values.
std::string ExpectedMif(const std::string& manufacturer, const std::string& product, const std::string& version,
                        const std::string& serial, const std::string& time, const std::string& status,
                        const std::string& description)
{
    // Markers <1> to <8> stand for the entries of values below, by position. <5> never appears, so
    // the empty fifth entry is never used, and the Installation attribute takes the time from <6>.
    std::string text = R"(START COMPONENT
  NAME = "WORKSTATION"
  START GROUP
    NAME = "ComponentID"
    ID = 1
    CLASS = "DMTF|ComponentID|1.0"
    START ATTRIBUTE
      NAME = "Manufacturer"
      ID = 1
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<1>"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Product"
      ID = 2
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<2>"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Version"
      ID = 3
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<3>"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Serial Number"
      ID = 4
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<4>"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Installation"
      ID = 5
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<6>"
    END ATTRIBUTE
  END GROUP
  START GROUP
    NAME = "InstallationStatus"
    ID = 2
    CLASS = "MICROSOFT|JOBSTATUS|1.0"
    START ATTRIBUTE
      NAME = "Status"
      ID = 1
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<7>"
    END ATTRIBUTE
    START ATTRIBUTE
      NAME = "Description"
      ID = 2
      ACCESS = READ-ONLY
      STORAGE = SPECIFIC
      TYPE = STRING(255)
      VALUE = "<8>"
    END ATTRIBUTE
  END GROUP
END COMPONENT
)";
    // The order matches the markers: values[k-1] replaces <k>, so "<7>" becomes status and "<8>"
    // becomes description.
    const std::string values[] = {manufacturer, product, version, serial, "", time, status, description};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A marker is exactly three characters with a digit 1 to 8 between the brackets, and the i
        // + 2 bound keeps a '<' near the end from reading past the text. Values are appended to
        // out and never to text, so brackets inside a value are never taken as markers.
        if (text[i] == '<' && i + 2 < text.size() && text[i + 2] == '>' && text[i + 1] >= '1' && text[i + 1] <= '8') {
            out += values[text[i + 1] - '1'];
            // Skips the digit and the closing bracket; the loop's ++i then moves past the marker.
            i += 2;
        } else if (text[i] == '\n') {
            // The expected MIF has CRLF line ends, so every line feed of the template becomes
            // "\r\n".
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// One captured call to the status library's function. texts keeps its seven string arguments in
// the order mif, manufacturer, product, version, locale, serial, description, held as std::string
// so they outlive the caller's buffers.
struct MifCall {
    std::vector<std::string> texts; // the seven texts in order
    BOOL success;
};
// Shared by the fake and the tests; globals outlive each test, so the fixture clears it.
std::vector<MifCall> g_mifCalls;
// What the fake returns: TRUE means the library took the MIF, and tests set FALSE to see the
// action write the text file instead.
BOOL g_mifResult = TRUE;

// Stands in for the library's InstallStatusMIF. It records each call and returns g_mifResult
// without writing any file, so any MIF that appears in the windows folder came from the action's
// text path.
BOOL InstallStatusMIF(char* mif, char* manufacturer, char* product, char* version, char* locale, char* serial,
                      char* description, BOOL success)
{
    g_mifCalls.push_back({{mif, manufacturer, product, version, locale, serial, description}, success});
    return g_mifResult;
}

class StatusMif : public ActionTest {
protected:
    StatusMif()
    {
        // Globals persist across tests in this binary, so each test starts with no calls and an
        // accepting library.
        g_mifCalls.clear();
        g_mifResult = TRUE;
        session.SetProperty("ProductCode", kProduct);
        // An empty Installed counts as an install, so Init picks the install MIF name;
        // TheMifNameFollowsInstallOrRemoval covers the other values.
        session.SetProperty("Installed", "");
        session.SetProperty("_OlvaneStatusMifInstall", "arbolite.mif");
        session.SetProperty("_OlvaneStatusMifUninstall", "arbolite-remove.mif");
        session.SetProperty("Manufacturer", "Vellumar");
        session.SetProperty("ProductName", "Arbolite");
        session.SetProperty("ProductVersion", "2.0.2100");
        session.SetProperty("_OlvaneStatusMifSerial", "SN-1");
    }
    // windowsFolder has no trailing separator, hence the added "/".
    std::string Mif(const std::string& name) { return ReadFile(host.windowsFolder + "/" + name); }
    // tempFolder already ends in '/', so the record name is appended directly.
    std::string Record() { return ReadFile(host.tempFolder + kRecordName); }
    void WithStatusLibrary()
    {
        // TestHost::LoadLibrary hands back this inner map as the library handle, and FindFunction
        // looks the name up in it, so the action reaches InstallStatusMIF above.
        host.libraries["ismif32.dll"]["InstallStatusMIF"] = reinterpret_cast<void*>(&InstallStatusMIF);
    }
};

TEST_F(StatusMif, TextMifFailedUntilCommitSaysSuccess)
{
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    // Init writes the MIF as a failed setup. The host clock defaults to 2024-03-07 09:05, written
    // as month/day/two-digit year with an unpadded hour: "03/07/24 9:05".
    EXPECT_EQ(Mif("arbolite.mif"), ExpectedMif("Vellumar", "Arbolite", "2.0.2100", "SN-1", "03/07/24 9:05", "Failed",
                                               "Initialization failed."));

    // Commit rewrites the MIF with success, an empty description and the clock at that moment:
    // 2031-12-24 17:40 gives "12/24/31 17:40".
    host.now = {2031, 12, 24, 17, 40};
    EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS);
    EXPECT_EQ(Mif("arbolite.mif"),
              ExpectedMif("Vellumar", "Arbolite", "2.0.2100", "SN-1", "12/24/31 17:40", "Success", ""));
    EXPECT_TRUE(Exists(host.tempFolder + kRecordName)) << "the record stays";
}

TEST_F(StatusMif, TheRecordIsFiveZeroFilledFields)
{
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    // Five fields of 256 bytes each, 1280 in all. Each value sits at the start of its field and
    // the rest stays zero; for example, "Vellumar" fills bytes 256 to 263, and bytes 264 to 511
    // are zero.
    std::string expected(1280, '\0');
    const char* fields[] = {"arbolite.mif", "Vellumar", "Arbolite", "2.0.2100", "SN-1"};
    for (int i = 0; i < 5; ++i)
        expected.replace(i * 256, std::strlen(fields[i]), fields[i]);
    EXPECT_EQ(Record(), expected);
}

TEST_F(StatusMif, TheMifNameFollowsInstallOrRemoval)
{
    // Both "" and "0" select the install MIF name; "1" and "yes" both select the removal name.
    struct Case {
        const char* installed;
        const char* mif;
    } cases[] = {
        {"", "arbolite.mif"}, {"0", "arbolite.mif"}, {"1", "arbolite-remove.mif"}, {"yes", "arbolite-remove.mif"}};
    for (const auto& c : cases) {
        // Emptied for each case so only the file from this run is counted.
        std::filesystem::remove_all(host.windowsFolder);
        std::filesystem::create_directories(host.windowsFolder);
        session.SetProperty("Installed", c.installed);
        EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
        EXPECT_EQ(FilesIn(host.windowsFolder), std::vector<std::string>{c.mif}) << c.installed;
    }
}

TEST_F(StatusMif, NoMifWithoutAName)
{
    // With an empty install MIF name the windows folder stays empty, yet Init still writes the
    // record and Commit keeps it.
    session.SetProperty("_OlvaneStatusMifInstall", "");
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS);
    EXPECT_TRUE(FilesIn(host.windowsFolder).empty());
    EXPECT_TRUE(Exists(host.tempFolder + kRecordName));
}

TEST_F(StatusMif, LongValuesFitAndPlaceholdersInValuesStayAsTheyAre)
{
    // 255 characters fit a 256-byte record field; the 256-character version does not, and it comes
    // out empty in both MIFs.
    const std::string longest(255, 'm');
    session.SetProperty("Manufacturer", longest);
    // Percent sequences that look like placeholders are copied as they stand, not filled in.
    session.SetProperty("ProductName", "100%1% sure %8%");
    session.SetProperty("ProductVersion", std::string(256, 'v')); // does not fit: the field stays empty
    session.SetProperty("_OlvaneStatusMifSerial", longest);
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    EXPECT_EQ(Mif("arbolite.mif"), ExpectedMif(longest, "100%1% sure %8%", "", longest, "03/07/24 9:05", "Failed",
                                               "Initialization failed."));
    // The version stays empty after Commit as well, and the time stays "03/07/24 9:05" because the
    // clock was not moved.
    EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS);
    EXPECT_EQ(Mif("arbolite.mif"),
              ExpectedMif(longest, "100%1% sure %8%", "", longest, "03/07/24 9:05", "Success", ""));
}

TEST_F(StatusMif, TheStatusLibraryWritesItWhenItCan)
{
    WithStatusLibrary();
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS);
    // Each action makes exactly one call. Init reports failure (success FALSE, description
    // "Initialization failed.") and Commit reports success with an empty description. The locale
    // argument is "ENU", though the test never sets it.
    ASSERT_EQ(g_mifCalls.size(), 2u);
    EXPECT_EQ(g_mifCalls[0].texts, (std::vector<std::string>{"arbolite.mif", "Vellumar", "Arbolite", "2.0.2100", "ENU",
                                                             "SN-1", "Initialization failed."}));
    EXPECT_EQ(g_mifCalls[0].success, FALSE);
    EXPECT_EQ(g_mifCalls[1].texts,
              (std::vector<std::string>{"arbolite.mif", "Vellumar", "Arbolite", "2.0.2100", "ENU", "SN-1", ""}));
    EXPECT_EQ(g_mifCalls[1].success, TRUE);
    // When the library accepts, no text MIF is written.
    EXPECT_TRUE(FilesIn(host.windowsFolder).empty());

    // A library that does not take it: the text file is written after all.
    g_mifResult = FALSE;
    // The library is still called (the third call), and because it refuses, the text file is
    // written.
    EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS);
    EXPECT_EQ(g_mifCalls.size(), 3u);
    EXPECT_EQ(Mif("arbolite.mif"),
              ExpectedMif("Vellumar", "Arbolite", "2.0.2100", "SN-1", "03/07/24 9:05", "Success", ""));

    // A library without the function is no status library.
    host.libraries["ismif32.dll"].clear();
    // Emptied so the next Init's text file cannot be confused with the earlier one.
    std::filesystem::remove_all(host.windowsFolder);
    std::filesystem::create_directories(host.windowsFolder);
    // ismif32.dll still loads, but FindFunction finds no InstallStatusMIF, so Init writes the text
    // file and g_mifCalls stays at three.
    EXPECT_EQ(Run("StatusMifInit"), ERROR_SUCCESS);
    EXPECT_EQ(g_mifCalls.size(), 3u);
    EXPECT_EQ(FilesIn(host.windowsFolder), std::vector<std::string>{"arbolite.mif"});
}

TEST_F(StatusMif, CommitWithoutAWholeRecordWritesNothing)
{
    // A missing record, one of 1279 bytes (one short of five 256-byte fields) and an empty one all
    // produce no MIF, and in every case no record remains afterwards.
    struct Case {
        const char* what;
        bool write;
        size_t size;
    } cases[] = {{"no record", false, 0}, {"short record", true, 1279}, {"empty record", true, 0}};
    for (const auto& c : cases) {
        if (c.write)
            WriteFile(host.tempFolder + kRecordName, std::string(c.size, 'r'));
        EXPECT_EQ(Run("StatusMifCommit"), ERROR_SUCCESS) << c.what;
        EXPECT_TRUE(FilesIn(host.windowsFolder).empty()) << c.what;
        EXPECT_FALSE(Exists(host.tempFolder + kRecordName)) << c.what;
    }
}

TEST_F(StatusMif, NothingWithoutItsProperties)
{
    for (const char* missing : {"Installed", "ProductCode"}) {
        // A session of its own, so the fixture's properties are absent and only the two set below
        // are present, one of them then overwritten.
        msi::Session s;
        s.SetProperty("_OlvaneStatusMifInstall", "arbolite.mif");
        s.SetProperty("ProductCode", kProduct);
        // When missing is "ProductCode", this overwrites the code set just above. A 300-character
        // value cannot be read, and Init then writes neither the record nor the MIF, yet still
        // returns ERROR_SUCCESS.
        s.SetProperty(missing, std::string(300, 'x')); // too long to read
        // Calls the action's entry point directly with this session's handle.
        EXPECT_EQ(FindAction("StatusMifInit")(s.Handle()), ERROR_SUCCESS);
        EXPECT_TRUE(FilesIn(host.tempFolder).empty()) << missing;
        EXPECT_TRUE(FilesIn(host.windowsFolder).empty()) << missing;
    }
}

} // namespace
} // namespace setrunetest
