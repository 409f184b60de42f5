/*
 * Replaces a placeholder window with an HTML view of text handed to it, fetches nothing itself and
 * routes clicked links by scheme. "app:" links go to the OnAppCommand hook, and http, https and
 * mailto links go to the desktop launcher when one exists; any other link is dropped.
 */
#include "widgets/CHtmlCtrl.h"

#include <wx/sizer.h>

#include "platform/DesktopLauncher.h"

namespace {

bool HasScheme(const wxString& href, const char* scheme)
{
    const wxString prefix = wxString(scheme) + ":";
    // Case-insensitive prefix test for the scheme plus a colon, so "HTTP:" matches http but
    // "https:" does not match http.
    return href.Length() >= prefix.Length() && href.Left(prefix.Length()).IsSameAs(prefix, false);
}

} // namespace

bool CHtmlCtrl::CreateFromStatic(int id, wxWindow* parent)
{
    // Fails when the parent or the placeholder is missing, or when the id finds this control
    // itself.
    wxWindow* placeholder = parent ? parent->FindWindow(id) : nullptr;
    if (!placeholder || placeholder == this)
        return false;
    const wxRect rect = placeholder->GetRect();
    wxSizer* sizer = placeholder->GetContainingSizer();
    if (!Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxHW_SCROLLBAR_NEVER | wxBORDER_NONE)) {
        // The placeholder is destroyed even when creation fails.
        placeholder->Destroy();
        return false;
    }
    // Takes the placeholder's slot in its sizer before the placeholder goes, so the layout keeps
    // its place.
    if (sizer)
        sizer->Replace(placeholder, this);
    placeholder->Destroy();
    SetId(id);
    SetMinSize(rect.GetSize());
    SetBorders(4);
    // These empty handlers swallow right clicks and the context menu, so nothing further handles
    // them.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    return true;
}

bool CHtmlCtrl::SetHtmlText(const wxString& text)
{
    // Without a native window yet, no page can be set.
    if (!GetHandle())
        return false;
    return SetPage(text);
}

void CHtmlCtrl::OnAppCommand(const wxString&) {}

void CHtmlCtrl::FollowLink(const wxString& href)
{
    if (HasScheme(href, "app")) {
        // Mid(4) drops the four characters "app:" in whatever case they were written.
        OnAppCommand(href.Mid(4));
        return;
    }
    if (!HasScheme(href, "http") && !HasScheme(href, "https") && !HasScheme(href, "mailto"))
        return;
    if (std::shared_ptr<platform::DesktopLauncher> launcher = platform::GetDesktopLauncher())
        launcher->OpenUrl(href.utf8_string());
}

void CHtmlCtrl::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    FollowLink(link.GetHref());
}

wxHtmlOpeningStatus CHtmlCtrl::OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const
{
    // Only the text handed over is shown: nothing is fetched, from the net
    // or from files.
    return wxHTML_BLOCK;
}
