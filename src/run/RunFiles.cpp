#include "RunFiles.h"

#include "ExportFile.h"
#include "ModuleError.h"


void RunFiles::requireUnwritten(const QStringList &paths, int company) const
{
    for (const QString &path : paths) {
        const auto writer = m_writers.constFind(ExportFile::identity(path));
        if (writer != m_writers.constEnd() && writer.value() != company)
            throw IoError(QStringLiteral("Arquivo já gravado pela empresa %1 nesta execução: \"%2\".").arg(writer.value()).arg(path));
    }
}

void RunFiles::add(const QStringList &paths, int company)
{
    for (const QString &path : paths)
        m_writers.insert(ExportFile::identity(path), company);
}
