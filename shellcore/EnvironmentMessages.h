#pragma once
// Tells the person, one message box each, what went wrong with the files the
// program keeps (platform/EnvironmentNotices.h), naming the file.

// Shows the notices not told yet; on the user-interface thread.
void TellEnvironmentNotices();
