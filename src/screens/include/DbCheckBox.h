#pragma once

#include "FieldLink.h"

#include <QCheckBox>

// Data-aware check box: checked while the field holds the checked value,
// and writes the checked or unchecked value when clicked.
class DbCheckBox : public QCheckBox, public FieldLink
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &field, const QString &checkedValue = QStringLiteral("1"),
              const QString &uncheckedValue = QStringLiteral("0"));

private:
    void refresh();
    void write(bool checked);

    QString m_checked = QStringLiteral("1");
    QString m_unchecked = QStringLiteral("0");
    bool m_refreshing = false;
};
