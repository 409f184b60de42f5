/*
 * Gives the result codes their 32-bit values and tests a code by its sign. Every failure code has
 * its top bit set, so it is negative as an int32_t; for example, E_FAIL is negative.
 */
#pragma once
// Result words of the persistence interfaces (schema cache, GUID text).
#include <cstdint>

typedef int32_t HRESULT;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);

inline bool SUCCEEDED(HRESULT hr)
{
    // S_FALSE counts as success too, so a caller that must tell it apart from S_OK has to compare
    // with S_OK directly.
    return hr >= 0;
}
inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}
