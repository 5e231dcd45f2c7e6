#pragma once

namespace db {

// A program asked to end (SIGTERM, as a system shutdown sends it, or SIGINT) must end through its own
// closing, with its connections still working. The embedded engine's client library installs handlers of
// its own for both signals on its first call, which shut every attachment of the process from a thread
// of the engine while the program goes on without a database. The program takes the signals instead:
// they are blocked in every thread and read by the program's event loop from a signal descriptor.

// Blocks SIGTERM and SIGINT in the calling thread (the main thread, best before any other thread starts:
// every thread started later inherits the block) and answers the descriptor they are read from (-1 when
// it could not be made; the signals then keep their default action). A thread that was running before
// hands a signal it gets on to the calling thread.
int InstallTerminationSignals();

// Takes the handlers back where the engine has put its own in the meantime. The data layer calls it after
// every attach; it does nothing until InstallTerminationSignals was called.
void KeepTerminationSignals();

// Reads a signal from the descriptor without waiting: its number, or 0 when none is there.
int TakeTerminationSignal();

// Ends the process by the signal's own default action (a second request while the closing is under way).
[[noreturn]] void EndAtOnce(int number);

// In a child process before it starts another program: the program gets the signals as usual.
void UnblockTerminationSignals();

} // namespace db
