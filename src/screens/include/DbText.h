#pragma once

#include "FieldLink.h"

#include <QLabel>

// Data-aware text: shows the field's text.
class DbText : public QLabel, public FieldLink
{
    Q_OBJECT
public:
    explicit DbText(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &field);

private:
    void refresh();
};
