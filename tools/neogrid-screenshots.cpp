// neogrid-screenshots: pictures of the module's screens for the README. It
// plays the ERP host: loads the module library, connects through DBSyncXE,
// opens the console through its export and walks through the screens as a
// user would, saving each window as the display shows it:
//
//   console.png, settings-products.png, settings-history.png, period.png
//
//   neogrid-screenshots --library PATH --server NAME --user NAME --company N --out DIR
//
// Run it on a real display (scripts/screenshots.sh starts Xvfb); the password
// comes from NEOGRID_PASSWORD. Only the module's exports and Qt's widget
// classes are used: the module's own classes stay inside it.

#include "AnsiCodePage.h"
#include "neogrid_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>


#include <cstdio>
#include <functional>

namespace {

QString g_out;
int g_saved = 0;

// Runs `action` once the window named `name` is the active modal window and painted.
void whenShown(const QString &name, const std::function<void(QWidget *)> &action, int attemptsLeft = 1000)
{
    QTimer::singleShot(20, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible()) {
            QTimer::singleShot(300, modal, [modal, action] { action(modal); }); // let the window settle and paint
            return;
        }
        if (attemptsLeft <= 0) {
            std::fprintf(stderr, "neogrid-screenshots: %s never appeared\n", qPrintable(name));
            QApplication::exit(1);
            std::exit(1);
        }
        whenShown(name, action, attemptsLeft - 1);
    });
}

void save(QWidget *window, const char *file)
{
    window->repaint();
    QApplication::processEvents();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const QString path = QDir(g_out).filePath(QLatin1String(file));
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "neogrid-screenshots: cannot save %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
    ++g_saved;
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromUtf8(name));
    if (!found) {
        std::fprintf(stderr, "neogrid-screenshots: %s has no %s\n", qPrintable(window->objectName()), name);
        std::exit(1);
    }
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // the host's own Qt application, which the module reuses
    QCommandLineParser parser;
    parser.addOptions({{"library", "The module library.", "PATH"},
                       {"server", "Database (a postgresql:// URI for the stand-in).", "NAME"},
                       {"user", "Database user.", "NAME"},
                       {"company", "The company whose settings are shown.", "N"},
                       {"out", "Folder of the pictures.", "DIR"}});
    parser.process(app);
    for (const char *option : {"library", "server", "user", "company", "out"}) {
        if (!parser.isSet(QLatin1String(option))) {
            std::fprintf(stderr, "neogrid-screenshots: --%s is required\n", option);
            return 2;
        }
    }
    g_out = parser.value("out");
    QDir().mkpath(g_out);

    QLibrary library(parser.value("library"));
    if (!library.load()) {
        std::fprintf(stderr, "neogrid-screenshots: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncXEFunction>(library.resolve("DBSyncXE"));
    auto showConsole = reinterpret_cast<ExFIntegracaoNeoGridReridediFunction>(library.resolve("Ex_F_IntegracaoNeoGridReridedi"));
    auto lastError = reinterpret_cast<NeoGridLastErrorFunction>(library.resolve("NeoGridLastError"));
    auto libExit = reinterpret_cast<LibExitFunction>(library.resolve("LibExit"));
    if (!dbSync || !showConsole || !lastError || !libExit) {
        std::fprintf(stderr, "neogrid-screenshots: the library lacks the module's exports\n");
        return 1;
    }
    const QString block = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                              .arg(parser.value("server"), parser.value("user"), qEnvironmentVariable("NEOGRID_PASSWORD"));
    dbSync(0, 0, AnsiCodePage::encode(block).constData());
    if (const char *error = lastError()) {
        std::fprintf(stderr, "neogrid-screenshots: DBSyncXE: %s\n", error);
        return 1;
    }

    const QString company = parser.value("company");
    whenShown(QStringLiteral("F_IntegracaoNeoGridReridedi"), [company](QWidget *console) {
        auto *companies = child<QTableView>(console, "cxGridDBTV");
        for (int row = 0; row < companies->model()->rowCount(); ++row) {
            if (companies->model()->index(row, 0).data().toString() == company)
                companies->setCurrentIndex(companies->model()->index(row, 1));
        }
        save(console, "console.png");
        whenShown(QStringLiteral("F_IntegracaoNeoGridReridediDetalhe"), [](QWidget *settings) {
            save(settings, "settings-products.png");
            child<QTabWidget>(settings, "PageControl1")->setCurrentIndex(1);
            QTimer::singleShot(200, settings, [settings] {
                save(settings, "settings-history.png");
                whenShown(QStringLiteral("F_IntegracaoNeoGridReridediPeriodoSelecionado"), [](QWidget *period) {
                    save(period, "period.png");
                    child<QToolButton>(period, "b_cancelar")->click();
                });
                child<QToolButton>(settings, "bAdicionaIntegração")->click();
                child<QToolButton>(settings, "B_Sair")->click();
            });
        });
        child<QToolButton>(console, "btnAltera")->click();
        child<QToolButton>(console, "btnSair")->click();
    });
    showConsole(0, true);
    const char *error = lastError();
    if (error)
        std::fprintf(stderr, "neogrid-screenshots: Ex_F_IntegracaoNeoGridReridedi: %s\n", error);
    libExit();
    library.unload();
    return error || g_saved != 4 ? 1 : 0;
}
