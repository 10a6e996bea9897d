#pragma once

#include <QString>

/// The text without its leading and trailing blanks and control characters
/// (every character up to code 32), as the host's own routines trim names and search texts.
inline QString trimBlanksAndControls(const QString &text)
{
    int start = 0;
    int end = int(text.size());
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}
