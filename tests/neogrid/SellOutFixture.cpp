/*
 * Reads the SQL script and expected texts under NEOGRID_FIXTURE_DIR, aborting the test program if
 * one cannot be opened, and builds the bytes that tests compare with fileBytes.
 */
#include "SellOutFixture.h"

#include "AnsiCodePage.h"

#include <QDate>
#include <QFile>

namespace SellOutFixture {

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void load(const TestDatabase &db)
{
    db.adminExec(readText(QStringLiteral(NEOGRID_FIXTURE_DIR "/fixture.sql")));
}

QByteArray expectedBytes(const QString &name)
{
    QString text = readText(QStringLiteral(NEOGRID_FIXTURE_DIR "/expected/") + name);
    text.replace(QLatin1String("{TODAY}"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    QByteArray bytes;
    // Blank lines are dropped, so "a\n\nb\n" gives "a\r\nb\r\n".
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        bytes += AnsiCodePage::encode(line) + "\r\n";
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Unlike an empty array, the marker cannot equal an empty expected file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace SellOutFixture
