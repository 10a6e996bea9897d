#include "OracleClientFile.h"

#include <QDir>
#include <QFileInfo>

namespace OracleClientFile {

QString name() { return QStringLiteral("libclntsh.so"); }

QString searchedPlaces()
{
    return QStringLiteral("numa pasta do carregador de bibliotecas (LD_LIBRARY_PATH ou ldconfig) ou em $ORACLE_HOME/lib");
}

QString locate()
{
    // The loader's own search names a missing dependency in its message;
    // ODPI's second place, $ORACLE_HOME/lib, is looked at here.
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    if (home.isEmpty())
        return QString();
    const QString file = QDir(home).filePath(QStringLiteral("lib/") + name());
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace OracleClientFile
