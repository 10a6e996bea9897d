#pragma once

#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>

// The demo data set (db/demo.sql) in a test database: the companies,
// suppliers, products and enabled products that the screens show.
namespace DemoData {

inline void load(const TestDatabase &db)
{
    QFile file(QStringLiteral(NEOGRID_DEMO_SQL));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", NEOGRID_DEMO_SQL);
    QString sql = QString::fromUtf8(file.readAll());
    // psql's own commands are not SQL: "\set ..." lines go, "\g /dev/null" ends a statement.
    sql.replace(QRegularExpression(QStringLiteral("^\\\\set[^\\n]*$"), QRegularExpression::MultilineOption), QString());
    sql.replace(QStringLiteral("\\g /dev/null"), QStringLiteral(";"));
    db.adminExec(sql);
}

} // namespace DemoData
