// End to end, as the ERP uses the module: the built library loaded into this
// process, connected through DBSyncXE, the console opened through its export
// and driven as a user would (a company's folder, supplier, products and
// active flag, a manual run from "Nova Exportação"), then the database and
// the files checked. Only the library's exports and Qt's own widget classes
// are used: the module's classes stay inside it.

#include "AnsiCodePage.h"
#include "DatabaseTestCase.h"
#include "DemoData.h"
#include "ModalScript.h"
#include "ModuleLibrary.h"
#include "neogrid_module.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QLibrary>

namespace {

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s", qPrintable(window->objectName()), name);
    return found;
}

QModelIndex rowWith(QTableView *view, int column, const QString &text)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, column);
        if (index.data().toString() == text)
            return index;
    }
    qFatal("no row %s", qPrintable(text));
}

void select(QTableView *view, const QModelIndex &index)
{
    view->setFocus();
    view->setCurrentIndex(index);
}

QAbstractButton *buttonCaptioned(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

// The next message box of the module with a button captioned `caption`,
// answered with it; its text is kept. Only such a box: another script
// waiting for a box at the same time must not have its box taken.
void answerBox(const QString &caption, QString *text = nullptr)
{
    const auto hasButton = [caption](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && buttonCaptioned(box, caption);
    };
    ModalScript::whenShown(hasButton, [caption, text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (text)
            *text = box->text();
        // Titled with the console's caption, never the program's file name.
        if (box->windowTitle() != QStringLiteral("Console Integração NeoGrid - Reridedi"))
            qFatal("the message box \"%s\" is titled \"%s\"", qPrintable(box->text()), qPrintable(box->windowTitle()));
        buttonCaptioned(box, caption)->click();
    });
}

} // namespace

class ConsoleEndToEndTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    ConsoleEndToEndTest()
        : DatabaseTestCase(QStringLiteral("tst_consoleendtoend"))
    {
    }

private:
    QTemporaryDir m_dir;
    QLibrary m_library{QStringLiteral(NEOGRID_MODULE_PATH)};

    template <typename F>
    F function(const char *name)
    {
        return moduleExport<F>(m_library, name);
    }

    QVariant value(const QString &sql) const { return m_db->adminValue(sql); }

    // The message as the module has it (UTF-16): the narrow one is in the host's code page on Windows.
    QString exactLastError()
    {
        const NeoGridWideChar *wide = function<NeoGridLastErrorWFunction>("NeoGridLastErrorW")();
        return wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)) : QString();
    }

private slots:
    void initTestCase()
    {
        DemoData::load(*m_db);
        qputenv("NEOGRID_DRIVER", "QPSQL");
        qputenv("NEOGRID_MANUAL_RUN", "1"); // "Nova Exportação" shown, as such an installation has it
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    }

    void aUserEditsACompanyAndRunsItsFiles()
    {
        const QString block = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                                  .arg(m_db->uri(), TestDatabase::requiredEnv("NEOGRID_TEST_USER"),
                                       TestDatabase::requiredEnv("NEOGRID_PASSWORD"));
        function<DBSyncXEFunction>("DBSyncXE")(0, 0, AnsiCodePage::encode(block).constData());
        QCOMPARE(function<NeoGridLastErrorFunction>("NeoGridLastError")(), nullptr);

        const QString folder = m_dir.filePath("empresa3");
        QVERIFY(QDir().mkpath(folder));
        QString confirmation;
        QString closing;
        QString supplierName;
        int historyRows = -1;
        QString historyKind;
        bool consoleShown = false;
        QStringList whileOpen;

        ModalScript::whenShown(ModalScript::named("F_IntegracaoNeoGridReridedi"), [&](QWidget *console) {
            consoleShown = true;
            // The host calls in from a timer of its own while the modal console runs: refused, nothing freed.
            function<LibExitFunction>("LibExit")();
            whileOpen << exactLastError();
            function<SetEmpresaFunction>("SetEmpresa")(2);
            whileOpen << exactLastError();
            QVERIFY(console->isVisible());
            auto *companies = child<QTableView>(console, "cxGridDBTV");
            QCOMPARE(companies->model()->rowCount(), 5);
            select(companies, rowWith(companies, 0, QStringLiteral("3")));

            ModalScript::whenShown(ModalScript::named("F_IntegracaoNeoGridReridediDetalhe"), [&](QWidget *settings) {
                auto *path = child<QLineEdit>(settings, "DBEditCaminhoArquivo");
                path->setFocus();
                QTest::keyClicks(path, folder);
                auto *supplier = child<QLineEdit>(settings, "DBEditFornecedor");
                supplier->setFocus();
                QTest::keyClicks(supplier, QStringLiteral("10"));
                path->setFocus(); // leaving the field looks the supplier up
                for (QLabel *label : settings->findChildren<QLabel *>()) {
                    if (label->text() == QLatin1String("Reridedi Industria S.A."))
                        supplierName = label->text();
                }
                child<QCheckBox>(settings, "DBCheckBox1")->click(); // flag 1 -> 0

                // Enable a product through the search dialog, disable the one the company had.
                auto *products = child<QTableView>(settings, "cxGridDBTV");
                ModalScript::whenShown(ModalScript::named("F_PesquisaGlobalXE"), [](QWidget *search) {
                    auto *grid = child<QTableView>(search, "DBGrid1");
                    select(grid, rowWith(grid, 0, QStringLiteral("CA-R14")));
                    child<QToolButton>(search, "B_OK")->click();
                });
                child<QToolButton>(settings, "B_Adiciona")->click();
                QCOMPARE(products->model()->rowCount(), 2);
                select(products, rowWith(products, 0, QStringLiteral("CA-R13")));
                answerBox(QStringLiteral("&Sim"));
                child<QToolButton>(settings, "B_Exclui")->click();
                QCOMPARE(products->model()->rowCount(), 1);

                // "Nova Exportação": saves the row, then the period dialog runs today's files.
                ModalScript::whenShown(ModalScript::named("F_IntegracaoNeoGridReridediPeriodoSelecionado"), [&](QWidget *period) {
                    answerBox(QStringLiteral("&Sim"), &confirmation);
                    // The outcome's box (OK only), never the confirmation the other script answers.
                    const auto outcomeBox = [](QWidget *w) {
                        auto *box = qobject_cast<QMessageBox *>(w);
                        return box && box->button(QMessageBox::Ok) && !box->button(QMessageBox::Yes);
                    };
                    ModalScript::whenShown(outcomeBox, [&closing](QWidget *w) {
                        auto *box = qobject_cast<QMessageBox *>(w);
                        closing = box->text();
                        box->button(QMessageBox::Ok)->click();
                    });
                    child<QToolButton>(period, "B_Sair")->click(); // "&Gerar"
                });
                child<QTabWidget>(settings, "PageControl1")->setCurrentIndex(1); // "Histórico"
                auto *newRun = settings->findChild<QToolButton *>(QStringLiteral("bAdicionaIntegração"));
                QVERIFY(newRun && newRun->isVisible());
                newRun->click();
                auto *history = child<QTableView>(settings, "cxGridDBTableView1");
                historyRows = history->model()->rowCount();
                historyKind = history->model()->index(0, 1).data().toString();

                child<QToolButton>(settings, "B_Grava")->click();
            });
            const QPoint at = companies->visualRect(companies->currentIndex()).center();
            QTest::mouseClick(companies->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(companies->viewport(), Qt::LeftButton, {}, at); // opens the company's settings
            child<QToolButton>(console, "btnSair")->click();
        });
        function<ExFIntegracaoNeoGridReridediFunction>("Ex_F_IntegracaoNeoGridReridedi")(0, true);
        QCOMPARE(function<NeoGridLastErrorFunction>("NeoGridLastError")(), nullptr);

        QVERIFY(consoleShown);
        const QString busy = QStringLiteral("O módulo está ocupado: o Console Integração NeoGrid - Reridedi está aberto. Feche o console antes de chamar %1.");
        QCOMPARE(whileOpen, QStringList({busy.arg(QStringLiteral("LibExit")), busy.arg(QStringLiteral("SetEmpresa"))}));
        QCOMPARE(supplierName, QStringLiteral("Reridedi Industria S.A."));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(confirmation, QStringLiteral("Confirma a geração dos arquivos de %1 a %1 da empresa 03?").arg(today));
        QCOMPARE(closing, QStringLiteral("Arquivos gerados com suceso!"));
        QCOMPARE(historyRows, 1);
        QCOMPARE(historyKind, QStringLiteral("Manual"));

        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 3").toString(), folder);
        QCOMPARE(value("select integracao_neogrid_fornec from telka_fis.empresa where codigo_empresa = 3").toInt(), 10);
        QCOMPARE(value("select utiliza_integracao_neogrid from telka_fis.empresa where codigo_empresa = 3").toInt(), 0);
        QCOMPARE(value("select string_agg(sequencial_produto::text, ',') from telka_ven.produto_neogrid where codigo_empresa = 3")
                     .toString(),
                 QStringLiteral("4"));
        QCOMPARE(value("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 3 and automatico = 0"
                       " and mensagem_integracao is null and caminho_arquivos = '" + folder + "'")
                     .toInt(),
                 1);
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/03_ACC_%1_%2.txt").arg(QLatin1String(kind), day)), kind);
        // The product written into the run's files is the one enabled on the screen.
        QFile products(folder + QStringLiteral("/03_ACC_CADPROD_%1.txt").arg(day));
        QVERIFY(products.open(QIODevice::ReadOnly));
        QVERIFY(products.readAll().contains("CA-R14"));

        // As a host that runs no event loop of its own: exit and unload at once.
        // Nothing of the module may stay behind in this process's Qt application.
        function<LibExitFunction>("LibExit")();
        QCOMPARE(function<NeoGridLastErrorFunction>("NeoGridLastError")(), nullptr);
        m_library.unload();
    }
};

QTEST_MAIN(ConsoleEndToEndTest)
#include "tst_consoleendtoend.moc"
