#include "CompanyCode.h"

#include "DbError.h"
#include "FormatSettings.h"

#include <QRegularExpression>

#include <cmath>

namespace CompanyCode {

int checked(double code)
{
    if (!std::isfinite(code) || code != std::trunc(code) || code < 0 || code > Max)
        throw ModuleError(QStringLiteral("%1 não é um código de empresa (um número inteiro de 0 a %2).")
                          .arg(QString::number(code, 'g', 17))
                          .arg(Max));
    return int(code);
}

std::optional<int> fromText(const QString &text)
{
    bool ok = false;
    const double value = FormatSettings::global().number(text, &ok);
    if (!ok)
        return std::nullopt;
    return checked(value); // "nan" and "inf" are numbers here, and no codes
}

std::optional<int> fromDigits(const QString &text)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,4}"))); // no "12\n" either
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

} // namespace CompanyCode
