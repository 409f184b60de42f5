// The certificate viewer on the test server's own certificate: every row,
// the details pane's face, and Save.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/certificates/CX509Certificate.h"
#include "dialogcore/certificates/CertificateRows.h"
#include "dialogs/certificates/CX509CertSheet.h"
#include "dialogs/certificates/CX509InfoProppage.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/FileText.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/ScriptedNodeDialogs.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/gui/CutText.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using uitest::WhenShown;

// Both codes are compared only by the file box handler below, which passes kAccept to
// RespondToDesktopBox so the real file box returns the typed path.
constexpr int kAccept = -3; // the desktop box's accept and cancel
constexpr int kCancel = -6;

// Each test opens the sheet through WxNodeDialogs::ShowCertificates and inspects it from a
// WhenShown handler, which runs while ShowCertificates is still blocked in the sheet's modal loop.
class CertificateViewerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        uitest::Modals();
        // Row labels, the file filter and the write-failure message are compared with
        // LoadResourceText strings, so the test stops here if the default resources cannot be
        // loaded.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        const std::string pem = testsupport::SlapdServer::Main().CertFolder() + "cacerts.pem";
        // These DER bytes are used twice: as the viewer's real certificate page, and as the
        // reference certificate the expected rows are built from.
        m_bytes = testsupport::PemFileToDer(pem, m_folder.Path());
        // Only openssl reads this path, when the saved dump is checked, so it must name the DER
        // file that the conversion leaves in the temp folder.
        m_der = m_folder.Path() + "/converted.der";
        // Save goes through whichever port is current, so the previous port is kept here and put
        // back in TearDown.
        m_previous = SetNodeDialogPort(std::make_shared<WxNodeDialogs>());
    }
    void TearDown() override
    {
        // This runs before the base class tears down the temp home, so no later test sees this
        // test's port.
        SetNodeDialogPort(m_previous);
        TempHomeTest::TearDown();
    }

    // Sets the selected and focused state the way a click would, then pumps events for 50 ms. This
    // lets the page's selection handler fill the details pane before the caller reads it.
    void Select(wxListCtrl& list, long row)
    {
        list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        uitest::RunFor(50);
    }

    // Clicks the page's own Save button by its id, so the save runs through the same handler a
    // person would trigger.
    void ClickSave(CX509InfoProppage& page) { uitest::Click(page, page.GetSaveButton()->GetId()); }

    testsupport::TempFolder m_folder;
    std::string m_der;
    std::string m_bytes;
    std::shared_ptr<NodeDialogPort> m_previous;
    // The headless shell records each message box in MessageBox().asked. The test counts those
    // records instead of answering a real box.
    platform::HeadlessShell shell;
};

TEST_F(CertificateViewerTest, EveryRowTheFixedWidthDetailsAndSave)
{
    // The reference certificate is loaded from the same bytes and given the same upper-case,
    // space-separated formatting. MakeCertificateRows on it yields the exact text and details each
    // row must show.
    CX509Certificate reference;
    ASSERT_EQ(reference.Load(m_bytes), 0);
    reference.SetUpperCase(true);
    reference.SetSeparator(L' ');
    const std::string saved = m_folder.Path() + "/dump.txt";
    // Set inside the handler, so a sheet that never appears fails the ASSERT after
    // ShowCertificates returns.
    bool ran = false;
    WhenShown<CX509CertSheet>([&](CX509CertSheet& sheet) {
        ran = true;
        EXPECT_EQ(sheet.GetTitle(), "Certificates of cn=server,o=lab");
        EXPECT_EQ(sheet.FindWindow(wxID_APPLY), nullptr) << "nothing to apply";
        // Two pages were passed with index 1 selected, so the book opens on the second page, the
        // real certificate.
        ASSERT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), 1);
        auto* page = dynamic_cast<CX509InfoProppage*>(sheet.GetPageWindow(1));
        ASSERT_NE(page, nullptr);
        wxListCtrl& list = *page->GetList();
        // Fifteen rows, one for each label in the table below, in the same order as
        // MakeCertificateRows returns them.
        ASSERT_EQ(list.GetItemCount(), 15);
        EXPECT_EQ(list.GetColumnCount(), 2);
        const unsigned labels[] = {
            ids::kStrVersion,      ids::kStrSerial,    ids::kStrSignature, ids::kStrIssuer,       ids::kStrValidFrom,
            ids::kStrValidTo,      ids::kStrSubject,   ids::kStrPublicKey, ids::kStrFingerprints, ids::kStrPurposes,
            ids::kStrNetscapeType, ids::kStrCrlPoints, ids::kStrPolicies,  ids::kStrConstraints,  ids::kStrKeyUsage};
        const std::vector<CertificateRow> rows = MakeCertificateRows(reference);
        for (long row = 0; row < 15; ++row) {
            EXPECT_EQ(list.GetItemText(row, 0), wxString(LoadResourceText(labels[row]))) << row;
            // A text wider than its column is held cut where the column ends.
            EXPECT_TRUE(uitest::ShowsPartOf(list.GetItemText(row, 1), wxString(rows[row].text))) << row;
            // Every value cell stays on one line; multi-line text appears only in the details
            // pane.
            EXPECT_EQ(list.GetItemText(row, 1).Find('\n'), wxNOT_FOUND) << row;
        }
        EXPECT_EQ(list.GetItemText(0, 1), "V3");
        const int bits = reference.GetPublicKeyBits();
        // With -1 bits the row reads N/A; otherwise, for example, 2048 gives "rsaEncryption (2048
        // bits)".
        EXPECT_EQ(list.GetItemText(7, 1),
                  bits == -1 ? std::string("N/A") : "rsaEncryption (" + std::to_string(bits) + " bits)");
        // The widths leave room for the scroll bar.
        EXPECT_LE(list.GetColumnWidth(0) + list.GetColumnWidth(1), list.GetClientSize().GetWidth());
        // Fixed-width details for the serial, signature and fingerprint rows only.
        for (long row : {1L, 2L, 8L, 0L, 3L, 13L, 9L}) {
            // Going from the fixed-width rows to the others checks that the pane switches back to
            // a proportional font, not only that it can turn fixed.
            Select(list, row);
            EXPECT_EQ(page->GetDetails()->GetValue(), wxString::FromUTF8(rows[row].details)) << row;
            const bool fixed = row == 1 || row == 2 || row == 8;
            EXPECT_EQ(page->IsDetailsFixedWidth(), fixed) << row;
            wxTextAttr style;
            // When GetStyle fails or reports no font, only IsDetailsFixedWidth is checked for that
            // row.
            if (page->GetDetails()->GetStyle(0, style) && style.HasFont()) {
                EXPECT_EQ(style.GetFont().GetFamily() == wxFONTFAMILY_TELETYPE, fixed) << row;
            }
            if (row == 8)
                uitest::Screenshot(sheet, "certificate-viewer-fingerprints");
            if (row == 13) {
                // The last row is scrolled into view and given 100 ms to repaint before the
                // screenshot.
                list.EnsureVisible(14);
                uitest::RunFor(100);
                uitest::Screenshot(sheet, "certificate-viewer-extensions");
            }
            if (row == 3) {
                // The issuer's RDNs one a line.
                EXPECT_EQ(page->GetDetails()->GetValue(), wxString(NameLines(reference.GetIssuer())));
                uitest::Screenshot(sheet, "certificate-viewer-issuer");
            }
        }
        // Save: the proposed name is the page's title; the dump is the library's text.
        WhenShown<wxFileDialog>([&](wxFileDialog& box) {
            EXPECT_TRUE(box.HasFlag(wxFD_OVERWRITE_PROMPT));
            EXPECT_EQ(box.GetFilename(), "Certificate2.txt");
            // The file box is answered with a path in the temp folder; that file is read back once
            // the sheet has closed.
            box.SetPath(wxString::FromUTF8(saved));
            uitest::RunFor(200);
            uitest::RespondToDesktopBox(box, kAccept);
        });
        // The first save goes through the real port with its desktop file box.
        ClickSave(*page);
        // Cancel writes nothing and says nothing; a place that cannot be
        // written gets one message and no file.
        auto scripted = std::make_shared<ScriptedNodeDialogs>();
        // The real port is kept so it can be put back before the sheet closes. From here on the
        // scripted port answers Save without any window.
        std::shared_ptr<NodeDialogPort> real = SetNodeDialogPort(scripted);
        ClickSave(*page);
        // No path was queued, so the scripted request counts as a cancel: one request is recorded
        // and no message box appears.
        EXPECT_EQ(scripted->saveRequests.size(), 1u);
        EXPECT_TRUE(shell.MessageBox().asked.empty());
        // The queued path lies under a folder that does not exist, so the write fails and the
        // failure message is recorded.
        scripted->savePaths.push_back(Utf8ToWideString(m_folder.Path() + "/missing/dump.txt"));
        ClickSave(*page);
        ASSERT_EQ(scripted->saveRequests.size(), 2u);
        EXPECT_EQ(scripted->saveRequests[1].extension, L"txt");
        // The proposed name is the page title without an extension; the extension and the filter
        // are passed separately.
        EXPECT_EQ(scripted->saveRequests[1].fileName, L"Certificate2");
        EXPECT_EQ(scripted->saveRequests[1].filter, LoadResourceText(ids::kStrValueFileFilter));
        SetNodeDialogPort(real);
        // Ending the sheet lets ShowCertificates return, so the file checks below can run.
        sheet.EndModal(wxID_CANCEL);
    });
    WxNodeDialogs dialogs;
    // Page one holds bytes that are no certificate; only page two is inspected here.
    dialogs.ShowCertificates(
        L"Certificates of cn=server,o=lab",
        {CertificatePage{L"Certificate1", std::string("not a certificate")}, CertificatePage{L"Certificate2", m_bytes}},
        1);
    ASSERT_TRUE(ran);
    std::string text;
    ASSERT_EQ(platform::ReadFileToString(saved, text), 0);
    // The saved dump must equal openssl's text for the same DER file, byte for byte.
    EXPECT_EQ(text, testsupport::Run("openssl x509 -inform DER -in " + m_der + " -noout -text -nameopt compat"));
    ASSERT_EQ(shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(shell.MessageBox().asked[0].text, LoadResourceText(ids::kStrWriteFailed));
    // The failed write left one message and did not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() + "/missing"));
}

TEST_F(CertificateViewerTest, AValueThatIsNoCertificateShowsNotAvailable)
{
    WhenShown<CX509CertSheet>([&](CX509CertSheet& sheet) {
        auto* page = dynamic_cast<CX509InfoProppage*>(sheet.GetPageWindow(0));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetList()->GetItemCount(), 15);
        for (long row = 0; row < 15; ++row)
            EXPECT_EQ(page->GetList()->GetItemText(row, 1), "N/A") << row;
        uitest::Screenshot(sheet, "certificate-viewer-empty");
        sheet.EndModal(wxID_OK);
    });
    WxNodeDialogs dialogs;
    // A two-byte value that does not load as a certificate, so every value row shows N/A.
    dialogs.ShowCertificates(L"Certificates", {CertificatePage{L"Certificate", std::string("\x30\x82", 2)}}, 0);
}

} // namespace
