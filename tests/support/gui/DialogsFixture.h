#pragma once
// The dialog tests' fixture: fresh settings, the resource library, the
// watcher of modal dialogs, and toolkit assertions as failed tests.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/string.h>

#include "platform/ResourceLibrary.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"

namespace dialogtest {

// A toolkit assertion fails the test instead of waiting in a message box.
inline void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

class DialogsFixture : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnAssert);
        TempHomeTest::SetUp();
        uitest::Modals();
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
    }
};

enum class OwnerPlace { WhereTheManagerPutsIt, CentredOnTheScreen };

// A frame of the main window's size standing for it, shown, active and
// settled, for dialogs to open over; destroyed with its holder.
class OwnerFrame {
public:
    explicit OwnerFrame(OwnerPlace place)
        : m_frame(new wxFrame(nullptr, wxID_ANY, "Arbolite", wxDefaultPosition, wxSize(1000, 660)))
    {
        if (place == OwnerPlace::CentredOnTheScreen)
            m_frame->Centre();
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        m_active = uitest::RunUntil([&] { return uitest::IsMapped(*m_frame) && m_frame->IsActive(); }, 10000);
        uitest::RunFor(300);
    }
    ~OwnerFrame()
    {
        m_frame->Destroy();
        uitest::RunFor(100);
    }
    OwnerFrame(const OwnerFrame&) = delete;
    OwnerFrame& operator=(const OwnerFrame&) = delete;

    bool IsActive() const { return m_active; }
    wxFrame& Frame() const { return *m_frame; }

private:
    wxFrame* m_frame; // the toolkit owns a top window; Destroy ends it
    bool m_active = false;
};

} // namespace dialogtest
