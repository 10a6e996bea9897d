#pragma once

#include <QFrame>

// A thin divider between groups of tool-bar buttons.
class ToolBarSeparator : public QFrame
{
    Q_OBJECT
public:
    ToolBarSeparator(const QString &objectName, int width, QWidget *parent);
};
