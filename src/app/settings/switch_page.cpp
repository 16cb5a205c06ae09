/*
 * Shows the switch settings as check boxes, millisecond fields and radio buttons, and turns them
 * back into a SwitchSettings. load() fills the widgets, updateEnabled() greys those that do not
 * apply, and chosen() reads them all; store() and problem() both go through chosen(), so what is
 * checked is what is saved. The key button takes over its own key events while it waits for an
 * answer, and hands Space, Return and Enter back to the page through a callback. Inputs, labels
 * and advance boxes share one index, the SwitchInput value.
 */
#include "settings/switch_page.h"

#include "settings/settings_store.h"
#include "switches/switch_inputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace trazolo {

namespace {

// French names of the inputs, in SwitchInput order.
const char* const kInputLabels[kSwitchInputCount] = {
    "Clic gauche (toujours actif)", "Touche Espace",  "Touche Entrée (les deux touches Entrée)", "Clic droit",
    "Bouton d'une manette de jeu",  "Autre touche :",
};
// Shorter names for the row of advance boxes, in the same SwitchInput order as kInputLabels.
const char* const kShortLabels[kSwitchInputCount] = {
    "Clic gauche", "Espace", "Entrée", "Clic droit", "Manette", "Autre touche",
};

// Works only while the SwitchInput values run from 0 in the order of the label tables.
SwitchInput inputAt(std::size_t i)
{
    return static_cast<SwitchInput>(i);
}

// The range also limits typed values and setValue(), but the step only guides the arrows: 120 can
// be typed into a box that steps by 50.
QSpinBox* millisecondBox(QWidget* parent, int low, int high, int step, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setSuffix(QStringLiteral(" ms"));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A modifier arrives as a key press of its own, before the key it goes with; passing over it keeps
// the capture waiting for that key.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
           key == Qt::Key_unknown;
}

} // namespace

KeyCaptureButton::KeyCaptureButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("keyCapture"));
    connect(this, &QPushButton::clicked, this, &KeyCaptureButton::startCapture);
    showName();
}

void KeyCaptureButton::setKeyName(const QString& name)
{
    keyName_ = name;
    showName();
}

void KeyCaptureButton::showName()
{
    if (capturing_)
        setText(QStringLiteral("Appuyez sur la touche du contacteur"));
    else
        setText(keyName_.isEmpty() ? QStringLiteral("Choisir la touche...") : keyName_);
}

// The focus brings the key presses here, and losing it is what ends a capture left without an
// answer.
void KeyCaptureButton::startCapture()
{
    capturing_ = true;
    showName();
    setFocus();
}

void KeyCaptureButton::stopCapture()
{
    capturing_ = false;
    showName();
}

// Leaving the button gives up the capture and keeps the earlier key name.
void KeyCaptureButton::focusOutEvent(QFocusEvent* event)
{
    if (capturing_)
        stopCapture();
    QPushButton::focusOutEvent(event);
}

// Handled in event(), ahead of the button's own key handling, so that Space or Enter cannot click
// the button again during a capture.
bool KeyCaptureButton::event(QEvent* event)
{
    if (!capturing_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QPushButton::event(event);
    // Every key is the helper's answer while capturing, shortcuts and the
    // dialog's Enter and Escape included.
    event->accept();
    // Accepting the override makes Qt send the same key again as an ordinary KeyPress, which is
    // where the answer is read.
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Repeats are swallowed too, so a key still held down from before the click is not taken as
    // the answer.
    if (key->isAutoRepeat() || isModifierKey(key->key()))
        return true;
    // Escape and a key claimed by takeOwnKey both end the capture with keyName_ unchanged. The
    // callback may be unset, hence the test before the call.
    if (key->key() != Qt::Key_Escape && !(takeOwnKey && takeOwnKey(key->key()))) {
        // Only the key itself is named, without the modifiers held: Ctrl+F5 gives "F5".
        // PortableText keeps the name independent of the interface language. The comma key gives
        // ",", which isKeyName() refuses, so the earlier name stays.
        const QString name = QKeySequence(key->key()).toString(QKeySequence::PortableText);
        if (isKeyName(name.toStdString()))
            keyName_ = name;
    }
    // Comes after keyName_ is set, since it redraws the label from it.
    stopCapture();
    return true;
}

// buildMode() must come last: it creates step_, which updateEnabled() takes as the sign that the
// widgets it reads exist. The closing call then sets the first enabled states.
SwitchPage::SwitchPage(QWidget* parent) : SettingsPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildInputs());
    layout->addWidget(buildFilters());
    layout->addWidget(buildMode());
    updateEnabled();
}

QWidget* SwitchPage::buildInputs()
{
    auto* group = new QGroupBox(QStringLiteral("Contacteurs"), this);
    auto* column = new QVBoxLayout(group);
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        inputs_[i] = new QCheckBox(QString::fromUtf8(kInputLabels[i]), group);
        // fromLatin1() reads up to a terminating null, so the input names must be null-terminated.
        inputs_[i]->setObjectName(QStringLiteral("input_") +
                                  QString::fromLatin1(switchInputName(inputAt(i)).data()));
        connect(inputs_[i], &QCheckBox::toggled, this, &SwitchPage::updateEnabled);
        if (inputAt(i) != SwitchInput::Key) {
            column->addWidget(inputs_[i]);
            continue;
        }
        key_ = new KeyCaptureButton(group);
        // Returning true tells the capture that the key is dealt with and must not become the
        // extra key. Return and Enter share one box.
        key_->takeOwnKey = [this](int key) {
            const bool space = key == Qt::Key_Space;
            if (!space && key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            QCheckBox* own =
                inputs_[static_cast<std::size_t>(space ? SwitchInput::Space : SwitchInput::Enter)];
            // The note needs the state of the box before the next line ticks it.
            tellOwnKey(space ? QStringLiteral("Espace") : QStringLiteral("Entrée"), own->isChecked());
            own->setChecked(true);
            return true;
        };
        auto* row = new QHBoxLayout;
        row->addWidget(inputs_[i]);
        row->addWidget(key_, 1);
        column->addLayout(row);
        keyNote_ = addNote(column, group, QStringLiteral("keyNote"));
        // A new capture makes the last explanation stale.
        connect(key_, &QPushButton::clicked, keyNote_, &QWidget::hide);
    }
    // The left click is always on: ticked and locked here, and ticked again by load() whatever the
    // settings say.
    inputs_[0]->setChecked(true);
    inputs_[0]->setEnabled(false);
    return group;
}

// Space and Enter are never the extra key: the helper who presses one while
// choosing it is told why the choice did not change.
void SwitchPage::tellOwnKey(const QString& key, bool alreadyOn)
{
    // The key name is still the one from before the capture, since event() leaves it alone for a
    // claimed key.
    const QString kept = key_->keyName().isEmpty()
                             ? QStringLiteral("aucune autre touche n'est choisie")
                             : QStringLiteral("l'autre touche reste « %1 »").arg(key_->keyName());
    keyNote_->setText(
        alreadyOn
            ? QStringLiteral("La touche %1 est déjà un contacteur par sa propre case ; %2.").arg(key, kept)
            : QStringLiteral("La touche %1 a sa propre case, maintenant cochée ; %2.").arg(key, kept));
    keyNote_->show();
}

QWidget* SwitchPage::buildFilters()
{
    auto* group = new QGroupBox(QStringLiteral("Filtres"), this);
    auto* form = new QFormLayout(group);
    ignoreRepeat_ = millisecondBox(group, 0, kMaxFilterMs, kIgnoreRepeatStepMs, "ignoreRepeat");
    form->addRow(QStringLiteral("Ignorer un nouvel appui pendant :"), ignoreRepeat_);
    hold_ = millisecondBox(group, 0, kMaxFilterMs, 50, "hold");
    form->addRow(QStringLiteral("Durée d'appui minimale :"), hold_);
    longPressOn_ = new QCheckBox(QStringLiteral("Appui long à partir de :"), group);
    longPressOn_->setObjectName(QStringLiteral("longPressOn"));
    longPress_ = millisecondBox(group, kMinLongPressMs, kMaxLongPressMs, 100, "longPress");
    // The check box stands in the label column, so it switches the field beside it.
    form->addRow(longPressOn_, longPress_);
    longPressAction_ = new QComboBox(group);
    longPressAction_->setObjectName(QStringLiteral("longPressAction"));
    // The label is shown while the name travels as item data, which load() searches and chosen()
    // reads back. Sizes are passed because a string view need not end with a null.
    for (const LongPressActionRow& row : kLongPressActions)
        longPressAction_->addItem(
            QString::fromUtf8(row.label.data(), static_cast<qsizetype>(row.label.size())),
            QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
    form->addRow(QStringLiteral("Action de l'appui long :"), longPressAction_);
    connect(longPressOn_, &QCheckBox::toggled, this, &SwitchPage::updateEnabled);
    return group;
}

QWidget* SwitchPage::buildMode()
{
    auto* group = new QGroupBox(QStringLiteral("Défilement"), this);
    auto* column = new QVBoxLayout(group);
    auto_ = new QRadioButton(QStringLiteral("Automatique"), group);
    auto_->setObjectName(QStringLiteral("modeAuto"));
    step_ = new QRadioButton(QStringLiteral("Pas à pas, deux contacteurs"), group);
    step_->setObjectName(QStringLiteral("modeStep"));
    column->addWidget(auto_);
    column->addWidget(step_);
    column->addWidget(
        new QLabel(QStringLiteral("Font avancer la surbrillance (les autres choisissent) :"), group));
    auto* row = new QHBoxLayout;
    for (std::size_t i = 0; i < advance_.size(); ++i) {
        advance_[i] = new QCheckBox(QString::fromUtf8(kShortLabels[i]), group);
        advance_[i]->setObjectName(QStringLiteral("advance_") +
                                   QString::fromLatin1(switchInputName(inputAt(i)).data()));
        row->addWidget(advance_[i]);
    }
    column->addLayout(row);
    // The commands add an entry to the scan: they belong with its mode, set
    // apart from the advancing inputs above them.
    column->addSpacing(8);
    commands_ = new QCheckBox(
        QStringLiteral("Le contacteur peut aussi enregistrer, ouvrir, recommencer et imprimer"), group);
    commands_->setObjectName(QStringLiteral("commands"));
    column->addWidget(commands_);
    // The two radio buttons exclude each other within the group, so step_ toggles on each change
    // of mode and auto_ needs no connection.
    connect(step_, &QRadioButton::toggled, this, &SwitchPage::updateEnabled);
    return group;
}

void SwitchPage::updateEnabled()
{
    // Ticking the left click in buildInputs() already lands here, before the long press widgets
    // are created.
    if (!step_)
        return; // still building
    key_->setEnabled(inputs_[static_cast<std::size_t>(SwitchInput::Key)]->isChecked());
    longPress_->setEnabled(longPressOn_->isChecked());
    longPressAction_->setEnabled(longPressOn_->isChecked());
    // An input can advance the highlight only in step mode and while it is itself switched on.
    for (std::size_t i = 0; i < advance_.size(); ++i)
        advance_[i]->setEnabled(step_->isChecked() && inputs_[i]->isChecked());
}

void SwitchPage::load(const Settings& settings)
{
    const SwitchSettings& s = settings.switches;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        inputs_[i]->setChecked(s.inputs.has(inputAt(i)) || i == 0);
        advance_[i]->setChecked(s.advance.has(inputAt(i)));
    }
    key_->setKeyName(QString::fromStdString(s.keyName));
    ignoreRepeat_->setValue(s.ignoreRepeatMs);
    hold_->setValue(s.holdMs);
    longPressOn_->setChecked(s.longPressMs > 0);
    // Zero means no long press and lies outside what the field is for, so a starting value of 2000
    // ms is shown instead.
    longPress_->setValue(s.longPressMs > 0 ? s.longPressMs : 2000);
    // findData() gives -1 for an unknown action; the first one is then selected rather than none.
    longPressAction_->setCurrentIndex(
        std::max(0, longPressAction_->findData(QString::fromStdString(s.longPressAction))));
    (s.mode == ScanMode::Step ? step_ : auto_)->setChecked(true);
    commands_->setChecked(s.commands);
    // toggled is not emitted when a box keeps its state, so the enabled states are settled once
    // more here.
    updateEnabled();
}

SwitchSettings SwitchPage::chosen() const
{
    SwitchSettings s;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        s.inputs.set(inputAt(i), inputs_[i]->isChecked());
        // A greyed advance box keeps its tick, and that tick is still read.
        s.advance.set(inputAt(i), advance_[i]->isChecked());
    }
    // With the box unticked the name is not taken from the button, even if a key was chosen.
    if (s.inputs.has(SwitchInput::Key))
        s.keyName = key_->keyName().toStdString();
    // The file keeps ignore repeat in steps of 50 ms.
    s.ignoreRepeatMs =
        (ignoreRepeat_->value() + kIgnoreRepeatStepMs / 2) / kIgnoreRepeatStepMs * kIgnoreRepeatStepMs;
    s.holdMs = hold_->value();
    s.longPressMs = longPressOn_->isChecked() ? longPress_->value() : 0;
    s.longPressAction = longPressAction_->currentData().toString().toStdString();
    s.mode = step_->isChecked() ? ScanMode::Step : ScanMode::Auto;
    s.commands = commands_->isChecked();
    return s;
}

void SwitchPage::store(Settings& settings) const
{
    settings.switches = chosen();
}

// An empty answer means the page can be stored. A missing key is reported before an unusable step
// mode.
QString SwitchPage::problem() const
{
    const SwitchSettings s = chosen();
    if (s.inputs.has(SwitchInput::Key) && s.keyName.empty())
        return QStringLiteral("Choisissez la touche du contacteur, ou décochez « Autre touche ».");
    if (s.mode == ScanMode::Step && !s.stepModeUsable())
        return QStringLiteral("En pas à pas, il faut au moins un contacteur qui fait avancer la surbrillance "
                              "et un qui choisit.");
    return {};
}

} // namespace trazolo
