// The company folders Windows takes as whole paths: a drive letter or a
// network share; anything else would land in the current directory.

#include "ExportFile.h"

#include <QTest>

class WindowsFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void absoluteFolders()
    {
        for (const char *absolute : {"C:\\NEOGRID\\EMP1", "c:/neogrid", "\\\\servidor\\neogrid", "//servidor/neogrid"})
            QVERIFY2(ExportFile::isAbsoluteFolder(QLatin1String(absolute)), absolute);
        for (const char *relative : {".", "relfolder", "C:", "C:neogrid", "\\\\servidor", "\\neogrid"})
            QVERIFY2(!ExportFile::isAbsoluteFolder(QLatin1String(relative)), relative);
    }

    // One folder reached through a drive letter mapped to it (as a mapped
    // network drive reaches its share), another letter case, and trailing
    // dots or blanks, which Windows strips: one identity, so that a run's
    // companies never overwrite each other's files in it. (Wine has no 8.3
    // short names to try.)
    void oneFolderHoweverItIsReached()
    {
        const QString drive = qEnvironmentVariable("NEOGRID_MAPPED_DRIVE");
        const QString folder = qEnvironmentVariable("NEOGRID_MAPPED_FOLDER");
        if (drive.isEmpty() || folder.isEmpty())
            QSKIP("scripts/windows.sh maps a drive letter to a folder for this check");
        const QString name = QStringLiteral("12_ACC_CADPROD_20240331.txt");
        const QString identity = ExportFile::identity(ExportFile::joinPath(folder, name));
        for (const QString &spelling : {drive, folder.toUpper(), folder.toLower() + QLatin1Char('\\'), folder + QLatin1Char('.'),
                                        folder + QLatin1Char(' '), QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'))})
            QVERIFY2(ExportFile::identity(ExportFile::joinPath(spelling, name.toUpper())) == identity, qPrintable(spelling));
        QVERIFY(ExportFile::identity(ExportFile::joinPath(folder + QStringLiteral("\\.."), name)) != identity);
        QVERIFY(ExportFile::identity(ExportFile::joinPath(folder, QStringLiteral("12_ACC_CADSITE_20240331.txt"))) != identity);
    }
};

QTEST_GUILESS_MAIN(WindowsFoldersTest)
#include "tst_windowsfolders.moc"
