/*
 * Shows the NeoGrid console for a host, modally or not, and tells whether one of its loops is
 * still running. show() builds the window first, then reads the server's clock, and compares it
 * with the local one for a modal console only. A modeless console owns itself and is deleted on
 * closing; freeConsoles() deletes those still there.
 */
#include "ConsoleLauncher.h"

#include "DatabaseHelpers.h"
#include "IntegracaoNeoGridReridedi.h"
#include "ModuleError.h"
#include "ScreenSupport.h"

#include <QApplication>
#include <QEventLoop>

#include <memory>

namespace ConsoleLauncher {

namespace {

constexpr qint64 kMaxClockDifferenceMs = 3 * 60 * 60 * 1000;

// A count, not a flag: a console shown from inside another's loop takes it to 2, and it is 0 again
// only once both have returned.
int g_runningLoops = 0;

// Marks the time a console's loop runs.
class RunningLoop
{
public:
    RunningLoop() { ++g_runningLoops; }
    ~RunningLoop() { --g_runningLoops; }
    RunningLoop(const RunningLoop &) = delete;
    RunningLoop &operator=(const RunningLoop &) = delete;
};

LocalClock &localClock()
{
    static LocalClock clock;
    return clock;
}

QDateTime localTime(const QDateTime &serverTime)
{
    // Until setLocalClock() supplies a function, the computer's own clock answers.
    return localClock() ? localClock()(serverTime) : QDateTime::currentDateTime();
}

} // namespace

void setLocalClock(LocalClock clock)
{
    localClock() = std::move(clock);
}

void show(DbConnection &connection, const DeploymentSettings &settings, bool modal, bool hostRunsEventLoop)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw ModuleError(QStringLiteral("A aplicação Qt do sistema não tem suporte a janelas: o console não pode ser exibido."));
    auto console = std::make_unique<TF_IntegracaoNeoGridReridedi>(connection, settings);
    const QDateTime server = DataServidor(connection);
    const QDateTime local = localTime(server);
    // Rebuilding both values from date and time drops their time zones: 12:00 on each side is 0 ms
    // apart whatever the zones, 12:00 against 15:01 is 10,860,000 ms and refused.
    if (modal) {
        // Both clocks as wall-clock readings: more than 3 hours apart (exactly 3 passes).
        const qint64 apart = qAbs(QDateTime(local.date(), local.time()).msecsTo(QDateTime(server.date(), server.time())));
        if (apart > kMaxClockDifferenceMs) {
            ScreenSupport::notices().show(Notices::Kind::Warning,
                                          QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                          Notices::Buttons::Ok);
            return;
        }
        const RunningLoop running;
        console->exec();
        return;
    }
    TF_IntegracaoNeoGridReridedi *modeless = console.release();
    modeless->setAttribute(Qt::WA_DeleteOnClose);
    modeless->show();
    if (hostRunsEventLoop)
        return;
    // Closing deletes the window (WA_DeleteOnClose), whose destroyed signal ends this loop;
    // without that attribute the call would never return.
    QEventLoop events;
    QObject::connect(modeless, &QObject::destroyed, &events, &QEventLoop::quit);
    const RunningLoop running;
    events.exec();
}

bool runsALoop()
{
    return g_runningLoops > 0;
}

void freeConsoles()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
    // iteration.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TF_IntegracaoNeoGridReridedi *>(window))
            delete window;
    }
}

} // namespace ConsoleLauncher
