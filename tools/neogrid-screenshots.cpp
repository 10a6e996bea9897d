// neogrid-screenshots: pictures of the module's screens for the README. It
// plays the ERP host: loads the module library, connects through DBSyncXE,
// opens the console through its export and walks through the screens as a
// user would, saving each window as the display shows it:
//
//   console.png, settings-products.png, search.png, settings-history.png,
//   history-message.png, period.png, period-calendar.png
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
#include <QCalendarWidget>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString g_out;
int g_saved = 0;

// Ends the run at once: the module is loaded and its windows open, so no
// destructor runs under them.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "neogrid-screenshots: %s\n", qPrintable(message));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// Runs `action` once the active modal window is the one `wanted` names and painted.
void whenShown(const QString &what, const std::function<bool(QWidget *)> &wanted, const std::function<void(QWidget *)> &action,
               int attemptsLeft = 1000)
{
    QTimer::singleShot(20, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && wanted(modal) && modal->isVisible()) {
            QTimer::singleShot(300, modal, [modal, action] { action(modal); }); // let the window settle and paint
            return;
        }
        if (attemptsLeft <= 0) {
            fail(QStringLiteral("%1 never appeared").arg(what));
        }
        whenShown(what, wanted, action, attemptsLeft - 1);
    });
}

void whenShown(const QString &name, const std::function<void(QWidget *)> &action)
{
    whenShown(name, [name](QWidget *w) { return w->objectName() == name; }, action);
}

// A press, a release or a double click of the left button, as the display would deliver it.
void mouse(QWidget *target, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void doubleClick(QWidget *target, const QPoint &at)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease})
        mouse(target, type, at);
}

void save(QWidget *window, const char *file)
{
    window->repaint();
    QApplication::processEvents();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const QString path = QDir(g_out).filePath(QLatin1String(file));
    if (shot.isNull() || !shot.save(path)) {
        fail(QStringLiteral("cannot save %1").arg(path));
    }
    std::printf("%s\n", qPrintable(path));
    ++g_saved;
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromUtf8(name));
    if (!found) {
        fail(QStringLiteral("%1 has no %2").arg(window->objectName(), QLatin1String(name)));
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
            whenShown(QStringLiteral("F_PesquisaGlobalXE"), [settings](QWidget *search) {
                save(search, "search.png");
                child<QToolButton>(search, "B_Cancela")->click();
                child<QTabWidget>(settings, "PageControl1")->setCurrentIndex(1);
                QTimer::singleShot(200, settings, [settings] {
                    save(settings, "settings-history.png");
                    // A run's message whole, in the box a double click on its row opens.
                    auto *history = child<QTableView>(settings, "cxGridDBTableView1");
                    int failed = 0;
                    while (failed < history->model()->rowCount() - 1 && history->model()->index(failed, 6).data().toString().isEmpty())
                        ++failed;
                    whenShown(
                        QStringLiteral("a message box"), [](QWidget *w) { return w->inherits("QMessageBox"); },
                        [settings](QWidget *box) {
                            save(box, "history-message.png");
                            static_cast<QMessageBox *>(box)->accept();
                            whenShown(QStringLiteral("F_IntegracaoNeoGridReridediPeriodoSelecionado"), [](QWidget *period) {
                                save(period, "period.png");
                                // The drop-down calendar of the first date, opened with F4 as a user would.
                                auto *first = child<QLineEdit>(period, "cxDateEditInicial");
                                first->setFocus();
                                QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
                                QApplication::sendEvent(first, &f4);
                                QTimer::singleShot(300, period, [period] {
                                    QWidget *popup = QApplication::activePopupWidget();
                                    if (!popup)
                                        fail("the calendar of cxDateEditInicial did not open on F4");
                                    save(popup, "period-calendar.png");
                                    popup->hide();
                                    child<QToolButton>(period, "b_cancelar")->click();
                                });
                            });
                            child<QToolButton>(settings, "bAdicionaIntegração")->click();
                            child<QToolButton>(settings, "B_Sair")->click();
                        });
                    doubleClick(history->viewport(), history->visualRect(history->model()->index(failed, 0)).center());
                });
            });
            child<QToolButton>(settings, "bFornecedor")->click();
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
    return error || g_saved != 7 ? 1 : 0;
}
