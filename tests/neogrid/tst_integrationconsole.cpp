// The integration console on the demo data: its list, its clock check, its
// modal calls, and how every screen fits its texts.

#include "IntegrationScreensFixture.h"

// Drives one shared console through the fixture, which supplies m_console, m_notices, m_connection
// and the helpers consoleOn(), withSettings(), part() and layoutFaults(). The modal tests share
// one pattern: a ModalScript is registered first, then the call that opens the window is made, and
// the results are compared once that call has returned.
class IntegrationConsoleTest : public IntegrationScreensFixture
{
    Q_OBJECT
public:
    IntegrationConsoleTest()
        : IntegrationScreensFixture(QStringLiteral("tst_integrationconsole"))
    {
    }

private slots:
    void initTestCase() { setUpScreens(); }
    void cleanupTestCase() { tearDownScreens(); }
    // Qt Test calls init() before each test function and also before each data row, so every
    // clockCheck row starts from the state resetScreens() leaves.
    void init() { resetScreens(); }

    void consoleListsEveryCompany()
    {
        consoleOn(1);
        TF_IntegracaoNeoGridReridedi &console = *m_console;
        QCOMPARE(console.windowTitle(), QStringLiteral("Console Integração NeoGrid - Reridedi"));
        QCOMPARE(console.btnAltera->text(), QStringLiteral("&Detalhes"));
        for (SpeedButton *hidden : {console.btnNovo, console.btnExclui, console.btnFiltro, console.btnImprime, console.btnPesquisa})
            QVERIFY(hidden->isHidden());
        QVERIFY(console.btnAltera->isEnabled());

        DbQuery &list = *console.MainTable;
        QCOMPARE(list.recordCount(), 5);
        // The flags separate what a save may write from what is only displayed: the code
        // identifies the row, the company name is written, and the two columns with an empty set
        // take no part in an update.
        QCOMPARE(list.fieldByName("CODIGO_EMPRESA").providerFlags(), pfInUpdate | pfInWhere | pfInKey);
        QCOMPARE(list.fieldByName("RAZAO_SOCIAL").providerFlags(), ProviderFlags(pfInUpdate));
        QCOMPARE(list.fieldByName("RAZAO_SOCIAL_FORNECEDOR").providerFlags(), ProviderFlags());
        QCOMPARE(list.fieldByName("DESCRICAO_EMPRESA").providerFlags(), ProviderFlags());
        QStringList descriptions;
        QStringList suppliers;
        for (list.first(); !list.eof(); list.next()) {
            descriptions << list.fieldByName("DESCRICAO_EMPRESA").asString();
            suppliers << list.fieldByName("RAZAO_SOCIAL_FORNECEDOR").asString();
        }
        // The code is shown as two digits behind a blank, so company 5 reads " 05"; 123 does not
        // fit in two digits and reads "###".
        QCOMPARE(descriptions.at(3), QStringLiteral("( 05) Empresa Sem Produtos Ltda"));
        QCOMPARE(descriptions.at(4), QStringLiteral("(###) Filial Cento e Vinte e Tres Ltda"));
        QCOMPARE(suppliers.at(2), QString()); // no supplier: listed with an empty name
        QAbstractItemModel *grid = part<DbTableView>(console, "cxGridDBTV")->model();
        QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ativo"));
        QCOMPARE(grid->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->index(3, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // NULL flag

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &console, Qt::Key_Escape);
        QVERIFY(console.isVisible()); // Esc leaves the console open

        // A double-click on a company opens its settings.
        QString opened;
        // Registered before the clicks, because the double click returns only after the settings
        // have closed; by then the script has filled `opened`.
        ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediDetalhe>([&](TF_IntegracaoNeoGridReridediDetalhe *screen) {
            opened = part<DbText>(*screen, "DBText2")->text();
            screen->B_Sair->click();
        });
        const QModelIndex second = grid->index(1, 1);
        const QPoint at = part<DbTableView>(console, "cxGridDBTV")->visualRect(second).center();
        QTest::mouseClick(part<DbTableView>(console, "cxGridDBTV")->viewport(), Qt::LeftButton, {}, at); // as a user's first click
        QTest::mouseDClick(part<DbTableView>(console, "cxGridDBTV")->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened, QStringLiteral("( 02) Comercial Sul Distribuicao Ltda"));
    }

    void clockCheck_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<int>("localMinusServer"); // seconds
        QTest::addColumn<bool>("shown");
        // The limit is 3 * 3600 = 10800 seconds and belongs to the accepted side: 10740 and 10800
        // open the console, 10860 does not, in both directions. The modeless row is 18000 seconds
        // apart and still opens.
        QTest::newRow("2:59 ahead") << true << (3 * 3600 - 60) << true;
        QTest::newRow("2:59 behind") << true << -(3 * 3600 - 60) << true;
        QTest::newRow("exactly 3 hours ahead") << true << 3 * 3600 << true;
        QTest::newRow("exactly 3 hours behind") << true << -3 * 3600 << true;
        QTest::newRow("3:01 ahead") << true << (3 * 3600 + 60) << false;
        QTest::newRow("3:01 behind") << true << -(3 * 3600 + 60) << false;
        QTest::newRow("modeless, 5 hours apart") << false << 5 * 3600 << true;
    }

    void clockCheck()
    {
        QFETCH(bool, modal);
        QFETCH(int, localMinusServer);
        QFETCH(bool, shown);
        // The local clock is derived from the server time handed in, so the difference is exactly
        // the row's value whatever the machine's own clock says.
        ConsoleLauncher::setLocalClock([localMinusServer](const QDateTime &server) { return server.addSecs(localMinusServer); });
        int consolesShown = 0;
        if (modal && shown) {
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridedi>([&](TF_IntegracaoNeoGridReridedi *console) {
                ++consolesShown;
                QCOMPARE(console->MainTable->recordCount(), 5);
                console->btnSair->click();
            });
        }
        ConsoleLauncher::show(*m_connection, DeploymentSettings::fromEnvironment(), modal, true);
        if (!modal) {
            QVERIFY(F_IntegracaoNeoGridReridedi && F_IntegracaoNeoGridReridedi->isVisible()); // returned at once, still open
            // A QPointer becomes null when its object is destroyed. The wait below keeps the event
            // loop running, which a deletion postponed by close() needs.
            QPointer<TF_IntegracaoNeoGridReridedi> modeless = F_IntegracaoNeoGridReridedi;
            consolesShown = 1;
            modeless->close();
            QTRY_VERIFY(!modeless); // freed when closed
        }
        QCOMPARE(consolesShown, shown ? 1 : 0);
        QCOMPARE(F_IntegracaoNeoGridReridedi, nullptr); // a modal console is freed before the call returns
        if (shown) {
            QVERIFY(m_notices.shown().isEmpty());
        } else {
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Warning);
            QCOMPARE(m_notices.shown().first().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        }
    }

    void twoModalCallsInARow()
    {
        // The pointers are only counted, never followed, since each console is gone when its call
        // returns. The addresses are not compared either: the second console may be given the
        // memory of the first.
        QList<TF_IntegracaoNeoGridReridedi *> consoles;
        for (int call = 0; call < 2; ++call) {
            ModalScript::whenShownAs<TF_IntegracaoNeoGridReridedi>([&](TF_IntegracaoNeoGridReridedi *console) {
                consoles << console;
                QCOMPARE(F_IntegracaoNeoGridReridedi, console);
                console->close();
            });
            ConsoleLauncher::show(*m_connection, DeploymentSettings::fromEnvironment(), true, true);
            QCOMPARE(F_IntegracaoNeoGridReridedi, nullptr);
        }
        QCOMPARE(consoles.size(), 2);
    }

    // Every screen at its size: no caption cut, no control over another, the
    // grids' columns in the window with whole titles and values.
    void screensFitTheirTexts()
    {
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        consoleOn(1);
        // A failing QVERIFY2 returns from this lambda and not from the test, so the windows after
        // it are still measured.
        auto noFaults = [](QWidget *window) {
            const QStringList faults = layoutFaults(window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        };
        noFaults(m_console.get());
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            noFaults(&screen);
            // Controls on a page that is not selected count as hidden and would go unmeasured, so
            // the second page is brought forward and the screen measured again.
            part<QTabWidget>(screen, "PageControl1")->setCurrentWidget(part<QWidget>(screen, "TabSheet2"));
            noFaults(&screen);
        });
        TF_IntegracaoNeoGridReridediPeriodoSelecionado dialog(*m_connection);
        dialog.show();
        // Sizes are read only once the window is exposed, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        noFaults(&dialog);
    }
};

QTEST_MAIN(IntegrationConsoleTest)
#include "tst_integrationconsole.moc"
