#include "SpeedButton.h"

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
