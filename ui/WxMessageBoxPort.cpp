#include "ui/WxMessageBoxPort.h"

#include <dlfcn.h>

#include <cstddef>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "shellcore/RememberedAnswers.h"
#include "widgets/DialogOwner.h"
#include "widgets/WhenMapped.h"

namespace ui {

namespace {

constexpr int kDesktopDialogIconSize = 6; // GTK_ICON_SIZE_DIALOG

// The desktop's message box no longer shows a picture for the kind of its
// message, so it is handed the theme's icon; the box is made inside the
// toolkit's ShowModal, so the picture goes in as the toolkit shows the box,
// before the box takes its size: added after the map, it made the box grow
// on the screen, off the middle till it was centred again. Its calls are
// looked up in the running program: the toolkit's headers are not part of
// the build.
class IconMessageDialog : public wxMessageDialog {
public:
    IconMessageDialog(wxWindow* parent, const wxString& text, const wxString& title, long style, const char* icon)
        : wxMessageDialog(parent, text, title, style), m_icon(icon)
    {
    }

    int ShowModal() override
    {
        using Lookup = unsigned (*)(const char*, size_t);
        using WidgetType = size_t (*)();
        using AddHook = unsigned long (*)(unsigned, unsigned, EmissionHook, void*, void (*)(void*));
        using RemoveHook = void (*)(unsigned, unsigned long);
        static const auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "g_signal_lookup"));
        static const auto widgetType = reinterpret_cast<WidgetType>(dlsym(RTLD_DEFAULT, "gtk_widget_get_type"));
        static const auto addHook = reinterpret_cast<AddHook>(dlsym(RTLD_DEFAULT, "g_signal_add_emission_hook"));
        static const auto removeHook =
            reinterpret_cast<RemoveHook>(dlsym(RTLD_DEFAULT, "g_signal_remove_emission_hook"));
        const unsigned shown = lookup && widgetType ? lookup("show", widgetType()) : 0;
        unsigned long hook = 0;
        if (m_icon && shown && addHook && removeHook)
            hook = addHook(shown, 0, &IconMessageDialog::OnShown, this, nullptr);
        else if (m_icon)
            CallAfter(&IconMessageDialog::GiveIcon);
        // The owner's frame may change while the box is new.
        CentredDesktopBox centred(*this);
        const int answer = wxMessageDialog::ShowModal();
        if (hook)
            removeHook(shown, hook);
        return answer;
    }

private:
    // A GValue: its type, then two words of value.
    struct ValueLayout {
        size_t type;
        void* data[2];
    };
    using EmissionHook = int (*)(void*, unsigned, const ValueLayout*, void*);

    // Called as any widget is shown while the box is up; the box is the one
    // whose handle is the shown widget.
    static int OnShown(void*, unsigned count, const ValueLayout* values, void* self)
    {
        auto* dialog = static_cast<IconMessageDialog*>(self);
        if (count > 0 && values[0].data[0] && values[0].data[0] == dialog->GetHandle() && !dialog->m_given)
            dialog->GiveIcon();
        return 1;
    }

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
        m_given = true;
        void* image = newImage(m_icon, kDesktopDialogIconSize);
        show(image);
        setImage(GetHandle(), image);
    }

    const char* m_icon;
    bool m_given = false;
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
