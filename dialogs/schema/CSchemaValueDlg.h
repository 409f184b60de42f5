#pragma once
// A schema value too long for its line in the schema browser's tree, shown
// whole and read-only in a window of its own, titled with what it is.

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CSchemaValueDlg : public wxDialog {
public:
    CSchemaValueDlg(wxWindow* parent, const std::wstring& name, const std::string& value);

    wxTextCtrl* GetText() const { return m_text; }

private:
    wxTextCtrl* m_text = nullptr;
};
