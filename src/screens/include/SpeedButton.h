#pragma once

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

protected:
    /// The style's own drawing, then a focus mark when the keyboard is on
    /// it: a flat (auto-raised) tool button has none in Windows' styles.
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
};
