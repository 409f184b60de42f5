/*
 * ShowCheckMessageBox builds the box and returns DoModal's result. The constructor splits the
 * style bits into a button set, an icon kind and a default button, then lays the box out. DoModal
 * first looks for a remembered button position under the confirmation number and returns that
 * button's result without showing anything. Otherwise the box runs modally. A button click records
 * its result, remembers its position when the box is ticked, and ends the box; Escape and the
 * close box end it through Cancel.
 */
#include "dialogs/sheets/CCheckMessageBox.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "shellcore/RememberedAnswers.h"
#include "shellwidgets/DialogHelp.h"

namespace {

constexpr unsigned kDialogTemplate = 333; // the box's resource id, as help knows it

// Any kind not listed, zero included, gives an empty id, and Build then adds no icon.
wxArtID IconArt(uint32_t kind)
{
    switch (kind) {
    case 0x10: return wxART_ERROR;
    case 0x20: return wxART_QUESTION;
    case 0x30: return wxART_WARNING;
    case 0x40: return wxART_INFORMATION;
    default: return wxArtID();
    }
}

} // namespace

int ShowCheckMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t style, int confirmation,
                        wxWindow* parent)
{
    // The box is built even when a remembered answer means it is never shown.
    CCheckMessageBox box(text, caption, style, confirmation, parent);
    return box.DoModal();
}

// Three masks split the style. The default-button bits are shifted right by 8 in Build to give a
// zero-based index.
CCheckMessageBox::CCheckMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t style,
                                   int confirmation, wxWindow* parent)
    : m_text(text),
      m_caption(caption),
      m_confirmation(confirmation),
      m_buttonSet(static_cast<int>(style & kMbTypeMask)),
      m_iconKind(style & kMbIconMask),
      m_defaultButton(style & kMbDefMask)
{
    Build(parent);
}

int CCheckMessageBox::DoModal()
{
    // The stored value is a 1-based button position, as written by OnButton, not a result code.
    // Zero or less means nothing is remembered.
    const int position = ReadRememberedAnswer(m_confirmation);
    // A remembered answer stands only for a button this box has.
    if (position > 0 && ResultForButton(m_buttonSet, position) != 0)
        return ResultForButton(m_buttonSet, position);
    // The result is reset so that an answer from an earlier showing cannot leak into this one.
    m_result = 0;
    const int modal = ShowModal();
    // OnButton or Cancel set m_result. If the modal loop ended another way, wxID_CANCEL becomes
    // kIdCancel and any other code is returned unchanged.
    return m_result != 0 ? m_result : (modal == wxID_CANCEL ? kIdCancel : modal);
}

void CCheckMessageBox::Build(wxWindow* parent)
{
    // An empty caption falls back to the application's display name when an application object
    // exists.
    wxString caption = m_caption.empty() && wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(m_caption);
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    GiveDialogHelp(this, help::WindowHelpContext(kDialogTemplate));

    int iconWidth = 0;
    wxArtID art = IconArt(m_iconKind);
    if (!art.empty()) {
        wxBitmap icon = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
        auto* picture = new wxStaticBitmap(this, kIdcIcon, icon, wxPoint(12, 12));
        // A bitmap that failed to load still reserves 32 pixels in the layout.
        iconWidth = icon.IsOk() ? icon.GetWidth() : 32;
        picture->Show();
    }

    auto* message = new wxStaticText(this, kIdcMessage, wxString(m_text));
    int fullWidth = 0;
    {
        wxClientDC dc(message);
        dc.SetFont(message->GetFont());
        // Empty lines are kept, and the width is that of the widest line in the message's font.
        // For example, "ab\nlonger line" measures "longer line".
        wxStringTokenizer lines(wxString(m_text), "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens())
            fullWidth = std::max(fullWidth, dc.GetTextExtent(lines.GetNextToken()).GetWidth());
    }
    const int screenWidth = wxGetDisplaySize().GetWidth();
    // A message wider than the allowed width is wrapped to it, and the best size taken next then
    // includes the wrapped height.
    const int limited = LimitedTextWidth(fullWidth, screenWidth);
    if (limited < fullWidth)
        message->Wrap(limited);
    const wxSize textSize = message->GetBestSize();

    m_check = new wxCheckBox(this, kIdcCheck, wxString(LoadResourceText(ids::kStrDoNotAskAgain)));
    const wxSize checkSize = m_check->GetBestSize();

    // The id table has three entries, so the loop relies on ButtonTextIds returning at most three
    // texts.
    const int ids[3] = {kIdcFirst, kIdcSecond, kIdcThird};
    const std::vector<unsigned> texts = ButtonTextIds(m_buttonSet);
    std::vector<wxButton*> buttons;
    // All buttons share one size, which starts at 75 by 23 and grows to the largest best size.
    wxSize buttonSize(75, 23);
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* b = new wxButton(this, ids[i], wxString(LoadResourceText(texts[i])));
        buttonSize.IncTo(b->GetBestSize());
        // Positions are 1-based, matching what RememberAnswer stores and ResultForButton reads.
        const int position = static_cast<int>(i) + 1;
        b->Bind(wxEVT_BUTTON, [this, position](wxCommandEvent&) { OnButton(position); });
        buttons.push_back(b);
    }

    CheckBoxLayoutInput in;
    in.iconWidth = iconWidth;
    in.textWidth = textSize.GetWidth();
    in.textHeight = textSize.GetHeight();
    in.checkWidth = checkSize.GetWidth();
    in.checkHeight = checkSize.GetHeight();
    in.buttonWidth = buttonSize.GetWidth();
    in.buttonHeight = buttonSize.GetHeight();
    // The layout gets at least one button slot even when the set yields none.
    in.buttons = std::max<int>(1, static_cast<int>(buttons.size()));
    const CheckBoxLayout layout = ComputeCheckBoxLayout(in);

    message->SetSize(layout.text.left, layout.text.top, layout.text.Width(), layout.text.Height());
    m_check->SetSize(layout.check.left, layout.check.top, layout.check.Width(), layout.check.Height());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect& r = layout.buttons[i];
        buttons[i]->SetSize(r.left, r.top, r.Width(), r.Height());
    }
    // An index of 3 gives the focus to the check box. An index within the button count makes that
    // button the default, so 0x100 gives index 1, the second button. Any other index only focuses
    // the first button.
    const int defaultIndex = static_cast<int>(m_defaultButton >> 8);
    if (defaultIndex == 3) {
        m_defaultControl = m_check;
    } else if (defaultIndex < static_cast<int>(buttons.size())) {
        buttons[defaultIndex]->SetDefault();
        m_defaultControl = buttons[defaultIndex];
    } else if (!buttons.empty()) {
        m_defaultControl = buttons.front();
    }
    // The frame around the client area is the window manager's.
    SetClientSize(layout.width, layout.height - 24);
    CentreOnScreen();

    // On showing, the default control gets the focus and the bell rings.
    Bind(wxEVT_SHOW, &CCheckMessageBox::OnShow, this);
    Bind(wxEVT_CLOSE_WINDOW, &CCheckMessageBox::OnClose, this);
    // The buttons are no Cancel the toolkit knows of: Escape is the box's own.
    SetEscapeId(wxID_NONE);
    // Only Escape is taken by the hook; every other key passes on.
    Bind(wxEVT_CHAR_HOOK, &CCheckMessageBox::OnCharHook, this);
}

void CCheckMessageBox::OnButton(int position)
{
    // The position is remembered, not the result, and DoModal turns it back into a result for this
    // box's button set.
    m_result = ResultForButton(m_buttonSet, position);
    if (m_check && m_check->GetValue())
        RememberAnswer(m_confirmation, position);
    // EndModal is called only while the box runs modally.
    if (IsModal())
        EndModal(m_result);
}

void CCheckMessageBox::OnShow(wxShowEvent& event)
{
    // The event is skipped so the toolkit's own show handling still runs, and hide events end
    // here.
    event.Skip();
    if (!event.IsShown())
        return;
    if (m_defaultControl)
        m_defaultControl->SetFocus();
    wxBell();
}

void CCheckMessageBox::OnCharHook(wxKeyEvent& event)
{
    // Escape with any modifier passes on like any other key.
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    // Escape answers like the close box: cancel, nothing remembered.
    Cancel();
}

void CCheckMessageBox::OnClose(wxCloseEvent&)
{
    // The close request is not skipped, so the box is not destroyed here; it only ends modally
    // with the cancel code.
    Cancel();
}

void CCheckMessageBox::Cancel()
{
    // m_result is set so that DoModal returns kIdCancel whatever code the modal loop reports.
    m_result = kIdCancel;
    if (IsModal())
        EndModal(kIdCancel);
}
