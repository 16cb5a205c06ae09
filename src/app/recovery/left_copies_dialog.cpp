/*
 * Asks which of several leftover recovery copies to reopen and turns the reply into a
 * LeftCopiesChoice. The builder wires each button to close the dialog with an Action as its result
 * code; the asking function runs it, casts that code back and reads the chosen row from the list.
 * Rows keep the order of the lines given, so the row number serves as the caller's index.
 */
#include "recovery/left_copies_dialog.h"

#include "platform/test_seams.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace trazolo {

QDialog* makeLeftCopiesDialog(QWidget* parent, const QStringList& lines)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("LeftCopiesDialog"));
    dialog->setWindowTitle(QStringLiteral("Copies de secours"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text =
        new QLabel(QStringLiteral("Ces dessins n'avaient pas été enregistrés quand Trazolo s'est arrêté. "
                                  "Lequel reprendre ?"),
                   dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* list = new QListWidget(dialog);
    // askLeftCopies finds the list again by this name, so the two must match.
    list->setObjectName(QStringLiteral("LeftCopies"));
    list->addItems(lines);
    list->setCurrentRow(0);
    // At most half the screen's height: the buttons stay in sight however
    // many copies there are.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no lines the size hint is -1; the floor of 1 keeps the height positive.
    const int rowHeight = std::max(1, list->sizeHintForRow(0));
    // Twelve rows at most: at 20 pixels a row, 5 copies want 104 and 30 copies want 244.
    const int wanted = rowHeight * static_cast<int>(std::min<qsizetype>(lines.size(), 12)) + 4;
    list->setFixedHeight(screen ? std::min(wanted, screen->availableGeometry().height() / 2) : wanted);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(dialog);
    // An ActionRole button does not close the dialog by itself, hence the call to done. The inner
    // lambda captures by value because it outlives this function.
    const auto add = [&](const QString& label, LeftCopiesChoice::Action action) {
        QPushButton* button = buttons->addButton(label, QDialogButtonBox::ActionRole);
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, action] { dialog->done(static_cast<int>(action)); });
        return button;
    };
    add(QStringLiteral("&Reprendre"), LeftCopiesChoice::Action::Take)->setDefault(true);
    add(QStringLiteral("&Garder pour plus tard"), LeftCopiesChoice::Action::Keep);
    add(QStringLiteral("&Effacer tout"), LeftCopiesChoice::Action::Delete);
    layout->addWidget(buttons);
    QObject::connect(list, &QListWidget::itemActivated, dialog,
                     [dialog] { dialog->done(static_cast<int>(LeftCopiesChoice::Action::Take)); });
    return dialog;
}

LeftCopiesChoice askLeftCopies(QWidget* parent, const QStringList& lines)
{
    if (const auto& answer = testSeams().leftCopies)
        return answer(lines);
    // Owned here despite the parent, so it is destroyed on return and not kept until the parent
    // goes.
    std::unique_ptr<QDialog> dialog(makeLeftCopiesDialog(parent, lines));
    // Escape and the close box reject, with the result 0: keep.
    const auto result = static_cast<LeftCopiesChoice::Action>(dialog->exec());
    const auto* list = dialog->findChild<QListWidget*>(QStringLiteral("LeftCopies"));
    // Without a current row (-1), Take falls through to the default answer, Keep.
    if (result == LeftCopiesChoice::Action::Take && list->currentRow() >= 0)
        return {LeftCopiesChoice::Action::Take, list->currentRow()};
    if (result == LeftCopiesChoice::Action::Delete)
        return {LeftCopiesChoice::Action::Delete, -1};
    return {};
}

} // namespace trazolo
