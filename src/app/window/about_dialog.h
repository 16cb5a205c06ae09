#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace trazolo {
class Indicator;
}

// The About dialog: created hidden at start, shown modally on demand, always
// at the same place on the screen. Escape does not close it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    trazolo::Indicator* bannerView = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QPushButton* okButton = nullptr;

    void onOk();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
