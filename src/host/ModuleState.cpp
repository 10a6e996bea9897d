#include "ModuleState.h"

#include "ConsoleLauncher.h"
#include "FormatSettings.h"
#include "GlobalLibrary.h"
#include "HostPlatform.h"
#include "KeyRouter.h"
#include "ModuleApplication.h"
#include "ModuleError.h"
#include "OracleDriver.h"
#include "PesquisaGlobal.h"
#include "QtTexts.h"

#include <QApplication>
#include <QLocale>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace ModuleState {

namespace {

// An object start-up creates and a global variable of the module names:
// the variable is cleared before the object goes.
template <typename T>
class Published
{
public:
    explicit Published(T *&global, T *object)
        : m_global(global)
        , m_object(object)
    {
        m_global = object;
    }
    ~Published() { m_global = nullptr; }
    Published(const Published &) = delete;
    Published &operator=(const Published &) = delete;

private:
    T *&m_global;
    std::unique_ptr<T> m_object;
};

// Runs `undo` when it goes.
class Undo
{
public:
    explicit Undo(void (*undo)()) : m_undo(undo) {}
    ~Undo() { m_undo(); }
    Undo(const Undo &) = delete;
    Undo &operator=(const Undo &) = delete;

private:
    void (*m_undo)();
};

// What start-up creates, in the order it creates them: members go in the
// reverse order of their declaration, which is the tear-down order.
struct LifetimeObjects
{
    Undo hostLoopCalls{&HostPlatform::unguardHostLoopCalls}; // the last to go: the host's loop is ours no more
    std::unique_ptr<QApplication> ownApplication;            // only when the host had none
    Undo keyRouter{&KeyRouter::remove};            // installed by the first screen
    std::optional<Published<TGlobal_Library>> library;       // closes the shared connection as it goes
    std::optional<Published<TF_PesquisaGlobal7>> search7;
    std::optional<Published<TF_PesquisaGlobalXE>> searchXE;
};

// Between start-up and exit. A pointer, not an object: a host that unloads
// the library without calling exit must not have Qt torn down under the
// loader's lock by a static destructor.
LifetimeObjects *g_objects = nullptr;
bool g_loaded = false;
std::string g_lastError;
QByteArray g_lastErrorForHost;
QString g_lastErrorWide;
bool g_hasError = false;

// With no memory left for a message, the error is still reported: in fixed
// words (plain ASCII for the host, whatever its code page).
const char kFixedMessage[] = "Erro desconhecido no módulo NeoGrid.";
const char kFixedMessageForHost[] = "Erro desconhecido no modulo NeoGrid.";
const char16_t kFixedMessageWide[] = u"Erro desconhecido no módulo NeoGrid.";
bool g_fixedMessage = false;

void record(const char *message) noexcept
{
    try {
        g_lastError = message;
        g_lastErrorWide = QString::fromUtf8(message);
        g_lastErrorForHost = HostPlatform::hostText(g_lastErrorWide);
        g_fixedMessage = false;
    } catch (...) {
        g_fixedMessage = true;
    }
    g_hasError = true;
}

} // namespace

void startUp()
{
    if (g_loaded)
        return;
    delete g_objects; // what a start-up that failed midway left
    g_objects = new LifetimeObjects;
    LifetimeObjects &objects = *g_objects;
    // Library-mode initialisation: the host's Qt application when it has
    // one; otherwise one of our own.
    if (!QCoreApplication::instance()) {
        HostPlatform::guardHostLoopCalls(); // before Qt creates its first window
        const HostPlatform::ApplicationArguments arguments = HostPlatform::prepareOwnApplication();
        objects.ownApplication = std::make_unique<ModuleApplication>(*arguments.argc, arguments.argv);
        // The host decides when the module's windows are done, not the last one closing.
        QApplication::setQuitOnLastWindowClosed(false);
        HostPlatform::ownApplicationStarted();
        // Qt's own texts (a box's context menu, the folder dialog, the
        // driver's words) in the users' language; freed with the application.
        QtTexts::install(HostPlatform::qtTranslationsFolder());
    }
    objects.library.emplace(Global_Library, new TGlobal_Library(DeploymentSettings::fromEnvironment()));
    // The search dialogs, hidden, on the shared connection: the older one first.
    // A host whose Qt application has no widgets gets none: creating a widget
    // there would abort the host's process.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        objects.search7.emplace(F_PesquisaGlobal7, new TF_PesquisaGlobal7(Global_Library->DBXConnection()));
        objects.searchXE.emplace(F_PesquisaGlobalXE, new TF_PesquisaGlobalXE(Global_Library->DBXConnection()));
    }
    // The module's format settings: the system's separators, dates as dd/mm/yyyy.
    FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale::system()));
    g_loaded = true;
}

void exit()
{
    if (!g_loaded && !g_objects)
        return; // never started, or already exited: nothing to free
    g_loaded = false; // a start-up that failed midway leaves what it made: it goes too
    // Consoles still open and screens released for later (deleteLater) go
    // now: their code leaves with the library, and a host loop that is not
    // Qt's never frees what was released outside an event handler.
    ConsoleLauncher::freeConsoles();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete g_objects;
    g_objects = nullptr;
    // The Oracle client's state goes now, outside the unload's loader lock.
    OracleDriver::releaseClient();
}

bool isLoaded()
{
    return g_loaded;
}

bool ownsApplication()
{
    return g_objects && g_objects->ownApplication != nullptr;
}

void clearError() noexcept
{
    g_hasError = false;
    g_fixedMessage = false;
    g_lastError.clear();
    g_lastErrorForHost.clear();
    g_lastErrorWide.clear();
}

void guard(const std::function<void()> &body, StartUp startUpFirst)
{
    clearError();
    try {
        if (startUpFirst == StartUp::IfNeeded)
            startUp();
        body();
        // A call the host made meanwhile (from its timer, inside a console's
        // loop) had its own answer; this call's is success.
        clearError();
    } catch (const std::exception &e) {
        record(e.what()); // a ModuleError's message too: nothing allocated on this way out
    } catch (...) {
        record(kFixedMessage);
    }
}

void recordFailure(const std::exception *failure) noexcept
{
    record(failure ? failure->what() : kFixedMessage);
}

void recordMessage(const char *message) noexcept
{
    record(message ? message : kFixedMessage);
}

const char *lastError() noexcept
{
    if (!g_hasError)
        return nullptr;
    return g_fixedMessage ? kFixedMessage : g_lastError.c_str();
}

const char *lastErrorForHost() noexcept
{
    if (!g_hasError)
        return nullptr;
    return g_fixedMessage ? kFixedMessageForHost : g_lastErrorForHost.constData();
}

const char16_t *lastErrorWide() noexcept
{
    if (!g_hasError)
        return nullptr;
    return g_fixedMessage ? kFixedMessageWide : reinterpret_cast<const char16_t *>(g_lastErrorWide.utf16());
}

} // namespace ModuleState
