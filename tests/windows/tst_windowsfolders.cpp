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
};

QTEST_GUILESS_MAIN(WindowsFoldersTest)
#include "tst_windowsfolders.moc"
