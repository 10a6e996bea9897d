#include "ToolBarItems.h"

SpeedButton::SpeedButton(const QString &objectName, const QString &caption, const QString &hint, bool showHint, QWidget *parent)
    : QToolButton(parent)
    , m_hint(hint)
{
    setObjectName(objectName);
    setText(caption);
    if (showHint)
        setToolTip(hint);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(65, 26);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setStyleSheet(QStringLiteral("color: navy;"));
}

ToolBarSeparator::ToolBarSeparator(const QString &objectName, int width, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::VLine);
    setFixedWidth(width);
}

void paintWhite(QWidget *strip)
{
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
}
