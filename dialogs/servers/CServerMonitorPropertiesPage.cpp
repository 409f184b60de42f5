/*
 * Reads a server's monitor entry on a worker thread and lists its attribute and value pairs; the
 * monitor DN is edited here and saved with the profile. Refresh starts a CServerMonitorThread with
 * the page's receiver id, starts a one-shot timer and shows a modal wait popup. The worker's row
 * messages fill the list, and its end message closes the popup. If the timer fires before the
 * worker has an outcome, a cancel is requested and a time-out error is shown once the popup is
 * gone. The time limit is a single value shared by all pages.
 */
#include "dialogs/servers/CServerMonitorPropertiesPage.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/servers/CServerMonitorThread.h"
#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPException.h"
#include "dialogs/sheets/CWaitDlg.h"
#include "dialogs/sheets/DNFieldCheck.h"
#include "dialogs/sheets/EditKeys.h"
#include "model/profiles/CServerProfile.h"
#include "platform/RegistryKey.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/UiResources.h"

namespace {

// Autosuggest, autoappend, up and down keys drop the list.
constexpr uint32_t kAutoCompleteOptions = 0x23;
// The library's code for a wait that timed out.
constexpr int kLDAPTimeout = 85;

// The connect time-out and the read's time limit, with room to spare.
std::chrono::milliseconds g_readLimit{30000};

} // namespace

// Returns the previous limit so that a caller can put it back.
std::chrono::milliseconds CServerMonitorPropertiesPage::SetReadLimit(std::chrono::milliseconds limit)
{
    std::chrono::milliseconds previous = g_readLimit;
    g_readLimit = limit;
    return previous;
}

// The registration exists from construction, so a receiver id is ready before any Refresh; the
// timer is bound by its own id.
CServerMonitorPropertiesPage::CServerMonitorPropertiesPage(wxWindow* book, CServerProfile* profile)
    : m_profile(profile), m_readLimit(this), m_registration(*this)
{
    Bind(wxEVT_TIMER, &CServerMonitorPropertiesPage::OnReadLimit, this, m_readLimit.GetId());
    CreatePage(book, kDlgServerMonitor);
}

CServerMonitorPropertiesPage::~CServerMonitorPropertiesPage()
{
    m_readLimit.Stop();
    m_recentDNs.Unbind();
}

bool CServerMonitorPropertiesPage::OnInitDialog()
{
    m_dnEdit = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcMonitorDN));
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(kIdcMonitorList));
    if (!m_dnEdit || !m_list)
        return false;
    m_dnEdit->ChangeValue(wxString::FromUTF8(m_profile->GetMonitorDN().GetText()));
    m_dnEdit->Bind(wxEVT_TEXT, &CServerMonitorPropertiesPage::OnDNChanged, this);
    if (wxWindow* refresh = FindWindow(kIdcMonitorRefresh))
        refresh->Bind(wxEVT_BUTTON, &CServerMonitorPropertiesPage::OnRefreshButton, this);

    int width = m_list->GetClientSize().GetWidth();
    int scroll = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    // With a 400-pixel client and a 17-pixel scroll bar, the first column gets 145 pixels and the
    // value column 238.
    int first = static_cast<int>(width / 2.6 - scroll / 2.0);
    m_list->InsertColumn(0, ui::ResourceString(ids::kStrMonitorAttributeColumn), wxLIST_FORMAT_LEFT, first);
    m_list->InsertColumn(1, ui::ResourceString(ids::kStrMonitorValueColumn), wxLIST_FORMAT_LEFT,
                         width - first - scroll);
    // The client width leaves out a scroll bar only where one takes room (an
    // overlay one does not); the value column fills the rest, also as the
    // page grows with the sheet.
    auto fillValueColumn = [this] {
        m_list->SetColumnWidth(1, std::max(0, m_list->GetClientSize().GetWidth() - m_list->GetColumnWidth(0)));
    };
    fillValueColumn();
    m_list->Bind(wxEVT_SIZE, [fillValueColumn](wxSizeEvent& event) {
        event.Skip();
        fillValueColumn();
    });

    KeepReturnInEdit(m_dnEdit);
    m_recentDNs.Open(platform::RegRoot::CurrentUser, RecentDNsKey());
    m_recentDNs.Bind(m_dnEdit, kAutoCompleteOptions);
    // A single wait popup is made here and reused; if it cannot be created, Refresh does nothing
    // at all.
    m_wait = new CWaitDlg(this, std::wstring());
    if (!m_wait->Create()) {
        m_wait->Destroy();
        m_wait = nullptr;
    }
    return true;
}

bool CServerMonitorPropertiesPage::OnSetActive()
{
    CPropertyPage::OnSetActive();
    // OnApply clears this flag, so the activation right after an Apply does not read again; the
    // next one does.
    if (m_refreshOnActivation)
        Refresh();
    else
        m_refreshOnActivation = true;
    return true;
}

void CServerMonitorPropertiesPage::Refresh()
{
    // A read already running, or a missing list or popup, ends this call at once.
    if (m_reading || !m_list || !m_wait)
        return;
    m_list->DeleteAllItems();
    // Without a receiver, the list is left empty and no read starts.
    if (m_registration.Id() == platform::kNoReceiver)
        return;
    std::wstring dn = m_dnEdit->GetValue().ToStdWstring();
    auto worker = std::make_shared<CServerMonitorThread>(m_registration.Id(), *m_profile, WideToUtf8Text(dn));
    if (wxStaticText* text = m_wait->GetTextControl()) {
        text->SetLabel(ui::ResourceString(ids::kStrReadingMonitor));
        m_wait->Fit();
    }
    m_reading = true;
    m_timedOut = false;
    m_worker = worker;
    // A worker that cannot start has posted its end already.
    worker->CreateThread();
    // Only the weak reference stays, which the timer handler locks.
    worker.reset();
    m_readLimit.StartOnce(static_cast<int>(g_readLimit.count()));
    // If the end has already been handled, no popup is shown; otherwise ShowModal blocks until
    // OnMessage ends it.
    if (m_reading)
        m_wait->ShowModal();
    m_readLimit.Stop();
    m_worker.reset();
    // The DN goes into the recent list even when the read failed or timed out.
    m_recentDNs.AddString(dn);
    if (m_timedOut)
        platform::ShowMessageBox(FormatLDAPError(arbldap::LDAPException(kLDAPTimeout)),
                                 platform::kMbOk | platform::kMbIconError);
}

void CServerMonitorPropertiesPage::OnReadLimit(wxTimerEvent&)
{
    // The worker's cancelled wait ends within a poll slice; its end
    // message then closes the popup.
    std::shared_ptr<CServerMonitorThread> worker = m_worker.lock();
    // A worker that already has an outcome is left alone, so a read finishing right at the limit
    // is not reported as timed out.
    if (worker && !worker->HasOutcome()) {
        m_timedOut = true;
        worker->RequestCancel();
    }
}

wxDialog* CServerMonitorPropertiesPage::GetWaitPopup() const
{
    return m_reading ? m_wait : nullptr;
}

void CServerMonitorPropertiesPage::OnMessage(platform::MessageId id, uintptr_t, intptr_t,
                                             std::unique_ptr<platform::MessagePayload> payload)
{
    if (id == WM_MONITOR_ROW) {
        if (auto* row = platform::PayloadValue<std::pair<std::wstring, std::wstring>>(payload))
            AddRow(row->first, row->second);
    } else if (id == platform::WM_WORKER_ENDED) {
        // Clearing m_reading here also stops the popup from showing when the end arrives before
        // ShowModal.
        m_reading = false;
        if (m_wait && m_wait->IsModal())
            m_wait->EndModal(0);
    }
}

void CServerMonitorPropertiesPage::AddRow(const std::wstring& name, const std::wstring& value)
{
    if (!m_list)
        return;
    long row = m_list->InsertItem(m_list->GetItemCount(), wxString(name));
    m_list->SetItem(row, 1, wxString(value));
}

void CServerMonitorPropertiesPage::OnRefreshButton(wxCommandEvent&)
{
    Refresh();
}

void CServerMonitorPropertiesPage::OnDNChanged(wxCommandEvent&)
{
    SetModified(true);
}

bool CServerMonitorPropertiesPage::OnKillActive()
{
    // With no DN edit, the page can always be left.
    return !m_dnEdit || CheckDNField(m_dnEdit, ids::kStrMonitorDNNotADN);
}

bool CServerMonitorPropertiesPage::OnApply()
{
    // Stops the next activation from reading again right after an Apply.
    m_refreshOnActivation = false;
    m_profile->SetMonitorDN(arbldap::LDAPDN(WideToUtf8Text(m_dnEdit->GetValue().ToStdWstring())));
    m_profile->SaveProfile();
    return CPropertyPage::OnApply();
}
