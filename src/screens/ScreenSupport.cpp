#include "ScreenSupport.h"

#include "ModuleError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace ScreenSupport {

namespace {

// Message boxes of the toolkit, with the module's Portuguese buttons.
class MessageBoxNotices : public Notices
{
public:
    Answer show(Kind kind, const QString &text, Buttons buttons) override
    {
        QMessageBox box(QApplication::activeWindow());
        // The console's caption: the program's name ("neogrid") says nothing to a user.
        box.setWindowTitle(QStringLiteral("Console Integração NeoGrid - Reridedi"));
        box.setText(text);
        switch (kind) {
        case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
        case Kind::Error: box.setIcon(QMessageBox::Critical); break;
        case Kind::Information: box.setIcon(QMessageBox::Information); break;
        case Kind::Confirmation: box.setIcon(QMessageBox::Question); break;
        }
        switch (buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
        }
        if (auto *yes = box.button(QMessageBox::Yes))
            yes->setText(QStringLiteral("&Sim"));
        if (auto *no = box.button(QMessageBox::No))
            no->setText(QStringLiteral("&Não"));
        if (auto *cancel = box.button(QMessageBox::Cancel))
            cancel->setText(QStringLiteral("Cancelar"));
        // At least as wide as its title, which the system would otherwise cut
        // on a short message ("Console Inte…id - Reridedi"): room for the
        // title bar's icon and close button beside the caption's text.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 100;
            grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                          grid->columnCount());
        }
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
        }
    }
};

Notices *g_installed = nullptr;

} // namespace

Notices &notices()
{
    static MessageBoxNotices boxes;
    return g_installed ? *g_installed : boxes;
}

void setNotices(Notices *notices)
{
    g_installed = notices;
}

bool runHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort &) {
        // the handler has already said what was wrong
    } catch (...) {
        notices().show(Notices::Kind::Error, failureText(std::current_exception()), Notices::Buttons::Ok);
    }
    return false;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void paintWhite(QWidget *strip)
{
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
}

} // namespace ScreenSupport
