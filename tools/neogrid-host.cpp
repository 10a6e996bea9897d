// neogrid-host: a small stand-in for the ERP host. It loads the module
// library, builds the connection parameter block, and calls the exports in
// the documented order: DBSyncXE, optionally SetEmpresa, optionally
// Ex_F_IntegracaoNeoGridReridedi, LibExit; then it unloads the library. Any
// error the module reports is printed, and the program exits with 1 (2 for
// bad usage).
//
//   neogrid-host --library PATH --server NAME --user NAME
//                [--default-company N] [--set-company N]
//                [--console modal|modeless] [--qt-application core|widgets]
//
// --console opens the integration console as the ERP does. With
// --qt-application the host runs a Qt application of its own before it loads
// the module, as some hosts do: "core" has no widgets (the module then shows
// no screens), "widgets" is a desktop application whose event loop the host
// runs while a modeless console is open. Without it the module creates the
// application itself and a modeless console returns only once it is closed.
//
// The password is taken from NEOGRID_PASSWORD only, never from the command line.

#include "AnsiCodePage.h"
#include "neogrid_module.h"

#include <QApplication>
#include <QLibrary>


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: neogrid-host --library PATH --server NAME --user NAME "
                         "[--default-company N] [--set-company N] [--console modal|modeless] "
                         "[--qt-application core|widgets]\n"
                         "the password comes from NEOGRID_PASSWORD\n");
    return 2;
}

// The module's message of the last call, if it failed.
bool failed(NeoGridLastErrorFunction lastError, const char *call)
{
    if (const char *message = lastError()) {
        std::fprintf(stderr, "neogrid-host: %s: %s\n", call, message);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc)
            return usage();
        options[arg.substr(2)] = argv[++i];
    }
    for (const auto &[name, value] : options) {
        if (name != "library" && name != "server" && name != "user" && name != "default-company" && name != "set-company"
            && name != "qt-application" && name != "console")
            return usage();
    }
    if (!options.count("library") || !options.count("server") || !options.count("user"))
        return usage();
    if (options.count("qt-application") && options["qt-application"] != "core" && options["qt-application"] != "widgets")
        return usage();
    if (options.count("console") && options["console"] != "modal" && options["console"] != "modeless")
        return usage();
    // Parsed without the C library (strtod follows LC_NUMERIC: "5.5" would be 5 under a Brazilian locale).
    double setCompany = 0;
    if (options.count("set-company")) {
        bool ok = false;
        setCompany = QString::fromStdString(options["set-company"]).toDouble(&ok);
        if (!ok || !std::isfinite(setCompany)) {
            std::fprintf(stderr, "neogrid-host: --set-company '%s' is not a number\n", options["set-company"].c_str());
            return usage();
        }
    }
    std::unique_ptr<QCoreApplication> hostApplication;
    if (options.count("qt-application")) {
        if (options["qt-application"] == "widgets")
            hostApplication = std::make_unique<QApplication>(argc, argv);
        else
            hostApplication = std::make_unique<QCoreApplication>(argc, argv);
    }

    const char *password = std::getenv("NEOGRID_PASSWORD");
    std::string block = "SERVER NAME=" + options["server"] + "\r\nUSER NAME=" + options["user"] + "\r\nPASSWORD="
        + (password ? password : "") + "\r\n";
    if (options.count("default-company"))
        block += "DEFAULT COMPANY=" + options["default-company"] + "\r\n";
    // The host speaks the ANSI code page; our own arguments are UTF-8.
    const QByteArray ansiBlock = AnsiCodePage::encode(QString::fromStdString(block));

    QLibrary library(QString::fromStdString(options["library"]));
    if (!library.load()) {
        std::fprintf(stderr, "neogrid-host: cannot load the module: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncXEFunction>(library.resolve("DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresaFunction>(library.resolve("SetEmpresa"));
    auto libExit = reinterpret_cast<LibExitFunction>(library.resolve("LibExit"));
    auto lastError = reinterpret_cast<NeoGridLastErrorFunction>(library.resolve("NeoGridLastError"));
    auto showConsole = reinterpret_cast<ExFIntegracaoNeoGridReridediFunction>(library.resolve("Ex_F_IntegracaoNeoGridReridedi"));
    if (!dbSync || !setEmpresa || !libExit || !lastError || !showConsole) {
        std::fprintf(stderr, "neogrid-host: the library lacks the module's exports\n");
        library.unload();
        return 1;
    }

    int status = 0;
    dbSync(0, 0, ansiBlock.constData());
    if (failed(lastError, "DBSyncXE")) {
        status = 1;
    } else {
        std::printf("connected to %s as %s\n", options["server"].c_str(), options["user"].c_str());
        if (options.count("set-company")) {
            setEmpresa(setCompany);
            if (failed(lastError, "SetEmpresa"))
                status = 1;
            else
                std::printf("working company %s\n", options["set-company"].c_str());
        }
        if (status == 0 && options.count("console")) {
            const bool modal = options["console"] == "modal";
            std::fflush(stdout);
            showConsole(0, modal);
            if (failed(lastError, "Ex_F_IntegracaoNeoGridReridedi")) {
                status = 1;
            } else {
                // A Qt host drives a modeless console with its own event loop until the last window closes.
                if (!modal && qobject_cast<QApplication *>(hostApplication.get()))
                    hostApplication->exec();
                std::printf("console closed\n");
            }
        }
    }
    libExit();
    if (failed(lastError, "LibExit"))
        status = 1;
    library.unload();
    return status;
}
