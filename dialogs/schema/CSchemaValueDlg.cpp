#include "dialogs/schema/CSchemaValueDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"

namespace {

// The text box lays a line out whole before it shows any of it: a value of
// megabytes goes in as lines of this many characters, every one kept.
constexpr size_t kCharactersPerLine = 1000;

wxString InLines(const std::string& utf8)
{
    const std::wstring value = Utf8ToWideString(utf8);
    std::wstring text;
    text.reserve(value.size() + value.size() / kCharactersPerLine + 1);
    size_t run = 0;
    for (wchar_t c : value) {
        if (c == L'\n')
            run = 0;
        else if (run == kCharactersPerLine) {
            text += L'\n';
            run = 0;
        }
        text += c;
        ++run;
    }
    return wxString(text);
}

} // namespace

CSchemaValueDlg::CSchemaValueDlg(wxWindow* parent, const std::wstring& name, const std::string& value)
    : wxDialog(parent, wxID_ANY, wxString(name), wxDefaultPosition, wxSize(640, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_text->ChangeValue(InLines(value));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_text, 1, wxEXPAND | wxALL, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(column);
    CentreOnParent();
}
