#include "about_dialog.h"

#include "pictures.h"
#include "widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace {

// The outer frame's top-left corner on the screen.
constexpr QPoint DesignedPlace(200, 116);

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("A propos de ..."));
    setFixedSize(216, 160);
    setModal(true);

    Image1 = new trazolo::Indicator(this);
    Image1->setGeometry(8, 24, 200, 32);
    Image1->setImage(trazolo::pictures::banner());

    Label1 = new QLabel(QStringLiteral("Version 1.02"), this);
    Label1->setGeometry(72, 72, 59, 13);
    Label2 = new QLabel(QStringLiteral("© 2026 Trazolo, licence GPL"), this);
    Label2->setGeometry(24, 96, 161, 13);

    Button1 = new QPushButton(QStringLiteral("O.K."), this);
    Button1->setGeometry(72, 128, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    setFocusProxy(Button1);
}

void TForm2::Button1Click()
{
    done(QDialog::Rejected);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event)
{
    // The designed place is that of the outer frame, title bar included, at
    // every showing. The first time the window manager's frame is not known
    // yet and a plain move would place the client area there instead; the
    // frame position asks the window manager to put its frame there.
    move(DesignedPlace);
    if (QWindow* window = windowHandle())
        window->setFramePosition(DesignedPlace);
    QDialog::showEvent(event);
    Button1->setFocus();
}
