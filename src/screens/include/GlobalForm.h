#pragma once

#include "DbField.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class DbQuery;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QAction;
class SpeedButton;

// The frame of every screen: a fixed-size window centred on the screen with
// a white tool-bar strip across its top, key preview with the Enter-key
// navigation, and the setters of the update flags of a dataset's fields.
//
// Event handlers run only when the screen binds them (bindFormShow() ...),
// in its constructor, which ends with formCreated(). An error that leaves a
// handler is shown in the standard error box; a SilentAbort ends it quietly.
class TCF_Global_FormXE : public QDialog
{
    Q_OBJECT
public:
    enum class CloseAction { None, Hide, Free };

    explicit TCF_Global_FormXE(QWidget *parent = nullptr);

    /// Replaces the provider flags of each named field (any letter case) by
    /// `Flags` and clears its required flag; an unknown name throws, leaving
    /// the fields before it changed.
    void SetFlagField(DbQuery &DataSet, const QStringList &Field, ProviderFlags Flags);
    /// Fields named in `Keys` (exact letter case) get exactly pfInUpdate,
    /// pfInWhere and pfInKey; every other field loses pfInWhere. An empty list changes nothing.
    void SetFlagKey(DbQuery &DataSet, const QStringList &Keys);

    /// Enter: on a standard data grid selects the next column (the first
    /// after the last) and lets the grid have the key; elsewhere swallows it
    /// and moves the focus on as Tab would.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);

    // The events a screen may bind; each slot is empty until bound.
    std::function<void(QObject *)> OnCreate;
    std::function<void(QObject *)> OnShow;
    std::function<void(QObject *)> OnActivate;
    std::function<void(QObject *, QChar &)> OnKeyPress;
    std::function<void(QObject *, CloseAction &)> OnClose;

    /// Key preview: the form sees each key before the focused control; true swallows it.
    bool previewKey(QWidget *target, QKeyEvent *event);

    QWidget *Panel_ToolBar;
    QFrame *Bevel_Panel;
    QWidget *Panel_TopToolBar;
    QWidget *ToolBar1;
    QWidget *Template_Separator1;
    QWidget *Panel_Separator_1;

    /// Closing through here asks the bound close handler first.
    void done(int result) override;

protected:
    /// Adds a tool-bar widget at the end of ToolBar1.
    void addToToolBar(QWidget *widget);
    /// Sizes the screen for the display (fitToScreen) and runs the bound
    /// creation handler; the last step of a screen's constructor.
    void formCreated();
    /// The design size where the screen has room for it, fixed, without a
    /// maximize button; on a smaller screen (1024×768 at 150 %) shrunk to
    /// its available area and resizable, the grids taking the room there is.
    /// Centred on that area, never above or left of it.
    void fitToScreen();
    /// Moves the focus to the next control in tab order.
    void focusNextControl();

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// Esc does nothing (a dialog would close on it).
    void keyPressEvent(QKeyEvent *event) override;

private:
    QHBoxLayout *m_toolBarLayout;
};
