// Every dialog and page of the resource library, opened over a main window
// on a laptop's screen under a window manager, as a person meets it: it lies
// on the screen centred on its owner, every text shows whole, Tab visits
// each field and never a combo box's arrow, Return presses the default
// button and F1 opens a page of its own, also when no control has the
// focus, when Escape closes it too.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/sheets/CCommonPropertySheet.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/support/gui/WindowsWithoutHelpPage.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/HelpFunctions.h"
#include "shellwidgets/HtmlHelpProxy.h"
#include "shellwidgets/UiResources.h"

namespace {

// Windows whose F1 opens the welcome page, from a field as with no control
// focused: those the book has no page for, and the update check, whose page
// comes from the dialog's own code, not from its layout's id.
const std::map<uint32_t, const char*> kWithoutPage = [] {
    std::map<uint32_t, const char*> windows = uitest::WindowsWithoutHelpPage();
    windows.emplace(685, "the update check, given its context by its own class");
    return windows;
}();

// Within half a title bar: the manager's frame may come a moment later.
constexpr int kNear = 12;

struct LibraryWindow {
    unsigned id = 0;
    bool page = false; // a page of a sheet (a panel), else a dialog
};

std::vector<LibraryWindow> LibraryWindows()
{
    std::vector<LibraryWindow> windows;
    const wxString folder = wxString::FromUTF8(platform::ResourceLibrary::Current().GetFolder() + "dialog");
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.xrc", wxDIR_FILES);
    for (const wxString& path : files) {
        wxString text;
        wxFFile(path).ReadAll(&text);
        unsigned long id = 0;
        const wxString name = path.AfterLast('/').BeforeLast('.');
        if (!name.ToULong(&id))
            continue;
        const wxString root = wxString::Format("name=\"dialog%lu\"", id);
        const int at = text.Find(root);
        if (at == wxNOT_FOUND)
            continue;
        const wxString before = text.Mid(0, at);
        windows.push_back({static_cast<unsigned>(id), before.AfterLast('<').Contains("wxPanel")});
    }
    std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return windows;
}

// The toolkit's own calls, looked up in the running program.
struct Gtk {
    using GetFocus = void* (*)(void*);
    using IsAncestor = int (*)(void*, void*);
    using TypeGetter = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    GetFocus getFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    IsAncestor isAncestor = reinterpret_cast<IsAncestor>(dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    TypeGetter buttonType = reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_button_get_type"));
    IsA isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
};

void Descendants(wxWindow* window, std::vector<wxWindow*>& all)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        all.push_back(child);
        Descendants(child, all);
    }
}

// A place a person types or chooses in.
bool IsField(wxWindow* window)
{
    if (dynamic_cast<wxComboBox*>(window) || dynamic_cast<wxSpinCtrl*>(window))
        return true;
    // A choice is filled by its dialog's code; empty, the toolkit offers nothing to choose.
    if (auto* choice = dynamic_cast<wxChoice*>(window))
        return choice->GetCount() > 0;
    auto* text = dynamic_cast<wxTextCtrl*>(window);
    return text && text->IsEditable();
}

bool Reachable(wxWindow* window)
{
    return window->IsEnabled() && window->IsShownOnScreen();
}

// The field the focus is in (a combo box's or spin field's inner text).
wxWindow* FieldOf(wxWindow* focus)
{
    for (wxWindow* w = focus; w && !w->IsTopLevel(); w = w->GetParent())
        if (IsField(w))
            return w;
    return focus;
}

// The combo box whose arrow button holds the keyboard, or null.
wxComboBox* ComboWithFocusedButton(wxWindow& top, const std::vector<wxWindow*>& all)
{
    static const Gtk gtk;
    if (!gtk.getFocus || !gtk.isAncestor || !gtk.buttonType || !gtk.isA || !top.GetHandle())
        return nullptr;
    void* focus = gtk.getFocus(top.GetHandle());
    if (!focus || !gtk.isA(focus, gtk.buttonType()))
        return nullptr;
    for (wxWindow* w : all)
        if (auto* combo = dynamic_cast<wxComboBox*>(w); combo && gtk.isAncestor(focus, combo->GetHandle()))
            return combo;
    return nullptr;
}

// Whether the keyboard is in the field or in a part of it (a choice's
// button, a combo box's text), as the toolkit below has it.
bool HoldsTheKeyboard(wxWindow& top, wxWindow& field)
{
    static const Gtk gtk;
    if (!gtk.getFocus || !gtk.isAncestor || !top.GetHandle() || !field.GetHandle())
        return wxWindow::FindFocus() && FieldOf(wxWindow::FindFocus()) == &field;
    void* focus = gtk.getFocus(top.GetHandle());
    return focus && (focus == field.GetHandle() || gtk.isAncestor(focus, field.GetHandle()));
}

wxString Describe(const wxRect& r)
{
    return wxString::Format("%d,%d %dx%d", r.x, r.y, r.width, r.height);
}

// Closes the help window each time it comes up (it runs modally over a modal
// dialog), keeping the page it showed.
class HelpCloser : public wxTimer {
public:
    HelpCloser() { Start(50); }
    ~HelpCloser() override { Stop(); }
    void Notify() override
    {
        auto* help = dynamic_cast<wxDialog*>(help::ProgramHelp().GetHelpWindow());
        if (help && help->IsModal() && help->IsShownOnScreen()) {
            pages.push_back(help::ProgramHelp().GetOpenedPage());
            help->EndModal(wxID_OK);
        }
    }
    std::vector<wxString> pages;
};

class EveryDialogWindowTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_owner.emplace(dialogtest::OwnerPlace::CentredOnTheScreen);
        ASSERT_TRUE(m_owner->IsActive()) << "the owner frame never became active";
        m_frame = &m_owner->Frame();
    }
    void TearDown() override
    {
        m_owner.reset();
        m_frame = nullptr;
        DialogsFixture::TearDown();
    }

    void Fail(unsigned id, const wxString& what) { ADD_FAILURE() << "window " << id << ": " << what.utf8_string(); }

    // The rules, checked on the window while its modal loop runs.
    void Check(unsigned id, wxTopLevelWindow& top)
    {
        uitest::RunUntil([&] { return uitest::IsMapped(top) && top.IsActive(); }, 10000);
        // Still: the manager places the frame a moment after the map.
        wxRect last;
        uitest::RunUntil(
            [&] {
                const wxRect now = uitest::ManagerFrameOnScreen(top);
                const bool still = now == last;
                last = now;
                uitest::RunFor(100);
                return still;
            },
            5000);
        uitest::Screenshot(top, "every-dialog-" + std::to_string(id), "dialogs");

        // On the screen, centred on its owner.
        const wxRect place = uitest::ManagerFrameOnScreen(top);
        const wxRect owner = uitest::ManagerFrameOnScreen(*m_frame);
        const wxRect screen = wxDisplay(0u).GetGeometry();
        if (!screen.Contains(place))
            Fail(id, "lies off the screen at " + Describe(place));
        if (std::abs(place.x + place.width / 2 - (owner.x + owner.width / 2)) > kNear ||
            std::abs(place.y + place.height / 2 - (owner.y + owner.height / 2)) > kNear)
            Fail(id, "not centred on its owner: at " + Describe(place) + ", owner at " + Describe(owner));

        std::vector<wxWindow*> all;
        Descendants(&top, all);

        // Every static text whole inside its control, and the control inside its parent.
        for (wxWindow* w : all) {
            auto* text = dynamic_cast<wxStaticText*>(w);
            if (!text || !text->IsShownOnScreen() || text->GetLabelText().empty())
                continue;
            const wxArrayString lines = wxSplit(text->GetLabelText(), '\n', '\0');
            int wide = 0;
            for (const wxString& line : lines)
                wide = std::max(wide, text->GetTextExtent(line).x);
            const int high = static_cast<int>(lines.size()) * text->GetCharHeight();
            const wxSize size = text->GetSize();
            const wxRect inParent(text->GetPosition(), size);
            const wxSize room = text->GetParent()->GetClientSize();
            if (wide > size.x || high > size.y)
                Fail(id, wxString::Format("text %d \"%s\" needs %dx%d in %dx%d", text->GetId(), text->GetLabelText(),
                                          wide, high, size.x, size.y));
            else if (inParent.GetRight() >= room.x || inParent.GetBottom() >= room.y)
                Fail(id, wxString::Format("text %d \"%s\" runs past its window's edge", text->GetId(),
                                          text->GetLabelText()));
        }

        // Tab visits every field and never stops on a combo box's arrow.
        std::vector<wxWindow*> fields;
        for (wxWindow* w : all)
            if (IsField(w) && Reachable(w))
                fields.push_back(w);
        std::set<wxWindow*> visited;
        int stops = 0;
        for (wxWindow* w : all)
            stops += w->AcceptsFocusFromKeyboard() && Reachable(w);
        wxUIActionSimulator keys;
        for (int press = 0; press < stops + 4; ++press) {
            keys.Char(WXK_TAB);
            uitest::RunFor(60);
            if (wxComboBox* combo = ComboWithFocusedButton(top, all)) {
                Fail(id, wxString::Format("Tab stopped on the arrow of combo box %d", combo->GetId()));
                break;
            }
            for (wxWindow* field : fields)
                if (HoldsTheKeyboard(top, *field))
                    visited.insert(field);
        }
        for (wxWindow* field : fields)
            if (!visited.count(field))
                Fail(id, wxString::Format("Tab never reached field %d", field->GetId()));

        // Return in a one-line field presses the default button.
        wxWindow* defaultButton = top.GetDefaultItem();
        if (!defaultButton)
            defaultButton = top.FindWindow(wxID_OK);
        wxWindow* line = nullptr;
        for (wxWindow* field : fields)
            if (auto* text = dynamic_cast<wxTextCtrl*>(field);
                !line && (!text || !text->IsMultiLine()) && !dynamic_cast<wxChoice*>(field))
                line = field;
        if (defaultButton && line) {
            int pressed = wxID_NONE;
            auto onButton = [&](wxCommandEvent& event) { pressed = event.GetId(); };
            top.Bind(wxEVT_BUTTON, onButton);
            for (int press = 0; press < stops + 4 && FieldOf(wxWindow::FindFocus()) != line; ++press) {
                keys.Char(WXK_TAB);
                uitest::RunFor(60);
            }
            keys.Char(WXK_RETURN);
            uitest::RunUntil([&] { return pressed != wxID_NONE; }, 1000);
            top.Unbind(wxEVT_BUTTON, onButton);
            if (pressed != defaultButton->GetId())
                Fail(id, wxString::Format("Return in field %d pressed %d, not the default button %d", line->GetId(),
                                          pressed, defaultButton->GetId()));
        }

        // F1 opens a page of the window's own, from a field and with no control focused.
        // Each key once the window is in front again, the help closed, as a person sees it.
        auto backInFront = [&] {
            uitest::RunUntil(
                [&] {
                    wxWindow* help = help::ProgramHelp().GetHelpWindow();
                    return (!help || !help->IsShownOnScreen()) && top.IsActive();
                },
                5000);
            uitest::RunFor(100);
        };
        for (bool focused : {true, false}) {
            if (!focused)
                if (wxWindow* focus = wxWindow::FindFocus(); focus && focus != &top)
                    focus->Disable();
            backInFront();
            HelpCloser closer;
            keys.Char(WXK_F1);
            uitest::RunUntil([&] { return !closer.pages.empty(); }, 5000);
            const wxString page = closer.pages.empty() ? wxString() : closer.pages.front();
            if (page.empty() || (page == m_welcomePage && !kWithoutPage.count(id)))
                Fail(id, wxString("F1 ") + (focused ? "in a field" : "with no control focused") + " opened " +
                             (page.empty() ? wxString("nothing") : page));
        }

        // Escape with no control focused closes the window through its Cancel
        // (else its OK) button, as it does from a field.
        auto* dialog = dynamic_cast<wxDialog*>(&top);
        wxWindow* cancel = top.FindWindow(wxID_CANCEL);
        if (!cancel || !cancel->IsEnabled())
            cancel = dialog ? top.FindWindow(dialog->GetAffirmativeId()) : nullptr;
        if (dialog && cancel && cancel->IsEnabled()) {
            backInFront();
            keys.Char(WXK_ESCAPE);
            uitest::RunUntil([&] { return !dialog->IsModal(); }, 3000);
            if (dialog->IsModal())
                Fail(id, "Escape with no control focused left the window open");
        }
    }

    void Walk(const LibraryWindow& window)
    {
        if (!window.page) {
            auto* dialog = new wxDialog;
            ASSERT_TRUE(ui::LoadDialogResource(dialog, m_frame, window.id)) << window.id;
            dialog->CallAfter([&, dialog] {
                uitest::RunUntil([&] { return dialog->IsModal(); }, 5000);
                Check(window.id, *dialog);
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
            dialog->ShowModal();
            dialog->Destroy();
        } else {
            auto sheet = std::make_unique<CCommonPropertySheet>(m_frame, wxString::Format("Page %u", window.id));
            auto* panel = new wxPanel;
            ASSERT_TRUE(ui::LoadPanelResource(panel, sheet->GetBook(), window.id)) << window.id;
            sheet->AddPage(panel, wxString::Format("Page %u", window.id));
            CCommonPropertySheet* shown = sheet.get();
            shown->CallAfter([&, shown] {
                uitest::RunUntil([&] { return shown->IsModal(); }, 5000);
                Check(window.id, *shown);
                if (shown->IsModal())
                    shown->EndModal(wxID_CANCEL);
            });
            shown->ShowModal();
        }
        uitest::RunFor(100);
    }

    std::optional<dialogtest::OwnerFrame> m_owner;
    wxFrame* m_frame = nullptr;
    wxString m_welcomePage;
};

TEST_F(EveryDialogWindowTest, EveryDialogAndPageOfTheLibraryKeepsTheRulesOverTheMainWindow)
{
    // The page a context the book lacks shows: no page of a window's own.
    ShowHelpContext(m_frame, 0);
    m_welcomePage = help::ProgramHelp().GetOpenedPage();
    if (wxWindow* help = help::ProgramHelp().GetHelpWindow())
        help->Hide();

    const std::vector<LibraryWindow> windows = LibraryWindows();
    ASSERT_GT(windows.size(), 20u) << "the resource library's dialogs were not found";
    for (const LibraryWindow& window : windows) {
        SCOPED_TRACE("window " + std::to_string(window.id));
        Walk(window);
    }
}

} // namespace
