#pragma once
// The proposals under a text field: the stored texts that start with what
// the user typed, in a list shown below the field while it has the focus.
// The list never takes the focus, the keyboard or the pointer: keys stay
// with the field (Up and Down walk the list, Return takes the proposal
// walked to, Escape closes the list and does nothing else), and Tab or a
// click elsewhere close it and then do what they would without it. A click
// on a proposal takes it. A field completed inline shows no list for a
// single proposal: the field holds it already, and the list would only
// cover the field below. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "base/RefPtr.h"
#include "shellcore/EnumString.h"
#include "shellcore/InlineCompletion.h"
#include "widgets/CSubclassWnd.h"

class wxListBox;
class wxPopupWindow;
class wxTextEntry;

class CCompletionPopup : public CSubclassWnd {
public:
    // options: the binding's (a field completed inline shows no list for
    // the one proposal it already holds).
    CCompletionPopup(IEnumString& source, uint32_t options);
    ~CCompletionPopup() override;

    // Hooks the field; false when the window is no text field.
    bool Init(wxWindow* field);
    // While disabled nothing is proposed.
    void Enable(bool enable);
    bool IsListShown() const;
    // The proposals shown, top to bottom (none while the list is closed).
    std::vector<std::wstring> GetShownProposals() const;

protected:
    bool WindowProc(wxEvent& event) override;

private:
    void OnTyped();
    bool OnKey(int code);
    void Show(const std::vector<std::wstring>& proposals);
    void Close();
    void Take(int index);
    void OnListClick(wxMouseEvent& event);
    // Clicks on the list that a modal dialog's grab hands to the dialog.
    void HearClicksGrabbedByTheDialog(wxWindow* top);
    bool OnGrabbedPress(int type, void* window, unsigned button, const wxPoint& onScreen);

    RefPtr<IEnumString> m_source;
    CInlineCompletion m_rules;
    wxTextEntry* m_entry = nullptr;
    wxWeakRef<wxPopupWindow> m_popup;
    wxListBox* m_list = nullptr;
    bool m_taking = false;
    wxWeakRef<wxWindow> m_grabOwner;
    unsigned long m_grabHandler = 0;
};
