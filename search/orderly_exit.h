// The one way the process ends: every subsystem that must stop the
// program calls this, so that no worker thread runs on while it exits.
#pragma once

// Ends the process with the status once no worker thread is left.
[[noreturn]] void ExitAfterStoppingThreads(int status);
