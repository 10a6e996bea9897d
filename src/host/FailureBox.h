#pragma once

// What a failed export shows the user. A host that knows only the four
// exports never asks NeoGridLastError(), so a call that fails where a user
// can see windows shows the standard error box with the message, as the
// host's own handler showed an error that left such a call; the message
// stays recorded for NeoGridLastError() either way.
namespace FailureBox {

/// True when the process shows windows to a user: a widget application on a
/// platform with a screen (not "offscreen" or "minimal", as headless tools
/// and tests run).
bool userCanSeeWindows();

/// Shows the last recorded error in the error box when there is one and
/// userCanSeeWindows(); returns at once otherwise.
void showLastError();

} // namespace FailureBox
