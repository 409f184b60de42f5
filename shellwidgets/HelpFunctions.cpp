/*
 * Thin wrappers that turn a context number, a table id or a popup topic into a call to
 * HtmlHelpProxy with the matching command.
 */
#include "shellwidgets/HelpFunctions.h"

#include "shellwidgets/HtmlHelpProxy.h"

intptr_t ShowHelpContext(wxWindow* owner, uint32_t context)
{
    return help::HtmlHelpProxy(owner, wxString(), help::kHelpContext, static_cast<intptr_t>(context));
}

intptr_t ShowHelpForId(wxWindow* owner, uint32_t id, const HelpIdPair* table, size_t tableBytes)
{
    return ShowHelpContext(owner, LookUpHelpId(table, tableBytes, id));
}

bool ShowPopupHelp(const HelpRequest& request, const char* topicFile, const HelpIdPair* table, size_t tableBytes,
                   uint32_t topic, unsigned command)
{
    // A nonzero topic from the caller is used as given; only topic 0 triggers the lookup, and
    // control ids of zero or below are never looked up.
    if (topic == 0 && request.controlId > 0)
        topic = LookUpHelpId(table, tableBytes, static_cast<uint32_t>(request.controlId));
    if (topic == 0)
        return false;
    help::HelpPopupRequest popup;
    popup.topic = topic;
    popup.point = request.point;
    help::HtmlHelpProxy(request.window, wxString::FromUTF8(topicFile), command, reinterpret_cast<intptr_t>(&popup));
    return true;
}
