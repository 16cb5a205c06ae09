/*
 * Builds a settings page with three groups of choices, for the step sound, the highlight and the
 * window size, and copies them from and to a Settings value. Button ids and list positions stand
 * for the enum values, so load() and store() convert by casts alone. Toggling a button refreshes
 * the notes or the colour list that depend on it. The page must be loaded before it is stored,
 * since the radio groups start with nothing checked.
 */
#include "settings/cues_page.h"

#include "window/window_scale.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace trazolo {

namespace {

// French words of the choices, in the order of their enums.
const char* const kSoundLabels[] = {"Aucun", "Un clic à chaque pas", "Le nom de l'entrée"};
// The position in this list is what load() and store() cast to and from HighlightColour, so
// reordering the words alone would change the colour that gets saved.
const char* const kColourLabels[] = {"Jaune", "Rouge", "Vert", "Bleu", "Noir"};

// A column of radio buttons whose ids are the enum values 0, 1, 2...
QButtonGroup* radioColumn(QWidget* parent, QBoxLayout* layout, const QStringList& labels, const QString& name)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QRadioButton(labels[i], parent);
        button->setObjectName(name + QString::number(i));
        // The explicit id matters: without it Qt hands out negative ids of its own, and
        // checkedId() could no longer be cast to an enum. It gives -1 while nothing is checked.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

QStringList fromUtf8(const auto& texts)
{
    QStringList out;
    for (const char* text : texts)
        out << QString::fromUtf8(text);
    return out;
}

} // namespace

CuesPage::CuesPage(QWidget* parent) : SettingsPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSound());
    layout->addWidget(buildHighlight());
    layout->addWidget(buildZoom());
    layout->addStretch(1);
}

QWidget* CuesPage::buildSound()
{
    auto* box = new QGroupBox(QStringLiteral("Son à chaque pas du défilement"), this);
    auto* column = new QVBoxLayout(box);
    sound_ = radioColumn(box, column, fromUtf8(kSoundLabels), QStringLiteral("sound"));
    noSpeech_ = addNote(column, box, QStringLiteral("noSpeech"));
    // Changing the choice toggles two buttons, one off and one on, so the slot runs for both; it
    // reads the group's state afresh and ignores the signal's arguments.
    connect(sound_, &QButtonGroup::idToggled, this, &CuesPage::updateSilentNote);
    return box;
}

QWidget* CuesPage::buildHighlight()
{
    auto* box = new QGroupBox(QStringLiteral("Surbrillance"), this);
    auto* column = new QVBoxLayout(box);
    highlight_ = radioColumn(
        box, column, {QStringLiteral("Bouton enfoncé"), QStringLiteral("Bouton enfoncé et grand cadre")},
        QStringLiteral("highlight"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Couleur du cadre :"), box));
    colour_ = new QComboBox(box);
    colour_->setObjectName(QStringLiteral("highlightColour"));
    colour_->addItems(fromUtf8(kColourLabels));
    row->addWidget(colour_, 1);
    column->addLayout(row);
    connect(highlight_, &QButtonGroup::idToggled, this, &CuesPage::updateEnabled);
    return box;
}

QWidget* CuesPage::buildZoom()
{
    auto* box = new QGroupBox(QStringLiteral("Taille de la fenêtre"), this);
    auto* column = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    // Given a horizontal layout, the same helper lays the buttons side by side. Ids 0, 1 and 2
    // stand for zooms 1, 2 and 3.
    zoom_ = radioColumn(box, row, {QStringLiteral("× 1"), QStringLiteral("× 2"), QStringLiteral("× 3")},
                        QStringLiteral("zoom"));
    column->addLayout(row);
    column->addWidget(
        new QLabel(QStringLiteral("La nouvelle taille prend effet au prochain démarrage."), box));
    zoomNote_ = addNote(column, box, QStringLiteral("zoomNote"));
    connect(zoom_, &QButtonGroup::idToggled, this, &CuesPage::updateZoomNote);
    return box;
}

void CuesPage::setScreenArea(QSize area)
{
    // An empty size brings back the default, the screen the page is on.
    screenArea_ = area;
    updateZoomNote();
}

// Says, before the restart, what the window will be on this screen when the
// chosen size does not fit it.
void CuesPage::updateZoomNote()
{
    const int zoom = zoom_->checkedId() + 1;
    QSize area = screenArea_;
    // Qt gives the geometry in logical pixels; multiplied by the ratio it becomes screen pixels,
    // the unit of setScreenArea(). A width of 960 at ratio 2 counts as 1920.
    if (area.isEmpty())
        if (const QScreen* screen = this->screen())
            area = (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize();
    const double scale = fittingScale(zoom, area);
    // With nothing checked, checkedId() is -1 and zoom is 0, which also ends here. For a choice of
    // 3, a scale of 2.5 goes on to the note naming the reduced size, and a scale of 1 to the one
    // saying that the window stays as it is.
    if (zoom <= 1 || scale >= zoom) {
        zoomNote_->hide();
        return;
    }
    zoomNote_->setText(scale > 1 ? QStringLiteral("Sur cet écran, la fenêtre ne peut être agrandie qu'à %1 : "
                                                  "c'est la taille qu'elle prendra.")
                                       .arg(scaleText(scale))
                                 : QStringLiteral("Sur cet écran, la fenêtre ne peut pas être agrandie : "
                                                  "elle gardera sa taille."));
    zoomNote_->show();
}

void CuesPage::updateEnabled()
{
    colour_->setEnabled(highlight_->checkedId() == static_cast<int>(HighlightLook::Large));
}

void CuesPage::setSpeechUnavailable(bool unavailable, bool noOutput)
{
    silent_ = unavailable;
    noOutput_ = noOutput;
    updateSilentNote();
}

void CuesPage::updateSilentNote()
{
    if (!noSpeech_)
        return; // still building
    noSpeech_->setText(noOutput_
                           ? QStringLiteral("Aucune sortie son n'est disponible sur cet ordinateur : "
                                            "le programme reste silencieux.")
                           : QStringLiteral("La synthèse vocale n'est pas disponible sur cet ordinateur : "
                                            "le programme reste silencieux."));
    // The note concerns the loaded sound only: choosing another one hides it, and coming back to
    // the first shows it again. A loaded None never shows it, as silence is then what was asked
    // for.
    noSpeech_->setVisible(silent_ && loadedSound_ != static_cast<int>(CueSound::None) &&
                          sound_->checkedId() == loadedSound_);
}

void CuesPage::load(const Settings& settings)
{
    // Set before the button is checked, because setChecked() can run updateSilentNote() at once,
    // and that compares the checked id with this value.
    loadedSound_ = static_cast<int>(settings.cues.sound);
    sound_->button(loadedSound_)->setChecked(true);
    highlight_->button(static_cast<int>(settings.display.highlight))->setChecked(true);
    colour_->setCurrentIndex(static_cast<int>(settings.display.colour));
    // The zoom must be 1 to 3 here: button() returns null for an id that is not in the group.
    zoom_->button(settings.display.zoom - 1)->setChecked(true);
    // Called directly because setChecked() emits nothing when the button is already checked, as on
    // a second load of the same values.
    updateEnabled();
    updateZoomNote();
}

void CuesPage::store(Settings& settings) const
{
    // Only these four fields are written; whatever else the caller's settings hold stays
    // untouched.
    settings.cues.sound = static_cast<CueSound>(sound_->checkedId());
    settings.display.highlight = static_cast<HighlightLook>(highlight_->checkedId());
    settings.display.colour = static_cast<HighlightColour>(colour_->currentIndex());
    settings.display.zoom = zoom_->checkedId() + 1;
}

} // namespace trazolo
