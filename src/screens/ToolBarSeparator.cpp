#include "ToolBarSeparator.h"

ToolBarSeparator::ToolBarSeparator(const QString &objectName, int width, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::VLine);
    setFixedWidth(width);
}
