#include "ui/WxMessageBoxPort.h"

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "shellcore/RememberedAnswers.h"
#include "widgets/DialogOwner.h"
#include "widgets/WhenMapped.h"

namespace ui {

namespace {

constexpr int kDesktopDialogIconSize = 6; // GTK_ICON_SIZE_DIALOG

// The desktop's message box no longer shows a picture for the kind of its
// message, so it is handed the theme's icon once it exists (it is made as
// its modal loop starts). Its calls are looked up in the running program:
// the toolkit's headers are not part of the build.
class IconMessageDialog : public wxMessageDialog {
public:
    IconMessageDialog(wxWindow* parent, const wxString& text, const wxString& title, long style, const char* icon)
        : wxMessageDialog(parent, text, title, style), m_icon(icon)
    {
    }

    int ShowModal() override
    {
        if (m_icon)
            CallAfter(&IconMessageDialog::GiveIcon);
        // The picture comes after the map and makes the box larger: it is
        // centred again once it has its size.
        CentredDesktopBox centred(*this);
        return wxMessageDialog::ShowModal();
    }

private:
    void GiveIcon()
    {
        using NewImage = void* (*)(const char*, int);
        using SetImage = void (*)(void*, void*);
        using ShowWidget = void (*)(void*);
        static const auto newImage = reinterpret_cast<NewImage>(dlsym(RTLD_DEFAULT, "gtk_image_new_from_icon_name"));
        static const auto setImage = reinterpret_cast<SetImage>(dlsym(RTLD_DEFAULT, "gtk_message_dialog_set_image"));
        static const auto show = reinterpret_cast<ShowWidget>(dlsym(RTLD_DEFAULT, "gtk_widget_show"));
        if (!GetHandle() || !newImage || !setImage || !show)
            return;
        void* image = newImage(m_icon, kDesktopDialogIconSize);
        show(image);
        setImage(GetHandle(), image);
    }

    const char* m_icon;
};

} // namespace

int WxMessageBoxPort::Show(const std::wstring& text, uint32_t style)
{
    return ShowCaptioned(text, std::wstring(), style);
}

int WxMessageBoxPort::ShowCaptioned(const std::wstring& text, const std::wstring& caption, uint32_t style)
{
    long wxStyle = 0;
    const int set = static_cast<int>(style & kMbTypeMask);
    switch (set) {
    case kSetOkCancel: wxStyle = wxOK | wxCANCEL; break;
    case kSetYesNoCancel: wxStyle = wxYES_NO | wxCANCEL; break;
    case kSetYesNo: wxStyle = wxYES_NO; break;
    default: wxStyle = wxOK; break;
    }
    const char* icon = nullptr;
    switch (style & kMbIconMask) {
    case 0x10:
        wxStyle |= wxICON_ERROR;
        icon = "dialog-error";
        break;
    case 0x20:
        wxStyle |= wxICON_QUESTION;
        icon = "dialog-question";
        break;
    case 0x30:
        wxStyle |= wxICON_WARNING;
        icon = "dialog-warning";
        break;
    case 0x40:
        wxStyle |= wxICON_INFORMATION;
        icon = "dialog-information";
        break;
    default: break;
    }
    if ((style & kMbDefMask) == 0x100 && (set == kSetYesNo || set == kSetYesNoCancel))
        wxStyle |= wxNO_DEFAULT;
    wxString title(caption);
    if (title.empty() && wxTheApp)
        title = wxTheApp->GetAppDisplayName();
    IconMessageDialog dialog(DialogOwner(), wxString(text), title, wxStyle, icon);
    switch (dialog.ShowModal()) {
    case wxID_OK: return kIdOk;
    case wxID_YES: return kIdYes;
    case wxID_NO: return kIdNo;
    default: return kIdCancel;
    }
}

} // namespace ui
