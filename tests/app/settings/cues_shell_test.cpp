// What the switch user sees and hears of the scan: the large highlight frame
// and the sound and speech cues, in the main window with a fake voice.
#include "look/desktop_look.h"
#include "platform/application.h"
#include "settings/cues_page.h"
#include "settings/settings_dialog.h"
#include "widgets/highlight_frame.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"

#include <QButtonGroup>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

using namespace trazolo;

// Needed for the data columns that hold these two enumerations.
Q_DECLARE_METATYPE(trazolo::HighlightColour)
Q_DECLARE_METATYPE(trazolo::CueSound)

namespace {

// Records what it is asked, from the cue thread. While `hold` is set, each
// word it is given waits for a release of `gate`, as a service that is slow
// to answer.
class FakeVoice : public CueVoice {
public:
    // State shared by the test and the voices it hands out. It is held through a shared_ptr, so a
    // voice still busy on its own thread can use it after the window has let go. The mutex guards
    // calls, which one thread appends to while the other reads.
    struct Record {
        std::mutex mutex;
        QStringList calls;
        bool canSpeak = true;
        bool canPlay = true;
        bool hasOutput = true;
        bool hold = false;
        // gate lets one held word go for each release, and entered tells the test that a word has
        // reached the voice and is now waiting.
        QSemaphore gate;
        QSemaphore entered;
        Qt::HANDLE thread = nullptr;
    };
    // Notes the thread that constructs the voice. Until then the field is null, which
    // dialogSaysWhenTheChosenCueCannotBeHeard uses to tell when the voice has been made.
    explicit FakeVoice(std::shared_ptr<Record> record) : record_(std::move(record))
    {
        record_->thread = QThread::currentThreadId();
    }
    void click() override { note(QStringLiteral("click")); }
    void accepted() override { note(QStringLiteral("accept")); }
    void say(const QString& text) override
    {
        // Recorded before the wait, so once the test has acquired entered, the call is already in
        // the list.
        note(QStringLiteral("say ") + text);
        if (record_->hold) {
            record_->entered.release();
            record_->gate.acquire();
        }
    }
    bool canSpeak() const override { return record_->canSpeak; }
    bool canPlay() const override { return record_->canPlay; }
    bool hasOutput() const override { return record_->hasOutput; }

private:
    void note(const QString& call)
    {
        const std::lock_guard lock(record_->mutex);
        record_->calls << call;
    }
    std::shared_ptr<Record> record_;
};

// True when a thread of the process is named `name`.
bool threadNamed(const QByteArray& name)
{
    // Linux has one folder per thread here, and its comm file holds the thread's name followed by
    // a newline, hence the trimming. A thread that ends during the walk just fails to open and is
    // passed over.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

bool moduleLoaded()
{
    // The maps file lists the path of each file mapped into the process, loaded libraries
    // included, so searching for the module's name is enough. It covers the entire process, not
    // just the current test.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("trazolo-cues");
}

} // namespace

// QTest calls init before and cleanup after each test function, and for each row of a data table,
// so all of them start with a new window, an empty configuration folder and a new Record.
class CuesShellTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsAddNothing();
    void largeFrameIsWholeAroundTheHighlight_data();
    void largeFrameIsWholeAroundTheHighlight();
    void cuesFollowTheScan_data();
    void cuesFollowTheScan();
    void speechNeverHoldsTheScanAndSaysTheLatestEntry();
    void noVoiceMeansSilenceAndTheDialogSaysSo();
    void dialogSaysWhenTheChosenCueCannotBeHeard_data();
    void dialogSaysWhenTheChosenCueCannotBeHeard();

private:
    MainWindow& form() { return *form_; }
    QStringList calls()
    {
        // Copies the list under the lock, as the cue thread may be appending to it at that moment.
        const std::lock_guard lock(voice_->mutex);
        return voice_->calls;
    }
    void useFakeVoice()
    {
        // The lambda holds its own reference to the Record, so all voices the window makes through
        // it report to the same place. Tests call this before choosing a sound; otherwise the real
        // loader would be used.
        form().cueVoices = [record = voice_] { return std::make_unique<FakeVoice>(record); };
    }
    void applyCues(CueSound sound)
    {
        // Starts from default settings, so whatever else a test had changed is reset along with
        // the sound.
        Settings s;
        s.cues.sound = sound;
        form().applySettings(s);
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            form().onScanTick();
    }
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<QTemporaryDir> config_;
    std::shared_ptr<FakeVoice::Record> voice_;
};

void CuesShellTest::init()
{
    // The variable must point to the temporary folder before the window is made, so that
    // configuration looked up under it is not the user's own.
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    voice_ = std::make_shared<FakeVoice::Record>();
    form_ = std::make_unique<MainWindow>();
    about_ = std::make_unique<AboutDialog>(form_.get());
    form_->aboutDialog = about_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Ticks come from the test alone.
    form_->engine.scanTimer.setInterval(24 * 3600 * 1000);
}

void CuesShellTest::cleanup()
{
    // The dialog was constructed on the window and goes before it; the folder goes last, after the
    // objects that could still use it.
    about_.reset();
    form_.reset();
    config_.reset();
}

void CuesShellTest::defaultsAddNothing()
{
    // The fake is installed although no sound is chosen, so that a cue given by mistake would show
    // up in calls().
    useFakeVoice();
    form().applySettings(Settings{});
    ticks(5);
    form().switchEdge(SwitchInput::Left, true);
    form().onSurfaceClicked();
    QVERIFY(!form().scanPanel->findChild<HighlightFrame*>());
    // Neither the cue thread nor the module may exist as long as no sound is chosen. Both checks
    // look at the entire process, so it matters that this test is declared first.
    QVERIFY(!threadNamed("cues"));
    QVERIFY(!moduleLoaded());
    QCOMPARE(calls(), QStringList());
    // largeFrameIsWholeAroundTheHighlight compares grabbed images at widget coordinates, which
    // works only with one image pixel per widget pixel.
    QCOMPARE(form().devicePixelRatio(), 1.0);
    // And switched off again, the frame goes.
    Settings large;
    large.display.highlight = HighlightLook::Large;
    form().applySettings(large);
    QVERIFY(form().scanPanel->findChild<HighlightFrame*>());
    form().applySettings(Settings{});
    QVERIFY(!form().scanPanel->findChild<HighlightFrame*>());
}

void CuesShellTest::largeFrameIsWholeAroundTheHighlight_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<HighlightColour>("colour");
    QTest::addColumn<QString>(
        "how"); // "ticks", "step" (advanced by Space) or "hover" (a neighbour under the mouse)

    // The number is an index into scanButtons, not a scan position; the test converts it. Button 2
    // is position 2, 15 is position 16 and 33 is position 35.
    QTest::newRow("tool, yellow") << 2 << HighlightColour::Yellow << "ticks";
    QTest::newRow("colour among overlapping neighbours, black") << 15 << HighlightColour::Black << "ticks";
    QTest::newRow("colour, a neighbour under the mouse, red") << 15 << HighlightColour::Red << "hover";
    QTest::newRow("direction in the last corner, blue") << 33 << HighlightColour::Blue << "ticks";
    QTest::newRow("step mode, green") << 6 << HighlightColour::Green << "step";
}

void CuesShellTest::largeFrameIsWholeAroundTheHighlight()
{
    QFETCH(int, button);
    QFETCH(HighlightColour, colour);
    QFETCH(QString, how);
    Settings s;
    s.display.highlight = HighlightLook::Large;
    s.display.colour = colour;
    if (how == "step") {
        s.switches.inputs.set(SwitchInput::Space);
        s.switches.mode = ScanMode::Step;
    }
    form().applySettings(s);
    // The scan has two entries without a button, the heads of the colours at position 9 and of the
    // directions at 26. Buttons 9 to 24 are therefore one position further on, and those from 25
    // two.
    const int entry = button <= 8 ? button : button <= 24 ? button + 1 : button + 2;
    // The first step goes to position 0, so reaching an entry takes one step more than its number:
    // button 33 is position 35 and needs 36 ticks.
    for (int i = 0; i <= entry; ++i) {
        if (how == "step") {
            form().switchEdge(SwitchInput::Space, true);
            form().switchEdge(SwitchInput::Space, false);
        } else {
            form().onScanTick();
        }
    }
    ScanButton* down = form().scanButtons[static_cast<std::size_t>(button)];
    QVERIFY(down->isChecked());
    if (how == "hover") {
        // The neighbour to the right overlaps it by one pixel and raises itself.
        ScanButton* neighbour = form().scanButtons[static_cast<std::size_t>(button + 1)];
        // Sent straight to the button, so the test does not depend on where the real mouse pointer
        // is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(neighbour, &enter);
    }
    const QImage panel = form().scanPanel->grab().toImage();
    // The button drawn by itself serves as the reference for the inside: the frame must not cover
    // any of it.
    const QImage inside = down->grab().toImage();
    const QRect b = down->geometry();
    // A ring three pixels wide on all sides. QRect's right() and bottom() are the last pixels
    // inside, so the loops below include them: a button spanning 10 to 29 gives a ring from 7 to
    // 32.
    const QRect ring = b.adjusted(-3, -3, 3, 3);
    const QColor want = HighlightFrame::colourOf(colour);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QColor got = panel.pixelColor(x, y);
            // The colours must match exactly, so a ring pixel blended with its surroundings or
            // hidden by a neighbouring button fails the test.
            const QColor expected = b.contains(x, y) ? inside.pixelColor(x - b.left(), y - b.top()) : want;
            QVERIFY2(got == expected, qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                                     .arg(x)
                                                     .arg(y)
                                                     .arg(got.name(), expected.name())));
        }
}

void CuesShellTest::cuesFollowTheScan_data()
{
    // Each step: an action, then what the voice hears of it, if anything.
    // Actions: t a tick, p a press (left click), a an advance in step mode
    // (Space), c a choice in step mode (Enter).
    QTest::addColumn<CueSound>("sound");
    QTest::addColumn<QStringList>("steps");

    const auto ticks = [](int count) { return QStringList(count, QStringLiteral("t")); };
    QTest::newRow("speech: the first tick offers a group head and says nothing")
        << CueSound::Speech << QStringList{"t", "t say Mouvement", "t say Crayon", "t say Remplissage"};
    // The press on Crayon moves the scan to the head of the colours. The next tick goes on to the
    // first colour, so the head is never spoken.
    QTest::newRow("speech: a press and its jump to the colours say nothing; the next tick does")
        << CueSound::Speech << QStringList{"t", "t say Mouvement", "t say Crayon", "p", "t say Noir"};
    QTest::newRow("speech: from the last tool to the colour head, silence, then the first colour")
        << CueSound::Speech
        << QStringList{"t",
                       "t say Mouvement",
                       "t say Crayon",
                       "t say Remplissage",
                       "t say Gomme",
                       "t say Ellipse",
                       "t say Rectangle",
                       "t say Trait large",
                       "t say Trait très large",
                       "t",
                       "t say Noir"};
    // After the ninth direction one silent tick passes the head, and the lap starts again at the
    // first corner without going back to the tools.
    QTest::newRow("speech: the direction lap, through its end and head, back to the first corner")
        << CueSound::Speech
        << QStringList{"t",
                       "t say Mouvement",
                       "t say Crayon",
                       "p",
                       "t say Noir",
                       "t say Gris",
                       "t say Marron",
                       "t say Olive",
                       "t say Blanc",
                       "t say Argent",
                       "t say Rouge",
                       "p",
                       "t say Haut, gauche",
                       "t say Haut",
                       "t say Haut, droite",
                       "t say Gauche",
                       "t say Home",
                       "t say Droite",
                       "t say Bas, gauche",
                       "t say Bas",
                       "t say Bas, droite",
                       "t",
                       "t say Haut, gauche"};
    QTest::newRow("speech: step mode says each advance, not the choice")
        << CueSound::Speech << QStringList{"a", "a say Mouvement", "a say Crayon", "c", "a say Noir"};
    // Both presses after the first direction are silent, and the scan then goes on to the next
    // one, Haut, instead of starting the lap again.
    QTest::newRow("speech: a drawing says nothing; the scan after it does")
        << CueSound::Speech
        << ticks(1) + QStringList{"t say Mouvement", "t say Crayon", "p", "t say Noir", "p"} +
               QStringList{"t say Haut, gauche", "p", "p", "t say Haut"};
    // Unlike speech, clicks also sound on a group head: the first tick, silent in the rows above,
    // is heard here.
    QTest::newRow("click: each tick, head or not, and a distinct sound for the press")
        << CueSound::Click << QStringList{"t click", "t click", "p accept", "t click"};
    QTest::newRow("click: step mode, advances and a choice")
        << CueSound::Click << QStringList{"a click", "a click", "c accept"};
}

void CuesShellTest::cuesFollowTheScan()
{
    QFETCH(CueSound, sound);
    QFETCH(QStringList, steps);
    useFakeVoice();
    Settings s;
    s.cues.sound = sound;
    // Rows that begin with an advance are the step mode ones. They need Space and Enter among the
    // switches; the other rows keep the default settings.
    if (steps.first().startsWith('a')) {
        s.switches.inputs = {SwitchInput::Left, SwitchInput::Space, SwitchInput::Enter};
        s.switches.mode = ScanMode::Step;
    }
    form().applySettings(s);
    QStringList heard;
    for (const QString& step : steps) {
        switch (step.front().toLatin1()) {
        case 't':
            form().onScanTick();
            break;
        case 'p':
            // A click reaches the window in two parts, the switch going down and then the click on
            // the surface, and the test gives both.
            form().switchEdge(SwitchInput::Left, true);
            form().onSurfaceClicked();
            break;
        default:
            const SwitchInput input = step.front() == 'a' ? SwitchInput::Space : SwitchInput::Enter;
            form().switchEdge(input, true);
            form().switchEdge(input, false);
        }
        // Each cue reaches the voice before the next step: cues that wait
        // together come as one, the latest (the next test).
        if (step.size() > 2) {
            // Cuts off the action letter and the space: "t say Noir" leaves "say Noir". The whole
            // list is compared, so a cue recorded for a step that should be silent fails here too.
            heard << step.mid(2);
            QTRY_COMPARE(calls(), heard);
        }
    }
    QCOMPARE(calls(), heard);
}

void CuesShellTest::speechNeverHoldsTheScanAndSaysTheLatestEntry()
{
    useFakeVoice();
    // Set before speech is chosen, so the very first word already hangs.
    voice_->hold = true;
    applyCues(CueSound::Speech);
    ticks(2); // "Mouvement": the voice now hangs in its service
    QVERIFY(voice_->entered.tryAcquire(1, 5000));
    QVERIFY(voice_->thread != QThread::currentThreadId());
    // The scan goes on meanwhile; each new entry replaces the word waiting.
    ticks(3);
    // Five ticks in all, the first of them to position 0. That the scan got here while the voice
    // was blocked shows it does not wait for the words.
    QCOMPARE(form().engine.scanPosition, 4);
    QVERIFY(form().scanButtons[4]->isChecked());
    // Cleared before the release, or the next word would hang as well. Crayon and Remplissage were
    // replaced while waiting, so only Gomme follows Mouvement.
    voice_->hold = false;
    voice_->gate.release();
    QTRY_COMPARE(calls(), (QStringList{"say Mouvement", "say Gomme"}));
    // And a voice that never answers does not hold the window when it closes.
    voice_->hold = true;
    form().onScanTick();
    QVERIFY(voice_->entered.tryAcquire(1, 5000));
    // The voice is still blocked here, and the gate opens only on the next line. If switching the
    // cues off waited for the voice to finish, this call would never return.
    applyCues(CueSound::None);
    voice_->gate.release();
}

void CuesShellTest::noVoiceMeansSilenceAndTheDialogSaysSo()
{
    // No module beside the test program: the real loader finds none.
    applyCues(CueSound::Speech);
    // The voice is looked for away from the window's thread, so the answer comes some time after
    // the settings are applied and has to be waited for.
    QTRY_VERIFY(form().speechUnavailable());
    ticks(3); // silent, and nothing fails
    QCOMPARE(form().engine.scanPosition, 2);
    SettingsDialog dialog(&form());
    dialog.setSettings(form().settings);
    dialog.setSpeechUnavailable(form().speechUnavailable(), form().noSoundOutput());
    dialog.show();
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("noSpeech"));
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false when
    // the page holding it is not the one displayed.
    QVERIFY(note && !note->isHidden());
    QVERIFY(note->text().contains("synthèse vocale n'est pas disponible"));
    // A service that answers but cannot speak is the same.
    useFakeVoice();
    voice_->canSpeak = false;
    form().applySettings(Settings{});
    // A second window starts without any earlier result, so the check before its settings are
    // applied shows that nothing is reported until a sound is chosen.
    MainWindow other;
    other.cueVoices = form().cueVoices;
    QVERIFY(!other.speechUnavailable());
    Settings s;
    s.cues.sound = CueSound::Speech;
    other.applySettings(s);
    QTRY_VERIFY(other.speechUnavailable());
}

// The note stands while the sound that cannot be heard stays chosen; the
// other sound may work, so choosing it takes the note away.
void CuesShellTest::dialogSaysWhenTheChosenCueCannotBeHeard_data()
{
    QTest::addColumn<CueSound>("sound");
    QTest::addColumn<bool>("canSpeak");
    QTest::addColumn<bool>("canPlay");
    QTest::addColumn<bool>("hasOutput");
    QTest::addColumn<QString>("note"); // empty: none
    const QString noSound =
        "Aucune sortie son n'est disponible sur cet ordinateur : le programme reste silencieux.";
    const QString noSpeech =
        "La synthèse vocale n'est pas disponible sur cet ordinateur : le programme reste silencieux.";
    QTest::newRow("clicks, no audio device") << CueSound::Click << true << false << false << noSound;
    // Clicks need canPlay and hasOutput, not speech: the missing speech service gives no note.
    QTest::newRow("clicks heard") << CueSound::Click << false << true << true << "";
    QTest::newRow("speech, no service") << CueSound::Speech << false << true << true << noSpeech;
    // With both missing, the speech note wins over the one about the sound output.
    QTest::newRow("speech, no service nor device") << CueSound::Speech << false << false << false << noSpeech;
    // The service takes the words, and nothing plays them.
    QTest::newRow("speech, no audio device") << CueSound::Speech << true << false << false << noSound;
    // Speech does without canPlay, which concerns the click sounds, but it needs an output device.
    QTest::newRow("speech heard") << CueSound::Speech << true << false << true << "";
}

void CuesShellTest::dialogSaysWhenTheChosenCueCannotBeHeard()
{
    QFETCH(CueSound, sound);
    QFETCH(bool, canSpeak);
    QFETCH(bool, canPlay);
    QFETCH(bool, hasOutput);
    QFETCH(QString, note);
    useFakeVoice();
    voice_->canSpeak = canSpeak;
    voice_->canPlay = canPlay;
    voice_->hasOutput = hasOutput;
    applyCues(sound);
    if (note.isEmpty()) {
        // Success has no signal of its own to wait for. Once the voice exists, a further 100 ms
        // gives a wrong report time to reach the window.
        QTRY_VERIFY(voice_->thread); // the voice is made; no word comes after it
        QTest::qWait(100);
        QVERIFY(!form().speechUnavailable());
    } else {
        QTRY_VERIFY(form().speechUnavailable());
    }
    SettingsDialog dialog(&form());
    dialog.setSettings(form().settings);
    dialog.setSpeechUnavailable(form().speechUnavailable(), form().noSoundOutput());
    dialog.show();
    auto* shown = dialog.findChild<QLabel*>(QStringLiteral("noSpeech"));
    QVERIFY(shown);
    // The same label carries either note, whatever its object name suggests. A hidden label counts
    // as an empty text, which matches the rows that expect no note.
    QCOMPARE(shown->isHidden() ? QString() : shown->text(), note);
    // The radio buttons are named after the numeric value of CueSound. Choosing value 0 hides the
    // note, and choosing the sound of this row again brings back whatever it calls for, without
    // applying the settings.
    dialog.findChild<QRadioButton*>(QStringLiteral("sound0"))->setChecked(true);
    QVERIFY(shown->isHidden());
    dialog.findChild<QRadioButton*>(QStringLiteral("sound%1").arg(int(sound)))->setChecked(true);
    QCOMPARE(shown->isHidden(), note.isEmpty());
    // Cues switched off and on again start with a clean slate.
    voice_->canSpeak = true;
    voice_->canPlay = true;
    voice_->hasOutput = true;
    applyCues(CueSound::None);
    QVERIFY(!form().speechUnavailable());
}

int main(int argc, char* argv[])
{
    // Written out instead of using QTEST_MAIN because this has to run before the application
    // object is constructed, while applyDesktopLook needs that object.
    prepareDisplaySettings();
    Application app(argc, argv);
    // Windows come and go with each test, and closing the last one must not ask the application to
    // quit while tests remain.
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    CuesShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cues_shell_test.moc"
