#pragma once
// What the toolbars' customisation dialog asks of the window whose toolbars
// it customises (the main frame).

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "shellcore/CustomizeCommands.h"

class ToolbarCustomizing {
public:
    virtual ~ToolbarCustomizing() = default;
    virtual size_t GetToolbarCount() const = 0;
    virtual wxString GetToolbarTitle(size_t bar) const = 0;
    virtual bool IsToolbarShown(size_t bar) const = 0;
    virtual void ShowToolbar(size_t bar, bool show) = 0;
    virtual void ResetToolbar(size_t bar) = 0;
    virtual void PlaceToolbarCommand(size_t bar, size_t index, uint32_t command) = 0;
    virtual bool ToolbarDropPlace(const wxPoint& screen, size_t& bar, size_t& index) const = 0;
    virtual std::vector<CommandCategory> GetCustomizeCategories() const = 0;
    virtual wxBitmap GetCommandImage(uint32_t command) const = 0;
    // Called by the dialog as it goes.
    virtual void CustomizeDialogGone() = 0;
};
