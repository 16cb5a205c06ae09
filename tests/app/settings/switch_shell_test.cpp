// The helper's settings in the shell: the file, the switch inputs of the main
// window, the game controller through SDL's virtual devices, the dialog.
#include "look/desktop_look.h"
#include "platform/application.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "settings/switch_page.h"
#include "switches/controller_input.h"
#include "switches/switch_inputs.h"
#include "test_settings.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"
#include "window/timer_backing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trazolo;

// Drives a real main window through Qt Test: tests apply a Settings value, inject key, mouse or
// virtual joystick events, and check the switchPressed signal, the engine's scan position or the
// dialog's controls. init() points XDG_CONFIG_HOME at a fresh temporary folder before it builds
// the window, so settingsPath() leads there and no test sees another's file. The free helper
// functions deliver events with sendEvent, which returns once the event is handled; effects that
// hang on timers or polling are awaited with qWait or the QTRY macros. Widgets are found by object
// name and French texts are compared letter by letter, so renaming or rewording either in the
// program means changing it here too.
Q_DECLARE_METATYPE(trazolo::SwitchInputSet)

namespace {

// Everything written to standard error while it lives.
class StderrCapture {
public:
    // tmpfile() gives a file that vanishes when it is closed, so nothing has to be deleted
    // afterwards.
    StderrCapture() : file_(std::tmpfile())
    {
        // Text still buffered by stdio belongs to the time before the capture and must go out to
        // the real standard error first.
        std::fflush(stderr);
        // Keeps a second descriptor for the real standard error. Redirecting descriptor 2 itself,
        // not just the stderr stream, also catches what is written without stdio.
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file_);
    }
    // Ends the capture: standard error is put back first, so later output is not recorded. A
    // second call returns the same lines, because the file is read from its start each time.
    QStringList lines()
    {
        restore();
        // The duplicated descriptors share one file offset, which stands at the end after the
        // captured writes; without going back, the loop would read nothing.
        std::rewind(file_);
        QByteArray all;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            all.append(buffer, static_cast<qsizetype>(n));
        // Text ending in a newline would leave an empty last piece: "a\nb\n" must count as two
        // lines, since the caller compares the number of lines with the number of expected errors.
        return QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        // -1 means already restored. lines() and then the destructor both come here, and the
        // second call must not close a descriptor twice.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// Adds the given inputs to the default ones instead of replacing them, so the inputs that
// SwitchSettings starts with stay on in tests that use this.
SwitchSettings switches(std::initializer_list<SwitchInput> extra)
{
    SwitchSettings s;
    for (SwitchInput input : extra)
        s.inputs.set(input);
    return s;
}

// Hands one key event straight to the widget, past the window system. autoRepeat marks it as Qt
// marks the repeats of a held key, which lets the tests play any sequence of edges and repeats.
void sendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// A key as the window system delivers it: the shortcut check, then the press
// if nothing took it, then the release.
void tapKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The answer to this event is not looked at: the press and the release follow whether it was
    // accepted or not.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    QApplication::sendEvent(to, &override);
    sendKey(to, QEvent::KeyPress, key, false, modifiers);
    sendKey(to, QEvent::KeyRelease, key, false, modifiers);
}

// Qt reports in the buttons argument the state after the event, so a release carries NoButton
// while a press or a double click includes its own button. The point (2, 2) lies near the widget's
// top left corner.
void mouse(QWidget* to, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, to->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

} // namespace

// Qt Test runs the private slots as tests, calling init() and cleanup() around each one and around
// each data row. A slot ending in _data fills the table for the test of the same name.
class SwitchShellTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settingsPathFollowsTheDesktopRules_data();
    void settingsPathFollowsTheDesktopRules();
    void loadingReportsEachRefusalOnceAndWritesNothing_data();
    void loadingReportsEachRefusalOnceAndWritesNothing();
    void savingWritesTheWholeFileOrNothing();
    void settingsItemEndsTheEditionMenu();
    void keySwitchActsWhateverHasTheFocus_data();
    void keySwitchActsWhateverHasTheFocus();
    void heldKeyRepeatsNoPress();
    void heldKeyIsOneEdgeWhateverTheRepeats_data();
    void heldKeyIsOneEdgeWhateverTheRepeats();
    void longPressUndoesTheLastStep();
    void keysInsideADialogOrAMenuAreNoPress();
    void rightButtonAnywhereInTheWindow();
    void stepModeWithTwoKeysAndNoScanTimer();
    void controllerThroughAVirtualDevice();
    void dialogShowsAndReturnsTheSettings();
    void dialogCapturesTheExtraKey();
    void dialogSaysWhySpaceOrEnterIsNotTheExtraKey_data();
    void dialogSaysWhySpaceOrEnterIsNotTheExtraKey();
    void dialogTabsThroughTheContentsBeforeItsButtons();
    void dialogTellsOnceThatTheFileCouldNotBeRead();
    void dialogRefusesSettingsThatCannotWork();
    void dialogFromTheMenuAppliesAndSavesWhileTheScanGoesOn();

private:
    MainWindow& form() { return *form_; }
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<QTemporaryDir> config_;
};

// The order matters: the variable is set before the window is built, so that a settings path asked
// for at any time from then on lies in the temporary folder. If a check fails here, Qt Test skips
// the test body but still calls cleanup().
void SwitchShellTest::init()
{
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    form_ = std::make_unique<MainWindow>();
    about_ = std::make_unique<AboutDialog>(form_.get());
    form_->aboutDialog = about_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Tests that move the keyboard focus need the window to be active, not just visible.
    form_->activateWindow();
}

// Takes things down in the reverse order of init(). The about dialog was built on the window and
// goes before it, so that it is not left to the window's destructor while about_ still holds it;
// the folder goes last.
void SwitchShellTest::cleanup()
{
    about_.reset();
    form_.reset();
    config_.reset();
}

void SwitchShellTest::settingsPathFollowsTheDesktopRules_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("path");
    const QString home = QDir::homePath();
    QTest::newRow("set") << QByteArray("/srv/conf") << "/srv/conf/trazolo/trazolo.conf";
    // An empty or a relative value counts as unset: both "" and "conf" lead to .config in the home
    // folder, and only the absolute /srv/conf is followed.
    QTest::newRow("empty") << QByteArray("") << home + "/.config/trazolo/trazolo.conf";
    QTest::newRow("relative") << QByteArray("conf") << home + "/.config/trazolo/trazolo.conf";
}

void SwitchShellTest::settingsPathFollowsTheDesktopRules()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, path);
    // Overrides what init() has set. Nothing needs putting back, since the next init() sets the
    // variable again. The test asks for the path and creates no file there.
    qputenv("XDG_CONFIG_HOME", variable);
    QCOMPARE(settingsPath(), path);
}

void SwitchShellTest::loadingReportsEachRefusalOnceAndWritesNothing_data()
{
    QTest::addColumn<QString>("kind"); // "missing", "folder", "fifo", "unreadable" or "text"
    QTest::addColumn<QByteArray>("content");
    // The hold time expected after loading: 150 where the hold_ms line was accepted, 0, the
    // default, where there was no file or the whole file was refused.
    QTest::addColumn<int>("holdMs");
    // One fragment for each line expected on standard error, in the order of the lines; an empty
    // list means that loading must stay silent.
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("told"); // the reason given for the dialog

    QTest::newRow("missing") << "missing" << QByteArray() << 0 << QStringList() << "";
    QTest::newRow("folder") << "folder" << QByteArray() << 0 << QStringList{"lecture impossible"}
                            << "c'est un dossier";
    QTest::newRow("FIFO") << "fifo" << QByteArray() << 0 << QStringList{"lecture impossible"}
                          << "ce n'est pas un fichier ordinaire";
    QTest::newRow("no permission") << "unreadable" << QByteArray("[switch]\nhold_ms = 150\n") << 0
                                   << QStringList{"lecture impossible (accès refusé)"} << "accès refusé";
    QTest::newRow("good") << "text" << QByteArray("[switch]\nhold_ms = 150\n") << 150 << QStringList() << "";
    QTest::newRow("one bad key among good ones")
        << "text" << QByteArray("[switch]\nhold_ms = 150\nmode = sideways\ninputs = key:F5\n") << 150
        << QStringList{"ligne 3 : valeur refusée « sideways » pour mode"} << "";
    // The length 16 is given because the bytes contain zeros; without it the array would stop at
    // the first zero, after 8 bytes.
    QTest::newRow("binary") << "text" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 0
                            << QStringList{"fichier illisible"} << "";
    // Unlike the binary file, one that is too large also gives a reason for the dialog, the same
    // words as on standard error.
    QTest::newRow("too large") << "text" << QByteArray(70000, '#') << 0 << QStringList{"fichier trop grand"}
                               << "fichier trop grand";
}

// Builds the kind of file the row asks for, loads it with standard error captured, then checks the
// reason, the settings, the error lines and that the disk is unchanged.
void SwitchShellTest::loadingReportsEachRefusalOnceAndWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(int, holdMs);
    QFETCH(QStringList, errors);
    QFETCH(QString, told);
    const QString path = settingsPath();
    if (kind == "folder") {
        // Here the settings path itself becomes a folder. The other kinds get only the parent
        // folder, and "missing" gets not even that, so the check near the end can tell whether
        // loading created it.
        QVERIFY(QDir().mkpath(path));
    } else if (kind != "missing") {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    }
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "text" || kind == "unreadable") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (kind == "unreadable") {
            // With the write right alone, the owner cannot read the file. Root is not held back by
            // that, so the row is skipped when the file still counts as readable.
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            if (QFileInfo(path).isReadable())
                QSKIP("root reads the file anyway");
        }
    }
    // For a missing file this time and the one read at the end are both invalid, and two invalid
    // times compare equal.
    const QDateTime before = QFileInfo(path).lastModified();
    // A reader that waits for a writer of the FIFO is set free, so that the
    // test fails instead of hanging.
    std::atomic<bool> loading{true};
    // Opening a FIFO for writing without blocking fails as long as nobody has it open for reading.
    // If the loader gets stuck in its own open, the next try succeeds and releases it, and the
    // close gives it an end of file. The 200 tries, 20 ms apart, last about 4 seconds. For the
    // other kinds the loop never starts.
    std::thread writer([&] {
        for (int i = 0; kind == "fifo" && loading && i < 200; ++i) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    StderrCapture capture;
    QString reason;
    const Settings loaded = loadSettings(path, &reason);
    // Tells the writer to stop, then waits for it. The join must come before the first check: a
    // failing QCOMPARE returns from the function, and destroying a thread that was not joined ends
    // the whole program.
    loading = false;
    writer.join();
    const QStringList lines = capture.lines();
    QCOMPARE(reason, told);
    QCOMPARE(loaded.switches.holdMs, holdMs);
    // The counts are compared before the loop below, which indexes both lists; a missing line then
    // fails here instead of being read out of range.
    QCOMPARE(lines.size(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        // Each line must name the program and the file before its message, in the form "trazolo:
        // <path> : ".
        QVERIFY2(lines[i].startsWith("trazolo: " + path + " : "), qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(errors[i]), qPrintable(lines[i]));
    }
    // Reading never writes, not even the folder of a missing file.
    QCOMPARE(QFileInfo::exists(QFileInfo(path).absolutePath()), kind != "missing");
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

// saveSettings() returns an empty string on success and a reason in words on failure; both ways
// are checked, along with what is left on the disk.
void SwitchShellTest::savingWritesTheWholeFileOrNothing()
{
    Settings s;
    s.switches = switches({SwitchInput::Space, SwitchInput::Key});
    s.switches.keyName = "F5";
    s.switches.holdMs = 200;
    const QString path = settingsPath();
    QCOMPARE(saveSettings(s, path), QString());
    // Saved and loaded again, the settings must compare equal as a whole, including the added
    // inputs, the key F5 and the hold time of 200.
    QCOMPARE(loadSettings(path), s);
    // No other visible file, such as a temporary copy, may be left beside the saved one.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"trazolo.conf"});

    // A folder that cannot be made: a reason, and the old file untouched.
    const QString blocked = config_->filePath("file/trazolo/trazolo.conf");
    // A plain file now stands where the path needs a folder, so the folders below it cannot be
    // created, whatever the rights of the user.
    QFile plain(config_->filePath("file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(!saveSettings(s, blocked).isEmpty());
    const QString unwritable = config_->filePath("ro/trazolo.conf");
    QVERIFY(QDir().mkpath(config_->filePath("ro")));
    QCOMPARE(saveSettings(Settings{}, unwritable), QString());
    // The folder stays writable and only the file is made read-only. Replacing a file by renaming
    // another over it asks for rights on the folder alone, so this case pins that a protected file
    // is refused all the same.
    QFile::setPermissions(unwritable, QFile::ReadOwner);
    if (!QFileInfo(unwritable).isWritable()) // root writes anyway
        QVERIFY(saveSettings(s, unwritable).contains("protégé"));
    QFile::setPermissions(unwritable, QFile::ReadOwner | QFile::WriteOwner);
    // The file still holds the defaults written first, not the settings whose saving was refused.
    QCOMPARE(loadSettings(unwritable), Settings{});
}

void SwitchShellTest::settingsItemEndsTheEditionMenu()
{
    const QList<QAction*> items = form().editMenu->actions();
    // Makes sure there is an item before the last one, which is indexed below.
    QVERIFY(items.size() >= 2);
    QCOMPARE(items.last(), form().settingsAction);
    QCOMPARE(items.last()->text(), QStringLiteral("Réglages..."));
    QVERIFY(items[items.size() - 2]->isSeparator());
    // The signal is emitted by hand, so the hint can be checked without opening the menu or moving
    // a pointer.
    emit form().editMenu->hovered(form().settingsAction);
    QCOMPARE(form().statusLine->text(1),
             QStringLiteral("Choisir les contacteurs, les filtres de temps et le mode de défilement"));
}

void SwitchShellTest::keySwitchActsWhateverHasTheFocus_data()
{
    // Qt Test stores its columns as metatypes; the declaration near the top of the file is what
    // allows a SwitchInputSet here.
    QTest::addColumn<SwitchInputSet>("inputs");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("press");

    const SwitchInputSet space{SwitchInput::Left, SwitchInput::Space};
    const SwitchInputSet enter{SwitchInput::Left, SwitchInput::Enter};
    const SwitchInputSet extra{SwitchInput::Left, SwitchInput::Key};
    const SwitchInputSet none{SwitchInput::Left};
    QTest::newRow("Space") << space << "" << int(Qt::Key_Space) << 0 << true;
    QTest::newRow("Return") << enter << "" << int(Qt::Key_Return) << 0 << true;
    // Keypad Enter arrives with KeypadModifier set. That one must not disqualify the key, whereas
    // Ctrl in a row below does.
    QTest::newRow("keypad Enter") << enter << "" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("captured Right arrow") << extra << "Right" << int(Qt::Key_Right) << 0 << true;
    QTest::newRow("captured F1, the help key") << extra << "F1" << int(Qt::Key_F1) << 0 << true;
    QTest::newRow("Ctrl+Space is no switch")
        << space << "" << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
    QTest::newRow("Space when not a switch") << none << "" << int(Qt::Key_Space) << 0 << false;
    QTest::newRow("Right arrow when not a switch") << none << "" << int(Qt::Key_Right) << 0 << false;
}

// Taps the same key with the focus on three widgets in turn. A switch key must count each time and
// leave both sliders alone; any other key must count as no press.
void SwitchShellTest::keySwitchActsWhateverHasTheFocus()
{
    QFETCH(SwitchInputSet, inputs);
    QFETCH(QString, keyName);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, press);
    Settings s;
    s.switches.inputs = inputs;
    s.switches.keyName = keyName.toStdString();
    form().applySettings(s);
    QSignalSpy presses(&form(), &MainWindow::switchPressed);
    QSignalSpy help(form().helpAction, &QAction::triggered);
    disconnect(form().helpAction, &QAction::triggered, nullptr, nullptr);
    // The sliders are the hard case, because they answer to arrow keys themselves; the client area
    // stands for the rest of the window.
    QWidget* focusable[] = {form().scanSpeedSlider, form().drawSpeedSlider, form().clientArea};
    int pressesSoFar = 0;
    for (QWidget* focus : focusable) {
        focus->setFocus();
        const int slider1 = form().scanSpeedSlider->value();
        const int slider2 = form().drawSpeedSlider->value();
        tapKey(focus, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        // The spy is never cleared, so the expected count grows with the loop: 1, 2, 3 for a
        // switch key and 0 throughout for another.
        pressesSoFar += press ? 1 : 0;
        QCOMPARE(presses.count(), pressesSoFar);
        if (press) {
            // Taken from the focused control and from the shortcuts.
            QCOMPARE(form().scanSpeedSlider->value(), slider1);
            QCOMPARE(form().drawSpeedSlider->value(), slider2);
            QCOMPARE(help.count(), 0);
        }
    }
    if (key == Qt::Key_Right && !press)
        QVERIFY(form().scanSpeedSlider->value() > 5); // the arrow does what it always did
}

// Plays a held key as a real press, five pairs of flagged release and press, and a real release:
// twelve events, one switch press. The tap after it must count again, which shows that the last
// release ended the hold.
void SwitchShellTest::heldKeyRepeatsNoPress()
{
    Settings s;
    s.switches = switches({SwitchInput::Space});
    form().applySettings(s);
    QSignalSpy presses(&form(), &MainWindow::switchPressed);
    QWidget* focus = form().scanSpeedSlider;
    sendKey(focus, QEvent::KeyPress, Qt::Key_Space);
    for (int i = 0; i < 5; ++i) {
        sendKey(focus, QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(focus, QEvent::KeyPress, Qt::Key_Space, true);
    }
    sendKey(focus, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(presses.count(), 1);
    tapKey(focus, Qt::Key_Space);
    QCOMPARE(presses.count(), 2);
}

// Qt flags a repeat it recognises ("r", "p": a release and a press with
// autoRepeat); X's detectable auto-repeat sends plain presses of a key that
// is still down ("P" again). Either way a held key is one down edge and one
// up edge, what the controller and the mouse give.
void SwitchShellTest::heldKeyIsOneEdgeWhateverTheRepeats_data()
{
    QTest::addColumn<SwitchInputSet>("inputs");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("events"); // P / R: press / release; lower case: autoRepeat
    QTest::addColumn<QStringList>("edges");
    const SwitchInputSet space{SwitchInput::Left, SwitchInput::Space};
    const SwitchInputSet enter{SwitchInput::Left, SwitchInput::Enter};
    const SwitchInputSet extra{SwitchInput::Left, SwitchInput::Key};
    const QStringList once{"space down", "space up"};
    QTest::newRow("Space, repeats flagged by Qt") << space << "" << int(Qt::Key_Space) << "PrprprprR" << once;
    QTest::newRow("Space, detectable auto-repeat") << space << "" << int(Qt::Key_Space) << "PPPPPR" << once;
    // Of "PprPPrpR" only the first P and the last R are edges; the flagged events and the plain
    // presses in between find the key already down.
    QTest::newRow("Enter, both kinds")
        << enter << "" << int(Qt::Key_Return) << "PprPPrpR" << QStringList{"enter down", "enter up"};
    QTest::newRow("extra key F5, both kinds")
        << extra << "F5" << int(Qt::Key_F5) << "PPPrpR" << QStringList{"key down", "key up"};
    // Traced: P down, P ignored, R up, P down, r and p ignored, R up. That gives the pair of edges
    // twice.
    QTest::newRow("two presses, each repeated")
        << space << "" << int(Qt::Key_Space) << "PPRPrpR" << QStringList{once + once};
    // A flagged press does not start a hold when no key is down, so the release after it has
    // nothing to end.
    QTest::newRow("a stray repeat and release are nothing")
        << space << "" << int(Qt::Key_Space) << "rpR" << QStringList();
}

void SwitchShellTest::heldKeyIsOneEdgeWhateverTheRepeats()
{
    QFETCH(SwitchInputSet, inputs);
    QFETCH(QString, keyName);
    QFETCH(int, key);
    QFETCH(QString, events);
    QFETCH(QStringList, edges);
    Settings s;
    s.switches.inputs = inputs;
    s.switches.keyName = keyName.toStdString();
    form().applySettings(s);
    // The object that turns events into edges is reached as a child of the window. Its switchEdge
    // signal shows both edges, where switchPressed would show presses alone.
    auto* filter = form().findChild<SwitchInputs*>();
    QVERIFY(filter);
    QStringList seen;
    connect(filter, &SwitchInputs::switchEdge, this, [&seen](SwitchInput input, bool down, bool) {
        seen << QString::fromLatin1(switchInputName(input).data()) + (down ? " down" : " up");
    });
    QWidget* focus = form().scanSpeedSlider;
    // The letter chooses press or release and its case the autoRepeat flag, so "p" is a repeated
    // press.
    for (const QChar event : events)
        sendKey(focus, event.toUpper() == 'P' ? QEvent::KeyPress : QEvent::KeyRelease, key, event.isLower());
    QCOMPARE(seen, edges);
}

// With the action "undo", a long press takes back the last step instead of
// pressing; the scan position stays where the press began.
void SwitchShellTest::longPressUndoesTheLastStep()
{
    Settings s;
    s.switches = switches({SwitchInput::Space});
    s.switches.longPressMs = 1000;
    s.switches.longPressAction = "undo";
    form().applySettings(s);
    Engine& e = form().engine;
    // Setting the position and calling press() at once stands for a scan that has come this far.
    // No events are processed in between, so the scan timer cannot move the position before the
    // choice is made.
    e.scanPosition = 16; // "Rouge"
    e.press();
    e.scanPosition = 3; // "Remplissage": the black frame at the cursor turns red
    e.press();
    // The step must really have changed the picture, otherwise the black pixel checked after the
    // undo would prove nothing.
    QCOMPARE(e.picture.pixel(0, 0), kRed);
    QSignalSpy presses(&form(), &MainWindow::switchPressed);
    QWidget* focus = form().scanSpeedSlider;
    sendKey(focus, QEvent::KeyPress, Qt::Key_Space);
    // Holds the key 100 ms beyond the threshold of 1000 ms, with the event loop running so that
    // timers can fire.
    QTest::qWait(1100);
    sendKey(focus, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(e.picture.pixel(0, 0), kBlack);
    QCOMPARE(presses.count(), 0);
    QCOMPARE(e.scanPosition, 0);
}

void SwitchShellTest::keysInsideADialogOrAMenuAreNoPress()
{
    Settings s;
    s.switches = switches({SwitchInput::Space, SwitchInput::Enter});
    form().applySettings(s);
    QSignalSpy presses(&form(), &MainWindow::switchPressed);

    QDialog dialog(&form());
    // Modal but opened with show(), which returns at once, so the test can go on sending keys
    // while the dialog is up.
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    tapKey(&dialog, Qt::Key_Space);
    // sendEvent takes the key to the slider although a modal window is in front, so it is up to
    // the program to notice the dialog and ignore the key.
    tapKey(form().scanSpeedSlider, Qt::Key_Space); // behind the dialog
    QCOMPARE(presses.count(), 0);
    dialog.close();

    form().editMenu->popup(form().mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(QApplication::activePopupWidget());
    tapKey(form().scanSpeedSlider, Qt::Key_Space);
    form().editMenu->close();
    QCOMPARE(presses.count(), 0);

    // The counterpart of the silence above: with dialog and menu closed, the very same tap counts.
    tapKey(form().scanSpeedSlider, Qt::Key_Space);
    QCOMPARE(presses.count(), 1);
}

void SwitchShellTest::rightButtonAnywhereInTheWindow()
{
    // First with the default settings, in which the right button is no switch and must give no
    // press.
    QSignalSpy presses(&form(), &MainWindow::switchPressed);
    mouse(form().pictureView, QEvent::MouseButtonPress, Qt::RightButton);
    mouse(form().pictureView, QEvent::MouseButtonRelease, Qt::RightButton);
    QCOMPARE(presses.count(), 0);

    Settings s;
    s.switches = switches({SwitchInput::Right});
    form().applySettings(s);
    for (QWidget* w :
         {static_cast<QWidget*>(form().pictureView), static_cast<QWidget*>(form().scanSpeedSlider),
          static_cast<QWidget*>(form().scanButtons[5]), static_cast<QWidget*>(form().clientArea)}) {
        mouse(w, QEvent::MouseButtonPress, Qt::RightButton);
        mouse(w, QEvent::MouseButtonRelease, Qt::RightButton);
    }
    QCOMPARE(presses.count(), 4);
    // A double click is one press.
    mouse(form().pictureView, QEvent::MouseButtonPress, Qt::RightButton);
    mouse(form().pictureView, QEvent::MouseButtonRelease, Qt::RightButton);
    // Qt sends a double click as press, release, double click, release; the second press arrives
    // under this other type. The four events together take the count from 4 to 5.
    mouse(form().pictureView, QEvent::MouseButtonDblClick, Qt::RightButton);
    mouse(form().pictureView, QEvent::MouseButtonRelease, Qt::RightButton);
    QCOMPARE(presses.count(), 5);
    // The right button pressed on this scan button was taken as a switch and did not also check
    // the button.
    QVERIFY(!form().scanButtons[5]->isChecked());
}

void SwitchShellTest::stepModeWithTwoKeysAndNoScanTimer()
{
    Settings s;
    s.switches = switches({SwitchInput::Space, SwitchInput::Enter});
    s.switches.mode = ScanMode::Step;
    // Space is set to move the scan on, which leaves Enter to choose.
    s.switches.advance = {SwitchInput::Space};
    form().applySettings(s);
    // In step mode the user moves the scan, so the timer must be stopped as soon as the settings
    // are applied.
    QVERIFY(!form().scanTimerBacking->timer().isActive());
    for (int i = 0; i < 3; ++i)
        tapKey(form().scanSpeedSlider, Qt::Key_Space);
    // Three taps end on position 2, so the first one goes to position 0. The button with the same
    // index has to show it.
    QCOMPARE(form().engine.scanPosition, 2);
    QVERIFY(form().scanButtons[2]->isChecked());
    tapKey(form().scanSpeedSlider, Qt::Key_Return); // "Trait"
    // Choosing the item at position 2 takes the scan to position 9; the controller test below
    // relies on the same pair of numbers.
    QCOMPARE(form().engine.scanPosition, 9);
    QVERIFY(!form().scanTimerBacking->timer().isActive());
    // Back to automatic scanning: the scan timer runs again.
    form().applySettings(Settings{});
    QVERIFY(form().scanTimerBacking->timer().isActive());
}

void SwitchShellTest::controllerThroughAVirtualDevice()
{
    QSignalSpy presses(&form(), &MainWindow::switchPressed);
    Settings s;
    s.switches = switches({SwitchInput::Controller});
    // Applied before any device is attached, so the program has to notice the controller when it
    // appears.
    form().applySettings(s);
    // Plugged in while the program runs.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 0);
    QVERIFY2(index >= 0, SDL_GetError());
    // The calls that set virtual buttons need an open joystick, so the test holds its own handle
    // beside whatever the program opens.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    QVERIFY(pad);
    // The controller is polled, not signalled: a few periods are left for the program to find the
    // device before a button goes down.
    QTest::qWait(3 * ControllerInput::kPollMs);
    form().engine.scanPosition = 2;
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    QTRY_COMPARE(presses.count(), 1);
    QCOMPARE(form().engine.scanPosition, 9); // "Trait" chosen
    // A second button held with the first is no new press.
    SDL_JoystickSetVirtualButton(pad, 3, 1);
    SDL_JoystickSetVirtualButton(pad, 0, 0);
    SDL_JoystickSetVirtualButton(pad, 3, 0);
    // That nothing happens cannot be awaited, so the test lets five polls pass and then compares
    // the count.
    QTest::qWait(5 * ControllerInput::kPollMs);
    QCOMPARE(presses.count(), 1);
    // Pulled out while held: the next device presses afresh.
    SDL_JoystickSetVirtualButton(pad, 1, 1);
    QTRY_COMPARE(presses.count(), 2);
    // Button 1 is still down when the device goes. If that state outlived the device, the press on
    // the second one, also on button 1, would look like a continued hold and the count would stay
    // at 2.
    SDL_JoystickClose(pad);
    QCOMPARE(SDL_JoystickDetachVirtual(index), 0);
    QTest::qWait(5 * ControllerInput::kPollMs);
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 2, 0);
    SDL_Joystick* second = SDL_JoystickOpen(again);
    QVERIFY(second);
    QTest::qWait(3 * ControllerInput::kPollMs);
    SDL_JoystickSetVirtualButton(second, 1, 1);
    QTRY_COMPARE(presses.count(), 3);
    SDL_JoystickSetVirtualButton(second, 1, 0);
    // Switched off: its buttons press nothing.
    form().applySettings(Settings{});
    // The default settings do not include the controller, so this press must leave the count at 3.
    SDL_JoystickSetVirtualButton(second, 1, 1);
    QTest::qWait(5 * ControllerInput::kPollMs);
    QCOMPARE(presses.count(), 3);
    SDL_JoystickClose(second);
}

void SwitchShellTest::dialogShowsAndReturnsTheSettings()
{
    const Settings s = trazolo::test::everyKeyChanged();
    // Each set of settings goes into a fresh dialog and must come out equal, so a field that no
    // control carries shows up as a difference. An empty problem() means that the page has no
    // objection.
    for (const Settings& settings : {Settings{}, s}) {
        SettingsDialog dialog(&form());
        dialog.setSettings(settings);
        QCOMPARE(dialog.settings(), settings);
        QCOMPARE(dialog.page(0)->problem(), QString());
    }
    SettingsDialog dialog(&form());
    dialog.setSettings(s);
    QCOMPARE(dialog.findChild<QComboBox*>("longPressAction")->currentText(),
             QStringLiteral("ouvrir les commandes"));
    QVERIFY(dialog.findChild<QCheckBox*>("commands")->isChecked());
    dialog.findChild<QRadioButton*>("modeAuto")->setChecked(true);
    dialog.findChild<QCheckBox*>("input_right")->setChecked(false);
    dialog.findChild<QCheckBox*>("longPressOn")->setChecked(false);
    dialog.findChild<QCheckBox*>("commands")->setChecked(false);
    const Settings changed = dialog.settings();
    QCOMPARE(changed.switches.mode, ScanMode::Auto);
    QVERIFY(!changed.switches.inputs.has(SwitchInput::Right));
    // There is no separate flag for the long press: unticking its box is stored as a time of 0.
    QCOMPARE(changed.switches.longPressMs, 0);
    QVERIFY(!changed.switches.commands);
    // The choice of inputs that advance the scan has a meaning in step mode alone, so automatic
    // mode greys it out.
    QVERIFY(!dialog.findChild<QCheckBox*>("advance_space")->isEnabled());
    // The commands alone, everything else as it was.
    dialog.setSettings(Settings{});
    dialog.findChild<QCheckBox*>("commands")->setChecked(true);
    Settings commandsOnly;
    commandsOnly.switches.commands = true;
    QCOMPARE(dialog.settings(), commandsOnly);
}

void SwitchShellTest::dialogCapturesTheExtraKey()
{
    SettingsDialog dialog(&form());
    dialog.setSettings(Settings{});
    dialog.show();
    auto* keyBox = dialog.findChild<QCheckBox*>("input_key");
    // Looked up by name as a QPushButton and then cast; a wrong name or type gives null, which the
    // next check catches.
    auto* capture = dynamic_cast<KeyCaptureButton*>(dialog.findChild<QPushButton*>("keyCapture"));
    QVERIFY(capture);
    // The capture button stays disabled until the box of the extra key is ticked.
    QVERIFY(!capture->isEnabled());
    keyBox->setChecked(true);
    QTest::mouseClick(capture, Qt::LeftButton);
    QCOMPARE(capture->text(), QStringLiteral("Appuyez sur la touche du contacteur"));
    tapKey(capture, Qt::Key_Shift); // a modifier alone is not taken
    QVERIFY(capture->capturing());
    tapKey(capture, Qt::Key_F5);
    QCOMPARE(capture->text(), QStringLiteral("F5"));
    QCOMPARE(dialog.settings().switches.keyName, std::string("F5"));
    // Escape gives up and keeps the key; Space ticks its own box.
    QTest::mouseClick(capture, Qt::LeftButton);
    tapKey(capture, Qt::Key_Escape);
    QCOMPARE(capture->keyName(), QStringLiteral("F5"));
    // Escape normally closes a QDialog. During a capture the button has to keep the key to itself,
    // so the dialog must still be open.
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(capture, Qt::LeftButton);
    // Space cannot become the extra key, since it has a box of its own: that box is ticked instead
    // and F5 stays.
    tapKey(capture, Qt::Key_Space);
    QVERIFY(dialog.findChild<QCheckBox*>("input_space")->isChecked());
    QCOMPARE(capture->keyName(), QStringLiteral("F5"));
}

void SwitchShellTest::dialogSaysWhySpaceOrEnterIsNotTheExtraKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("box");
    // Whether the boxes for Space and Enter are ticked before the capture; the wording of the note
    // depends on it.
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("note");
    QTest::newRow("Space, ticked already")
        << int(Qt::Key_Space) << "input_space" << true
        << "La touche Espace est déjà un contacteur par sa propre case ; l'autre touche reste « F5 ».";
    QTest::newRow("Enter, not ticked")
        << int(Qt::Key_Return) << "input_enter" << false
        << "La touche Entrée a sa propre case, maintenant cochée ; l'autre touche reste « F5 ».";
}

void SwitchShellTest::dialogSaysWhySpaceOrEnterIsNotTheExtraKey()
{
    QFETCH(int, key);
    QFETCH(QString, box);
    QFETCH(bool, ticked);
    QFETCH(QString, note);
    Settings s;
    s.switches = switches({SwitchInput::Key});
    s.switches.keyName = "F5";
    s.switches.inputs.set(SwitchInput::Space, ticked);
    s.switches.inputs.set(SwitchInput::Enter, ticked);
    SettingsDialog dialog(&form());
    dialog.setSettings(s);
    dialog.show();
    auto* capture = dynamic_cast<KeyCaptureButton*>(dialog.findChild<QPushButton*>("keyCapture"));
    auto* shown = dialog.findChild<QLabel*>("keyNote");
    QVERIFY(capture && shown);
    // isHidden() looks at the label's own state, whereas isVisible() would also depend on the
    // windows and pages around it.
    QVERIFY(shown->isHidden());
    QTest::mouseClick(capture, Qt::LeftButton);
    tapKey(capture, key);
    QCOMPARE(capture->keyName(), QStringLiteral("F5"));
    QVERIFY(dialog.findChild<QCheckBox*>(box)->isChecked());
    QVERIFY(!shown->isHidden());
    QCOMPARE(shown->text(), note);
    // The next capture starts afresh.
    QTest::mouseClick(capture, Qt::LeftButton);
    // Starting a new capture clears the old note at once, before any key is pressed. F6 is then
    // taken without a note.
    QVERIFY(shown->isHidden());
    tapKey(capture, Qt::Key_F6);
    QCOMPARE(capture->keyName(), QStringLiteral("F6"));
    QVERIFY(shown->isHidden());
}

// Tab from the tab bar goes through every control of the page, then OK,
// then Annuler, then back to the tab bar.
void SwitchShellTest::dialogTabsThroughTheContentsBeforeItsButtons()
{
    SettingsDialog dialog(&form());
    dialog.setSettings(Settings{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    auto* bar = dialog.findChild<QTabBar*>();
    QVERIFY(bar);
    bar->setFocus(Qt::TabFocusReason);
    // Focus arrives only when the window has become active, which may take a moment, so it is
    // awaited.
    QTRY_COMPARE(QApplication::focusWidget(), bar);
    QStringList order;
    // The first round has to start although the tab bar has the focus; after that, coming back to
    // the bar ends the loop. The limit of 60 stops a tab order that never returns there.
    for (int i = 0; i < 60 && (i == 0 || QApplication::focusWidget() != bar); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        auto* button = qobject_cast<QPushButton*>(now);
        // Records a label only for a button with a text outside the page; everything else, the tab
        // bar included, is noted as "page". A page with two controls would give page, page, OK,
        // Annuler, page.
        order << (button && !button->text().isEmpty() && dialog.page(0)->isAncestorOf(now) == false
                      ? button->text()
                      : QStringLiteral("page"));
    }
    // Four is the least that makes sense: one control, the two buttons and the return to the bar.
    // It also keeps the mid() call below in range.
    QVERIFY2(order.size() >= 4, qPrintable(order.join(' ')));
    const QStringList end{"OK", "Annuler", "page"};
    QCOMPARE(order.mid(order.size() - 3), end); // the last "page" is the tab bar again
    QVERIFY2(!order.mid(0, order.size() - 3).contains("OK"), qPrintable(order.join(' ')));
    QVERIFY(order.first() == "page");
}

void SwitchShellTest::dialogTellsOnceThatTheFileCouldNotBeRead()
{
    // Set by hand to the kind of reason that loadSettings() gives, so no unreadable file is
    // needed.
    form().settingsTrouble = QStringLiteral("ce n'est pas un fichier ordinaire");
    QStringList notes;
    const auto look = [&] {
        // The inspection is queued before the menu action is triggered, because trigger() does not
        // return while the modal dialog is open. The timer fires inside the dialog's own event
        // loop, and reject() lets trigger() return.
        QTimer::singleShot(50, this, [&] {
            auto* dialog = dynamic_cast<SettingsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* note = dialog->findChild<QLabel*>("fileTrouble");
            notes << (note && note->isVisible() ? note->text() : QString());
            dialog->reject();
        });
        form().settingsAction->trigger();
    };
    look();
    look();
    // A check that fails inside the timer leaves only the lambda, so the list could be too short;
    // its size is checked before it is indexed.
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0], QStringLiteral("Le fichier de réglages %1 n'a pas pu être lu (ce n'est pas un fichier "
                                      "ordinaire) : les réglages par défaut sont en vigueur.")
                           .arg(settingsPath()));
    // The second opening shows no note: the trouble is told once.
    QCOMPARE(notes[1], QString());
}

void SwitchShellTest::dialogRefusesSettingsThatCannotWork()
{
    SettingsDialog dialog(&form());
    dialog.setSettings(Settings{});
    // The extra key is switched on with no key captured, which could never give a press.
    dialog.findChild<QCheckBox*>("input_key")->setChecked(true);
    QVERIFY(dialog.page(0)->problem().contains("Choisissez la touche"));
    dialog.findChild<QCheckBox*>("input_key")->setChecked(false);
    dialog.findChild<QRadioButton*>("modeStep")->setChecked(true);
    // With the default inputs step mode has nothing left to advance with; ticking Space adds the
    // second input and the objection disappears.
    QVERIFY(dialog.page(0)->problem().contains("pas à pas"));
    dialog.findChild<QCheckBox*>("input_space")->setChecked(true);
    QCOMPARE(dialog.page(0)->problem(), QString());
}

void SwitchShellTest::dialogFromTheMenuAppliesAndSavesWhileTheScanGoesOn()
{
    form().scanSpeedSlider->setValue(10);
    // Called directly, so that the new speed is certain to be in force before the dialog opens.
    form().onScanSpeedChanged(); // 500 ms
    // If the dialog never opens, both values stay -2 and the comparison below fails, since -2 is
    // not at least 0.
    int before = -2;
    int during = -2;
    // Queued first, because triggering the action blocks until the dialog is closed.
    QTimer::singleShot(100, this, [&] {
        auto* dialog = dynamic_cast<SettingsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        before = form().engine.scanPosition;
        dialog->findChild<QCheckBox*>("input_space")->setChecked(true);
        dialog->findChild<QRadioButton*>("modeStep")->setChecked(true);
        // The settings are changed but not yet accepted, so the scan must go on as before. At 500
        // ms a step, 1200 ms leave room for the two steps demanded below. With the dialog as
        // context, the timer dies with it.
        QTimer::singleShot(1200, dialog, [&, dialog] {
            during = form().engine.scanPosition;
            dialog->accept();
        });
    });
    form().settingsAction->trigger();
    QVERIFY2(during >= before + 2, qPrintable(QString("%1 -> %2").arg(before).arg(during)));
    QCOMPARE(form().switchControl.settings().mode, ScanMode::Step);
    QVERIFY(!form().scanTimerBacking->timer().isActive());
    const Settings saved = loadSettings(settingsPath());
    // Accepting has to change three things alike: the running switch control, the window's
    // settings and the file.
    QCOMPARE(saved, form().settings);
    QVERIFY(saved.switches.inputs.has(SwitchInput::Space));
}

int main(int argc, char* argv[])
{
    // Called before the application object exists, as some Qt display settings have no effect once
    // it has been built.
    prepareDisplaySettings();
    Application app(argc, argv);
    // Each cleanup() destroys the window; without this, closing the last one would ask the
    // application to quit while tests that need the event loop are still to come.
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    SwitchShellTest test;
    // The result is 0 when all tests pass and becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "switch_shell_test.moc"
