#pragma once
// The main window as its document, its views and its filter box see it: the
// frame makes them and hands itself over as this, so they never include the
// frame that includes them.

#include <cstdint>
#include <string>

#include <wx/frame.h>
#include <wx/string.h>

class CBCGPopupMenuEx;

class ShellFrame {
public:
    virtual ~ShellFrame() = default;

    // The window itself: owner of dialogs, holder of the menu bar and caption.
    virtual wxFrame& GetFrameWindow() = 0;

    // The texts typed into the command boxes (the filter box), by command.
    virtual void StoreCommandText(uint32_t command, const wxString& text) = 0;
    virtual bool LookupCommandText(uint32_t command, std::wstring& text) const = 0;
    virtual void SetFilterText(const wxString& text) = 0;

    // The document's status fields, shown in the panes.
    virtual void SetPaneText1(const wxString& text) = 0;
    virtual void SetPaneText2(const wxString& text) = 0;
    virtual void SetPaneValue(int value) = 0;
    virtual void SetMessageText(const wxString& text) = 0;
    // The caption, status and panes of a window whose tree has no selection.
    virtual void ShowNothingSelected() = 0;

    // A view's context menu about to open: the filter item becomes an edit
    // box holding the filter it shows, whose text is left under its command.
    virtual void PrepareContextMenu(CBCGPopupMenuEx& menu) = 0;
};
