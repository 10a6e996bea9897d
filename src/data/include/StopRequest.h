#pragma once

// A request to stop what the process is doing (a scheduler's SIGTERM, a
// user's Ctrl-C): set from a signal handler, read by the run between its
// steps and by the sessions' watches, which cancel the statement they wait on.
namespace StopRequest {

/// Says that the process can be asked to stop (the command-line tool's
/// signals are installed): connecting then waits in steps that look at the
/// request, at the price of reaching the server once before the driver does.
void listen() noexcept;
/// True once listen() was called.
bool listening() noexcept;
/// Asks the process to stop; `signal` names why (the signal's number).
/// Safe in a signal handler and from any thread: it only stores numbers.
void request(int signal) noexcept;
/// True once a stop was asked for.
bool requested() noexcept;
/// The signal of the request (0: none).
int signal() noexcept;
/// Counts the requests, so that a watch cancels what each one found waiting.
unsigned generation() noexcept;
/// Forgets the request (a host that goes on after a stopped run; tests).
void clear() noexcept;

} // namespace StopRequest
