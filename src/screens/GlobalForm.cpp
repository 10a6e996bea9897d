#include "GlobalForm.h"

#include "DbGrid.h"
#include "DbQuery.h"
#include "KeyRouter.h"
#include "ScreenSupport.h"
#include "ToolBarSeparator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TCF_Global_FormXE::TCF_Global_FormXE(QWidget *parent)
    : QDialog(parent)
{
    KeyRouter::install();
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    resize(615, 335);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    ScreenSupport::paintWhite(Panel_ToolBar);
    auto *strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(29);
    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolBarLayout->setSpacing(0);
    Template_Separator1 = new ToolBarSeparator(QStringLiteral("Template_Separator1"), 4, ToolBar1);
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    m_toolBarLayout->addWidget(Template_Separator1);
    m_toolBarLayout->addWidget(Panel_Separator_1);
    m_toolBarLayout->addStretch();
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFixedHeight(3);
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1);
    strip->addWidget(Bevel_Panel);
    outer->addWidget(Panel_ToolBar);
    outer->addStretch();

    OnKeyPress = [this](QObject *sender, QChar &key) { FormKeyPress(sender, key); };
}

void TCF_Global_FormXE::addToToolBar(QWidget *widget)
{
    widget->setParent(ToolBar1);
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, widget);
}

void TCF_Global_FormXE::fitToScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        setFixedSize(size());
        return;
    }
    // The system's frame and title bar around the window, in its logical pixels.
    const QSize frame(16, 40);
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - frame;
    if (size().width() <= room.width() && size().height() <= room.height()) {
        setFixedSize(size());
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    } else {
        const QSize fitted = size().boundedTo(room);
        setMinimumSize(minimumSizeHint().boundedTo(fitted));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        resize(fitted);
    }
    QRect placed(QPoint(), size() + frame);
    placed.moveCenter(area.center());
    move(std::max(area.left(), placed.left()), std::max(area.top(), placed.top()));
}

void TCF_Global_FormXE::formCreated()
{
    fitToScreen();
    if (OnCreate)
        ScreenSupport::runHandler([this] { OnCreate(this); });
}

void TCF_Global_FormXE::SetFlagField(DbQuery &DataSet, const QStringList &Field, ProviderFlags Flags)
{
    for (const QString &name : Field) {
        DbField &f = DataSet.fieldByName(name);
        f.setProviderFlags(Flags);
        f.setRequired(false);
    }
}

void TCF_Global_FormXE::SetFlagKey(DbQuery &DataSet, const QStringList &Keys)
{
    if (Keys.isEmpty())
        return;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        DbField &f = DataSet.field(i);
        if (Keys.contains(f.name(), Qt::CaseSensitive))
            f.setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
        else
            f.setProviderFlags(f.providerFlags() & ~ProviderFlags(pfInWhere));
    }
}

void TCF_Global_FormXE::focusNextControl()
{
    focusNextPrevChild(true);
}

void TCF_Global_FormXE::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    if (auto *grid = qobject_cast<DbGrid *>(focusWidget())) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        grid->setSelectedIndex(grid->selectedIndex() < columns - 1 ? grid->selectedIndex() + 1 : 0);
        return; // the grid still receives the Enter
    }
    Key = QChar();
    focusNextControl();
}

bool TCF_Global_FormXE::previewKey(QWidget *, QKeyEvent *event)
{
    if (!OnKeyPress || event->text().isEmpty())
        return false;
    QChar key = event->text().at(0);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = QChar(13);
    bool swallow = false;
    ScreenSupport::runHandler([&] {
        OnKeyPress(this, key);
        swallow = key.isNull();
    });
    return swallow;
}

void TCF_Global_FormXE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (OnShow)
        ScreenSupport::runHandler([this] { OnShow(this); });
}

void TCF_Global_FormXE::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate)
        ScreenSupport::runHandler([this] { OnActivate(this); });
}

void TCF_Global_FormXE::done(int result)
{
    if (OnClose) {
        CloseAction action = CloseAction::Hide;
        if (!ScreenSupport::runHandler([&] { OnClose(this, action); }) || action == CloseAction::None)
            return; // the screen stays open
    }
    QDialog::done(result);
}

void TCF_Global_FormXE::keyPressEvent(QKeyEvent *event)
{
    // A dialog would reject itself on Esc and lose unsaved edits without a
    // word: a screen is left through its exit button, Ctrl+F4 or the close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
