// A box or dialog opened from a dialog is kept above that dialog (the
// desktop's transient parent), not above the main window behind it: the
// wizard's messages, its remembered-answer question and its advanced sheet;
// the property sheet's messages, its advanced sheet and that sheet's own
// dialogs.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/servers/CControlEditorDlg.h"
#include "dialogs/servers/CControlsPropertyPage.h"
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorWizard.h"
#include "dialogs/servers/CServerPropertiesDlg.h"
#include "dialogs/profiles/WxProfileWizard.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/entries/CServerObject.h"
#include "model/ports/PropertySheetPort.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "shellcore/RememberedAnswers.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/WxMessageBoxPort.h"
#include "ui/WxPropertySheet.h"

namespace {

using uitest::OwnerHandle;
using uitest::WhenShown;

constexpr int kDesktopOk = -5; // the desktop box's OK response

// A person's click with the mouse on the window's button of that id,
// refused (the test fails) where a person could not click it.
void Click(wxWindow& window, int id)
{
    wxWindow* button = window.FindWindow(id);
    ASSERT_NE(button, nullptr) << "button " << id;
    uitest::ClickWithMouse(*button);
}

// A click into the field, its text selected and typed over at the keyboard.
void Type(wxWindow& window, int id, const wxString& text)
{
    wxWindow* field = window.FindWindow(id);
    ASSERT_NE(field, nullptr) << "field " << id;
    uitest::TypeInto(*field, text);
}

// What one dialog was kept above.
struct Seen {
    std::string what;
    void* owner = nullptr;
    void* expected = nullptr;
};

class DialogOwnerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        uitest::Modals();
        m_previousBox = platform::SetMessageBoxPort(std::make_shared<ui::WxMessageBoxPort>());
        m_previousSheet = SetPropertySheetPort(std::make_shared<ui::WxPropertySheet>());
        // The main window behind everything, as in the program.
        m_frame = new wxFrame(nullptr, wxID_ANY, "Arbolite", wxDefaultPosition, wxSize(800, 600));
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        uitest::RunFor(100);
    }

    void TearDown() override
    {
        EXPECT_TRUE(uitest::RunUntil([] { return GetRunningThreadCount() == 0; }, 30000));
        m_watchers.clear();
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        uitest::RunFor(50);
        SetPropertySheetPort(m_previousSheet);
        platform::SetMessageBoxPort(m_previousBox);
        TempHomeTest::TearDown();
    }

    // Notes what the innermost box of kind T is kept above once it is up,
    // then closes it with close. A timer looks for it: the desktop's own box
    // runs a loop of its own, in which no queued call is made while the
    // click that opened it is handled.
    template <class T>
    void NoteOwner(const std::string& what, wxWindow& expected, std::function<void(T&)> close)
    {
        void* expectedHandle = expected.GetHandle();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        wxTimer& timer = *m_watchers.emplace_back(std::make_unique<wxTimer>());
        timer.Bind(wxEVT_TIMER, [this, &timer, what, expectedHandle, close, end](wxTimerEvent&) {
            T* dialog = uitest::FindTopLevel<T>();
            if (!dialog) {
                if (std::chrono::steady_clock::now() > end) {
                    timer.Stop();
                    ADD_FAILURE() << what << " did not come up";
                }
                return;
            }
            timer.Stop();
            m_seen.push_back({what, OwnerHandle(*dialog), expectedHandle});
            close(*dialog);
        });
        timer.Start(50);
    }

    // Until count dialogs were seen and closed again, the running modal
    // dialogs back to those of before.
    bool SeenAndClosed(size_t count, size_t running)
    {
        return uitest::RunUntil([&] { return m_seen.size() >= count && uitest::Modals().running.size() <= running; });
    }

    void ExpectEveryOwner(size_t count)
    {
        ASSERT_EQ(m_seen.size(), count);
        for (const Seen& seen : m_seen) {
            EXPECT_EQ(seen.owner, seen.expected)
                << seen.what << " is not kept above the dialog it came from"
                << (seen.owner == m_frame->GetHandle() ? " (but the main window)" : "");
        }
    }

    wxFrame* m_frame = nullptr;
    std::vector<Seen> m_seen;
    std::vector<std::unique_ptr<wxTimer>> m_watchers;
    std::shared_ptr<platform::MessageBoxPort> m_previousBox;
    std::shared_ptr<PropertySheetPort> m_previousSheet;
};

TEST_F(DialogOwnerTest, WhatTheWizardOpensStaysAboveIt)
{
    WhenShown<CProfileEditorWizard>([this](CProfileEditorWizard& wizard) {
        // Each page is on the screen before its fields are used.
        auto onPage = [&wizard](int page) {
            return uitest::RunUntil([&] { return wizard.GetActiveIndex() == page; }, 10000);
        };
        Type(*wizard.GetNamePage(), CProfileEditorNameDlg::kIdcName, "Lab");
        Click(wizard, CProfileEditorWizard::kIdNext);
        ASSERT_TRUE(onPage(CProfileEditorWizard::kHostPage));
        CProfileEditorHostDlg& host = *wizard.GetHostPage();
        Type(host, CProfileEditorHostDlg::kIdcHost, "127.0.0.1");
        Type(host, CProfileEditorHostDlg::kIdcBaseDN, "o=lab");
        Type(host, CProfileEditorHostDlg::kIdcPort, "0");
        NoteOwner<wxMessageDialog>("the bad port's message", wizard,
                                   [](wxMessageDialog& box) { uitest::RespondToDesktopBox(box, kDesktopOk); });
        Click(wizard, CProfileEditorWizard::kIdNext);
        ASSERT_TRUE(SeenAndClosed(1, 1));

        Type(host, CProfileEditorHostDlg::kIdcPort, std::to_string(testsupport::FreePort()));
        Type(host, CProfileEditorHostDlg::kIdcBaseDN, "");
        NoteOwner<CCheckMessageBox>("the empty base DN's question", wizard, [](CCheckMessageBox& box) {
            uitest::Screenshot(box, "wizard-empty-base-dn-question");
            Click(box, kIdcFirst); // Yes
        });
        Click(wizard, CProfileEditorWizard::kIdNext);
        ASSERT_TRUE(SeenAndClosed(2, 1));
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() != CProfileEditorWizard::kHostPage; }));
        Click(wizard, CProfileEditorWizard::kIdNext);
        onPage(CProfileEditorWizard::kSettingsPage);
        EXPECT_EQ(wizard.GetActiveIndex(), CProfileEditorWizard::kSettingsPage);

        NoteOwner<CAdvancedPropertySheet>("the advanced sheet", wizard,
                                          [](CAdvancedPropertySheet& sheet) { Click(sheet, wxID_CANCEL); });
        Click(*wizard.GetSettingsPage(), CProfileEditorLDAPSettings::kIdcAdvanced);
        EXPECT_TRUE(SeenAndClosed(3, 1));
        Click(wizard, wxID_CANCEL);
    });
    bool connect = false;
    EXPECT_EQ(WxProfileWizard().CreateProfile(LoadResourceText(ids::kStrWizardCaption), connect), nullptr);
    ExpectEveryOwner(3);
}

TEST_F(DialogOwnerTest, WhatThePropertySheetOpensStaysAboveIt)
{
    CServerProfile profile;
    profile.SetProfileName(L"Lab");
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(testsupport::FreePort());
    ASSERT_TRUE(profile.SaveProfile());
    CServerObject server(profile);

    WhenShown<CCommonPropertySheet>([this](CCommonPropertySheet& sheet) {
        // The first page is activated once the sheet's loop runs.
        uitest::RunFor(100);
        ASSERT_TRUE(uitest::ClickTab(*sheet.GetBookCtrl(), 0));
        Type(sheet, kIdcHost, "");
        NoteOwner<wxMessageDialog>("the empty host's message", sheet,
                                   [](wxMessageDialog& box) { uitest::RespondToDesktopBox(box, kDesktopOk); });
        Click(sheet, wxID_APPLY);
        ASSERT_TRUE(SeenAndClosed(1, 1));
        Type(sheet, kIdcHost, "127.0.0.1");

        ASSERT_TRUE(uitest::ClickTab(*sheet.GetBookCtrl(), 2));
        NoteOwner<CAdvancedPropertySheet>("the advanced sheet", sheet, [this](CAdvancedPropertySheet& advanced) {
            // Its client controls page adds a control through the editor.
            EXPECT_TRUE(uitest::ClickTab(*advanced.GetBookCtrl(), 1));
            uitest::RunFor(50);
            NoteOwner<CControlEditorDlg>("the control editor", advanced,
                                         [](CControlEditorDlg& editor) { Click(editor, wxID_CANCEL); });
            wxWindow* page = advanced.GetBookCtrl()->GetPage(1);
            Click(*page, CControlsPropertyPage::kIdcAdd);
            EXPECT_TRUE(SeenAndClosed(3, 2));
            Click(advanced, wxID_CANCEL);
        });
        Click(sheet, kIdcAdvanced);
        EXPECT_TRUE(SeenAndClosed(3, 1));
        Click(sheet, wxID_CANCEL);
    });
    EXPECT_EQ(RunPropertySheet(server.GetPropertiesTitle(), server.AddPropertyPages()), 2);
    ExpectEveryOwner(3);
}

} // namespace
