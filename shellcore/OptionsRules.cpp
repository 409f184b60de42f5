/*
 * Maps option values to positions in fixed choice lists and back, and checks the text of number
 * fields. A value not in a list has position -1, and a position that picks nothing keeps the
 * previous value.
 */
#include "shellcore/OptionsRules.h"

#include <cwctype>

namespace {

constexpr int kTimeouts[] = {10, 20, 30, 60, 120, 0, 300};
constexpr int kIntervals[] = {1, 2, 4, 7, 14};

template <size_t N>
int PositionOf(const int (&values)[N], int value)
{
    // A value of 0 is never found, so it always gets -1.
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value && value != 0)
            return static_cast<int>(i);
    return -1;
}

template <size_t N>
int ValueAt(const int (&values)[N], int position, int previous)
{
    // A 0 entry is never chosen: position 5 of kTimeouts keeps the previous value, as do positions
    // -1 and 7.
    if (position < 0 || position >= static_cast<int>(N) || values[position] == 0)
        return previous;
    return values[position];
}

} // namespace

int InfoTimeoutPosition(int seconds)
{
    return PositionOf(kTimeouts, seconds);
}

int InfoTimeoutSeconds(int position, int previous)
{
    return ValueAt(kTimeouts, position, previous);
}

int UpdateIntervalPosition(int days)
{
    return PositionOf(kIntervals, days);
}

int UpdateIntervalDays(int position, int previous)
{
    return ValueAt(kIntervals, position, previous);
}

bool ProxyInUse(bool checked, const std::wstring& host, int port)
{
    return checked && !host.empty() && port != 0;
}

bool ParseNumberInRange(const std::wstring& text, int low, int high, int& value)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    size_t digits = i;
    long long number = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        number = number * 10 + (text[i] - L'0');
        // Capping at high + 1 keeps a long run of digits from overflowing while still failing the
        // range check.
        if (number > high)
            number = static_cast<long long>(high) + 1;
        ++i;
    }
    // No sign is read, so "-5" fails; "  42 " with the range 1 to 100 gives 42.
    if (i == digits)
        return false;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i != text.size() || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

std::wstring IntegerRangeMessage(int low, int high)
{
    return L"Please enter an integer between " + std::to_wstring(low) + L" and " + std::to_wstring(high) + L".";
}
