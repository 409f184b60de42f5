/*
 * Watches a hooked text field and keeps a list of proposals in a borderless popup below it. Each
 * text change asks the completion rules for matches and then shows or hides the list. While the
 * list is shown, keys that reach the field move the list's selection or take a row, so the focus
 * never leaves the field. Taking a proposal writes it into the field with m_taking set, so the
 * change event that follows does not reopen the list. Under a modal dialog, presses on the list
 * are heard on the dialog's window and sent down the same take path as a direct click.
 */
#include "shellwidgets/CCompletionPopup.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/listbox.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/textentry.h>
#include <wx/window.h>

namespace {

// The list is sized for at most this many rows; with more proposals it scrolls and grows by the
// width of a vertical scroll bar.
constexpr int kVisibleRows = 8;

// A modal dialog holds the toolkit's grab: a click on the list, which is a
// window of its own, is handed to the dialog instead, which drops it. The
// dialog's window hears it first here. The toolkit's calls are looked up in
// the running program: its headers are not part of the build.
struct ButtonPress { // the toolkit's button event, as far as read here
    // The fields up to xRoot and yRoot must lie as the toolkit lays them out, because the handler
    // reads them through a pointer to the toolkit's own event.
    int type;
    void* window;
    signed char sendEvent;
    unsigned time;
    double x, y;
    double* axes;
    unsigned state, button;
    void* device;
    double xRoot, yRoot;
};
constexpr int kButtonPress = 4; // GDK_BUTTON_PRESS

using SignalConnect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
using SignalDisconnect = void (*)(void*, unsigned long);
using WidgetWindow = void* (*)(void*);
using WindowToplevel = void* (*)(void*);

// Each call is looked up once by its symbol name in the libraries already loaded. A failed lookup
// leaves a null pointer, and then Usable rejects the whole set, so the dialog workaround is
// skipped.
struct Toolkit {
    SignalConnect connect = reinterpret_cast<SignalConnect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    SignalDisconnect disconnect =
        reinterpret_cast<SignalDisconnect>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
    WidgetWindow widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    WindowToplevel toplevel = reinterpret_cast<WindowToplevel>(dlsym(RTLD_DEFAULT, "gdk_window_get_toplevel"));
    bool Usable() const { return connect && disconnect && widgetWindow && toplevel; }
};

// The function-local static does the lookups on first use and shares them for the rest of the run.
const Toolkit& Gtk()
{
    static const Toolkit toolkit;
    return toolkit;
}

} // namespace

// Registers the event types that WindowProc branches on: text changes drive the list, the two key
// events steer it, and the loss of focus closes it.
CCompletionPopup::CCompletionPopup(IEnumString& source, uint32_t options)
    : m_source(&source), m_rules(source, options, std::wstring())
{
    WatchEvent(wxEVT_TEXT);
    WatchEvent(wxEVT_CHAR_HOOK);
    WatchEvent(wxEVT_KEY_DOWN);
    WatchEvent(wxEVT_KILL_FOCUS);
}

// The dialog's handler is removed only while that window still exists, because m_grabOwner is a
// weak reference and turns null when the window is destroyed.
CCompletionPopup::~CCompletionPopup()
{
    if (m_grabHandler && m_grabOwner && m_grabOwner->GetHandle())
        Gtk().disconnect(m_grabOwner->GetHandle(), m_grabHandler);
    if (wxPopupWindow* popup = m_popup.get()) {
        m_list->Unbind(wxEVT_LEFT_DOWN, &CCompletionPopup::OnListClick, this);
        popup->Destroy();
    }
}

bool CCompletionPopup::Init(wxWindow* field)
{
    // Only a window that implements wxTextEntry can be hooked, because OnTyped reads the value
    // through it and Take writes it.
    m_entry = dynamic_cast<wxTextEntry*>(field);
    if (!m_entry)
        return false;
    return HookWindow(field);
}

void CCompletionPopup::Enable(bool enable)
{
    m_rules.Enable(enable);
    if (!enable)
        Close();
}

bool CCompletionPopup::IsListShown() const
{
    return m_popup && m_popup->IsShown();
}

std::vector<std::wstring> CCompletionPopup::GetShownProposals() const
{
    std::vector<std::wstring> shown;
    if (IsListShown())
        for (unsigned i = 0; i < m_list->GetCount(); ++i)
            shown.push_back(m_list->GetString(i).ToStdWstring());
    return shown;
}

// Returns whether the event was used up. Anything the list does not use goes on to the field's
// normal handling through Default.
bool CCompletionPopup::WindowProc(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TEXT) {
        // Skipped while Take is writing a proposal, so that change does not reopen the list.
        if (!m_taking)
            OnTyped();
        return Default(event);
    }
    if (type == wxEVT_KILL_FOCUS) {
        // A click elsewhere goes where it was aimed; the list only closes.
        Close();
        return Default(event);
    }
    if (!IsListShown())
        return Default(event);
    // Only the two key events are left at this point, so the cast matches the event's real type.
    auto& key = static_cast<wxKeyEvent&>(event);
    // Keys held with a modifier go to the field untouched. Tab is the exception: it falls through
    // so that the list still closes.
    if (key.HasAnyModifiers() && key.GetKeyCode() != WXK_TAB)
        return Default(event);
    if (type == wxEVT_CHAR_HOOK) {
        // Escape and Return belong to the list before the dialog sees them.
        const int code = key.GetKeyCode();
        // Return is claimed here only while a row is selected. With no selection it reaches the
        // dialog just as it would without the list.
        if (code == WXK_ESCAPE || ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && m_list->GetSelection() >= 0))
            return OnKey(code);
        // Tab closes the list and is still passed on, so the focus moves as usual.
        if (code == WXK_TAB)
            Close();
        return Default(event);
    }
    // Key-down events: the arrows move the selection, and any key OnKey does not use falls back to
    // Default.
    return OnKey(key.GetKeyCode()) || Default(event);
}

bool CCompletionPopup::OnKey(int code)
{
    const int count = static_cast<int>(m_list->GetCount());
    const int selected = m_list->GetSelection();
    switch (code) {
    case WXK_ESCAPE: Close(); return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (selected < 0)
            return false;
        Take(selected);
        return true;
    // Down stops at the last row. With 4 rows and index 3 selected, min(4, 3) keeps 3. With no
    // selection (-1), it moves to row 0.
    case WXK_DOWN: m_list->SetSelection(std::min(selected + 1, count - 1)); return true;
    // Up from row 0 clears the selection, so Return then goes to the field and the dialog again.
    case WXK_UP:
        if (selected > 0)
            m_list->SetSelection(selected - 1);
        else
            m_list->SetSelection(wxNOT_FOUND);
        return true;
    default: return false;
    }
}

void CCompletionPopup::OnTyped()
{
    std::vector<std::wstring> proposals;
    const std::wstring typed = m_entry->GetValue().ToStdWstring();
    wxWindow* field = GetHookedWindow();
    // With inline append the field already shows a lone match, so the list needs at least two. For
    // example, with kAutoAppend set and "ab" matching only "abc", one proposal is fewer than two
    // and the list closes.
    const size_t fewestListed = (m_rules.GetOptions() & kAutoAppend) ? 2 : 1;
    // The list also closes when the field has lost the focus, when completion is disabled, or when
    // the only proposal equals the typed text.
    if (field && field->HasFocus() && m_rules.IsEnabled() &&
        m_rules.GetMatches(typed, proposals, false) >= fewestListed &&
        !(proposals.size() == 1 && proposals[0] == typed)) {
        Show(proposals);
        return;
    }
    Close();
}

void CCompletionPopup::Show(const std::vector<std::wstring>& proposals)
{
    wxWindow* field = GetHookedWindow();
    // The popup and its list are made on first need and then reused. The popup's parent is the
    // field's top-level window, which is also where grabbed presses are heard.
    if (!m_popup) {
        auto* popup = new wxPopupWindow(wxGetTopLevelParent(field), wxBORDER_SIMPLE);
        m_list =
            new wxListBox(popup, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE | wxBORDER_NONE);
        m_list->Bind(wxEVT_LEFT_DOWN, &CCompletionPopup::OnListClick, this);
        m_popup = popup;
        HearClicksGrabbedByTheDialog(wxGetTopLevelParent(field));
    }
    wxArrayString items;
    for (const std::wstring& text : proposals)
        items.push_back(wxString(text));
    m_list->Set(items);
    const int rows = std::min<int>(static_cast<int>(proposals.size()), kVisibleRows);
    // Each row is the text height plus 8 device-independent pixels, and 2 more are added for the
    // border. For example, 3 proposals at a 16-pixel text height and scale 1 give 3 * 24 + 2 = 74.
    const int rowHeight = m_list->GetCharHeight() + field->FromDIP(8);
    // As wide as its longest proposal, not as the field: what lies below
    // the field beside the proposals stays in reach of the mouse.
    int widest = 0;
    for (const wxString& text : items)
        widest = std::max(widest, m_list->GetTextExtent(text).x);
    int width = widest + field->FromDIP(24);
    if (static_cast<int>(proposals.size()) > kVisibleRows)
        width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, field);
    // The width is capped at the field's width, so a long proposal is clipped rather than reaching
    // past the field.
    const wxSize size(std::min(width, field->GetSize().x), rows * rowHeight + 2);
    m_list->SetSize(size);
    m_popup->SetClientSize(size);
    // A zero-wide rectangle as tall as the field, placed at the field's top-left corner, puts the
    // popup just below the field, or above it when there is no room below.
    m_popup->Position(field->ClientToScreen(wxPoint(0, 0)), wxSize(0, field->GetSize().y));
    m_popup->Show();
}

void CCompletionPopup::Close()
{
    if (IsListShown())
        m_popup->Hide();
}

void CCompletionPopup::Take(int index)
{
    const wxString text = m_list->GetString(index);
    // The list is hidden before the field is written, so the change event finds no list shown.
    Close();
    // The field's own listeners hear the change; the list stays closed.
    m_taking = true;
    m_entry->SetValue(text);
    m_taking = false;
    // The caret moves to the end of the taken text.
    m_entry->SetInsertionPointEnd();
}

void CCompletionPopup::HearClicksGrabbedByTheDialog(wxWindow* top)
{
    // Without a native handle or the toolkit's calls, list clicks under a dialog's grab go
    // unheard.
    if (!top || !top->GetHandle() || !Gtk().Usable())
        return;
    using Handler = int (*)(void*, ButtonPress*, CCompletionPopup*);
    // A lambda with no captures converts to the plain function pointer the signal needs. A nonzero
    // return tells the toolkit the press has been handled.
    Handler handler = [](void*, ButtonPress* press, CCompletionPopup* self) -> int {
        return self->OnGrabbedPress(press->type, press->window, press->button, wxPoint(press->xRoot, press->yRoot));
    };
    // Only one connection is kept; it is made once, together with the popup.
    m_grabOwner = top;
    m_grabHandler =
        Gtk().connect(top->GetHandle(), "button-press-event", reinterpret_cast<void*>(handler), this, nullptr, 0);
}

bool CCompletionPopup::OnGrabbedPress(int type, void* window, unsigned button, const wxPoint& onScreen)
{
    // Only a single press of the first button while the list is shown is claimed. Every other
    // press returns false and goes on to the dialog as usual.
    if (type != kButtonPress || button != 1 || !IsListShown() || !window)
        return false;
    // The press belongs to the list when the top-level native window of the window it hit is the
    // popup's own native window.
    void* list = Gtk().widgetWindow(m_popup->GetHandle());
    if (!list || Gtk().toplevel(window) != list)
        return false;
    // The press carries screen coordinates, which are turned into the list's coordinates to find
    // the row. A press outside any row is still claimed but takes nothing.
    const int index = m_list->HitTest(m_list->ScreenToClient(onScreen));
    if (index != wxNOT_FOUND)
        Take(index);
    // The focus goes back to the field so that its keys keep steering the list.
    if (wxWindow* field = GetHookedWindow())
        field->SetFocus();
    return true;
}

void CCompletionPopup::OnListClick(wxMouseEvent& event)
{
    // The list keeps no focus: the field keeps it and takes the proposal.
    const int index = m_list->HitTest(event.GetPosition());
    if (index != wxNOT_FOUND)
        Take(index);
    if (wxWindow* field = GetHookedWindow())
        field->SetFocus();
}
