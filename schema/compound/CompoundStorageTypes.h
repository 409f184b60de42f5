#pragma once
// The codes, flags and element description of the compound storage
// (CompoundStorage.h), apart so that the file's inner parts use them without
// the handles built on those parts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/HResult.h"

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020u);
constexpr HRESULT STG_E_LOCKVIOLATION = static_cast<HRESULT>(0x80030021u);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
constexpr HRESULT STG_S_CONVERTED = static_cast<HRESULT>(0x00030200u);

namespace platform {

// Access and creation flags, with the values of the structured-storage ones.
enum : uint32_t {
    STGM_READ = 0x00000000u,
    STGM_WRITE = 0x00000001u,
    STGM_READWRITE = 0x00000002u,
    STGM_SHARE_DENY_NONE = 0x00000040u,
    STGM_SHARE_DENY_READ = 0x00000030u,
    STGM_SHARE_DENY_WRITE = 0x00000020u,
    STGM_SHARE_EXCLUSIVE = 0x00000010u,
    STGM_DIRECT = 0x00000000u,
    STGM_TRANSACTED = 0x00010000u,
    STGM_FAILIFTHERE = 0x00000000u,
    STGM_CREATE = 0x00001000u,
    STGM_CONVERT = 0x00020000u,
};

enum : uint32_t { STGC_DEFAULT = 0 };
enum : uint32_t { STGTY_STORAGE = 1, STGTY_STREAM = 2 };
enum : uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

// Longest element name.
constexpr size_t kMaxElementName = 31;

struct StorageElementInfo {
    std::string name;
    uint32_t type = 0; // STGTY_STORAGE or STGTY_STREAM
    uint64_t size = 0; // streams: byte count

    bool operator==(const StorageElementInfo& o) const { return name == o.name && type == o.type && size == o.size; }
};

} // namespace platform
