#include "dialogcore/servers/ServerSettingsRules.h"

#include "widgetcore/DataExchangeModel.h"

namespace {

// Ports are 16-bit numbers; 0 leaves the library its default port.
constexpr int kHighestPort = 65535;

} // namespace

int ParseDecimalOrZero(const std::wstring& text)
{
    int value = 0;
    return widgetcore::ParseIntegerText(text, value) ? value : 0;
}

bool ParsePortText(const std::wstring& text, int& port)
{
    int value = 0;
    if (!widgetcore::ParseIntegerText(text, value) || value < 0 || value > kHighestPort)
        return false;
    port = value;
    return true;
}
