#include "window/about_dialog.h"

#include "pictures.h"
#include "widgets/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace {

// The outer frame's top-left corner on the screen.
constexpr QPoint kDesignedPlace(200, 116);

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("A propos de ..."));
    setFixedSize(216, 160);
    setModal(true);

    bannerView = new trazolo::Indicator(this);
    bannerView->setGeometry(8, 24, 200, 32);
    bannerView->setImage(trazolo::pictures::banner());

    versionLabel = new QLabel(QStringLiteral("Version 1.02"), this);
    versionLabel->setGeometry(72, 72, 59, 13);
    copyrightLabel = new QLabel(QStringLiteral("© 2026 Trazolo, licence GPL"), this);
    copyrightLabel->setGeometry(24, 96, 161, 13);

    okButton = new QPushButton(QStringLiteral("O.K."), this);
    okButton->setGeometry(72, 128, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &AboutDialog::onOk);
    setFocusProxy(okButton);
}

void AboutDialog::onOk()
{
    done(QDialog::Rejected);
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // The designed place is that of the outer frame, title bar included, at
    // every showing. The first time the window manager's frame is not known
    // yet and a plain move would place the client area there instead; the
    // frame position asks the window manager to put its frame there.
    move(kDesignedPlace);
    if (QWindow* window = windowHandle())
        window->setFramePosition(kDesignedPlace);
    QDialog::showEvent(event);
    okButton->setFocus();
}
