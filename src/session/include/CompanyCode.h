#pragma once

#include <QString>

#include <optional>

// A company code, however it arrives (the host's session setting, the
// command line, the database's column): read and checked here alone.
namespace CompanyCode {

/// The largest code (the company column holds four digits).
inline constexpr int Max = 9999;

/// `code` when it is a company code (finite, whole, 0 to Max); throws
/// DbError otherwise, naming the number.
int checked(double code);

/// A code written as a number in the system's format (FormatSettings::
/// number: "12", "12,0", "12.0"): nullopt when the text is no number;
/// throws DbError when it is a number but no company code ("1,5", "nan").
std::optional<int> fromText(const QString &text);

/// The command line's form: digits alone, 0 to Max ("12"; "-0", "+1",
/// "1.0", "nan" are none).
std::optional<int> fromDigits(const QString &text);

} // namespace CompanyCode
