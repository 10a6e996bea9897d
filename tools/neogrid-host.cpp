// neogrid-host: a small stand-in for the ERP host. It loads the module
// library, builds the connection parameter block, and calls the exports in
// the documented order: DBSyncXE, optionally SetEmpresa, LibExit; then it
// unloads the library. Any error the module reports is printed, and the
// program exits with 1 (2 for bad usage).
//
//   neogrid-host --library PATH --server NAME --user NAME
//                [--default-company N] [--set-company N] [--qt-application core]
//
// With --qt-application core the host runs a Qt application without
// widgets of its own before it loads the module, as some hosts do.
//
// The password is taken from NEOGRID_PASSWORD only, never from the command line.

#include "AnsiCodePage.h"
#include "neogrid_module.h"

#include <QCoreApplication>

#include <dlfcn.h>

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
                         "[--default-company N] [--set-company N] [--qt-application core]\n"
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
            && name != "qt-application")
            return usage();
    }
    if (!options.count("library") || !options.count("server") || !options.count("user"))
        return usage();
    if (options.count("qt-application") && options["qt-application"] != "core")
        return usage();
    // Parsed without the C library (strtod follows LC_NUMERIC: "5.5" would be 5 under a Brazilian locale).
    double setCompany = 0;
    if (options.count("set-company")) {
        bool ok = false;
        setCompany = QString::fromStdString(options["set-company"]).toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "neogrid-host: --set-company '%s' is not a number\n", options["set-company"].c_str());
            return usage();
        }
    }
    std::unique_ptr<QCoreApplication> hostApplication;
    if (options.count("qt-application"))
        hostApplication = std::make_unique<QCoreApplication>(argc, argv);

    const char *password = std::getenv("NEOGRID_PASSWORD");
    std::string block = "SERVER NAME=" + options["server"] + "\r\nUSER NAME=" + options["user"] + "\r\nPASSWORD="
        + (password ? password : "") + "\r\n";
    if (options.count("default-company"))
        block += "DEFAULT COMPANY=" + options["default-company"] + "\r\n";
    // The host speaks the ANSI code page; our own arguments are UTF-8.
    const QByteArray ansiBlock = AnsiCodePage::encode(QString::fromStdString(block));

    void *library = dlopen(options["library"].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "neogrid-host: cannot load the module: %s\n", dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncXEFunction>(dlsym(library, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresaFunction>(dlsym(library, "SetEmpresa"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    auto lastError = reinterpret_cast<NeoGridLastErrorFunction>(dlsym(library, "NeoGridLastError"));
    if (!dbSync || !setEmpresa || !libExit || !lastError) {
        std::fprintf(stderr, "neogrid-host: the library lacks the module's exports\n");
        dlclose(library);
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
    }
    libExit();
    if (failed(lastError, "LibExit"))
        status = 1;
    dlclose(library);
    return status;
}
