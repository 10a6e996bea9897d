// Daily notification log files.

#include "ModuleError.h"
#include "NotificationLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class NotificationLogTest : public QObject
{
    Q_OBJECT

    const FormatSettings m_settings = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QDateTime m_now{QDate(2024, 3, 31), QTime(14, 5, 9)};

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void fileNames()
    {
        QCOMPARE(NotificationLog::fileName(QString(), QDate(2024, 3, 1)), QStringLiteral("Notificacoes_240301.txt"));
        QCOMPARE(NotificationLog::fileName(QStringLiteral("Vendas"), QDate(2024, 3, 1)), QStringLiteral("Vendas240301.txt"));
    }

    void hostFolderIsTheProgramsFolder()
    {
        QCOMPARE(NotificationLog::hostLogFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/LogPDV/"));
    }

    void linesOfABlock()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("exe/LogPDV/")); // created with its parents
        NotificationLog::append(folder, QStringLiteral("INICIO da carga"), QString(), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("produto ç gravado"), QString(), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("inicio em minúsculas"), QString(), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("INICIO e FIM"), QString(), m_now, m_settings);
        NotificationLog::append(folder, QString(), QString(), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("FIM da carga"), QString(), m_now, m_settings);
        QCOMPARE(read(folder + QStringLiteral("Notificacoes_240331.txt")),
                 QByteArray("INICIO da carga\r\n"
                            "31/03/2024 14:05:09 - produto \xe7 gravado\r\n"
                            "31/03/2024 14:05:09 - inicio em min\xfasculas\r\n"
                            "INICIO e FIM\r\n"
                            "31/03/2024 14:05:09 - \r\n"
                            "FIM da carga\r\n\r\n"));
    }

    void oneFilePerNameAndDay()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("LogPDV/"));
        NotificationLog::append(folder, QStringLiteral("a"), QStringLiteral("Vendas"), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("b"), QStringLiteral("Estoque"), m_now, m_settings);
        NotificationLog::append(folder, QStringLiteral("c"), QStringLiteral("Vendas"), m_now.addDays(1), m_settings);
        QCOMPARE(read(folder + QStringLiteral("Vendas240331.txt")), QByteArray("31/03/2024 14:05:09 - a\r\n"));
        QCOMPARE(read(folder + QStringLiteral("Estoque240331.txt")), QByteArray("31/03/2024 14:05:09 - b\r\n"));
        QCOMPARE(read(folder + QStringLiteral("Vendas240401.txt")), QByteArray("01/04/2024 14:05:09 - c\r\n"));
    }

    void folderThatCannotBeCreatedIsSilent()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        NotificationLog::append(dir.filePath(QStringLiteral("file/LogPDV/")), QStringLiteral("x"), QString(), m_now, m_settings);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("file/LogPDV"))));
    }

    void otherFileErrorsAreRaised()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("LogPDV/"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("Notificacoes_240331.txt"))); // a folder where the file goes
        QVERIFY_THROWS_EXCEPTION(IoError, NotificationLog::append(folder, QStringLiteral("x"), QString(), m_now, m_settings));
    }
};

QTEST_GUILESS_MAIN(NotificationLogTest)
#include "tst_notificationlog.moc"
