#include "SpeedButton.h"

#include <QPalette>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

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
    // Navy while it can be pressed; the style's grey once disabled (a style
    // sheet's colour would hold in every state, and a button the user may
    // not press would look as if it did nothing).
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::ButtonText, QColor(Qt::darkBlue));
    setPalette(colours);
}

void SpeedButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.rect = rect().adjusted(1, 1, -1, -1);
    mark.backgroundColor = palette().color(QPalette::Button);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, mark);
}
