#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace trazolo {
class Indicator;
}

// The About dialog: created hidden at start, shown modally on demand, always
// at the same place on the screen. Escape does not close it.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    trazolo::Indicator* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
