#pragma once

#include "Notices.h"

#include <QList>
#include <QString>

// Notices for tests: records what was shown and gives the answers queued
// with answer() (Yes, or Ok for a box with one button, when none is queued).
class ScriptedNotices : public Notices
{
public:
    struct Shown
    {
        Kind kind;
        QString text;
        Buttons buttons;
    };

    void answer(Answer a) { m_answers.append(a); }
    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    Answer show(Kind kind, const QString &text, Buttons buttons) override
    {
        m_shown.append({kind, text, buttons});
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }

private:
    QList<Shown> m_shown;
    QList<Answer> m_answers;
};
