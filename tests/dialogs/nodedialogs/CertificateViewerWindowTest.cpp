// The certificate viewer under a window manager, as a person meets it: the
// sheet made larger by dragging its corner gives the room to the list and
// its value column, and the purposes row reads as openssl reports the
// purposes, cut with a plain ellipsis where its column ends and whole in
// the tip over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "dialogs/certificates/CX509CertSheet.h"
#include "dialogs/certificates/CX509InfoProppage.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/gui/CutText.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

constexpr long kFingerprintsRow = 8;
constexpr long kPurposesRow = 9;
constexpr long kValueColumn = 1;

// The purposes as openssl's own report gives them, one line each, joined
// with ", " as the list shows them.
wxString PurposesFromOpenssl(const std::string& pem)
{
    std::istringstream report(testsupport::Run("openssl x509 -noout -purpose -in " + pem));
    std::string line, joined;
    std::getline(report, line); // "Certificate purposes:"
    while (std::getline(report, line))
        if (!line.empty())
            joined += line + ", ";
    return wxString::FromUTF8(joined);
}

class CertificateViewerWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        uitest::Modals();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        m_pem = testsupport::SlapdServer::Main().CertFolder() + "cacerts.pem";
        m_bytes = testsupport::PemFileToDer(m_pem, m_folder.Path());
    }

    // The manager's frame dragged by its bottom right corner.
    static void DragCorner(wxWindow& sheet, const wxPoint& by)
    {
        const wxRect frame = uitest::ManagerFrameOnScreen(sheet);
        const wxPoint corner(frame.GetRight() - 1, frame.GetBottom() - 1);
        uitest::DragMouse(corner, by);
        uitest::RunUntil(
            [&] { return uitest::ManagerFrameOnScreen(sheet).GetSize() == frame.GetSize() + wxSize(by.x, by.y); },
            5000);
        uitest::RunFor(300);
    }

    static int ScreenBottom(const wxWindow& sheet)
    {
        const int index = wxDisplay::GetFromWindow(&sheet);
        return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea().GetBottom();
    }

    // Whether the list draws the text as it stands: the toolkit cuts (and
    // dots) only a text wider than the cell.
    static bool FitsItsCell(wxListCtrl& list, const wxString& shown)
    {
        wxClientDC dc(&list);
        dc.SetFont(list.GetFont());
        return dc.GetTextExtent(shown).x <= list.GetColumnWidth(kValueColumn) - 8;
    }

    testsupport::TempFolder m_folder;
    std::string m_pem;
    std::string m_bytes;
    platform::HeadlessShell m_shell;
};

TEST_F(CertificateViewerWindowTest, TheListGrowsWithTheSheetAndThePurposesReadPlainly)
{
    const wxString purposes = PurposesFromOpenssl(m_pem);
    ASSERT_TRUE(purposes.Contains("SSL client : ")) << purposes.utf8_string();
    bool ran = false;
    uitest::WhenShown<CX509CertSheet>([&](CX509CertSheet& sheet) {
        ran = true;
        auto* page = dynamic_cast<CX509InfoProppage*>(sheet.GetPageWindow(0));
        ASSERT_NE(page, nullptr);
        wxListCtrl& list = *page->GetList();
        ASSERT_TRUE(uitest::RunUntil([&] { return sheet.IsActive() && uitest::IsMapped(sheet); }, 10000));
        uitest::RunFor(300);
        uitest::Screenshot(sheet, "certificate-viewer-opened", "dialogs");
        const wxRect listBefore = list.GetScreenRect();
        const int valueBefore = list.GetColumnWidth(kValueColumn);
        const wxString shownBefore = list.GetItemText(kPurposesRow, kValueColumn);
        EXPECT_TRUE(uitest::ShowsPartOf(shownBefore, purposes));
        EXPECT_TRUE(FitsItsCell(list, shownBefore)) << "the toolkit cuts it: " << shownBefore.utf8_string();

        // Down as far as the screen lets a person drag (a sheet centred on a
        // low screen has little room below it), across by more.
        const int roomBelow = ScreenBottom(sheet) - uitest::ManagerFrameOnScreen(sheet).GetBottom() - 8;
        ASSERT_GE(roomBelow, 40) << "the sheet reaches the screen's bottom";
        const wxPoint by(240, std::min(160, roomBelow));
        DragCorner(sheet, by);
        uitest::Screenshot(sheet, "certificate-viewer-enlarged", "dialogs");
        const auto gained = [&] { return list.GetScreenRect().width - listBefore.width; };
        uitest::RunUntil([&] { return list.GetColumnWidth(kValueColumn) - valueBefore == gained(); }, 3000);
        const wxRect listAfter = list.GetScreenRect();
        ASSERT_GE(listAfter.width - listBefore.width, by.x - 20) << "the list kept its width";
        EXPECT_GE(listAfter.height - listBefore.height, by.y / 2) << "the list kept its height";
        EXPECT_EQ(list.GetColumnWidth(kValueColumn) - valueBefore, listAfter.width - listBefore.width)
            << "the value column kept its width";
        const wxString shownAfter = list.GetItemText(kPurposesRow, kValueColumn);
        EXPECT_TRUE(uitest::ShowsPartOf(shownAfter, purposes));
        EXPECT_TRUE(FitsItsCell(list, shownAfter)) << "the toolkit cuts it: " << shownAfter.utf8_string();
        EXPECT_GT(shownAfter.length(), shownBefore.length()) << "the wider column shows no more of it";

        // The whole text in the tip over the cell.
        wxRect cell;
        ASSERT_TRUE(list.GetSubItemRect(kPurposesRow, kValueColumn, cell));
        const wxPoint over = list.ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        wxWindow* rows = wxFindWindowAtPoint(over);
        ASSERT_NE(rows, nullptr);
        wxUIActionSimulator mouse;
        mouse.MouseMove(over - wxPoint(5, 0));
        uitest::RunFor(50);
        mouse.MouseMove(over);
        EXPECT_TRUE(uitest::RunUntil([&] { return rows->GetToolTipText() == purposes; }, 3000))
            << "tip: " << rows->GetToolTipText().utf8_string();
        sheet.EndModal(wxID_CANCEL);
    });
    WxNodeDialogs dialogs;
    dialogs.ShowCertificates(L"Certificates of cn=server,o=lab", {CertificatePage{L"Certificate", m_bytes}}, 0);
    EXPECT_TRUE(ran);
}


// Each fingerprint line in the details beneath the list reads whole at the
// sheet's size: as it stands, or by scrolling the details sideways.
TEST_F(CertificateViewerWindowTest, EachFingerprintLineReadsWholeInTheDetails)
{
    bool ran = false;
    uitest::WhenShown<CX509CertSheet>([&](CX509CertSheet& sheet) {
        ran = true;
        auto* page = dynamic_cast<CX509InfoProppage*>(sheet.GetPageWindow(0));
        ASSERT_NE(page, nullptr);
        wxListCtrl& list = *page->GetList();
        wxTextCtrl& details = *page->GetDetails();
        ASSERT_TRUE(uitest::RunUntil([&] { return sheet.IsActive() && uitest::IsMapped(sheet); }, 10000));
        uitest::RunFor(300);
        wxRect cell;
        ASSERT_TRUE(list.GetSubItemRect(kFingerprintsRow, 0, cell));
        wxUIActionSimulator mouse;
        mouse.MouseMove(list.ClientToScreen(wxPoint(cell.x + 10, cell.y + cell.height / 2)));
        uitest::RunFor(50);
        mouse.MouseClick();
        ASSERT_TRUE(uitest::RunUntil([&] { return details.GetValue().Contains("SHA512:"); }, 3000))
            << details.GetValue().utf8_string();
        uitest::RunFor(300);
        uitest::Screenshot(sheet, "certificate-viewer-fingerprints", "dialogs");

        wxTextAttr style;
        ASSERT_TRUE(details.GetStyle(0, style) && style.HasFont());
        wxClientDC dc(&details);
        dc.SetFont(style.GetFont());
        wxString widest;
        for (const wxString& line : wxSplit(details.GetValue(), '\n', '\0'))
            if (dc.GetTextExtent(line).x > dc.GetTextExtent(widest).x)
                widest = line;
        EXPECT_TRUE(widest.StartsWith("SHA512:")) << widest.utf8_string();
        if (dc.GetTextExtent(widest).x <= details.GetClientSize().GetWidth())
            return sheet.EndModal(wxID_CANCEL);
        // Wider than the pane: a scroll bar along its bottom, drawn while the
        // pointer is away over the list.
        const wxRect pane = details.GetScreenRect();
        const wxImage bottom = uitest::ScreenPixels(wxRect(pane.x + 4, pane.GetBottom() - 14, pane.width - 8, 12));
        int drawn = 0;
        for (int y = 0; y < bottom.GetHeight(); ++y)
            for (int x = 0; x < bottom.GetWidth(); ++x)
                drawn += bottom.GetRed(x, y) + bottom.GetGreen(x, y) + bottom.GetBlue(x, y) < 600;
        EXPECT_GE(drawn, bottom.GetWidth()) << dc.GetTextExtent(widest).x << " px of text in "
                                            << details.GetClientSize().GetWidth() << ", and no scroll bar";
        sheet.EndModal(wxID_CANCEL);
    });
    WxNodeDialogs dialogs;
    dialogs.ShowCertificates(L"Certificates of cn=server,o=lab", {CertificatePage{L"Certificate", m_bytes}}, 0);
    EXPECT_TRUE(ran);
}

} // namespace
