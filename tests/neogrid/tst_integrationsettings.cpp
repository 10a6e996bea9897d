// The integration settings screen on the demo data, driven as a user would:
// the company row, the supplier check, the products, the history, the
// folder picker and the permission flags.

#include "IntegrationScreensFixture.h"

class IntegrationSettingsTest : public IntegrationScreensFixture
{
    Q_OBJECT
public:
    IntegrationSettingsTest()
        : IntegrationScreensFixture(QStringLiteral("tst_integrationsettings"))
    {
    }

private slots:
    void initTestCase() { setUpScreens(); }
    void cleanupTestCase() { tearDownScreens(); }
    void init() { resetScreens(); }

    void savingTheCompanyRow()
    {
        consoleOn(3);
        const QString folder = m_dir.filePath("tres");
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(screen.windowTitle(), QStringLiteral("Console Integração NeoGrid - Reridedi - Detalhes"));
            QCOMPARE(part<QTabWidget>(screen, "PageControl1")->currentWidget(), part<QWidget>(screen, "tbProdutos"));
            QVERIFY(screen.B_Novo->isHidden());
            QVERIFY(part<SpeedButton>(screen, "bAdicionaIntegração")->isHidden());
            QCOMPARE(m_console->MainTable->state(), DbQuery::State::Edit);
            typeInto(part<DbEdit>(screen, "DBEditCaminhoArquivo"), folder);
            typeInto(part<DbEdit>(screen, "DBEditFornecedor"), QStringLiteral("10"));
            part<DbCheckBox>(screen, "DBCheckBox1")->setFocus(); // leaving the field looks the supplier up
            QCOMPARE(part<DbText>(screen, "DBText1")->text(), QStringLiteral("Reridedi Industria S.A."));
            part<DbCheckBox>(screen, "DBCheckBox1")->click(); // 1 -> 0
            QTest::keyClick(&screen, Qt::Key_Escape);
            QVERIFY(screen.isVisible()); // Esc throws nothing away
            screen.B_Grava->click();
            QVERIFY(!screen.isVisible());
        });
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 3").toString(), folder);
        QCOMPARE(value("select integracao_neogrid_fornec from telka_fis.empresa where codigo_empresa = 3").toInt(), 10);
        QCOMPARE(value("select utiliza_integracao_neogrid from telka_fis.empresa where codigo_empresa = 3").toInt(), 0);
        DbQuery &list = *m_console->MainTable;
        QCOMPARE(list.recNo(), 0); // the list is read anew, the first company current
        QVERIFY(!list.updatesPending());
    }

    // "&Sair" keeps the company row as it was, but the product changes made meanwhile stay.
    void leavingWithoutSaving()
    {
        consoleOn(1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            typeInto(part<DbEdit>(screen, "DBEditCaminhoArquivo"), QStringLiteral("/nao/gravar"));
            QAbstractItemModel *products = part<DbTableView>(screen, "cxGridDBTV")->model();
            QCOMPARE(products->rowCount(), 3);
            int row = 0;
            while (products->index(row, 0).data().toString() != QLatin1String("CA-R13"))
                ++row;
            QCOMPARE(products->index(row, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            QVERIFY(products->setData(products->index(row, 2), Qt::Checked, Qt::CheckStateRole)); // a click posts at once
            QTest::keyClick(part<DbEdit>(screen, "DBEditCaminhoArquivo"), Qt::Key_S, Qt::ControlModifier); // Ctrl+S does nothing here
            QVERIFY(screen.isVisible());
            screen.B_Sair->click();
            QVERIFY(!screen.isVisible());
        });
        QVERIFY(m_notices.shown().isEmpty()); // no question on leaving
        QVERIFY(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1").isNull());
        QCOMPARE(value("select integracao_ativa from telka_ven.produto_neogrid where id_produto_neogrid = 3").toInt(), 1);
        QVERIFY(!m_console->MainTable->isEditing());
    }

    void supplierCheck()
    {
        consoleOn(2);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            DbQuery &row = *m_console->MainTable;
            auto leaveWith = [&](const QString &code) {
                m_notices.clear();
                typeInto(part<DbEdit>(screen, "DBEditFornecedor"), code);
                part<DbEdit>(screen, "DBEditCaminhoArquivo")->setFocus();
            };
            leaveWith(QStringLiteral("99")); // no such supplier: the name goes, no message
            QCOMPARE(part<DbText>(screen, "DBText1")->text(), QString());
            QVERIFY(m_notices.shown().isEmpty());

            leaveWith(QStringLiteral("11")); // inactive entity
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Error);
            QCOMPARE(m_notices.shown().first().text, kInactive);
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_FORNEC").asString(), QStringLiteral("11")); // the code stays

            leaveWith(QStringLiteral("12")); // no entity id: not a number
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().text,
                     QStringLiteral("O fornecedor 12 não tem entidade cadastrada: escolha outro fornecedor ou complete o cadastro dele."));

            // Chosen in the search dialog: the code and the name.
            m_notices.clear();
            m_search->script = [](ScriptedSearch &search) {
                QCOMPARE(search.ComboBox1->currentText(), QStringLiteral("Razão Social"));
                search.choose(QStringLiteral("10"));
            };
            part<SpeedButton>(screen, "bFornecedor")->click();
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_FORNEC").asString(), QStringLiteral("10"));
            QCOMPARE(part<DbText>(screen, "DBText1")->text(), QStringLiteral("Reridedi Industria S.A."));
            QCOMPARE(m_search->offered, (QStringList{"10", "11", "12"}));

            // A save started in the field runs the check again and stops there.
            typeInto(part<DbEdit>(screen, "DBEditFornecedor"), QStringLiteral("11"));
            m_notices.clear();
            screen.B_Grava->click();
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().text, kInactive);
            QVERIFY(screen.isVisible());
        });
        QCOMPARE(value("select integracao_neogrid_fornec from telka_fis.empresa where codigo_empresa = 2").toInt(), 10); // unsaved
    }

    void enablingAndDisablingProducts()
    {
        consoleOn(1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            m_search->script = [](ScriptedSearch &search) { search.choose(QStringLiteral("CA-R14")); };
            part<SpeedButton>(screen, "B_Adiciona")->click();
            // Neither an enabled product nor one whose material is blocked is on offer.
            QCOMPARE(m_search->offered, QStringList{"CA-R14"});
            QCOMPARE(part<DbQuery>(screen, "Q_Produtos")->recordCount(), 4);
            QCOMPARE(value("select count(*) from telka_ven.produto_neogrid where codigo_empresa = 1 and sequencial_produto = 4"
                           " and integracao_ativa = 1 and id_produto_neogrid > 6").toInt(),
                     1);

            m_search->script = [](ScriptedSearch &search) { search.B_Cancela->click(); };
            part<SpeedButton>(screen, "B_Adiciona")->click();
            QCOMPARE(m_search->offered, QStringList()); // enabled now: no longer offered

            part<DbQuery>(screen, "Q_Produtos")->first();
            while (part<DbQuery>(screen, "Q_Produtos")->fieldByName("CODIGO_PRODUTO").asString() != QLatin1String("CA-R14"))
                part<DbQuery>(screen, "Q_Produtos")->next();
            m_notices.clear();
            m_notices.answer(Notices::Answer::No);
            part<SpeedButton>(screen, "B_Exclui")->click();
            QCOMPARE(m_notices.shown().first().text, QStringLiteral("Deseja excluir registro?"));
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Warning);
            QCOMPARE(part<DbQuery>(screen, "Q_Produtos")->recordCount(), 4);
            part<SpeedButton>(screen, "B_Exclui")->click(); // Yes
            QCOMPARE(part<DbQuery>(screen, "Q_Produtos")->recordCount(), 3);
            QVERIFY(!part<DbQuery>(screen, "Q_Produtos")->updatesPending());
        });
        QCOMPARE(value("select count(*) from telka_ven.produto_neogrid where codigo_empresa = 1 and sequencial_produto = 4").toInt(), 0);

        consoleOn(5); // no products: "Exclui o Produto" asks nothing
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            m_notices.clear();
            part<SpeedButton>(screen, "B_Exclui")->click();
            QVERIFY(m_notices.shown().isEmpty());
        });
    }

    // The settings cannot open their lists (the history's privilege revoked
    // here; a lock held elsewhere does the same): the screen does not stay
    // open without them; it is released and the console's list read again,
    // and only then is the error shown.
    void settingsThatCannotOpenTheirListsClose()
    {
        consoleOn(123);
        m_db->adminExec("revoke select on telka_ven.historico_neogrid from telka_user");
        const auto regrant = qScopeGuard([this] { m_db->adminExec("grant select on telka_ven.historico_neogrid to telka_user"); });
        struct WatchingNotices : ScriptedNotices
        {
            std::function<void()> onShow;
            Answer show(Kind kind, const QString &text, Buttons buttons) override
            {
                if (onShow)
                    onShow();
                return ScriptedNotices::show(kind, text, buttons);
            }
        } notices;
        bool openAtTheBox = false;
        int currentAtTheBox = -1;
        notices.onShow = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                openAtTheBox = openAtTheBox || (qobject_cast<TF_IntegracaoNeoGridReridediDetalhe *>(w) && w->isVisible());
            currentAtTheBox = m_console->MainTable->fieldByName("CODIGO_EMPRESA").asInteger();
        };
        ScreenSupport::setNotices(&notices);
        const auto restore = qScopeGuard([this] { ScreenSupport::setNotices(&m_notices); });
        // A screen that stayed open over its error would hold the click for ever: closed after a while.
        bool stayedOpen = false;
        QTimer::singleShot(3000, this, [&stayedOpen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *screen = qobject_cast<TF_IntegracaoNeoGridReridediDetalhe *>(w); screen && screen->isVisible()) {
                    stayedOpen = true;
                    screen->reject();
                }
            }
        });
        m_console->btnAltera->click();
        QVERIFY(!stayedOpen);
        QCOMPARE(notices.shown().size(), 1);
        QCOMPARE(notices.shown().first().kind, Notices::Kind::Error);
        QVERIFY2(notices.shown().first().text.startsWith(QStringLiteral("Não foi possível abrir o histórico de execuções: "))
                     && notices.shown().first().text.contains(QStringLiteral("historico_neogrid")),
                 qPrintable(notices.shown().first().text));
        QVERIFY(!openAtTheBox);
        QCOMPARE(currentAtTheBox, value("select min(codigo_empresa) from telka_fis.empresa").toInt()); // the list read again
    }

    void historyNewestFirstWithLabels()
    {
        m_db->adminExec("insert into telka_ven.historico_neogrid values"
                        " (901, '2026-01-01 08:00:00', 123, '2025-12-01', '2025-12-31', 1, '/srv/a', null),"
                        " (902, '2026-01-02 08:00:00', 123, '2025-12-01', '2025-12-31', 0, '/srv/a', 'Erro: disco cheio'),"
                        " (903, '2026-01-03 08:00:00', 123, '2026-01-01', '2026-01-02', null, '/srv/a', null)");
        consoleOn(123);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QAbstractItemModel *history = part<DbTableView>(screen, "cxGridDBTableView1")->model();
            QCOMPARE(history->rowCount(), 3);
            auto cell = [history](int row, int column) { return history->index(row, column).data().toString(); };
            QCOMPARE(cell(0, 0), QStringLiteral("03/01/2026 08:00:00"));
            QCOMPARE(cell(0, 1), QStringLiteral("Manual"));
            QCOMPARE(cell(0, 2), QStringLiteral("01/01/2026"));
            QCOMPARE(cell(0, 5), QStringLiteral("Ok"));
            QCOMPARE(cell(1, 1), QStringLiteral("Manual"));
            QCOMPARE(cell(1, 5), QStringLiteral("Erro"));
            QCOMPARE(cell(1, 6), QStringLiteral("Erro: disco cheio"));
            QCOMPARE(cell(2, 1), QStringLiteral("Automático"));
            QCOMPARE(cell(2, 5), QStringLiteral("Ok"));
        });
    }

    void folderPicker()
    {
        consoleOn(5);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            DbQuery &row = *m_console->MainTable;
            m_folders.startFolders.clear();
            m_folders.answer = std::nullopt;
            part<SpeedButton>(screen, "bCaminho")->click(); // empty field: the host application's folder; cancelled
            QVERIFY(row.fieldByName("INTEGRACAO_NEOGRID_CAMINHO").isNull());
            m_folders.answer = m_dir.filePath("cinco");
            typeInto(part<DbEdit>(screen, "DBEditCaminhoArquivo"), QStringLiteral("  /srv/neogrid  "));
            part<SpeedButton>(screen, "bCaminho")->click();
            QCOMPARE(m_folders.startFolders,
                     (QStringList{QCoreApplication::applicationDirPath() + QLatin1Char('/'), QStringLiteral("/srv/neogrid")}));
            QCOMPARE(row.fieldByName("INTEGRACAO_NEOGRID_CAMINHO").asString(), m_dir.filePath("cinco"));
            QCOMPARE(part<DbEdit>(screen, "DBEditCaminhoArquivo")->text(), m_dir.filePath("cinco"));
            row.cancel();
            part<SpeedButton>(screen, "bCaminho")->click(); // not editing: nothing happens
            QCOMPARE(m_folders.startFolders.size(), 2);
        });
    }

    // The folder dialog accepts a folder that does not exist yet and creates it after asking.
    void folderDialogCreatesAMissingFolder()
    {
        const QString missing = m_dir.filePath("nova/pasta");
        FolderDialog dialog(nullptr, m_dir.path());
        dialog.selectFile(missing);
        m_notices.answer(Notices::Answer::No);
        dialog.accept();
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(dialog.result(), 0);
        dialog.accept(); // Yes
        QVERIFY(QFileInfo(missing).isDir());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_notices.shown().size(), 2);

        FolderDialog refused(nullptr, m_dir.path());
        refused.selectFile(QStringLiteral("/proc/neogrid"));
        m_notices.clear();
        refused.accept(); // Yes, but it cannot be created
        QCOMPARE(m_notices.shown().size(), 2);
        QCOMPARE(m_notices.shown().last().kind, Notices::Kind::Error);
        QCOMPARE(refused.result(), 0);
    }

    // A folder that does not exist yet, given as the start or typed, is
    // kept whole and may be chosen: "Escolher" stays enabled for it.
    void folderDialogKeepsAMissingFolderWhole()
    {
        const QString missing = m_dir.filePath(QStringLiteral("São Paulo/exportação"));
        FolderDialog dialog(nullptr, missing);
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(name && buttons);
        QPushButton *choose = buttons->button(QDialogButtonBox::Open);
        QCOMPARE(QFileInfo(dialog.directory().absolutePath()), QFileInfo(m_dir.path()));
        QCOMPARE(name->text(), QDir::toNativeSeparators(missing));
        QVERIFY(choose->isEnabled());
        QCOMPARE(dialog.selectedFiles().value(0), missing);

        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("digitada"));
        QCOMPARE(name->text(), QStringLiteral("digitada"));
        QVERIFY(choose->isEnabled());
        QCOMPARE(dialog.selectedFiles().value(0), m_dir.filePath(QStringLiteral("digitada")));
        m_notices.clear();
        m_notices.answer(Notices::Answer::Yes);
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(m_notices.shown().size(), 1);
        QVERIFY(m_notices.shown().first().text.contains(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("digitada")))));
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("digitada"))).isDir());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        name->clear(); // nothing typed: the folder the dialog shows
        QVERIFY(choose->isEnabled());
    }

    // The folder dialog in Portuguese (Qt's catalogue and the texts it lacks),
    // its columns' titles whole.
    void folderDialogTexts()
    {
#ifdef NEOGRID_QT_TRANSLATIONS_DIR
        QVERIFY(QtTexts::install(QStringLiteral(NEOGRID_QT_TRANSLATIONS_DIR))); // the catalogue the package carries
#else
        QVERIFY(QtTexts::install(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
#endif
        // The "Tipo" of a folder, as the system's own file manager says it.
#ifdef Q_OS_WIN
        QCOMPARE(QFileIconProvider().type(QFileInfo(m_dir.path())), QStringLiteral("Pasta de arquivos"));
#else
        QCOMPARE(QFileIconProvider().type(QFileInfo(m_dir.path())), QStringLiteral("Pasta"));
#endif
        FolderDialog dialog(nullptr, m_dir.path()); // not shown: Qt's file model reads /proc/kmsg as root, and blocks
        auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details);
        QHeaderView *header = details->header();
        QCOMPARE(header->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Data de modificação"));
        for (int column = 1; column < header->count(); ++column)
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(QString::number(column)));
    }

    // The permission flags decide before the user types: a user who may not
    // update sees the settings read-only, cannot save, toggle a product or
    // run; the insert and delete flags govern adding and removing products.
    void permissionFlagsLockTheScreenBeforeEditing()
    {
        const EnvOverride manualRun("NEOGRID_MANUAL_RUN", "1");
        const auto restore = qScopeGuard([this] { m_db->adminExec(QStringLiteral("delete from telka.usuario_permissao")); });
        const QVariant folderBefore = value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1");
        auto stateOf = [](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            const QModelIndex active = part<DbTableView>(screen, "cxGridDBTV")->model()->index(0, 2);
            return QList<bool>{!part<DbEdit>(screen, "DBEditCaminhoArquivo")->isReadOnly(), !part<DbEdit>(screen, "DBEditFornecedor")->isReadOnly(),
                               part<DbCheckBox>(screen, "DBCheckBox1")->isEnabled(), part<SpeedButton>(screen, "bCaminho")->isEnabled(), part<SpeedButton>(screen, "bFornecedor")->isEnabled(),
                               screen.B_Grava->isEnabled(), part<SpeedButton>(screen, "bAdicionaIntegração")->isEnabled(),
                               bool(part<DbTableView>(screen, "cxGridDBTV")->model()->flags(active) & Qt::ItemIsUserCheckable),
                               part<SpeedButton>(screen, "B_Adiciona")->isEnabled(), part<SpeedButton>(screen, "B_Exclui")->isEnabled()};
        };
        const QList<bool> everything(10, true);

        m_db->setUserPermissions(0, 1, 0);
        consoleOn(1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(stateOf(screen), QList<bool>({false, false, false, false, false, false, false, false, true, true}));
            part<DbEdit>(screen, "DBEditCaminhoArquivo")->setFocus();
            QTest::keyClicks(part<DbEdit>(screen, "DBEditCaminhoArquivo"), QStringLiteral("/proibido"));
            QVERIFY(!part<DbEdit>(screen, "DBEditCaminhoArquivo")->text().contains(QLatin1String("/proibido")));
            const QModelIndex active = part<DbTableView>(screen, "cxGridDBTV")->model()->index(0, 2);
            QVERIFY(!part<DbTableView>(screen, "cxGridDBTV")->model()->setData(active, Qt::Checked, Qt::CheckStateRole));
            // Read-only looks read-only, and says why.
            const QString why = QStringLiteral("Seu usuário não tem permissão para alterar.");
            for (const char *name : {"DBEditCaminhoArquivo", "DBEditFornecedor"}) {
                DbEdit *edit = part<DbEdit>(screen, name);
                QCOMPARE(edit->palette().color(QPalette::Base), QApplication::palette(edit).color(QPalette::Window));
                QCOMPARE(edit->toolTip(), why);
            }
            QCOMPARE(part<DbTableView>(screen, "cxGridDBTV")->toolTip(), why);
        });
        QCOMPARE(value("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1"), folderBefore);
        QVERIFY(m_notices.shown().isEmpty()); // nothing refused late

        m_db->setUserPermissions(1, 0, 1);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(stateOf(screen), QList<bool>({true, true, true, true, true, true, true, true, false, false}));
        });

        m_db->setUserPermissions(0, 0, 0);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            QCOMPARE(stateOf(screen), everything);
            DbEdit *folder = part<DbEdit>(screen, "DBEditCaminhoArquivo");
            QCOMPARE(folder->palette().color(QPalette::Base), QApplication::palette(folder).color(QPalette::Base));
            QVERIFY(folder->toolTip().isEmpty());
        });
    }

    // A run's message is read whole: as written (a "<" is no markup), its
    // start in the column, all of it in the tool tip and, on a double click,
    // in a box.
    void historyMessagesReadWhole()
    {
        const QString written = QStringLiteral("Erro: valor <nulo> em a<b; ") + QString(300, QLatin1Char('x')) + QStringLiteral(" fim");
        m_db->adminExec(QStringLiteral("insert into telka_ven.historico_neogrid (id_historico_neogrid, data_integracao, codigo_empresa,"
                                       " automatico, caminho_arquivos, mensagem_integracao) values"
                                       " (9001, now(), 5, 1, '/x', '%1')").arg(written));
        const auto remove = qScopeGuard([this] { m_db->adminExec(QStringLiteral("delete from telka_ven.historico_neogrid where id_historico_neogrid = 9001")); });
        consoleOn(5);
        withSettings([&](TF_IntegracaoNeoGridReridediDetalhe &screen) {
            part<QTabWidget>(screen, "PageControl1")->setCurrentWidget(part<QWidget>(screen, "TabSheet2"));
            QTableView *history = part<DbTableView>(screen, "cxGridDBTableView1");
            const QModelIndex message = history->model()->index(0, 6);
            QCOMPARE(message.data().toString(), written);
            QCOMPARE(message.data(Qt::ToolTipRole).toString(), written);
            QVERIFY(!history->itemDelegateForColumn(6)); // the grid's own plain delegate
            QCOMPARE(history->textElideMode(), Qt::ElideRight); // "Erro: valor…", never cut in the middle

            m_notices.clear();
            const QModelIndex firstCell = history->model()->index(0, 0);
            QTRY_VERIFY(history->isVisible() && !history->visualRect(firstCell).isEmpty()); // laid out on its tab
            // A user's double click: a click, then the second press Qt reports as the double click.
            const QPoint onIt = history->visualRect(firstCell).center();
            QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, onIt);
            QTest::mouseDClick(history->viewport(), Qt::LeftButton, {}, onIt);
            QCOMPARE(m_notices.shown().size(), 1);
            QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Information);
            QCOMPARE(m_notices.shown().first().text, written);
        });
    }
};

QTEST_MAIN(IntegrationSettingsTest)
#include "tst_integrationsettings.moc"
