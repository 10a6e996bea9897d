// The generation run on the sell-out fixture: byte-exact files, the history
// rows, the closing message, and what a failure leaves behind.

#include "DatabaseTestCase.h"
#include "DbError.h"
#include "DbQuery.h"
#include "ExportFile.h"
#include "IntegracaoNeoGridDataModule.h"
#include "ScriptedNotices.h"
#include "SellOutFixture.h"

#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SellOutFixture;

class SellOutFilesTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    SellOutFilesTest()
        : DatabaseTestCase(QStringLiteral("tst_selloutfiles"))
    {
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedNotices m_notices;
    const QDate m_from{2024, 3, 1};
    const QDate m_to{2024, 3, 31};

    QString folder(int company) const { return m_dir->filePath(QString::number(company)); }

    void setFolder(int company, const QString &path)
    {
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = '%1' where codigo_empresa = %2")
                            .arg(path)
                            .arg(company));
    }

    // A run as the period dialog (manual: its closing message shown) or the tool makes it.
    QVector<CompanyOutcome> run(int company, bool automatic, int jobs = 1, RunObserver *observer = nullptr)
    {
        TF_IntegracaoNeoGridDataModule module(*m_connection);
        module.setJobs(jobs);
        module.setObserver(observer);
        const QVector<CompanyOutcome> outcomes = module.gerar_arquivos(company, m_from, m_to, automatic);
        if (!automatic)
            TF_IntegracaoNeoGridDataModule::showClosingMessage(outcomes, m_notices);
        return outcomes;
    }

    // Every company of the run, sequential (jobs 1) or in parallel.
    QVector<CompanyOutcome> runAll(int jobs) { return run(0, true, jobs); }

    // Company 12, whose files share the prefix "12" with company 123's, with
    // its folder at `path`; removed when the returned guard goes.
    [[nodiscard]] auto withCompanyTwelve(const QString &path)
    {
        m_db->adminExec(QStringLiteral(
            "insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, utiliza_integracao_neogrid, integracao_neogrid_caminho,"
            " integracao_neogrid_fornec) values (12, '12.000.000/0001-12', 'Empresa Doze', 1, '%1', 10);"
            "insert into telka_ven.produto_neogrid values (6, 12, 3, 1);").arg(path));
        return qScopeGuard([this] {
            m_db->adminExec(QStringLiteral("delete from telka_ven.produto_neogrid where codigo_empresa = 12;"
                                           "delete from telka_fis.empresa where codigo_empresa = 12;"));
        });
    }

    // Kills the run's main session when company `company` (0: the first one)
    // starts, waits until it is gone, then runs `then`.
    struct SessionKiller : RunObserver
    {
        const TestDatabase *db = nullptr;
        int pid = 0;
        int company = 0;
        std::function<void()> then;
        bool done = false;
        void companyStarted(int started, const QString &) override
        {
            if (done || (company != 0 && started != company))
                return;
            done = true;
            db->adminExec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
            while (db->adminValue(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)).toInt() > 0)
                QThread::msleep(10);
            if (then)
                then();
        }
    };

    SessionKiller mainSessionKiller(int company = 0)
    {
        DbQuery pidQuery(m_connection.get());
        pidQuery.setSql({QStringLiteral("select pg_backend_pid() as pid")});
        pidQuery.open();
        SessionKiller killer;
        killer.db = m_db.get();
        killer.pid = int(pidQuery.field(0).asInteger());
        killer.company = company;
        return killer;
    }

    static void sequentialAndParallel()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("sequential") << 1;
        QTest::newRow("parallel") << 3;
    }

    int historyRows(const QString &where = QStringLiteral("true")) const
    {
        return m_db->adminValue(QStringLiteral("select count(*) from telka_ven.historico_neogrid where ") + where).toInt();
    }

    // The stock function fails for material 12 (a product of company 7) with
    // a message over several lines (or does `instead` for it).
    void breakStockOfMaterial12(const QString &instead = QStringLiteral("raise exception 'estoque indisponivel'"))
    {
        m_db->adminExec(QStringLiteral(
            "alter function telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp) rename to estoque_original;"
            "create function telka_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)"
            " returns numeric language plpgsql as $$ begin"
            "  if p_material = 12 then %1; end if;"
            "  return telka_mat.estoque_original(p_material, p_almoxarifado, p_data); end $$;"
            "grant execute on function telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp),"
            " telka_mat.estoque_original(numeric, numeric, timestamp) to telka_user;").arg(instead));
    }

    void restoreStock()
    {
        m_db->adminExec(QStringLiteral(
            "drop function telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp);"
            "alter function telka_mat.estoque_original(numeric, numeric, timestamp) rename to estoque_atual_almoxarifado;"));
    }

    QStringList filesIn(const QString &path) const { return QDir(path).entryList(QDir::Files, QDir::Name); }

private slots:
    void initTestCase()
    {
        FormatSettings::setGlobal(FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)));
        load(*m_db);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        for (int company : {7, 8, 123})
            QVERIFY(QDir().mkpath(folder(company)));
        setFolder(7, folder(7));
        setFolder(8, folder(8) + QLatin1Char('\\')); // a stored trailing separator adds none
        setFolder(123, folder(123) + QLatin1Char('/'));
        m_db->adminExec(QStringLiteral("delete from telka_ven.historico_neogrid"));
        m_notices.clear();
    }

    void joinPath()
    {
        QCOMPARE(ExportFile::joinPath(QStringLiteral("C:\\Exp"), QStringLiteral("a.txt")), QStringLiteral("C:\\Exp\\a.txt"));
        QCOMPARE(ExportFile::joinPath(QStringLiteral("C:\\Exp\\"), QStringLiteral("a.txt")), QStringLiteral("C:\\Exp\\a.txt"));
        QCOMPARE(ExportFile::joinPath(QStringLiteral("/srv/exp/"), QStringLiteral("a.txt")), QStringLiteral("/srv/exp/a.txt"));
        QCOMPARE(ExportFile::joinPath(QString(), QStringLiteral("a.txt")), QStringLiteral("a.txt"));
    }

    void filesMatchTheLayouts_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("file");
        for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"}) {
            QTest::addRow("07 %s", kind) << 7 << QStringLiteral("07_ACC_%1_20240331.txt").arg(QLatin1String(kind));
            QTest::addRow("08 %s (integration off)", kind) << 8 << QStringLiteral("08_ACC_%1_20240331.txt").arg(QLatin1String(kind));
            QTest::addRow("123 %s", kind) << 123 << QStringLiteral("12_ACC_%1_20240331.txt").arg(QLatin1String(kind));
        }
    }

    void filesMatchTheLayouts()
    {
        QFETCH(int, company);
        QFETCH(QString, file);
        const QVector<CompanyOutcome> outcomes = run(0, false);
        QCOMPARE(outcomes.size(), 3); // 9 has no enabled product
        const QByteArray actual = fileBytes(QDir(folder(company)).filePath(file));
        QCOMPARE(actual, expectedBytes(file));
    }

    void encodingAndLineEnds()
    {
        run(7, true);
        const QByteArray cadsite = fileBytes(QDir(folder(7)).filePath(QStringLiteral("07_ACC_CADSITE_20240331.txt")));
        QVERIFY(cadsite.contains("S\xe3o Paulo"));          // Windows-1252, no byte-order mark
        QVERIFY(cadsite.startsWith("H;"));
        QVERIFY(cadsite.endsWith("\r\nE\r\n"));
        QCOMPARE(cadsite.count('\n'), cadsite.count("\r\n"));
    }

    // The period holds both dates whole: notes at any time of the final date
    // are in, the first second of the day after is out.
    void finalDateCountsToItsLastSecond()
    {
        m_db->adminExec(QStringLiteral(
            "insert into telka_nfe.nota_fiscal values (40, 7, '2024-03-31 00:00:00', 'A', 700, '13000-001'),"
            " (41, 7, '2024-03-31 08:00:00', 'A', 701, '13000-001'), (42, 7, '2024-03-31 23:59:59', 'A', 702, '13000-001'),"
            " (43, 7, '2024-04-01 00:00:00', 'A', 703, '13000-001');"
            "insert into telka_nfe.item_nota select id, 'PRD-1', 1, 1, 5102 from generate_series(40, 43) id;"
            "insert into telka_mat.nota_saida select id, 501, 1, 9001 from generate_series(40, 43) id;"));
        const auto remove = qScopeGuard([this] {
            m_db->adminExec(QStringLiteral("delete from telka_mat.nota_saida where id_nota_fiscal between 40 and 43;"
                                           "delete from telka_nfe.item_nota where id_nota_fiscal between 40 and 43;"
                                           "delete from telka_nfe.nota_fiscal where id_nota_fiscal between 40 and 43;"));
        });
        run(7, true);
        QStringList documents;
        for (const QByteArray &line : fileBytes(QDir(folder(7)).filePath(QStringLiteral("07_ACC_SELLOUT_20240331.txt"))).split('\n'))
            if (line.startsWith("V;"))
                documents << QString::fromLatin1(line.split(';').at(9));
        documents.removeDuplicates();
        documents.sort();
        // 401 (29 Feb 23:59:59) before the period, 703 (1 Apr 00:00) after it
        QCOMPARE(documents, QStringList({"100", "200", "300", "400", "50", "700", "701", "702"}));
    }

    // On a host whose notes carry no time of day the files are those of the
    // layouts above, byte for byte.
    void notesWithoutTimeOfDayGiveTheSameFiles()
    {
        m_db->adminExec(QStringLiteral("create table public.emissao_original as"
                                       " select id_nota_fiscal, data_emissao from telka_nfe.nota_fiscal;"
                                       "update telka_nfe.nota_fiscal set data_emissao = date_trunc('day', data_emissao);"));
        const auto restore = qScopeGuard([this] {
            m_db->adminExec(QStringLiteral("update telka_nfe.nota_fiscal nf set data_emissao = o.data_emissao"
                                           " from public.emissao_original o where o.id_nota_fiscal = nf.id_nota_fiscal;"
                                           "drop table public.emissao_original;"));
        });
        run(0, true);
        for (const auto &[company, prefix] : {std::pair{7, "07"}, {8, "08"}, {123, "12"}})
            for (const char *kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"}) {
                const QString file = QStringLiteral("%1_ACC_%2_20240331.txt").arg(QLatin1String(prefix), QLatin1String(kind));
                QCOMPARE(fileBytes(QDir(folder(company)).filePath(file)), expectedBytes(file));
            }
    }

    // Every control character inside a value becomes a blank, as line breaks
    // do: the records keep their fields and the reader gets no raw TAB or DEL.
    void controlCharactersInValuesBecomeBlanks()
    {
        m_db->adminExec(QStringLiteral("update telka_fin.cliente set bairro = E'Gon\\tza\\x01ga\\x0b\\x7f' where codigo_cliente = 502"));
        const auto restore = qScopeGuard(
            [this] { m_db->adminExec(QStringLiteral("update telka_fin.cliente set bairro = 'Gonzaga' where codigo_cliente = 502")); });
        run(7, true);
        const QByteArray pdvs = fileBytes(QDir(folder(7)).filePath(QStringLiteral("07_ACC_PDVS_20240331.txt")));
        QVERIFY2(pdvs.contains(";Santos;Gon za ga  ;"), pdvs.constData());
        for (const char c : pdvs)
            QVERIFY2((uchar(c) >= 0x20 && uchar(c) != 0x7f) || c == '\r' || c == '\n', pdvs.constData());
    }

    void manualRunRecordsHistoryAndSucceeds()
    {
        const QVector<CompanyOutcome> outcomes = run(0, false);
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Information);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Arquivos gerados com suceso!"));
        QCOMPARE(historyRows(), 3);
        QCOMPARE(historyRows(QStringLiteral("automatico = 0 and mensagem_integracao is null and data_inicial = '2024-03-01'"
                                            " and data_final = '2024-03-31' and data_integracao > now() - interval '1 minute'")),
                 3);
        QCOMPARE(m_db->adminValue(QStringLiteral("select caminho_arquivos from telka_ven.historico_neogrid where codigo_empresa = 8"))
                     .toString(),
                 folder(8) + QLatin1Char('\\')); // as stored, not the file paths
        QCOMPARE(outcomes.at(0).files.size(), 5);
    }

    void automaticRunShowsNothing()
    {
        run(123, true);
        QVERIFY(m_notices.shown().isEmpty());
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 123 and automatico = 1")), 1);
    }

    void noEnabledProductSelectsNothing()
    {
        const QVector<CompanyOutcome> outcomes = run(9, false);
        QVERIFY(outcomes.isEmpty());
        QCOMPARE(historyRows(), 0);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Arquivos gerados com suceso!"));
    }

    void trailerPerConfigurationRow()
    {
        m_db->adminExec(QStringLiteral("delete from telka.config_telka"));
        run(7, true);
        const QString cadsite = QDir(folder(7)).filePath(QStringLiteral("07_ACC_CADSITE_20240331.txt"));
        QVERIFY(!fileBytes(cadsite).contains("\r\nE\r\n"));
        m_db->adminExec(QStringLiteral("insert into telka.config_telka values (1, 'a', '1'), (2, 'b', '2')"));
        run(7, true);
        QVERIFY(fileBytes(cadsite).endsWith("\r\nE\r\nE\r\n"));
        m_db->adminExec(QStringLiteral("delete from telka.config_telka where id_config = 2"));
    }

    // Several companies, the first failing: its row says why, the others go on,
    // and the closing box is the error box naming it.
    void missingFolderFailsAtTheFirstFile()
    {
        setFolder(7, m_dir->filePath(QStringLiteral("nao-existe")));
        const QVector<CompanyOutcome> outcomes = run(0, false);
        QCOMPARE(outcomes.size(), 3);
        const QString expected = QStringLiteral("Erro: Não foi possível criar o arquivo \"%1\".")
                                     .arg(m_dir->filePath(QStringLiteral("nao-existe/07_ACC_CADPROD_20240331.txt")));
        QVERIFY2(outcomes.at(0).message.startsWith(expected), qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(1).succeeded());
        QVERIFY(outcomes.at(2).succeeded());
        QVERIFY(!QDir(m_dir->filePath(QStringLiteral("nao-existe"))).exists());
        QCOMPARE(m_db->adminValue(QStringLiteral("select mensagem_integracao from telka_ven.historico_neogrid where codigo_empresa = 7"))
                     .toString(),
                 outcomes.at(0).message);
        QCOMPARE(historyRows(QStringLiteral("mensagem_integracao is null")), 2);
        QCOMPARE(m_notices.shown().size(), 1);
        QCOMPARE(m_notices.shown().first().kind, Notices::Kind::Error);
        QCOMPARE(m_notices.shown().first().text,
                 QStringLiteral("Erro na geração dos Arquivos NeoGrid/Reridedi!\rEmpresa 7: ") + outcomes.at(0).message);
    }

    // A query failing inside POSESTQ: the files before it are complete, the
    // earlier POSESTQ and the later files stay as they were, no temporary file is left.
    void failingQueryKeepsTheEarlierFiles()
    {
        const QDir dir(folder(7));
        for (const char *kind : {"POSESTQ", "SELLOUT", "PDVS"}) {
            QFile old(dir.filePath(QStringLiteral("07_ACC_%1_20240331.txt").arg(QLatin1String(kind))));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier run\r\n");
        }
        breakStockOfMaterial12();
        const QVector<CompanyOutcome> outcomes = run(7, true);
        restoreStock();

        QCOMPARE(outcomes.size(), 1);
        QVERIFY2(outcomes.first().message.startsWith(QLatin1String("Erro: ")), qPrintable(outcomes.first().message));
        QVERIFY(outcomes.first().message.contains(QLatin1String("estoque indisponivel")));
        QCOMPARE(fileBytes(dir.filePath("07_ACC_CADPROD_20240331.txt")), expectedBytes("07_ACC_CADPROD_20240331.txt"));
        QCOMPARE(fileBytes(dir.filePath("07_ACC_CADSITE_20240331.txt")), expectedBytes("07_ACC_CADSITE_20240331.txt"));
        for (const char *kind : {"POSESTQ", "SELLOUT", "PDVS"})
            QCOMPARE(fileBytes(dir.filePath(QStringLiteral("07_ACC_%1_20240331.txt").arg(QLatin1String(kind)))), QByteArray("earlier run\r\n"));
        QCOMPARE(filesIn(dir.path()).size(), 5); // no temporary file left
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 7 and mensagem_integracao like 'Erro: %estoque indisponivel%'")), 1);
        // The database's message spans lines (its CONTEXT): one line in the outcome and the history.
        QVERIFY2(!outcomes.first().message.contains(QLatin1Char('\n')), qPrintable(outcomes.first().message));
        QVERIFY(outcomes.first().message.contains(QLatin1String("CONTEXT")));
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 7 and strpos(mensagem_integracao, chr(10)) = 0")), 1);
    }

    // A computed value that is no number (NaN from the database) fails the
    // company, naming the file, the column and the line, with nothing of
    // it committed, instead of going into the file as "NaN".
    void computedValueThatIsNoNumberFailsItsCompany()
    {
        breakStockOfMaterial12(QStringLiteral("return 'NaN'::numeric"));
        const auto restore = qScopeGuard([this] { restoreStock(); });
        const CompanyOutcome outcome = run(7, true).first();
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Erro: O valor calculado \"NAN\" da coluna QUANTIDADE_ESTOQUE na linha ")),
                 qPrintable(outcome.message)); // the value as it would have gone into the file
        QVERIFY2(outcome.message.contains(QStringLiteral(" do arquivo POSESTQ não é um número")), qPrintable(outcome.message));
        QCOMPARE(outcome.files.size(), 2); // CADPROD and CADSITE, before it
        QVERIFY(!QFileInfo::exists(QDir(folder(7)).filePath(QStringLiteral("07_ACC_POSESTQ_20240331.txt"))));
    }

    // An empty folder must not put the files into the current directory.
    // An empty or relative folder would put the files into the current
    // directory: the company fails with its own message, nothing is written.
    void folderThatIsNotAFullPathIsAnError_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << "Erro: Pasta não informada";
        QTest::newRow("dot") << "." << "Erro: Pasta inválida: \".\" não é o caminho completo";
        QTest::newRow("relative") << "relfolder" << "Erro: Pasta inválida: \"relfolder\"";
        QTest::newRow("Windows drive on Linux") << "C:\\NEOGRID\\EMP1" << "Erro: Pasta inválida: \"C:\\NEOGRID\\EMP1\"";
    }

    void folderThatIsNotAFullPathIsAnError()
    {
        QFETCH(QString, stored);
        QFETCH(QString, message);
        setFolder(7, stored);
        const QStringList before = filesIn(QDir::currentPath());
        const QVector<CompanyOutcome> outcomes = run(7, true);
        QCOMPARE(outcomes.size(), 1);
        QVERIFY2(outcomes.first().message.startsWith(message), qPrintable(outcomes.first().message));
        QVERIFY(outcomes.first().files.isEmpty());
        QCOMPARE(filesIn(QDir::currentPath()), before);
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 7 and mensagem_integracao like 'Erro: Pasta %'")), 1);
    }

    void absoluteFolders()
    {
        QVERIFY(ExportFile::isAbsoluteFolder(QStringLiteral("/srv/neogrid")));
        for (const char *relative : {".", "relfolder", "a/b", ""})
            QVERIFY2(!ExportFile::isAbsoluteFolder(QLatin1String(relative)), relative);
        // a drive-letter or network path is absolute on Windows alone (tests/windows)
        for (const char *windows : {"C:\\NEOGRID\\EMP1", "c:/neogrid", "\\\\servidor\\neogrid"})
            QVERIFY2(!ExportFile::isAbsoluteFolder(QLatin1String(windows)), windows);
    }

    // A file-size limit is a write error with the system's reason: the earlier
    // files stay complete, no torn file, the other companies go on.
    void fileSizeLimitIsAWriteError()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 650; // SELLOUT of company 7 is larger, every other file smaller
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QVector<CompanyOutcome> outcomes = run(0, true);
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(outcomes.size(), 3);
        const QString tooLarge = qt_error_string(EFBIG); // "File too large", in the system's language
        QVERIFY2(outcomes.at(0).message.contains(tooLarge), qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(1).succeeded());
        QVERIFY(outcomes.at(2).succeeded());
        const QDir dir(folder(7));
        QCOMPARE(filesIn(dir.path()), (QStringList{"07_ACC_CADPROD_20240331.txt", "07_ACC_CADSITE_20240331.txt",
                                                   "07_ACC_POSESTQ_20240331.txt"}));
        QCOMPARE(fileBytes(dir.filePath("07_ACC_POSESTQ_20240331.txt")), expectedBytes("07_ACC_POSESTQ_20240331.txt"));
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 7 and mensagem_integracao like '%%1%'").arg(tooLarge)), 1);
    }

    // The database session killed in the middle of a file: the files before
    // it complete, no torn file, every company answered, no hang; the next
    // run on a new session succeeds.
    void killedSessionMidFile()
    {
        const QDir dir(folder(7));
        m_db->adminExec(QStringLiteral(
            "alter function telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp) rename to estoque_original;"
            "create function telka_mat.kill_session() returns void language sql security definer"
            " as $$ select pg_terminate_backend(pg_backend_pid()) $$;"
            "create function telka_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)"
            " returns numeric language plpgsql as $$ begin perform telka_mat.kill_session();"
            "  return telka_mat.estoque_original(p_material, p_almoxarifado, p_data); end $$;"
            "grant execute on all functions in schema telka_mat to telka_user;"));
        auto doomed = m_db->connection();
        const QVector<CompanyOutcome> outcomes = TF_IntegracaoNeoGridDataModule(*doomed).gerar_arquivos(0, m_from, m_to, true);
        m_db->adminExec(QStringLiteral(
            "drop function telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp);"
            "drop function telka_mat.kill_session();"
            "alter function telka_mat.estoque_original(numeric, numeric, timestamp) rename to estoque_atual_almoxarifado;"));
        QCOMPARE(outcomes.size(), 3);
        for (const CompanyOutcome &o : outcomes)
            QVERIFY2(!o.succeeded() && !o.message.contains(QLatin1Char('\n')), qPrintable(o.message));
        QCOMPARE(filesIn(dir.path()), (QStringList{"07_ACC_CADPROD_20240331.txt", "07_ACC_CADSITE_20240331.txt"}));
        QCOMPARE(fileBytes(dir.filePath("07_ACC_CADSITE_20240331.txt")), expectedBytes("07_ACC_CADSITE_20240331.txt"));
        // The next statement opens a new session (with its set-up): each failure is in the history.
        QCOMPARE(historyRows(QStringLiteral("mensagem_integracao like 'Erro: %'")), 3);

        const QVector<CompanyOutcome> again = run(0, true); // a new session, the fault gone
        for (const CompanyOutcome &o : again)
            QVERIFY2(o.succeeded() && o.historyError.isEmpty(), qPrintable(o.message + o.historyError));
        QCOMPARE(fileBytes(dir.filePath("07_ACC_SELLOUT_20240331.txt")), expectedBytes("07_ACC_SELLOUT_20240331.txt"));
    }

    // Several sessions at once give the outcome of a sequential run: the same
    // bytes, the same files kept and discarded, the same history, failures included.
    // Companies 12 and 123 both name their files "12_..."; in one folder the
    // later one of the run fails instead of overwriting the earlier one's
    // files, sequential or parallel.
    void filesOfAnotherCompanyOfTheRunAreNotOverwritten_data() { sequentialAndParallel(); }

    void filesOfAnotherCompanyOfTheRunAreNotOverwritten()
    {
        QFETCH(int, jobs);
        const auto remove = withCompanyTwelve(folder(123));
        const QVector<CompanyOutcome> outcomes = runAll(jobs);
        QCOMPARE(outcomes.size(), 4);
        QCOMPARE(outcomes.at(2).codigoEmpresa, 12);
        QVERIFY2(outcomes.at(2).succeeded(), qPrintable(outcomes.at(2).message));
        const CompanyOutcome &later = outcomes.at(3);
        QCOMPARE(later.codigoEmpresa, 123);
        const QString cadprod = QDir(folder(123)).filePath(QStringLiteral("12_ACC_CADPROD_20240331.txt"));
        QCOMPARE(later.message, QStringLiteral("Erro: Arquivo já gravado pela empresa 12 nesta execução: \"%1\".")
                                    .arg(folder(123) + QStringLiteral("/12_ACC_CADPROD_20240331.txt"))); // 123's folder ends with "/"
        QVERIFY(later.files.isEmpty());
        QVERIFY(fileBytes(QDir(folder(123)).filePath(QStringLiteral("12_ACC_CADSITE_20240331.txt"))).contains("Empresa Doze"));
        QVERIFY(fileBytes(cadprod).startsWith("H;12.000.000/0001-12;"));
        QCOMPARE(filesIn(folder(123)).size(), 5); // no temporary file left
    }

    // Another run (another process, another machine on the share) writing
    // the same prefix into the folder: the company fails at once with
    // nothing written; once that run is done, the company runs and leaves
    // no lock file behind.
    void samePrefixBeingWrittenElsewhereFails_data() { sequentialAndParallel(); }

    void samePrefixBeingWrittenElsewhereFails()
    {
        QFETCH(int, jobs);
        QLockFile other(QDir(folder(7)).filePath(QStringLiteral("neogrid-07.lock")));
        QVERIFY(other.tryLock(0));
        const QVector<CompanyOutcome> outcomes = runAll(jobs);
        QCOMPARE(outcomes.size(), 3);
        QVERIFY2(outcomes.at(0).message.startsWith(
                     QStringLiteral("Erro: Outra execução está gravando arquivos com o mesmo prefixo nesta pasta")),
                 qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(0).files.isEmpty());
        QCOMPARE(filesIn(folder(7)), QStringList{QStringLiteral("neogrid-07.lock")});
        QVERIFY(outcomes.at(1).succeeded() && outcomes.at(2).succeeded());

        other.unlock();
        QVERIFY(runAll(jobs).first().succeeded());
        QCOMPARE(filesIn(folder(7)).size(), 5); // the five files, no lock file
    }

    // The company's folder setting is the one place its files go: blanks
    // around the value are no part of it (checked, written and recorded
    // alike), a control character inside it is refused.
    void folderValues_data()
    {
        QTest::addColumn<QString>("setting"); // %1: the company's folder
        QTest::addColumn<QString>("refusal"); // empty: the files are written there
        QTest::newRow("leading blank") << QStringLiteral(" %1") << QString();
        QTest::newRow("trailing tab") << QStringLiteral("%1\t") << QString();
        QTest::newRow("blanks around") << QStringLiteral("\t %1 ") << QString();
        QTest::newRow("tab inside") << QStringLiteral("%1\tx")
                                    << QStringLiteral("Erro: Pasta inválida: o caminho da pasta contém caracteres de controle");
        QTest::newRow("line break inside") << QStringLiteral("%1\nx")
                                           << QStringLiteral("Erro: Pasta inválida: o caminho da pasta contém caracteres de controle");
        const QString invisible = QStringLiteral("Erro: Pasta inválida: o caminho da pasta começa ou termina com um caractere invisível");
        QTest::newRow("no-break space after") << QStringLiteral("%1\u00a0") << invisible + QStringLiteral(" (U+00A0)");
        QTest::newRow("ideographic space after") << QStringLiteral("%1\u3000") << invisible + QStringLiteral(" (U+3000)");
        QTest::newRow("line separator after") << QStringLiteral("%1\u2028") << invisible + QStringLiteral(" (U+2028)");
        QTest::newRow("no-break space before, blank") << QStringLiteral(" \u00a0%1") << invisible + QStringLiteral(" (U+00A0)");
        QTest::newRow("next line (a control) after")
            << QStringLiteral("%1\u0085") << QStringLiteral("Erro: Pasta inválida: o caminho da pasta contém caracteres de controle");
    }

    void folderValues()
    {
        QFETCH(QString, setting);
        QFETCH(QString, refusal);
        // A folder named as the untrimmed value in the working directory, where a careless write would land.
        const QString decoy = QDir::current().filePath(setting.arg(folder(7)));
        const auto removeDecoy = qScopeGuard([&] { QDir(decoy).removeRecursively(); });
        m_db->adminExec(QStringLiteral("update telka_fis.empresa set integracao_neogrid_caminho = $v$%1$v$ where codigo_empresa = 7")
                            .arg(setting.arg(folder(7))));
        const CompanyOutcome outcome = run(7, true).first();
        if (refusal.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.message));
            QCOMPARE(outcome.folder, folder(7));
            QCOMPARE(filesIn(folder(7)).size(), 5);
            QCOMPARE(historyRows(QStringLiteral("caminho_arquivos = '%1' and mensagem_integracao is null").arg(folder(7))), 1);
        } else {
            QVERIFY2(outcome.message.startsWith(refusal), qPrintable(outcome.message));
            QCOMPARE(filesIn(folder(7)), QStringList());
        }
        QVERIFY(!QFileInfo::exists(decoy));
    }

    // A link at a file's name is not followed: the file it points to, outside
    // the folder, stays as it was, and the company says why it failed.
    void linkAtAFileNameIsNotFollowed()
    {
        const QString outside = m_dir->filePath(QStringLiteral("fora.txt"));
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("intocado");
        file.close();
        QVERIFY(QFile::link(outside, QDir(folder(7)).filePath(QStringLiteral("07_ACC_CADPROD_20240331.txt"))));
        const CompanyOutcome outcome = run(7, true).first();
        QVERIFY2(outcome.message.contains(QStringLiteral("Há um link simbólico com esse nome na pasta")), qPrintable(outcome.message));
        QVERIFY(outcome.files.isEmpty());
        QCOMPARE(fileBytes(outside), QByteArray("intocado"));
    }

    // A link put at a file's name while the file is written: its commit
    // leaves the link as it is, as the start of the file does, and the
    // company fails; what the link points to is not touched.
    void linkPutAtAFileNameDuringTheRunIsLeftAsItIs()
    {
        struct LinkAtStart : RunObserver
        {
            QString outside;
            QString link;
            void fileStarted(const QString &path) override
            {
                if (link.isEmpty() && path.endsWith(QLatin1String("_CADSITE_20240331.txt")) && QFile::link(outside, path))
                    link = path;
            }
        } linker;
        linker.outside = m_dir->filePath(QStringLiteral("fora.txt"));
        QFile file(linker.outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("intocado");
        file.close();
        const CompanyOutcome outcome = run(7, true, 1, &linker).first();
        QVERIFY(!linker.link.isEmpty());
        QVERIFY2(outcome.message.contains(QStringLiteral("Há um link simbólico com esse nome na pasta")), qPrintable(outcome.message));
        QVERIFY(QFileInfo(linker.link).isSymLink());
        QCOMPARE(fileBytes(linker.outside), QByteArray("intocado"));
    }

    // Company 12's folder is a link to 123's: one real folder, so the later
    // company of the run fails as it does when both name the same path.
    void linkedFolderIsTheFolderItNames()
    {
        const QString link = m_dir->filePath(QStringLiteral("doze"));
        QVERIFY(QFile::link(folder(123), link));
        const auto remove = withCompanyTwelve(link);
        const QVector<CompanyOutcome> outcomes = run(0, true);
        QCOMPARE(outcomes.size(), 4);
        QVERIFY2(outcomes.at(2).succeeded(), qPrintable(outcomes.at(2).message));
        QVERIFY2(outcomes.at(3).message.startsWith(QStringLiteral("Erro: Arquivo já gravado pela empresa 12 nesta execução")),
                 qPrintable(outcomes.at(3).message));
        QVERIFY(outcomes.at(3).files.isEmpty());
        QVERIFY(fileBytes(QDir(folder(123)).filePath(QStringLiteral("12_ACC_CADSITE_20240331.txt"))).contains("Empresa Doze"));
    }

    // Company 12's folder is a bind mount of 123's: one directory under two
    // paths that no spelling relates, which only the file system knows to be
    // one; the later company of the run fails instead of overwriting.
    void boundFolderIsTheFolderItMounts_data() { sequentialAndParallel(); }

    void boundFolderIsTheFolderItMounts()
    {
        QFETCH(int, jobs);
        const QString bound = m_dir->filePath(QStringLiteral("doze-montada-%1").arg(jobs));
        QVERIFY(QDir().mkpath(bound));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder(123), bound}) != 0)
            QSKIP("mount --bind needs root (the CI runs the suites as root)");
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {bound}); });
        const auto remove = withCompanyTwelve(bound);
        const QVector<CompanyOutcome> outcomes = runAll(jobs);
        QCOMPARE(outcomes.size(), 4);
        QVERIFY2(outcomes.at(2).succeeded(), qPrintable(outcomes.at(2).message));
        QVERIFY2(outcomes.at(3).message.startsWith(QStringLiteral("Erro: Arquivo já gravado pela empresa 12 nesta execução")),
                 qPrintable(outcomes.at(3).message));
        QVERIFY(outcomes.at(3).files.isEmpty());
        QVERIFY(fileBytes(QDir(folder(123)).filePath(QStringLiteral("12_ACC_CADSITE_20240331.txt"))).contains("Empresa Doze"));
    }

    // A ".." after a link goes up from where the link leads, as the system
    // resolves it: the files go there, not where the text alone would say.
    void dotDotAfterALinkIsTheSystems()
    {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("f3/real"))));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("outra"))));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("real"))));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("outra")), m_dir->filePath(QStringLiteral("f3/link2"))));
        setFolder(7, m_dir->filePath(QStringLiteral("f3/link2/../real")));
        const auto restore = qScopeGuard([&] { setFolder(7, folder(7)); });
        const CompanyOutcome outcome = run(7, true).first();
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.message));
        QCOMPARE(filesIn(m_dir->filePath(QStringLiteral("real"))).size(), 5);
        QCOMPARE(filesIn(m_dir->filePath(QStringLiteral("f3/real"))), QStringList());
        QVERIFY2(outcome.files.first().startsWith(QFileInfo(m_dir->filePath(QStringLiteral("real"))).canonicalFilePath() + QLatin1Char('/')),
                 qPrintable(outcome.files.first()));
    }

    // A folder prefix's lock stays with the run until it ends, not only
    // while its company writes: no other run takes those names meanwhile.
    void folderPrefixLockIsHeldUntilTheRunEnds()
    {
        struct Probe : RunObserver
        {
            QString lockPath;
            int takenByAnother = -1; // once company 7 is done, while the run goes on
            void companyStarted(int started, const QString &) override
            {
                if (started == 7 || takenByAnother != -1)
                    return;
                QLockFile another(lockPath);
                takenByAnother = another.tryLock(0) ? 1 : 0;
            }
        } probe;
        probe.lockPath = QDir(folder(7)).filePath(QStringLiteral("neogrid-07.lock"));
        const QVector<CompanyOutcome> outcomes = run(0, true, 1, &probe);
        QVERIFY2(outcomes.at(0).succeeded(), qPrintable(outcomes.at(0).message));
        QCOMPARE(probe.takenByAnother, 0);
        QLockFile afterwards(probe.lockPath);
        QVERIFY(afterwards.tryLock(0)); // given back when the run ended
    }

    // Something else than a regular file at the lock's name: a named pipe
    // (whose opening would wait for ever), a folder, a link. The company
    // fails at once saying so, the others run.
    void lockNameHoldingNoRegularFileFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link") << "link";
    }

    void lockNameHoldingNoRegularFileFails()
    {
        QFETCH(QString, kind);
        const QString lock = QDir(folder(7)).filePath(QStringLiteral("neogrid-07.lock"));
        const auto clean = qScopeGuard([&] { QDir(lock).removeRecursively() || QFile::remove(lock); });
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(lock));
        else
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("ausente")), lock));
        const QVector<CompanyOutcome> outcomes = runAll(1);
        QVERIFY2(outcomes.at(0).message.contains(QStringLiteral("algo que não é um arquivo comum")), qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(0).files.isEmpty());
        QVERIFY(outcomes.at(1).succeeded() && outcomes.at(2).succeeded());
    }

    // A lock file whose content cannot be read (a power cut while it was
    // written): taken over, and said, once no process here holds it and it
    // has stood unchanged for 30 seconds; otherwise the company fails.
    void unreadableLockFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("heldHere");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("empty, old") << QByteArray() << 120 << false << true;
        QTest::newRow("garbage, old") << QByteArray("\x01\xff lixo") << 120 << false << true;
        QTest::newRow("empty, just written") << QByteArray() << 0 << false << false;
        QTest::newRow("empty, old, held by a process here") << QByteArray() << 120 << true << false;
    }

    void unreadableLockFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageSeconds);
        QFETCH(bool, heldHere);
        QFETCH(bool, takenOver);
        const QString lock = QDir(folder(7)).filePath(QStringLiteral("neogrid-07.lock"));
        const auto clean = qScopeGuard([&] { QFile::remove(lock); });
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.flush();
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        if (heldHere)
            QCOMPARE(flock(file.handle(), LOCK_EX | LOCK_NB), 0);
        else
            file.close();
        const CompanyOutcome outcome = runAll(1).at(0);
        QCOMPARE(outcome.codigoEmpresa, 7);
        if (takenOver) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.message));
            QCOMPARE(outcome.warnings.size(), 1);
            QVERIFY2(outcome.warnings.first().contains(QStringLiteral("estava vazio ou ilegível")), qPrintable(outcome.warnings.first()));
            QVERIFY(!QFileInfo::exists(lock)); // given back as any lock of the run's
        } else {
            QVERIFY2(outcome.message.contains(QStringLiteral("está vazio ou ilegível")), qPrintable(outcome.message));
            QVERIFY(outcome.files.isEmpty());
        }
    }

    // A folder the run may not write says so, with the user and the
    // system's reason: here a folder on a read-only file system (a bind
    // mount made read-only, which binds root as well).
    void lockFileThatCannotBeCreatedSaysWhy()
    {
        const QString readOnly = m_dir->filePath(QStringLiteral("somente-leitura"));
        QVERIFY(QDir().mkpath(readOnly));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder(7), readOnly}) != 0)
            QSKIP("mount --bind needs root (the CI runs the suites as root)");
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {readOnly}); });
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), readOnly}), 0);
        setFolder(7, readOnly);
        const auto restore = qScopeGuard([&] { setFolder(7, folder(7)); });
        const CompanyOutcome outcome = run(7, true).first();
        const QString expected = QStringLiteral("A pasta \"%1\" não permite gravação para o usuário %2 (%3); nenhum arquivo foi gravado.")
                                     .arg(readOnly, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name), qt_error_string(EROFS));
        QVERIFY2(outcome.message.endsWith(expected), qPrintable(outcome.message));
    }

    // One run per company at a time, across sessions: a company whose lock
    // another session holds fails at once, writes nothing and says why in
    // its history row; the other companies run.
    void companyBeingExportedElsewhereFailsAtOnce_data() { sequentialAndParallel(); }

    void companyBeingExportedElsewhereFailsAtOnce()
    {
        QFETCH(int, jobs);
        m_db->adminExec(QStringLiteral("select pg_advisory_lock(hashtext('neogrid.run'), 7)")); // another run's session
        const auto release = qScopeGuard([this] { m_db->adminExec(QStringLiteral("select pg_advisory_unlock_all()")); });
        const QVector<CompanyOutcome> outcomes = runAll(jobs);
        QCOMPARE(outcomes.size(), 3);
        const QString busy = QStringLiteral("Erro: Outra execução está gerando os arquivos da empresa 7 neste momento");
        QVERIFY2(outcomes.at(0).message.startsWith(busy), qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(0).files.isEmpty());
        QCOMPARE(filesIn(folder(7)), QStringList());
        QVERIFY(outcomes.at(1).succeeded() && outcomes.at(2).succeeded());
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 7 and mensagem_integracao like '%1%'").arg(busy)), 1);

        // Once the other run is done, the company runs, and a run leaves no lock behind.
        m_db->adminExec(QStringLiteral("select pg_advisory_unlock_all()"));
        QVERIFY(run(7, true).first().succeeded());
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from pg_locks l join pg_database d on d.oid = l.database"
                                                 " where l.locktype = 'advisory' and d.datname = current_database()")).toInt(), 0);
    }

    // With --jobs the main session idles while the workers write; killed
    // meanwhile, it is opened again for the history rows, which are all written.
    void parallelRunReopensItsLostMainSession()
    {
        SessionKiller killer = mainSessionKiller();
        const QVector<CompanyOutcome> outcomes = run(0, true, 2, &killer);
        QVERIFY(killer.done);
        QCOMPARE(outcomes.size(), 3);
        for (const CompanyOutcome &o : outcomes) {
            QVERIFY2(o.succeeded(), qPrintable(o.message));
            QVERIFY2(o.historyError.isEmpty(), qPrintable(o.historyError));
        }
        QCOMPARE(historyRows(QStringLiteral("mensagem_integracao is null")), 3);
    }

    // The run's session is lost while the server refuses new sessions for a
    // second (as through a restart): the company whose statement was cut
    // fails, and its history row, the later companies and their rows wait
    // for the server through a bounded back-off instead of failing with it.
    void sessionLostWhileTheServerRefusesForAMoment_data() { sequentialAndParallel(); }

    void sessionLostWhileTheServerRefusesForAMoment()
    {
        QFETCH(int, jobs);
        SessionKiller killer = mainSessionKiller();
        const QString database = m_db->name();
        killer.then = [this, database] {
            m_db->adminExec(QStringLiteral("alter database \"%1\" connection limit 0").arg(database));
            QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"),
                                    QStringLiteral("sleep 1; psql -X -q -d postgres -c 'alter database \"%1\" connection limit -1'")
                                        .arg(database)});
        };
        const auto reopen = qScopeGuard(
            [&] { m_db->adminExec(QStringLiteral("alter database \"%1\" connection limit -1").arg(database)); });
        const QVector<CompanyOutcome> outcomes = run(0, true, jobs, &killer);
        QVERIFY(killer.done);
        QCOMPARE(outcomes.size(), 3);
        for (const CompanyOutcome &o : outcomes)
            QVERIFY2(o.historyError.isEmpty(), qPrintable(o.historyError));
        QVERIFY2(outcomes.at(1).succeeded() && outcomes.at(2).succeeded(), qPrintable(outcomes.at(1).message + outcomes.at(2).message));
        QCOMPARE(historyRows(), 3);
    }

    // The session holding the run's lock is killed and another run takes
    // the company meanwhile: this run writes none of the company's files and
    // says why (with --jobs the main session idles until the commits, so
    // only the lock's confirmation notices); the other companies run.
    void companyTakenOverAfterItsLockWasLost_data() { sequentialAndParallel(); }

    void companyTakenOverAfterItsLockWasLost()
    {
        QFETCH(int, jobs);
        SessionKiller takeOver = mainSessionKiller(7);
        takeOver.then = [this] { m_db->adminExec(QStringLiteral("select pg_advisory_lock(hashtext('neogrid.run'), 7)")); }; // the other run
        const auto release = qScopeGuard([this] { m_db->adminExec(QStringLiteral("select pg_advisory_unlock_all()")); });
        const QVector<CompanyOutcome> outcomes = run(0, true, jobs, &takeOver);
        QVERIFY(takeOver.done);
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes.at(0).codigoEmpresa, 7);
        QVERIFY2(outcomes.at(0).message.startsWith(QStringLiteral("Erro: ")), qPrintable(outcomes.at(0).message));
        QVERIFY(outcomes.at(0).files.isEmpty());
        QCOMPARE(filesIn(folder(7)), QStringList());
        if (jobs > 1)
            QVERIFY2(outcomes.at(0).message.contains(QStringLiteral("Outra execução está gerando os arquivos da empresa 7")),
                     qPrintable(outcomes.at(0).message));
        QVERIFY2(outcomes.at(1).succeeded() && outcomes.at(2).succeeded(), qPrintable(outcomes.at(1).message + outcomes.at(2).message));
    }

    // A company whose stored code the files' names and the history cannot
    // carry fails with the code as stored, writes nothing and records no
    // row; the other companies run.
    void companyCodeThatIsNoCodeFailsItsCompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NaN") << "NaN" << 1 << "(sem número)";
        QTest::newRow("negative") << "-999" << 1 << "-999";
        QTest::newRow("negative, --jobs 3") << "-999" << 3 << "-999";
    }

    void companyCodeThatIsNoCodeFailsItsCompany()
    {
        QFETCH(QString, code);
        QFETCH(int, jobs);
        QFETCH(QString, shown);
        const QString odd = m_dir->filePath(QStringLiteral("odd"));
        QVERIFY(QDir().mkpath(odd));
        m_db->adminExec(QStringLiteral(
            "insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, utiliza_integracao_neogrid, integracao_neogrid_caminho,"
            " integracao_neogrid_fornec) values ('%1', '99.000.000/0001-99', 'Empresa Estranha', 1, '%2', 10);"
            "insert into telka_ven.produto_neogrid values (7, '%1', 3, 1);").arg(code, odd));
        const auto remove = qScopeGuard([this, code] {
            m_db->adminExec(QStringLiteral("delete from telka_ven.produto_neogrid where codigo_empresa = '%1';"
                                           "delete from telka_fis.empresa where codigo_empresa = '%1';").arg(code));
        });
        const QVector<CompanyOutcome> outcomes = runAll(jobs);
        QStringList failed;
        for (const CompanyOutcome &o : outcomes) {
            if (!o.succeeded())
                failed << o.shownCode() + QLatin1Char(' ') + o.message;
        }
        QCOMPARE(outcomes.size(), 4);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QStringLiteral("%1 Erro: O código da empresa %1 não serve para os arquivos: ").arg(shown)),
                 qPrintable(failed.first()));
        QVERIFY(filesIn(odd).isEmpty());
        QCOMPARE(historyRows(), 3);
        QCOMPARE(historyRows(QStringLiteral("mensagem_integracao is null")), 3);
    }

    void parallelRunMatchesTheSequentialRun()
    {
        breakStockOfMaterial12();
        struct Result
        {
            QVector<CompanyOutcome> outcomes;
            QMap<QString, QByteArray> files; // company/name -> bytes
            QString history;
        };
        auto runInto = [&](const QString &root, int jobs) {
            for (int company : {7, 8, 123}) {
                const QString dir = QDir(root).filePath(QString::number(company));
                QDir().mkpath(dir);
                setFolder(company, dir);
            }
            QFile earlier(QDir(root).filePath(QStringLiteral("7/07_ACC_SELLOUT_20240331.txt")));
            earlier.open(QIODevice::WriteOnly);
            earlier.write("earlier run\r\n");
            earlier.close();
            m_db->adminExec(QStringLiteral("delete from telka_ven.historico_neogrid"));
            Result r;
            r.outcomes = runAll(jobs);
            for (int company : {7, 8, 123}) {
                const QString dir = QDir(root).filePath(QString::number(company));
                for (const QString &name : filesIn(dir))
                    r.files.insert(QString::number(company) + QLatin1Char('/') + name, fileBytes(QDir(dir).filePath(name)));
            }
            r.history = m_db->adminValue(QStringLiteral(
                "select string_agg(codigo_empresa || ':' || coalesce(mensagem_integracao, 'ok') || ':' || automatico, '|'"
                " order by id_historico_neogrid) from telka_ven.historico_neogrid")).toString();
            return r;
        };
        const Result sequential = runInto(m_dir->filePath(QStringLiteral("sequencial")), 1);
        const Result parallel = runInto(m_dir->filePath(QStringLiteral("paralelo")), 4);
        restoreStock();

        QCOMPARE(parallel.outcomes.size(), sequential.outcomes.size());
        for (int i = 0; i < sequential.outcomes.size(); ++i) {
            QCOMPARE(parallel.outcomes.at(i).codigoEmpresa, sequential.outcomes.at(i).codigoEmpresa);
            QCOMPARE(parallel.outcomes.at(i).message, sequential.outcomes.at(i).message);
            QCOMPARE(parallel.outcomes.at(i).files.size(), sequential.outcomes.at(i).files.size());
        }
        QVERIFY(sequential.outcomes.first().message.contains(QLatin1String("estoque indisponivel")));
        QCOMPARE(parallel.files.keys(), sequential.files.keys()); // no temporary file either
        QCOMPARE(parallel.files, sequential.files);
        QCOMPARE(parallel.files.value(QStringLiteral("7/07_ACC_SELLOUT_20240331.txt")), QByteArray("earlier run\r\n"));
        QCOMPARE(parallel.history, sequential.history);
    }

    // The history row is appended without reading the history: the run's cost does not grow with it.
    void historyAppendReadsNoHistory()
    {
        m_db->adminExec(QStringLiteral("insert into telka_ven.historico_neogrid (id_historico_neogrid, codigo_empresa)"
                                       " select 100000 + g, 7 from generate_series(1, 2000) g"));
        QStringList sent;
        m_connection->setStatementTrace([&sent](const QString &statement) { sent << statement; });
        run(123, true);
        m_connection->setStatementTrace(nullptr);
        const QStringList reads = sent.filter(QStringLiteral("from telka_ven.historico_neogrid"));
        QCOMPARE(reads, QStringList{QStringLiteral("select * from telka_ven.historico_neogrid where 1 = 0")});
        QCOMPARE(historyRows(QStringLiteral("codigo_empresa = 123")), 1);
    }

    void missingHistorySequenceIsIgnored()
    {
        m_db->adminExec(QStringLiteral("alter sequence telka_ven.sq_historico_neogrid rename to sq_guardada"));
        const QVector<CompanyOutcome> outcomes = run(123, false);
        m_db->adminExec(QStringLiteral("alter sequence telka_ven.sq_guardada rename to sq_historico_neogrid"));
        QVERIFY(outcomes.first().succeeded());
        QCOMPARE(filesIn(folder(123)).size(), 5);
        QCOMPARE(historyRows(), 0);
        QCOMPARE(m_notices.shown().first().text, QStringLiteral("Arquivos gerados com suceso!"));
    }

    void failingSelectionLeavesTheRun()
    {
        m_db->adminExec(QStringLiteral("alter table telka_ven.produto_neogrid rename to produto_guardado"));
        bool thrown = false;
        try {
            run(0, false);
        } catch (const DbError &e) {
            thrown = e.message().contains(QLatin1String("produto_neogrid"));
        }
        m_db->adminExec(QStringLiteral("alter table telka_ven.produto_guardado rename to produto_neogrid"));
        QVERIFY(thrown);
        QVERIFY(m_notices.shown().isEmpty());
        QCOMPARE(historyRows(), 0);
        QVERIFY(filesIn(folder(7)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SellOutFilesTest)
#include "tst_selloutfiles.moc"
