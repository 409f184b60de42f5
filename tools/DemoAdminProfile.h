#pragma once
// The demonstration's second profile: the same directory bound as its
// administrator, for trying the commands that write (edit, delete, paste,
// load a value from a file, the password manager).

extern const wchar_t* const kDemoAdminProfileName; // "Demo directory (administrator)"
extern const wchar_t* const kDemoAdminProfileGuid;
extern const char* const kDemoAdminDN; // "cn=admin,dc=example,dc=org"

// Makes the profile in the current user's settings when it is missing:
// bound as the administrator with the password saved, on 127.0.0.1 at the
// port, based at the demo suffix. A profile already there keeps what the
// person made of it; only its port follows the directory's. False when it
// cannot be saved.
bool WriteDemoAdminProfile(int port);
