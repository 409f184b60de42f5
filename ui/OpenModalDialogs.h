#pragma once
// The modal dialogs running now, the desktop's own boxes among them (which
// are not among the toolkit's top-level windows), so that the program can
// end them all when it is asked to end, and refuse new ones after that.

#include <vector>

#include <wx/modalhook.h>

class COpenModalDialogs : public wxModalDialogHook {
public:
    COpenModalDialogs() { Register(); }
    ~COpenModalDialogs() override { Unregister(); }
    COpenModalDialogs(const COpenModalDialogs&) = delete;
    COpenModalDialogs& operator=(const COpenModalDialogs&) = delete;

    bool AnyOpen() const { return !m_running.empty(); }
    // Ends every running dialog as if cancelled, innermost first; from now
    // on a dialog asked to run returns Cancel at once without showing.
    void EndAllAndRefuseNew();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void EndInnermost();

    std::vector<wxDialog*> m_running; // innermost last
    bool m_refusing = false;
};
