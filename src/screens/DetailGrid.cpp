#include "DetailGrid.h"

#include "DatabaseHelpers.h"
#include "DbConnection.h"
#include "DbEdit.h"
#include "DbGrid.h"
#include "DbQuery.h"
#include "ModuleError.h"
#include "PopupMenus.h"
#include "ScreenSupport.h"
#include "SpeedButton.h"
#include "SqlDialect.h"
#include "StatementClauses.h"
#include "ToolBarSeparator.h"
#include "UserPermissions.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextEdit>

namespace {

const QString kNoInsert = QStringLiteral("Você não tem permissão para incluir registros.");
const QString kNoUpdate = QStringLiteral("Você não tem permissão para alterar registros.");
const QString kNoDelete = QStringLiteral("Você não tem permissão para excluir registros.");


// The controls a detail screen locks while it is shown over another, each
// kind once: how it is told, how its state is saved and locked, how it is
// given back. SavedClass names the kind in the saved table.
struct SavedControlKind
{
    const char *savedClass;
    bool (*lock)(QObject *child, TSavedObject &entry); // false: not of this kind, or nothing to lock
    void (*restore)(const TSavedObject &entry);
};

// Saves whether a button or a menu item is enabled, and disables it.
template <typename Control>
bool lockEnabled(Control *control, TSavedObject &entry)
{
    if (!control)
        return false;
    entry.Enabled = control->isEnabled();
    control->setEnabled(false);
    return true;
}

const SavedControlKind kSavedControlKinds[] = {
    {"SpeedButton", [](QObject *child, TSavedObject &entry) { return lockEnabled(qobject_cast<SpeedButton *>(child), entry); },
     [](const TSavedObject &entry) { static_cast<SpeedButton *>(entry.SavedObject.data())->setEnabled(entry.Enabled); }},
    {"MenuItem",
     [](QObject *child, TSavedObject &entry) {
         auto *item = PopupMenus::isMenuItem(child) ? static_cast<QAction *>(child) : nullptr;
         return lockEnabled(item && !item->isSeparator() ? item : nullptr, entry);
     },
     [](const TSavedObject &entry) { static_cast<QAction *>(entry.SavedObject.data())->setEnabled(entry.Enabled); }},
    {"DbGrid",
     [](QObject *child, TSavedObject &entry) {
         auto *grid = qobject_cast<DbGrid *>(child);
         if (!grid)
             return false;
         entry.ReadOnly = grid->isReadOnly();
         grid->setReadOnly(true);
         return true;
     },
     [](const TSavedObject &entry) { static_cast<DbGrid *>(entry.SavedObject.data())->setReadOnly(entry.ReadOnly); }},
};
} // namespace

TCF_DetailGridXE::TCF_DetailGridXE(QWidget *parent)
    : TCF_Global_FormXE(parent)
    , SavedObjects(MaxSavedObjects + 1)
{
    setObjectName(QStringLiteral("CF_DetailGridXE"));
    setWindowTitle(QStringLiteral("CF_DetailGridXE"));
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint);
    resize(624, 379);

    B_Novo = new SpeedButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"), true, this);
    B_Grava = new SpeedButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"), true, this);
    Template_Separator2 = new ToolBarSeparator(QStringLiteral("Template_Separator2"), 8, this);
    B_Sair = new SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), true, this);
    for (QWidget *w : {static_cast<QWidget *>(B_Novo), static_cast<QWidget *>(B_Grava), Template_Separator2, static_cast<QWidget *>(B_Sair)})
        addToToolBar(w);
    connect(B_Novo, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { B_NovoClick(B_Novo); }); });
    connect(B_Grava, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { B_GravaClick(B_Grava); }); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { ScreenSupport::runHandler([this] { B_SairClick(B_Sair); }); });

    Detail_PopupMenu = new QMenu(this);
    Detail_PopupMenu->setObjectName(QStringLiteral("Detail_PopupMenu"));
    Novo1 = PopupMenus::addItem(Detail_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Grava1 = PopupMenus::addItem(Detail_PopupMenu, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = PopupMenus::addItem(Detail_PopupMenu, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = PopupMenus::addItem(Detail_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    PopupMenus::attach(this, Detail_PopupMenu);

    // Attached to no control here; a derived screen attaches it to a grid of child rows.
    Child_PopupMenu = new QMenu(this);
    Child_PopupMenu->setObjectName(QStringLiteral("Child_PopupMenu"));
    Adiciona1 = PopupMenus::addItem(Child_PopupMenu, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica1 = PopupMenus::addItem(Child_PopupMenu, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui1 = PopupMenus::addItem(Child_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TCF_DetailGridXE::bindMenuItems()
{
    connect(Novo1, &QAction::triggered, this, [this] { ScreenSupport::runHandler([this] { Novo1Click(Novo1); }); });
    connect(Grava1, &QAction::triggered, this, [this] { ScreenSupport::runHandler([this] { Grava1Click(Grava1); }); });
    connect(Sair1, &QAction::triggered, this, [this] { ScreenSupport::runHandler([this] { Sair1Click(Sair1); }); });
}

void TCF_DetailGridXE::bindCliqueTitulo(DbGrid *grid)
{
    connect(grid, &DbGrid::titleClicked, this,
            [this, grid](const QString &field) { ScreenSupport::runHandler([&] { CliqueTitulo(grid, field); }); });
}

// --- entry operations -----------------------------------------------------------------

void TCF_DetailGridXE::readPermissions()
{
    const UserPermissions permissions = readUserPermissions(*MainTable->connection());
    NO_Insert = permissions.noInsert;
    NO_Update = permissions.noUpdate;
    NO_Delete = permissions.noDelete;
}

void TCF_DetailGridXE::giveBackSavedObjects()
{
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject &entry = SavedObjects[i];
        if (i == 0) {
            OnShow = entry.OnShow;
            continue;
        }
        if (!entry.SavedObject)
            continue;
        for (const SavedControlKind &kind : kSavedControlKinds) {
            if (entry.SavedClass == QLatin1String(kind.savedClass))
                kind.restore(entry);
        }
    }
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TCF_DetailGridXE::cancelOpenEdit()
{
    if (MainTable && MainTable->isEditing())
        MainTable->cancel();
}

void TCF_DetailGridXE::NovoRegistro(DbQuery &MTable)
{
    MainTable = &MTable;
    readPermissions();
    if (NO_Insert)
        throw ModuleError(kNoInsert);
    giveBackSavedObjects();
    Novo();
    showModal();
    cancelOpenEdit();
}

void TCF_DetailGridXE::AlteraRegistro(DbQuery &MTable)
{
    MainTable = &MTable;
    readPermissions();
    if (!OnShow && SavedObjects[0].OnShow)
        OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    showModal();
    cancelOpenEdit();
}

void TCF_DetailGridXE::ConsultaRegistro(DbQuery &MTable)
{
    MainTable = &MTable;
    const bool grava = B_Grava->isEnabled();
    const bool novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled();
    const bool novo1 = Novo1->isEnabled();
    for (QWidget *w : {static_cast<QWidget *>(B_Grava), static_cast<QWidget *>(B_Novo)})
        w->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    showModal();
    B_Grava->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Grava1->setEnabled(grava1);
    Novo1->setEnabled(novo1);
}

void TCF_DetailGridXE::ExcluiRegistro(DbQuery &MTable, bool Pergunta, int Retorno)
{
    MainTable = &MTable;
    readPermissions();
    if (NO_Delete)
        throw ModuleError(kNoDelete);
    if (Pergunta) {
        const auto answer = ScreenSupport::notices().show(Notices::Kind::Confirmation, QStringLiteral("Deseja excluir registro?"),
                                                          Notices::Buttons::YesNo);
        Retorno = answer == Notices::Answer::Yes ? YesResult : 7;
    }
    if (Retorno != YesResult)
        return;
    MainTable->deleteRecord();
    try {
        MainTable->save();
    } catch (...) {
        Cancela(); // the row comes back
        throw;
    }
}

// --- row operations -------------------------------------------------------------------------

void TCF_DetailGridXE::Novo()
{
    MainTable->insert();
}

void TCF_DetailGridXE::Altera()
{
    MainTable->edit();
}

void TCF_DetailGridXE::Grava()
{
    // The user's permissions, read by the entry operation, decide before anything is written.
    const bool newRow = MainTable->state() == DbQuery::State::Insert || MainTable->changeCount(DbQuery::UpdateStatus::Inserted) > 0;
    const bool alteredRow = (MainTable->state() == DbQuery::State::Edit && RegistroAlterado(MainTable))
        || MainTable->changeCount(DbQuery::UpdateStatus::Modified) > 0;
    if (newRow && NO_Insert)
        throw ModuleError(kNoInsert);
    if (alteredRow && NO_Update)
        throw ModuleError(kNoUpdate);

    try {
        MainTable->save();
    } catch (...) {
        Altera(); // the row stays in edit state with the user's values
        throw;
    }
}

void TCF_DetailGridXE::Cancela()
{
    MainTable->cancelUpdates();
}

void TCF_DetailGridXE::ExecutaOnExit()
{
    QWidget *active = focusWidget();
    auto *edit = qobject_cast<DbEdit *>(active);
    DbEdit::ExitHandler handler;
    if (edit) {
        handler = edit->exitHandler();
        edit->setExitHandler({});
    }
    const auto restore = qScopeGuard([edit, handler, active] {
        if (edit)
            edit->setExitHandler(handler);
        if (active && active->isEnabled() && active->isVisible())
            active->setFocus();
    });
    if (edit)
        edit->updateRecord(); // a conversion error leaves here, before anything is saved
    if (active)
        active->clearFocus();
    if (handler)
        handler(edit);
}

// --- handlers --------------------------------------------------------------------------------

void TCF_DetailGridXE::B_NovoClick(QObject *Sender)
{
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow(Sender);
}

void TCF_DetailGridXE::B_GravaClick(QObject *)
{
    ExecutaOnExit();
    Grava();
    close();
}

void TCF_DetailGridXE::B_SairClick(QObject *)
{
    close();
}

void TCF_DetailGridXE::Novo1Click(QObject *)
{
    B_Novo->click();
}

void TCF_DetailGridXE::Grava1Click(QObject *)
{
    B_Grava->click();
}

void TCF_DetailGridXE::Sair1Click(QObject *)
{
    B_Sair->click();
}

void TCF_DetailGridXE::FormCreate(QObject *)
{
    OnCommit = [] {};
    OnCancel = [] {};
    FirstTabField = focusWidget();
}

void TCF_DetailGridXE::FormShow(QObject *)
{
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TCF_DetailGridXE::FormKeyPress(QObject *Sender, QChar &Key)
{
    // The forms' Enter rule, except that a memo keeps its Enter.
    QWidget *active = focusWidget();
    if (Key == QChar(13) && (qobject_cast<QPlainTextEdit *>(active) || qobject_cast<QTextEdit *>(active)))
        return;
    TCF_Global_FormXE::FormKeyPress(Sender, Key);
}

void TCF_DetailGridXE::FormClose(QObject *, CloseAction &Action)
{
    if (!MainTable || NO_Update)
        return;
    if (MainTable->isEditing())
        ExecutaOnExit();
    if (!MainTable->cachedUpdates())
        return;
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (ScreenSupport::notices().show(Notices::Kind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                          Notices::Buttons::YesNoCancel)) {
    case Notices::Answer::Yes:
        Grava();
        break;
    case Notices::Answer::No:
        Cancela();
        break;
    default:
        Action = CloseAction::None;
        break;
    }
}

void TCF_DetailGridXE::FormActivate(QObject *)
{
    if (!SaveObjectsNow)
        return;
    raise();
    SavedObjects[0] = TSavedObject();
    SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    SavedObjectsCount = 1;
    for (QObject *child : findChildren<QObject *>()) {
        if (SavedObjectsCount > MaxSavedObjects)
            break; // the table is full: the rest stay as they are
        if (child == B_Sair || child == Sair1)
            continue; // the way out stays open
        TSavedObject entry;
        entry.SavedObject = child;
        for (const SavedControlKind &kind : kSavedControlKinds) {
            if (kind.lock(child, entry)) {
                entry.SavedClass = QLatin1String(kind.savedClass);
                SavedObjects[SavedObjectsCount++] = entry;
                break;
            }
        }
    }
    SaveObjectsNow = false;
}

void TCF_DetailGridXE::CliqueTitulo(DbGrid *grid, const QString &fieldName)
{
    ScreenSupport::WaitCursor wait;
    DbQuery *query = grid->tableModel() ? grid->tableModel()->sourceDataSet() : nullptr;
    if (!query)
        return;
    query->setSql(StatementClauses::withGridSort(query->sql(), query->connection()->dialect().quotedColumn(fieldName)));
    query->open();
}
