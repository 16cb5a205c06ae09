// Qt's own dialogs must speak French whatever the desktop's language: the
// user's helper reads "Annuler" beside the program's French texts.
#include "look/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void standardTextsAreFrench_data();
    void standardTextsAreFrench();
    void fileDialogIsFrench();
};

void TranslationsTest::standardTextsAreFrench_data()
{
    // The button travels as an int and the test casts it back to the enum.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << "Annuler";
    // text() returns the label with its mnemonic mark, so the expected string carries the
    // ampersand too.
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << "&Oui";
    QTest::newRow("no") << int(QDialogButtonBox::No) << "&Non";
    QTest::newRow("save") << int(QDialogButtonBox::Save) << "Enregistrer";
}

void TranslationsTest::standardTextsAreFrench()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The box holds just the button under test, so button() finds it and returns no null pointer.
    QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
    QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text(), text);
}

void TranslationsTest::fileDialogIsFrench()
{
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // A native dialog has no Qt labels to search, so the findChildren call below needs Qt's own
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("&Nom de fichier :")), qPrintable(labels.join(" | ")));
}

int main(int argc, char* argv[])
{
    // The desktop says English; the dialogs must not follow it.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en");
    QApplication app(argc, argv);
    // Translators go in before the first test widget, because the standard texts are looked up
    // when a button or dialog is made.
    trazolo::installTranslations(app);
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "translations_test.moc"
