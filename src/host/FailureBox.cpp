#include "FailureBox.h"

#include "ModuleState.h"
#include "Notices.h"
#include "ScreenSupport.h"

#include <QApplication>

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
    if (!message || !userCanSeeWindows())
        return;
    // The box is the user's; whatever happens in it leaves the recorded message as it is.
    try {
        ScreenSupport::notices().show(Notices::Kind::Error, QString::fromUtf8(message), Notices::Buttons::Ok);
    } catch (...) {
    }
}

} // namespace FailureBox
