// A failed export in front of a user: the built library loaded into this
// process, its exports called as a host that knows only them calls them.
// Where windows can be seen (a real screen: this test under Xvfb) the failure
// shows the error box with the message; headless (offscreen) it shows
// nothing. Either way the call returns and NeoGridLastError() has the message.

#include "AnsiCodePage.h"
#include "TestDatabase.h"
#include "ModuleLibrary.h"
#include "neogrid_module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class FailureBoxTest : public QObject
{
    Q_OBJECT

    QLibrary m_library{QStringLiteral(NEOGRID_MODULE_PATH)};
    QStringList m_boxes; // the texts of the error boxes shown, each closed at once

    template <typename F>
    F function(const char *name)
    {
        return moduleExport<F>(m_library, name);
    }

    // Closes every error box that appears while `call` runs, keeping its text.
    void closingBoxes(const std::function<void()> &call)
    {
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    m_boxes << QStringLiteral("%1|%2").arg(int(box->icon())).arg(box->text());
                    box->buttons().constFirst()->click();
                }
            }
        });
        watch.start();
        call();
    }

    // The exact message (UTF-16); the narrow one must say the same in the host's
    // encoding (the ANSI code page on Windows, UTF-8 here), as far as it can.
    QString lastError()
    {
        const NeoGridWideChar *wide = function<NeoGridLastErrorWFunction>("NeoGridLastErrorW")();
        const char *narrow = function<NeoGridLastErrorFunction>("NeoGridLastError")();
        if (!wide || !narrow) {
            QTest::qFail("no message for a call that failed", __FILE__, __LINE__);
            return QString();
        }
        const QString exact = QString::fromUtf16(reinterpret_cast<const char16_t *>(wide));
        if (QString::fromLocal8Bit(narrow) != exact)
            QTest::qFail(qPrintable(QStringLiteral("NeoGridLastError differs: %1").arg(QString::fromLocal8Bit(narrow))), __FILE__, __LINE__);
        return exact;
    }

    bool screen() const { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

private slots:
    void initTestCase()
    {
        qputenv("NEOGRID_DRIVER", "QPSQL");
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    }

    void init() { m_boxes.clear(); }

    void failedExportsShowTheirMessage()
    {
        // A server that is not there: DBSyncXE fails, the console cannot connect either.
        const QString block = QStringLiteral("SERVER NAME=postgresql://127.0.0.1:1/telka\r\nUSER NAME=ninguem\r\nPASSWORD=x\r\n");
        closingBoxes([&] { function<DBSyncXEFunction>("DBSyncXE")(0, 0, AnsiCodePage::encode(block).constData()); });
        const QString connecting = lastError();
        QVERIFY2(connecting.contains(QStringLiteral("Não foi possível conectar")), qPrintable(connecting));

        closingBoxes([&] { function<ExFIntegracaoNeoGridReridediFunction>("Ex_F_IntegracaoNeoGridReridedi")(0, 1); });
        const QString console = lastError();
        QVERIFY2(console.contains(QStringLiteral("Não foi possível conectar")), qPrintable(console));

        closingBoxes([&] { function<SetEmpresaFunction>("SetEmpresa")(-1); });
        const QString company = lastError();
        QVERIFY2(company.contains(QStringLiteral("não é um código de empresa")), qPrintable(company));

        const int error = int(QMessageBox::Critical);
        if (screen()) {
            QCOMPARE(m_boxes, QStringList({QStringLiteral("%1|%2").arg(error).arg(connecting),
                                           QStringLiteral("%1|%2").arg(error).arg(console),
                                           QStringLiteral("%1|%2").arg(error).arg(company)}));
        } else {
            QCOMPARE(m_boxes, QStringList());
        }
    }

    void exitShowsNothing()
    {
        closingBoxes([&] { function<LibExitFunction>("LibExit")(); });
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(function<NeoGridLastErrorFunction>("NeoGridLastError")(), nullptr);
        QCOMPARE(function<NeoGridLastErrorWFunction>("NeoGridLastErrorW")(), nullptr);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // the host's Qt application, with widgets
    FailureBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failurebox.moc"
