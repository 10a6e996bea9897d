#include "ModuleState.h"

#include "ConsoleLauncher.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "HostPlatform.h"
#include "ModuleApplication.h"
#include "ModuleError.h"
#include "PesquisaGlobal.h"
#include "PopupMenus.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <exception>
#include <string>

namespace ModuleState {

namespace {

bool g_loaded = false;
QApplication *g_ownApplication = nullptr; // only when the host had none
std::string g_lastError;
QByteArray g_lastErrorForHost;
QString g_lastErrorWide;
bool g_hasError = false;

int g_argc = 1;
char g_argv0[] = "neogrid";
char *g_argv[] = {g_argv0, nullptr};

void record(const std::string &message)
{
    g_lastError = message;
    g_lastErrorWide = QString::fromStdString(message);
    g_lastErrorForHost = HostPlatform::hostText(g_lastErrorWide);
    g_hasError = true;
}

} // namespace

void startUp()
{
    if (g_loaded)
        return;
    // Library-mode initialisation: the host's Qt application when it has
    // one; otherwise one of our own.
    if (!QCoreApplication::instance()) {
        HostPlatform::guardHostLoopCalls(); // before Qt creates its first window
        HostPlatform::prepareOwnApplication();
        g_ownApplication = new ModuleApplication(g_argc, g_argv);
        // The host decides when the module's windows are done, not the last one closing.
        QApplication::setQuitOnLastWindowClosed(false);
        // Qt's own texts (a box's context menu, the folder dialog, the
        // driver's words) in the users' language; freed with the application.
        auto *qtTexts = new QTranslator(g_ownApplication);
        if (qtTexts->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                          HostPlatform::qtTranslationsFolder()))
            QCoreApplication::installTranslator(qtTexts);
    }
    Global_Library = new TGlobal_Library;
    // The search dialogs, hidden, on the shared connection: the older one first.
    // A host whose Qt application has no widgets gets none: creating a widget
    // there would abort the host's process.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        F_PesquisaGlobal7 = new TF_PesquisaGlobal7(Global_Library->DBXConnection());
        F_PesquisaGlobalXE = new TF_PesquisaGlobalXE(Global_Library->DBXConnection());
    }
    // The module's format settings: the system's separators, dates as dd/mm/yyyy.
    FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale::system()));
    g_loaded = true;
}

void exit()
{
    if (!g_loaded)
        return; // never started, or already exited: nothing to free
    g_loaded = false;
    // Consoles still open and screens released for later (deleteLater) go
    // now: their code leaves with the library, and a host loop that is not
    // Qt's never frees what was released outside an event handler.
    ConsoleLauncher::freeConsoles();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The reverse order of start-up; each variable is cleared before its object goes.
    TF_PesquisaGlobalXE *searchXE = F_PesquisaGlobalXE;
    F_PesquisaGlobalXE = nullptr;
    delete searchXE;
    TF_PesquisaGlobal7 *search7 = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete search7;
    TGlobal_Library *library = Global_Library;
    Global_Library = nullptr;
    delete library; // closes the shared connection
    PopupMenus::removeKeyRouter();
    QApplication *application = g_ownApplication;
    g_ownApplication = nullptr;
    delete application;
    HostPlatform::unguardHostLoopCalls();
}

bool isLoaded()
{
    return g_loaded;
}

bool ownsApplication()
{
    return g_ownApplication != nullptr;
}

void clearError()
{
    g_hasError = false;
    g_lastError.clear();
    g_lastErrorForHost.clear();
    g_lastErrorWide.clear();
}

void guard(const std::function<void()> &body, StartUp startUpFirst)
{
    const HostPlatform::ModuleCall inModule;
    clearError();
    try {
        if (startUpFirst == StartUp::IfNeeded)
            startUp();
        body();
        // A call the host made meanwhile (from its timer, inside a console's
        // loop) had its own answer; this call's is success.
        clearError();
    } catch (const ModuleError &e) {
        record(e.what());
    } catch (const std::exception &e) {
        record(e.what());
    } catch (...) {
        record("Erro desconhecido no módulo NeoGrid.");
    }
}

const char *lastError()
{
    return g_hasError ? g_lastError.c_str() : nullptr;
}

const char *lastErrorForHost()
{
    return g_hasError ? g_lastErrorForHost.constData() : nullptr;
}

const char16_t *lastErrorWide()
{
    return g_hasError ? reinterpret_cast<const char16_t *>(g_lastErrorWide.utf16()) : nullptr;
}

} // namespace ModuleState
