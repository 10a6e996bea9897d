#include "FailureBox.h"

#include "HostPlatform.h"
#include "ModuleState.h"
#include "Notices.h"
#include "ScreenSupport.h"

#include <QApplication>

#include <string>

namespace FailureBox {

bool userCanSeeWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void showLastError()
{
    const char *message = ModuleState::lastError();
    if (!message)
        return;
    // The box is the user's; whatever happens in it (a call of the host's
    // refused meanwhile) leaves the call's message as it was.
    const std::string failure = message;
    try {
        if (!QCoreApplication::instance()) // start-up failed before the module's Qt application existed
            HostPlatform::showErrorWithoutQt(QString::fromStdString(failure));
        else if (userCanSeeWindows())
            ScreenSupport::notices().show(Notices::Kind::Error, QString::fromStdString(failure), Notices::Buttons::Ok);
    } catch (...) {
    }
    ModuleState::recordMessage(failure.c_str());
}

} // namespace FailureBox
