/*
 * Turns resource ids into toolkit objects. XRC files named "<type>/<id>.xrc" under the current
 * resource library's folder are read into the global wxXmlResource once per path. Menus, dialogs
 * and panels are then built from objects named "menu<id>" or "dialog<id>". Before a file is read,
 * its numeric command names from 0x8000 to 0xFFFF are bound to the ids WxId gives them. Loaded
 * dialogs and panels have their combo buttons kept out of the tab order and get the help context
 * of their id.
 */
#include "shellwidgets/UiResources.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/xrc/xh_auitoolb.h>
#include <wx/xrc/xmlres.h>

#include "platform/ResourceText.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/HelpTables.h"
#include "widgets/ComboTabStops.h"
#include "shellwidgets/DialogHelp.h"
#include "widgets/WhenMapped.h"
#include "widgets/WxCommandIds.h"
#include "widgets/BusyAnimationXmlHandler.h"

namespace ui {

void InitUiResources()
{
    // The static flag lets only the first call add handlers to the global resource object; each
    // loader below calls this itself.
    static bool done = false;
    if (done)
        return;
    done = true;
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->AddHandler(new wxAuiToolBarXmlHandler);
    wxXmlResource::Get()->AddHandler(new BusyAnimationXmlHandler);
}

wxString ResourceString(unsigned id)
{
    return wxString(LoadResourceText(id));
}

wxString ResourcePath(const char* type, unsigned id, const char* extension)
{
    std::string folder = platform::ResourceLibrary::Current().GetFolder();
    // Example: folder "res/", type "dialog", id 120 and "xrc" give "res/dialog/120.xrc"; no
    // separator is put between the folder and the type.
    return wxString::FromUTF8(folder + type + "/" + std::to_string(id) + "." + extension);
}

namespace {

// XRC names its commands by their numbers; those the toolkit cannot take are
// registered under their moved ids before the file is read.
void RegisterCommandNames(const wxString& path)
{
    // The whole file is read as bytes; a file that cannot be opened gives empty text and registers
    // nothing.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    static const std::regex kName("name=\"([0-9]+)\"");
    std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), kName), end; it != end; ++it) {
        unsigned long command = std::stoul((*it)[1].str());
        // Example: name="33000" is in range and is bound to WxId(33000) through GetXRCID;
        // name="100" is left to XRC's own numbering.
        if (command >= 0x8000 && command <= 0xFFFF)
            wxXmlResource::GetXRCID((*it)[1].str(), WxId(static_cast<uint32_t>(command)));
    }
}

} // namespace

bool LoadXrc(const char* type, unsigned id)
{
    // By path: a resource library loaded later has files of its own.
    static std::set<std::string> loaded;
    wxString path = ResourcePath(type, id, "xrc");
    // A missing file is not recorded, so it can still be loaded once it appears.
    if (!wxFileExists(path))
        return false;
    std::string key = path.utf8_string();
    if (loaded.count(key))
        return true;
    InitUiResources();
    // The names must be bound before Load, so the ids XRC gives the commands are the moved ones.
    RegisterCommandNames(path);
    // A failed load is not recorded either, and the next call reads the file again.
    if (!wxXmlResource::Get()->Load(path))
        return false;
    loaded.insert(key);
    return true;
}

wxMenuBar* LoadMenuBarResource(unsigned id)
{
    if (!LoadXrc("menu", id))
        return nullptr;
    // Example: id 5 loads the object "menu5", with no parent window.
    return wxXmlResource::Get()->LoadMenuBar(nullptr, wxString::Format("menu%u", id));
}

wxMenu* LoadPopupMenuResource(unsigned id)
{
    if (!LoadXrc("menu", id))
        return nullptr;
    return wxXmlResource::Get()->LoadMenu(wxString::Format("menu%u", id));
}

bool LoadDialogResource(wxDialog* dialog, wxWindow* parent, unsigned id)
{
    if (!LoadXrc("dialog", id))
        return false;
    if (!wxXmlResource::Get()->LoadDialog(dialog, parent, wxString::Format("dialog%u", id)))
        return false;
    KeepComboButtonsOutOfTabOrder(dialog);
    // Over its owner as the display shows it, whatever size it takes first.
    CentreOnOwnerWhenMapped(dialog);
    // The help context comes from the same id as the dialog resource.
    GiveDialogHelp(dialog, help::WindowHelpContext(id));
    return true;
}

bool LoadPanelResource(wxPanel* panel, wxWindow* parent, unsigned id)
{
    if (!LoadXrc("dialog", id))
        return false;
    if (!wxXmlResource::Get()->LoadPanel(panel, parent, wxString::Format("dialog%u", id)))
        return false;
    KeepComboButtonsOutOfTabOrder(panel);
    GiveDialogHelp(panel, help::WindowHelpContext(id));
    return true;
}

wxBitmap LoadBitmapResource(const char* type, unsigned id)
{
    std::string bytes;
    // The resource's bytes are read into memory; a missing resource gives an invalid bitmap.
    if (!platform::ResourceLibrary::Current().LoadResource(type, id, bytes))
        return wxBitmap();
    // The image handlers must be there for wxBITMAP_TYPE_ANY to find a format.
    InitUiResources();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image(in, wxBITMAP_TYPE_ANY);
    // Bytes that no handler decodes also give an invalid bitmap.
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace ui
