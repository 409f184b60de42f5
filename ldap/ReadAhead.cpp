#include "ldap/ReadAhead.h"

#include <ldap.h>

#include <poll.h>
#include <cerrno>
#include <sys/socket.h>

// The library's own, exported without a public declaration: it stops
// watching the socket of a connection.
extern "C" void ldap_mark_select_clear(LDAP* ld, Sockbuf* sb);

namespace arbldap {

namespace {

// What one read into the buffer takes in at most (the library's default).
constexpr int kGulpBytes = 16384;

// Below the TLS layer (transport level) and above the socket (provider
// level): TLS records are read through the buffer like anything else. The
// socket layer is added after the connect callback runs; a level above it
// keeps the buffer on top of it whichever comes first. Layers of one level
// stack in the order they are added, each on top of the one before.
constexpr int kReadAheadLevel = LBER_SBIOD_LEVEL_PROVIDER + 1;
// Above TLS: the framing layer sees the messages themselves.
constexpr int kFramingLevel = LBER_SBIOD_LEVEL_APPLICATION;

// The longest a read waits for bytes: a server that stops in the middle of a
// message must not hold the reader (and the session's lock) in the read.
constexpr timeval kReadWait{0, 100000};

int64_t Now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

// Where the bytes handed to the library stand in the BER framing of the
// message stream: between messages, or inside one.
struct SessionReads::Framing {
    enum class Stage { Tag, TagMore, Length, LengthMore, Body };
    Stage stage = Stage::Tag;
    int lengthBytes = 0;
    uint64_t left = 0;

    // Whether a message is part read after these bytes.
    bool Feed(const unsigned char* p, size_t n)
    {
        while (n > 0) {
            if (stage == Stage::Body) {
                const size_t take = left < n ? static_cast<size_t>(left) : n;
                left -= take;
                p += take;
                n -= take;
                if (left == 0)
                    stage = Stage::Tag;
                continue;
            }
            const unsigned char b = *p++;
            --n;
            switch (stage) {
            case Stage::Tag: stage = (b & 0x1f) == 0x1f ? Stage::TagMore : Stage::Length; break;
            case Stage::TagMore:
                if (!(b & 0x80))
                    stage = Stage::Length;
                break;
            case Stage::Length:
                left = b & 0x7f;
                lengthBytes = b & 0x80 ? static_cast<int>(b & 0x7f) : 0;
                if (lengthBytes > 0) {
                    left = 0;
                    stage = Stage::LengthMore;
                } else {
                    stage = left > 0 ? Stage::Body : Stage::Tag;
                }
                break;
            case Stage::LengthMore:
                left = left << 8 | b;
                if (--lengthBytes == 0)
                    stage = left > 0 ? Stage::Body : Stage::Tag;
                break;
            case Stage::Body: break;
            }
        }
        return stage != Stage::Tag;
    }
};

std::chrono::steady_clock::duration SessionReads::StalledMidMessage() const
{
    const int64_t since = m_midMessageSince.load();
    if (since == 0)
        return std::chrono::steady_clock::duration::zero();
    return std::chrono::steady_clock::duration(Now() - since);
}

// Two pass-through layers, one under the buffer and one over it, and one
// over everything that follows the messages' framing.
struct ReadCountLayers {
    static SessionReads& Counts(Sockbuf_IO_Desc* sbiod) { return *static_cast<SessionReads*>(sbiod->sbiod_pvt); }
    static int Setup(Sockbuf_IO_Desc* sbiod, void* counts)
    {
        sbiod->sbiod_pvt = counts;
        return 0;
    }
    static int Control(Sockbuf_IO_Desc* sbiod, int opt, void* arg) { return LBER_SBIOD_CTRL_NEXT(sbiod, opt, arg); }
    static ber_slen_t Write(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
    {
        return LBER_SBIOD_WRITE_NEXT(sbiod, buf, len);
    }
    static ber_slen_t ReadIn(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
    {
        SessionReads& counts = Counts(sbiod);
        int left = counts.m_socketReadsLeft.load();
        while (left >= 0) {
            if (left == 0) {
                errno = EWOULDBLOCK;
                return -1;
            }
            if (counts.m_socketReadsLeft.compare_exchange_weak(left, left - 1))
                break;
        }
        ber_slen_t n = LBER_SBIOD_READ_NEXT(sbiod, buf, len);
        if (n > 0)
            Counts(sbiod).m_in += static_cast<uint64_t>(n);
        return n;
    }
    static ber_slen_t ReadOut(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
    {
        ber_slen_t n = LBER_SBIOD_READ_NEXT(sbiod, buf, len);
        if (n > 0)
            Counts(sbiod).m_out += static_cast<uint64_t>(n);
        return n;
    }
    static ber_slen_t ReadFramed(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
    {
        ber_slen_t n = LBER_SBIOD_READ_NEXT(sbiod, buf, len);
        if (n > 0) {
            SessionReads& counts = Counts(sbiod);
            counts.m_delivered += static_cast<uint64_t>(n);
            const bool inside = counts.m_framing->Feed(static_cast<const unsigned char*>(buf), static_cast<size_t>(n));
            counts.m_midMessageSince = inside ? Now() : 0;
        }
        return n;
    }
    static void Reset(SessionReads& counts, bool counted)
    {
        counts.m_midMessageSince = 0;
        *counts.m_framing = SessionReads::Framing();
        ++counts.m_generation;
        counts.m_counted = false;
        counts.m_in = 0;
        counts.m_out = 0;
        counts.m_counted.store(counted, std::memory_order_release);
    }
};

namespace {

Sockbuf_IO g_countIn = {ReadCountLayers::Setup, nullptr, ReadCountLayers::Control, ReadCountLayers::ReadIn,
                        ReadCountLayers::Write, nullptr};
Sockbuf_IO g_countOut = {ReadCountLayers::Setup, nullptr, ReadCountLayers::Control, ReadCountLayers::ReadOut,
                         ReadCountLayers::Write, nullptr};
Sockbuf_IO g_framing = {ReadCountLayers::Setup, nullptr, ReadCountLayers::Control, ReadCountLayers::ReadFramed,
                        ReadCountLayers::Write, nullptr};

// A message above the bound is refused as soon as its length is read (the
// library would otherwise take whatever the length claims), and reads give
// up after a moment.
void LimitConnection(Sockbuf* sb)
{
    ber_len_t most = kLDAPMaxIncomingBytes;
    ber_sockbuf_ctrl(sb, LBER_SB_OPT_SET_MAX_INCOMING, &most);
    ber_socket_t fd = -1;
    if (ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &fd) && fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReadWait, sizeof kReadWait);
}

bool RemoveIfThere(Sockbuf* sb, Sockbuf_IO* io, int level = kReadAheadLevel)
{
    return !ber_sockbuf_ctrl(sb, LBER_SB_OPT_HAS_IO, io) || ber_sockbuf_remove_io(sb, io, level) == 0;
}

int AddReadAhead(LDAP*, Sockbuf* sb, LDAPURLDesc*, struct sockaddr*, struct ldap_conncb* callback)
{
    auto& counts = *static_cast<SessionReads*>(callback->lc_arg);
    ReadCountLayers::Reset(counts, false);
    LimitConnection(sb);
    // A session that reconnects keeps its layers, but closing the old
    // connection freed the buffer: the layers are set up again. (A layer that
    // cannot go would read into no buffer: the connect fails instead.)
    if (!RemoveIfThere(sb, &g_framing, kFramingLevel) || !RemoveIfThere(sb, &g_countOut) ||
        !RemoveIfThere(sb, &ber_sockbuf_io_readahead) || !RemoveIfThere(sb, &g_countIn))
        return -1;
    if (ber_sockbuf_add_io(sb, &g_framing, kFramingLevel, &counts) != 0)
        return -1;
    if (ber_sockbuf_add_io(sb, &g_countIn, kReadAheadLevel, &counts) != 0)
        return -1;
    if (ber_sockbuf_add_io(sb, &ber_sockbuf_io_readahead, kReadAheadLevel, nullptr) != 0 ||
        ber_sockbuf_add_io(sb, &g_countOut, kReadAheadLevel, &counts) != 0)
        return 0; // reads go on, uncounted: never taken for an empty buffer
    ReadCountLayers::Reset(counts, true);
    return 0;
}

// The layers go with the socket buffer when the connection closes. The
// library stops watching the socket of a connection it closes only when a
// read on it has not failed; ours end with a read of their end (a close
// shuts the socket and lets the library read that). The number left
// watched soon belongs to another file, or to none: every wait on the
// session then wakes at once, finds nothing on its own connection and
// fails, as if the server had gone. (No socket buffer: the session ends.)
void ConnectionClosed(LDAP* session, Sockbuf* sb, struct ldap_conncb* callback)
{
    if (sb)
        ldap_mark_select_clear(session, sb);
    ReadCountLayers::Reset(*static_cast<SessionReads*>(callback->lc_arg), false);
}

} // namespace

// libldap keeps a pointer to it for the session's life.
struct SessionReads::Callback {
    ldap_conncb record;
};

SessionReads::SessionReads()
    : m_callback(std::make_unique<Callback>(Callback{ldap_conncb{AddReadAhead, ConnectionClosed, this}})),
      m_framing(std::make_unique<Framing>())
{
}

SessionReads::~SessionReads() = default;

bool SessionReads::Install(LDAP* session)
{
    return session && ldap_set_option(session, LDAP_OPT_CONNECT_CB, &m_callback->record) == LDAP_OPT_SUCCESS;
}

bool SessionReadsAreBuffered(LDAP* session)
{
    Sockbuf* sb = nullptr;
    if (!session || ldap_get_option(session, LDAP_OPT_SOCKBUF, &sb) != LDAP_OPT_SUCCESS || !sb)
        return false;
    return ber_sockbuf_ctrl(sb, LBER_SB_OPT_HAS_IO, &ber_sockbuf_io_readahead) != 0;
}

void WaitForGulp(LDAP* session, std::chrono::microseconds limit)
{
    int fd = -1;
    if (!session || ldap_get_option(session, LDAP_OPT_DESC, &fd) != LDAP_OPT_SUCCESS || fd < 0)
        return;
    // The mark goes back to one byte before the library waits on the socket
    // itself: it would otherwise sleep through a short last answer.
    int gulp = kGulpBytes;
    const bool marked = setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &gulp, sizeof gulp) == 0;
    pollfd socket{fd, POLLIN, 0};
    const timespec wait{0, static_cast<long>(std::chrono::nanoseconds(limit).count())}; // under a second
    ppoll(&socket, 1, &wait, nullptr); // interrupted: the reader goes on as when the time is up
    if (marked) {
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
    }
}

} // namespace arbldap
