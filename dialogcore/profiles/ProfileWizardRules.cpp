/*
 * Window-free functions behind the profile wizard's pages: they parse a port text, turn the name
 * and host texts into masks of wizard buttons, and swap the default LDAP and LDAPS ports when SSL
 * is toggled.
 */
#include "dialogcore/profiles/ProfileWizardRules.h"

#include "shellcore/CommandTextMap.h"

#include <cwctype>

namespace {

const wchar_t kTeamProfileName[] = L"Tessaline Team";

} // namespace

PortCheck CheckPortText(const std::wstring& text, int& port)
{
    // Blanks are trimmed only at the ends, so a blank inside fails the digit test below.
    std::wstring digits = TrimWhiteSpace(text);
    if (digits.empty())
        return PortCheck::Empty;
    long value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return PortCheck::OutOfRange;
        value = value * 10 + (c - L'0');
        // Checked after each digit, so a long digit string cannot overflow; "70000" stops at its
        // fifth digit.
        if (value > kMaxPort)
            return PortCheck::OutOfRange;
    }
    // "0" and "000" parse fine but fall below kMinPort.
    if (value < kMinPort)
        return PortCheck::OutOfRange;
    port = static_cast<int>(value);
    return PortCheck::Valid;
}

NamePageState EvaluateProfileName(const std::wstring& text)
{
    NamePageState state;
    state.name = TrimWhiteSpace(text);
    // The built-in team name must match exactly after trimming. It offers Finish only, with no
    // Next.
    if (state.name == kTeamProfileName) {
        state.teamDirectory = true;
        state.buttons = kWizFinish;
    } else if (state.name.empty()) {
        state.buttons = kWizDisabledFinish;
    } else {
        state.buttons = kWizNext | kWizDisabledFinish;
    }
    return state;
}

uint32_t HostPageButtons(const std::wstring& trimmedHost)
{
    return kWizBack | (trimmedHost.empty() ? kWizDisabledFinish : kWizNext | kWizFinish);
}

int PortAfterSslSwitch(bool sslOn, int port)
{
    if (sslOn && port == kLdapPort)
        return kLdapsPort;
    if (!sslOn && port == kLdapsPort)
        return kLdapPort;
    return port;
}
