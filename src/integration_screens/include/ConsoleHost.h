#pragma once

class QWidget;

namespace ConsoleLauncher {

/// What the host's platform does with a console's window: on Windows it
/// belongs to one of the host's windows (a modal one disables it meanwhile).
class ConsoleHost
{
public:
    virtual ~ConsoleHost() = default;
    /// Before the console is shown.
    virtual void attach(QWidget *console, bool modal) = 0;
    /// After a modal console's loop has ended (the console still exists).
    virtual void detach(QWidget *console) = 0;
};

} // namespace ConsoleLauncher
