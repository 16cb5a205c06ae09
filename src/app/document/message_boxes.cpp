#include "document/message_boxes.h"

#include "platform/test_seams.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace trazolo {

namespace {

constexpr char kAnswerProperty[] = "trazoloAnswer";

// A message box places itself over its parent when shown; this moves it to the
// middle of the screen instead, after its size is known and before it is mapped.
class CentreOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* box = static_cast<QWidget*>(watched);
            QScreen* screen =
                box->parentWidget() ? box->parentWidget()->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame = box->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                box->move(frame.topLeft());
            }
        }
        return false;
    }
};

} // namespace

QMessageBox* makeConfirmationBox(QWidget* parent, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirmation"), text,
                                QMessageBox::NoButton, parent);
    // One role for all three: the button box lays out buttons of one role in the
    // order they were added, whereas Yes/No/Reject roles are reversed on some
    // desktops (GNOME), and the order here is part of what users learn.
    QPushButton* oui = box->addButton(QStringLiteral("&Oui"), QMessageBox::ActionRole);
    QPushButton* non = box->addButton(QStringLiteral("&Non"), QMessageBox::ActionRole);
    QPushButton* annuler = box->addButton(QStringLiteral("Annuler"), QMessageBox::ActionRole);
    oui->setProperty(kAnswerProperty, int(Answer::Oui));
    non->setProperty(kAnswerProperty, int(Answer::Non));
    annuler->setProperty(kAnswerProperty, int(Answer::Annuler));
    box->setDefaultButton(oui);
    box->setEscapeButton(annuler); // also the answer of the close box
    box->installEventFilter(new CentreOnScreen(box));
    return box;
}

Answer askConfirmation(QWidget* parent, const QString& text)
{
    if (const auto& answer = testSeams().confirmation)
        return answer(text);
    std::unique_ptr<QMessageBox> box(makeConfirmationBox(parent, text));
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (!clicked)
        return Answer::Annuler;
    return static_cast<Answer>(clicked->property(kAnswerProperty).toInt());
}

} // namespace trazolo
