#pragma once

#include "Notices.h"

#include <QString>

#include <functional>

class QWidget;

// Ends an action quietly after the screen has said what was wrong itself:
// the error display ignores it.
struct SilentAbort
{
};

namespace ScreenSupport {

/// The notices the screens show (message boxes unless a test installs its own).
Notices &notices();
/// Installs `notices` for every screen (nullptr: message boxes again).
void setNotices(Notices *notices);

/// Runs an event handler: an error that leaves it is shown in the standard
/// error box; a silent abort ends it without a message. Nothing thrown gets
/// past it (the screens run inside the host's process). Returns whether the
/// handler ran to its end.
bool runHandler(const std::function<void()> &handler);

/// The white background of the screens' tool-bar strips.
void paintWhite(QWidget *strip);

/// The hourglass cursor for the lifetime of the object, restored on every path.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace ScreenSupport
