#pragma once

#include <QApplication>

// The Qt application the module creates when its host runs none (the
// Windows ERP). Events reach the module's objects from the host's own message
// loop, outside every export's guard: an error that leaves an event handler
// is shown in the standard error box, as a screen's own handlers do, instead
// of unwinding into the host's frames and ending its process.
class ModuleApplication : public QApplication
{
public:
    ModuleApplication(int &argc, char **argv);

    /// Delivers the event; any error the receiver throws is shown and the
    /// event counts as not handled. GUI thread only.
    bool notify(QObject *receiver, QEvent *event) override;
};
