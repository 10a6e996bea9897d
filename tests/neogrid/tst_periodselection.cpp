// The generation period dialog on the demo data: the dates, the manual run
// it starts and a period given up.

#include "IntegrationScreensFixture.h"

// Drives the real period dialog and settings screen with key strokes and clicks, then checks what
// each step left behind: the recorded notices, the confirm flag, the files on disk and the history
// rows. The slots share the fixture's database, connection, notices and folder, so shared state is
// reset before each slot and each data row. Inside a slot the steps build on one another, as the
// dialog keeps its dates from one click to the next. Widgets are fetched by object name, so
// renaming one in the screens breaks these tests.
class PeriodSelectionTest : public IntegrationScreensFixture
{
    Q_OBJECT
public:
    PeriodSelectionTest()
        : IntegrationScreensFixture(QStringLiteral("tst_periodselection"))
    {
    }

private slots:
    void initTestCase() { setUpScreens(); }
    void cleanupTestCase() { tearDownScreens(); }
    void init() { resetScreens(); }

    void periodDialog()
    {
        const QString folder = m_dir.filePath("periodo");
        QVERIFY(QDir().mkpath(folder));
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = 3").arg(folder));
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.vCodigoEmpresa = 3;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.B_Sair->text(), QStringLiteral("&Gerar"));
        QCOMPARE(part<DateEditor>(dialog, "cxDateEditInicial")->value(), QDate::currentDate());
        QCOMPARE(part<DateEditor>(dialog, "cxDateEditFinal")->value(), QDate::currentDate());
        // A plain QDialog closes on Escape; pressed in a date field, the key must leave this one
        // open.
        QTest::keyClick(part<DateEditor>(dialog, "cxDateEditInicial"), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());

        // The initial date is still today, so the period is inverted by a single day, the smallest
        // case to refuse.
        part<DateEditor>(dialog, "cxDateEditFinal")->setValue(QDate::currentDate().addDays(-1));
        dialog.B_Sair->click();
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Atenção! Data Inicial não pode ser maior que a Data Final!"));
        QVERIFY(!dialog.v_confirmar);
        QVERIFY(dialog.isVisible());

        // Puts the final date back to today, so that the emptied initial date is the one thing
        // wrong at the next click.
        part<DateEditor>(dialog, "cxDateEditFinal")->todayButton()->click();
        part<DateEditor>(dialog, "cxDateEditInicial")->clearButton()->click(); // an emptied field is no period
        dialog.B_Sair->click();
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Informe a Data Inicial e a Data Final."));
        QVERIFY(!dialog.v_confirmar);

        // A date typed over the selected one, not yet confirmed, counts; Ctrl+F4 is "&Gerar"; No keeps the dialog open.
        const QDate firstOfMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // Ctrl+A makes the digits replace the old content, and they are typed without separators:
        // 1 March 2024 goes in as 01032024. Focus never leaves the field before Ctrl+F4, so the
        // dialog itself has to take up the pending text.
        DateEditor *initial = part<DateEditor>(dialog, "cxDateEditInicial");
        initial->setFocus();
        QTest::keyClick(initial, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(initial, firstOfMonth.toString(QStringLiteral("ddMMyyyy")));
        m_notices.clear();
        m_notices.answer(Notices::Answer::No);
        QTest::keyClick(initial, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Confirma a geração dos arquivos de %1 a %2 da empresa 03?")
                                                     .arg(firstOfMonth.toString(QStringLiteral("dd/MM/yyyy")),
                                                          QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        // The flag is true although the answer was No, so it cannot be read as proof that files
        // were generated.
        QVERIFY(dialog.v_confirmar);
        QVERIFY(dialog.isVisible());
        QCOMPARE(part<DateEditor>(dialog, "cxDateEditInicial")->value(), firstOfMonth);

        m_notices.clear();
        dialog.B_Sair->click(); // Yes: the run, its closing box, the dialog closes
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.v_confirmar);
        // The two notices are the question and the closing box.
        QCOMPARE(m_notices.shown().size(), 2);
        QCOMPARE(m_notices.shown().last().text, QStringLiteral("Arquivos gerados com suceso!"));
        // The file name carries the period's final date, not the initial one: 1 to 31 March 2024
        // would give 03_ACC_SELLOUT_20240331.txt.
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/03_ACC_SELLOUT_%1.txt").arg(day)));
        // A manual run has automatico = 0 and a successful one a null message; the initial date
        // shows that the typed day reached the run.
        QCOMPARE(value(QStringLiteral("select count(*) from telka_ven.historico_neogrid where codigo_empresa = 3 and automatico = 0"
                       " and data_inicial = '%1' and mensagem_integracao is null").arg(firstOfMonth.toString(Qt::ISODate))).toInt(),
                 1);
    }

    // The dialog opens with the focus in Data Inicial; a field emptied or
    // left holding no date is refused by name, never replaced by a date the
    // user did not choose, and nothing runs.
    void datesThatAreNoPeriodAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // after Ctrl+A; empty: Delete
        QTest::addColumn<QString>("refusal");
        QTest::newRow("initial emptied") << "cxDateEditInicial" << "" << "Informe a Data Inicial e a Data Final.";
        QTest::newRow("final emptied") << "cxDateEditFinal" << "" << "Informe a Data Inicial e a Data Final.";
        // Four digits fill day and month but no year; the refusal quotes them with the separator
        // the editor shows.
        QTest::newRow("initial incomplete") << "cxDateEditInicial" << "0112"
                                            << "A Data Inicial \"01/12\" não é uma data: informe-a como dd/mm/aaaa.";
        // Complete in length, but February has no day 31.
        QTest::newRow("final no such day") << "cxDateEditFinal" << "31022026"
                                           << "A Data Final \"31/02/2026\" não é uma data: informe-a como dd/mm/aaaa.";
    }

    void datesThatAreNoPeriodAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.vCodigoEmpresa = 3;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Must be checked before setFocus below, which would hide a wrong initial focus.
        QVERIFY(part<DateEditor>(dialog, "cxDateEditInicial")->hasFocus());
        DateEditor *editor = part<DateEditor>(dialog, qPrintable(field));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, typed);
        // Comparing against this count shows that no run was recorded, whatever rows were there
        // before.
        const int rowsBefore = value(QStringLiteral("select count(*) from telka_ven.historico_neogrid")).toInt();
        m_notices.clear();
        dialog.B_Sair->click();
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().text, refusal);
        QVERIFY(!dialog.v_confirmar);
        QVERIFY(dialog.isVisible());
        QVERIFY(editor->hasFocus());
        // An incomplete entry such as "0112" is no date, yet the editor must not report itself
        // empty.
        QCOMPARE(editor->isEmpty(), typed.isEmpty()); // left as the user made it
        QCOMPARE(value(QStringLiteral("select count(*) from telka_ven.historico_neogrid")).toInt(), rowsBefore);
    }

    // "Nova Exportação" runs on what the screen shows: a folder still being
    // typed when the button is clicked is written before the run.
    void manualRunTakesTheFolderBeingTyped()
    {
        const QString folder = m_dir.filePath("digitada");
        QVERIFY(QDir().mkpath(folder));
        // Set before the console opens, as the button's visibility is asserted under this setting.
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        consoleOn(3);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QVERIFY(!part<SpeedButton>(screen, "bAdicionaIntegração")->isHidden());
            typeInto(part<DbEdit>(screen, "DBEditCaminhoArquivo"), folder);
            // Registered before the click, because the click does not return until the modal
            // dialog is closed. The script accepts the preset dates, today to today.
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediPeriodoSelecionado>(
                [](TF_IntegracaoNeoGridReridediPeriodoSelecionado *dialog) { dialog->B_Sair->click(); });
            part<SpeedButton>(screen, "bAdicionaIntegração")->click(); // a tool button: the folder box keeps the focus
            QCOMPARE(m_notices.shown().last().text, QStringLiteral("Arquivos gerados com suceso!"));
        });
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/03_ACC_SELLOUT_%1.txt").arg(day)));
        // The highest id is the newest row, so earlier runs of the company do not matter.
        QCOMPARE(value("select caminho_arquivos from telka_ven.historico_neogrid where codigo_empresa = 3"
                       " order by id_historico_neogrid desc limit 1").toString(),
                 folder);
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 3").toString(), folder);
    }

    void cancelledPeriod()
    {
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Preset to true so that the check after the click proves that cancelling clears the flag;
        // a flag that was already false would pass unnoticed.
        dialog.v_confirmar = true;
        part<SpeedButton>(dialog, "b_cancelar")->click();
        QVERIFY(!dialog.v_confirmar);
        QVERIFY(!dialog.isVisible());
    }
};

// Widgets need the QApplication this macro creates. The moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(PeriodSelectionTest)
#include "tst_periodselection.moc"
