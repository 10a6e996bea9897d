#include "ParameterBlock.h"

#include "AnsiCodePage.h"
#include "DbConnection.h"

#include <QRegularExpression>

ParameterBlock ParameterBlock::parse(const QByteArray &ansiText)
{
    return parseText(AnsiCodePage::decode(ansiText));
}

ParameterBlock ParameterBlock::parseText(const QString &text)
{
    ParameterBlock block;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : text.split(lineBreak)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        auto take = [&](const char *wanted, std::optional<QString> &slot) {
            if (!slot && name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                slot = value;
        };
        take(ServerName, block.serverName);
        take(UserName, block.userName);
        take(Password, block.password);
        take(DefaultCompany, block.defaultCompany);
    }
    return block;
}

void ParameterBlock::applyTo(DbConnection &connection) const
{
    connection.setDatabaseName(serverName.value_or(QString()));
    connection.setUserName(userName.value_or(QString()));
    connection.setPassword(password.value_or(QString()));
    if (defaultCompany)
        connection.setParam(QLatin1String(DefaultCompany), *defaultCompany);
    else
        connection.removeParam(QLatin1String(DefaultCompany));
}
