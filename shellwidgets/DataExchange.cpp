/*
 * Each DDX function finds its control through PrepareCtrl, which also records it as the control
 * Fail will focus. It then fills the control or reads it back, depending on m_bSaveAndValidate.
 * DDV checks act only when saving and when the exchange has not already failed, so after the first
 * failure the later checks stay silent. A failure shows one message box and calls Fail.
 */
#include "shellwidgets/DataExchange.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "shellcore/OptionsRules.h"
#include "widgetcore/DataExchangeModel.h"

namespace {
constexpr uint32_t kMbIconExclamation = 0x30;
}

wxWindow* CDataExchange::PrepareCtrl(int id)
{
    // A null dialog or a missing id leaves no control for Fail to focus.
    m_lastControl = m_pDlgWnd ? m_pDlgWnd->FindWindow(id) : nullptr;
    return m_lastControl;
}

void CDataExchange::Fail()
{
    m_failed = true;
    if (m_lastControl) {
        m_lastControl->SetFocus();
        if (auto* text = dynamic_cast<wxTextCtrl*>(m_lastControl))
            text->SelectAll();
    }
}

void DDX_TextUtf8(CDataExchange* pDX, int id, std::string& value)
{
    // A missing control, or one that is not a text control, leaves the value as it is.
    auto* text = dynamic_cast<wxTextCtrl*>(pDX->PrepareCtrl(id));
    if (!text)
        return;
    if (pDX->m_bSaveAndValidate)
        WideToUtf8String(text->GetValue().wc_str(), value);
    else
        text->ChangeValue(wxString(Utf8ToWideString(value)));
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    auto* text = dynamic_cast<wxTextCtrl*>(pDX->PrepareCtrl(id));
    // Unlike the UTF-8 exchange, this one stops after an earlier failure, so only the first bad
    // entry brings a message.
    if (!text || pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate) {
        text->ChangeValue(wxString::Format("%d", value));
        return;
    }
    if (widgetcore::ParseIntegerText(text->GetValue().ToStdWstring(), value))
        return;
    platform::ShowMessageBox(LoadResourceText(ids::kStrNotAnInteger), platform::kMbOk | kMbIconExclamation);
    pDX->Fail();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int low, int high)
{
    // Bounds are inclusive: for [1, 10], 10 passes and 11 fails.
    if (!pDX->m_bSaveAndValidate || pDX->Failed() || (value >= low && value <= high))
        return;
    platform::ShowMessageBox(IntegerRangeMessage(low, high), platform::kMbOk | kMbIconExclamation);
    pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    auto* check = dynamic_cast<wxCheckBox*>(pDX->PrepareCtrl(id));
    if (!check)
        return;
    if (pDX->m_bSaveAndValidate)
        value = check->GetValue() ? 1 : 0;
    else
        check->SetValue(value != 0);
}

void DDV_AllowedChars(CDataExchange* pDX, const std::string& value, const std::string& allowed)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    if (widgetcore::FindDisallowedChar(value, allowed) == std::string::npos)
        return;
    platform::ShowMessageBox(LoadResourceText(ids::kStrAllowedChars) + Utf8ToWideString(allowed),
                             platform::kMbOk | kMbIconExclamation);
    pDX->Fail();
}
