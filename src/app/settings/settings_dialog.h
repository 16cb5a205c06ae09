#pragma once

#include "settings_file.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QLabel;
class QTabWidget;

namespace trazolo {
class CuesPage;
class FittingScroll;
} // namespace trazolo

namespace trazolo {

// One page of the "Réglages..." dialog: it shows its part of the settings and
// writes it back. A new section of the file gets its own page.
class SettingsPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void load(const Settings& settings) = 0;
    virtual void store(Settings& settings) const = 0;
    // The French reason why the page's choices cannot be kept, or empty.
    virtual QString problem() const { return {}; }

protected:
    // A note under a choice, hidden until the page has something to say;
    // wrapped so that a long text never widens the dialog.
    QLabel* addNote(QBoxLayout* column, QWidget* parent, const QString& name);
};

// The helper's settings: modal, in the program's look; OK keeps the choices
// (the caller applies and saves them), Annuler forgets them.
class SettingsDialog : public QDialog {
public:
    explicit SettingsDialog(QWidget* parent);
    void setSettings(const Settings& settings);
    Settings settings() const;
    SettingsPage* page(int index) const { return pages_[static_cast<std::size_t>(index)]; }

    void accept() override;
    // Says on the sound page that the chosen cues cannot be heard here.
    void setSpeechUnavailable(bool unavailable, bool noOutput);
    // Says above the pages why the settings file `path` could not be read
    // (`why` in French); nothing when `why` is empty.
    void setFileTrouble(const QString& why, const QString& path);
    // Makes the whole dialog, frame included, no larger than `room` (the
    // screen's work area): the pages scroll where they must.
    void fitInto(QSize room);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPage(SettingsPage* page, const QString& title);

    QTabWidget* tabs_;
    std::vector<SettingsPage*> pages_;
    std::vector<FittingScroll*> scrolls_;
    CuesPage* cues_ = nullptr;
    Settings settings_; // what the pages do not show is kept as it came
};

} // namespace trazolo
