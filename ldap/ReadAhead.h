#pragma once
// Sessions read the server's answers through a buffer. Without one, libldap
// reads every message with two system calls (its head, then its body) and
// polls the socket before each; a long search is then bound by system calls,
// not by the network or the server. With it, one read takes in whatever has
// arrived and the messages behind it are handed out from memory.

typedef struct ldap LDAP;

namespace arbldap {

// Every connection the session makes from now on reads through a buffer.
// Set once per session, before it connects.
bool BufferSessionReads(LDAP* session);

// Whether the session's current connection reads through the buffer.
bool SessionReadsAreBuffered(LDAP* session);

// A long stream of answers (a search past its first entries) is read in
// gulps: when nothing waits in the buffer, the reader lets the answers
// gather for a moment before it reads again. Woken for every answer, it
// would cost the server a wake-up per entry, which is what paces a large
// search on one machine; this costs at most kGatherMicroseconds at the stream's end.
constexpr unsigned kGatherMicroseconds = 300;
void LetAnswersGather(LDAP* session);

} // namespace arbldap
