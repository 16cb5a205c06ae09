#include "settings/settings_dialog.h"

#include "platform/application.h"
#include "settings/cues_page.h"
#include "settings/switch_page.h"
#include "widgets/fitting_scroll.h"
#include "window/window_scale.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trazolo {

QLabel* SettingsPage::addNote(QBoxLayout* column, QWidget* parent, const QString& name)
{
    auto* note = new QLabel(parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->hide();
    column->addWidget(note);
    return note;
}

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent), tabs_(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Réglages"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Tab goes in the order the controls were made: the pages come before
    // the buttons, so that OK and Annuler are reached last.
    addPage(new SwitchPage(this), QStringLiteral("Contacteur"));
    cues_ = new CuesPage(this);
    addPage(cues_, QStringLiteral("Affichage et son"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Plain captioned buttons, as in the program's other boxes.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    buttons->button(QDialogButtonBox::Cancel)->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::setFileTrouble(const QString& why, const QString& path)
{
    if (why.isEmpty())
        return;
    auto* note = new QLabel(QStringLiteral("Le fichier de réglages %1 n'a pas pu être lu (%2) : "
                                           "les réglages par défaut sont en vigueur.")
                                .arg(QDir::toNativeSeparators(path), why),
                            this);
    note->setObjectName(QStringLiteral("fileTrouble"));
    note->setWordWrap(true);
    // Wrapped to the pages' width: a long path must not widen the dialog.
    note->setMaximumWidth(tabs_->sizeHint().width());
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, note);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // Before the window is mapped, with the notes the settings brought.
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        fitInto(screen->availableGeometry().size());
    QDialog::showEvent(event);
}

void SettingsDialog::addPage(SettingsPage* page, const QString& title)
{
    pages_.push_back(page);
    scrolls_.push_back(new FittingScroll(page, tabs_));
    tabs_->addTab(scrolls_.back(), title);
}

void SettingsDialog::fitInto(QSize room)
{
    QSize limit;
    for (FittingScroll* scroll : scrolls_)
        scroll->setLimit(limit);
    // The window manager's frame, at most what it takes in screen pixels.
    const QSize frame = (QSizeF(kFrameAllowance) / devicePixelRatioF()).toSize();
    // A scroll bar that comes in widens or heightens the page: a few rounds.
    for (int round = 0; round < 3; ++round) {
        layout()->activate();
        const QSize over = (sizeHint() + frame - room).expandedTo(QSize(0, 0));
        if (over.width() == 0 && over.height() == 0)
            return;
        if (!limit.isValid())
            for (const FittingScroll* scroll : scrolls_)
                limit = limit.expandedTo(scroll->widget()->sizeHint());
        limit -= over;
        for (FittingScroll* scroll : scrolls_)
            scroll->setLimit(limit);
        // The tab widget learns of its pages' new size only from the event loop.
        tabs_->updateGeometry();
    }
    layout()->activate();
}

void SettingsDialog::setSpeechUnavailable(bool unavailable, bool noOutput)
{
    cues_->setSpeechUnavailable(unavailable, noOutput);
}

void SettingsDialog::setSettings(const Settings& settings)
{
    settings_ = settings;
    for (SettingsPage* page : pages_)
        page->load(settings);
}

Settings SettingsDialog::settings() const
{
    Settings out = settings_;
    for (const SettingsPage* page : pages_)
        page->store(out);
    return out;
}

void SettingsDialog::accept()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const QString problem = pages_[i]->problem();
        if (problem.isEmpty())
            continue;
        tabs_->setCurrentIndex(static_cast<int>(i));
        QMessageBox box(QMessageBox::Warning, kApplicationTitle, problem, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    QDialog::accept();
}

} // namespace trazolo
