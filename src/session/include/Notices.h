#pragma once

#include <QString>

// Modal notices to the user (message boxes on the screens). The core speaks
// through this interface only, so that it runs without a display and tests
// can script the answers.
class Notices
{
public:
    enum class Kind { Warning, Error, Information, Confirmation };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Notices() = default;

    /// Shows `text` and returns the user's answer; only Yes proceeds where a question is asked.
    virtual Answer show(Kind kind, const QString &text, Buttons buttons) = 0;
};
