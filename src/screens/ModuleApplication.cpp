#include "ModuleApplication.h"

#include "ScreenSupport.h"

ModuleApplication::ModuleApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ModuleApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ScreenSupport::runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
