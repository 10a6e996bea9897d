#pragma once

// What the integration screens' tests share: the demo data, the console
// on screen, the settings screen opened from it, and scripted stand-ins for
// the search dialog, the message boxes and the folder picker.

#include "BoundTableView.h"
#include "ConsoleLauncher.h"
#include "DatabaseTestCase.h"
#include "DateEditor.h"
#include "DbCheckBox.h"
#include "DbEdit.h"
#include "DbQuery.h"
#include "DbTableView.h"
#include "DbText.h"
#include "DemoData.h"
#include "FolderDialog.h"
#include "FolderPicker.h"
#include "IntegracaoNeoGridReridedi.h"
#include "IntegracaoNeoGridReridediDetalhe.h"
#include "IntegracaoNeoGridReridediPeriodoSelecionado.h"
#include "ModalScript.h"
#include "PesquisaGlobal.h"
#include "QtTexts.h"
#include "ScreenSupport.h"
#include "ScriptedNotices.h"
#include "SpeedButton.h"
#include "StatementCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFileIconProvider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSet>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QAbstractSpinBox>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>


inline const QString kInactive =
    QStringLiteral("Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ");

// The search dialog with a script in place of the user; records what it offered.
class ScriptedSearch : public TF_PesquisaGlobalXE
{
public:
    using TF_PesquisaGlobalXE::TF_PesquisaGlobalXE;
    std::function<void(ScriptedSearch &)> script;
    QStringList offered; // the first column of every row shown

    // Chooses the row whose first column reads `value`.
    void choose(const QString &value)
    {
        for (int row = 0; row < cdsMain->recordCount(); ++row) {
            cdsMain->moveTo(row);
            if (cdsMain->field(0).asString() == value) {
                B_OK->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row %1 on offer").arg(value)));
    }

protected:
    int showModal() override
    {
        return ModalScript::exec(*this, [this] {
            offered.clear();
            for (int row = 0; row < cdsMain->recordCount(); ++row) {
                cdsMain->moveTo(row);
                offered << cdsMain->field(0).asString();
            }
            cdsMain->first();
            if (script)
                script(*this);
        });
    }
};

class ScriptedFolders : public FolderPicker
{
public:
    QStringList startFolders;
    std::optional<QString> answer;
    std::optional<QString> choose(QWidget *, const QString &startFolder) override
    {
        startFolders << startFolder;
        return answer;
    }
};

inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A part of a screen, found as the user's tools name it: by its object name.
template <typename T>
T *part(const QObject &screen, const char *name)
{
    T *found = screen.findChild<T *>(QString::fromUtf8(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(screen.objectName()), T::staticMetaObject.className(), name);
    return found;
}

// What is wrong with the finish of a window as laid out: a caption wider
// than its control, two controls on top of each other, a grid whose columns
// do not fit it or cut a title or a value.
QStringList layoutFaults(QWidget *window);

// The statements of `sent` that the catalogue lacks. A quoted name (the
// search's column, a grid's sort column: the user's choice) may differ.
QStringList statementsMissingFromTheCatalogue(const SqlDialect &dialect, const QSet<QString> &sent);

class IntegrationScreensFixture : public DatabaseTestCase
{
protected:
    explicit IntegrationScreensFixture(const QString &databaseName)
        : DatabaseTestCase(databaseName)
    {
    }

    std::unique_ptr<TF_IntegracaoNeoGridReridedi> m_console;
    ScriptedSearch *m_search = nullptr;
    ScriptedNotices m_notices;
    ScriptedFolders m_folders;
    QTemporaryDir m_dir;
    QSet<QString> m_sent; // every statement the screens sent on the shared connection

    QVariant value(const QString &sql) const { return m_db->adminValue(sql); }

    // The console on screen, its current row on `company`.
    void consoleOn(int company)
    {
        if (!m_console) {
            m_console = std::make_unique<TF_IntegracaoNeoGridReridedi>(*m_connection, DeploymentSettings::fromEnvironment());
            m_console->show();
            QVERIFY(QTest::qWaitForWindowActive(m_console.get()));
        }
        DbQuery &list = *m_console->MainTable;
        for (list.first(); !list.eof(); list.next()) {
            if (list.fieldByName("CODIGO_EMPRESA").asInteger() == company)
                return;
        }
        QFAIL("the company is not listed");
    }

    // Opens the settings screen of the current company; `script` runs on it while it is open.
    void withSettings(const std::function<void(TF_IntegracaoNeoGridReridediDetalhe &)> &script)
    {
        bool ran = false;
        ModalScript::whenShownAs<TF_IntegracaoNeoGridReridediDetalhe>([&](TF_IntegracaoNeoGridReridediDetalhe *screen) {
            script(*screen);
            ran = true;
            if (screen->isVisible())
                screen->B_Sair->click();
        });
        m_console->btnAltera->click();
        QVERIFY2(ran, qPrintable(m_notices.shown().isEmpty() ? QString() : m_notices.shown().last().text));
    }

    // For the test objects' initTestCase, cleanupTestCase and init.
    void setUpScreens()
    {
        DemoData::load(*m_db);
        m_connection->open();
        m_search = new ScriptedSearch(*m_connection);
        F_PesquisaGlobalXE = m_search;
        ScreenSupport::setNotices(&m_notices);
        ScreenSupport::setFolderPicker(&m_folders);
        m_connection->setStatementTrace([this](const QString &statement) { m_sent.insert(statement); });
    }

    // Also checks that the catalogue of statements, which neogrid-statements
    // prints and neogrid-export --check has Oracle parse, holds every
    // statement the screens sent.
    void tearDownScreens()
    {
        m_console.reset();
        F_PesquisaGlobalXE = nullptr;
        delete m_search;
        ScreenSupport::setNotices(nullptr);
        ScreenSupport::setFolderPicker(nullptr);
        m_connection->setStatementTrace(nullptr);
        const QStringList missing = statementsMissingFromTheCatalogue(m_connection->dialect(), m_sent);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the catalogue:\n") + missing.join(QStringLiteral("\n---\n"))));
    }

    void resetScreens()
    {
        m_notices.clear();
        m_search->script = nullptr;
        ConsoleLauncher::setLocalClock(nullptr);
    }
};
