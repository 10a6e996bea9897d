#pragma once

#include <QFrame>
#include <QToolButton>

// A flat tool-bar button with its caption under the glyph (the speed
// buttons of the screens). The hint is kept always; it shows as a tool tip
// only when `showHint` is on.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    SpeedButton(const QString &objectName, const QString &caption, const QString &hint, bool showHint, QWidget *parent);

    QString hint() const { return m_hint; }

private:
    QString m_hint;
};

// A thin divider between groups of tool-bar buttons.
class ToolBarSeparator : public QFrame
{
    Q_OBJECT
public:
    ToolBarSeparator(const QString &objectName, int width, QWidget *parent);
};

/// The white background of the screens' tool-bar strips.
void paintWhite(QWidget *strip);
