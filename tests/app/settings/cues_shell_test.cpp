// What the switch user sees and hears of the scan: the large highlight frame
// and the sound and speech cues, in the main window with a fake voice.
#include "about_dialog.h"
#include "application.h"
#include "cues_page.h"
#include "desktop_look.h"
#include "highlight_frame.h"
#include "main_window.h"
#include "scan_button.h"
#include "settings_dialog.h"
#include "widgets.h"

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

Q_DECLARE_METATYPE(trazolo::HighlightColour)
Q_DECLARE_METATYPE(trazolo::CueSound)

namespace {

// Records what it is asked, from the cue thread. While `hold` is set, each
// word it is given waits for a release of `gate`, as a service that is slow
// to answer.
class FakeVoice : public CueVoice {
public:
    struct Record {
        std::mutex Mutex;
        QStringList Calls;
        bool CanSpeak = true;
        bool CanPlay = true;
        bool HasOutput = true;
        bool Hold = false;
        QSemaphore Gate;
        QSemaphore Entered;
        Qt::HANDLE Thread = nullptr;
    };
    explicit FakeVoice(std::shared_ptr<Record> record) : record_(std::move(record))
    {
        record_->Thread = QThread::currentThreadId();
    }
    void click() override { note(QStringLiteral("click")); }
    void accepted() override { note(QStringLiteral("accept")); }
    void say(const QString& text) override
    {
        note(QStringLiteral("say ") + text);
        if (record_->Hold) {
            record_->Entered.release();
            record_->Gate.acquire();
        }
    }
    bool canSpeak() const override { return record_->CanSpeak; }
    bool canPlay() const override { return record_->CanPlay; }
    bool hasOutput() const override { return record_->HasOutput; }

private:
    void note(const QString& call)
    {
        const std::lock_guard lock(record_->Mutex);
        record_->Calls << call;
    }
    std::shared_ptr<Record> record_;
};

// True when a thread of the process is named `name`.
bool threadNamed(const QByteArray& name)
{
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
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("trazolo-cues");
}

} // namespace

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
    TForm1& form() { return *form_; }
    QStringList calls()
    {
        const std::lock_guard lock(voice_->Mutex);
        return voice_->Calls;
    }
    void useFakeVoice()
    {
        form().CueVoices = [record = voice_] { return std::make_unique<FakeVoice>(record); };
    }
    void applyCues(CueSound sound)
    {
        Settings s;
        s.Cues.Sound = sound;
        form().ApplySettings(s);
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            form().Timer2Timer();
    }
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> about_;
    std::unique_ptr<QTemporaryDir> config_;
    std::shared_ptr<FakeVoice::Record> voice_;
};

void CuesShellTest::init()
{
    config_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    voice_ = std::make_shared<FakeVoice::Record>();
    form_ = std::make_unique<TForm1>();
    about_ = std::make_unique<TForm2>(form_.get());
    form_->Form2 = about_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Ticks come from the test alone.
    form_->Engine.Timer2.setInterval(24 * 3600 * 1000);
}

void CuesShellTest::cleanup()
{
    about_.reset();
    form_.reset();
    config_.reset();
}

void CuesShellTest::defaultsAddNothing()
{
    useFakeVoice();
    form().ApplySettings(Settings{});
    ticks(5);
    form().SwitchEdge(SwitchInput::Left, true);
    form().FormClick();
    QVERIFY(!form().Panel1->findChild<HighlightFrame*>());
    QVERIFY(!threadNamed("cues"));
    QVERIFY(!moduleLoaded());
    QCOMPARE(calls(), QStringList());
    QCOMPARE(form().devicePixelRatio(), 1.0);
    // And switched off again, the frame goes.
    Settings large;
    large.Display.Highlight = HighlightLook::Large;
    form().ApplySettings(large);
    QVERIFY(form().Panel1->findChild<HighlightFrame*>());
    form().ApplySettings(Settings{});
    QVERIFY(!form().Panel1->findChild<HighlightFrame*>());
}

void CuesShellTest::largeFrameIsWholeAroundTheHighlight_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<HighlightColour>("colour");
    QTest::addColumn<QString>(
        "how"); // "ticks", "step" (advanced by Space) or "hover" (a neighbour under the mouse)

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
    s.Display.Highlight = HighlightLook::Large;
    s.Display.Colour = colour;
    if (how == "step") {
        s.Switch.Inputs.set(SwitchInput::Space);
        s.Switch.Mode = ScanMode::Step;
    }
    form().ApplySettings(s);
    const int entry = button <= 8 ? button : button <= 24 ? button + 1 : button + 2;
    for (int i = 0; i <= entry; ++i) {
        if (how == "step") {
            form().SwitchEdge(SwitchInput::Space, true);
            form().SwitchEdge(SwitchInput::Space, false);
        } else {
            form().Timer2Timer();
        }
    }
    ScanButton* down = form().SpeedButtons[static_cast<std::size_t>(button)];
    QVERIFY(down->isChecked());
    if (how == "hover") {
        // The neighbour to the right overlaps it by one pixel and raises itself.
        ScanButton* neighbour = form().SpeedButtons[static_cast<std::size_t>(button + 1)];
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(neighbour, &enter);
    }
    const QImage panel = form().Panel1->grab().toImage();
    const QImage inside = down->grab().toImage();
    const QRect b = down->geometry();
    const QRect ring = b.adjusted(-3, -3, 3, 3);
    const QColor want = HighlightFrame::colourOf(colour);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QColor got = panel.pixelColor(x, y);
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
    QTest::newRow("speech: a drawing says nothing; the scan after it does")
        << CueSound::Speech
        << ticks(1) + QStringList{"t say Mouvement", "t say Crayon", "p", "t say Noir", "p"} +
               QStringList{"t say Haut, gauche", "p", "p", "t say Haut"};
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
    s.Cues.Sound = sound;
    if (steps.first().startsWith('a')) {
        s.Switch.Inputs = {SwitchInput::Left, SwitchInput::Space, SwitchInput::Enter};
        s.Switch.Mode = ScanMode::Step;
    }
    form().ApplySettings(s);
    QStringList heard;
    for (const QString& step : steps) {
        switch (step.front().toLatin1()) {
        case 't':
            form().Timer2Timer();
            break;
        case 'p':
            form().SwitchEdge(SwitchInput::Left, true);
            form().FormClick();
            break;
        default:
            const SwitchInput input = step.front() == 'a' ? SwitchInput::Space : SwitchInput::Enter;
            form().SwitchEdge(input, true);
            form().SwitchEdge(input, false);
        }
        // Each cue reaches the voice before the next step: cues that wait
        // together come as one, the latest (the next test).
        if (step.size() > 2) {
            heard << step.mid(2);
            QTRY_COMPARE(calls(), heard);
        }
    }
    QCOMPARE(calls(), heard);
}

void CuesShellTest::speechNeverHoldsTheScanAndSaysTheLatestEntry()
{
    useFakeVoice();
    voice_->Hold = true;
    applyCues(CueSound::Speech);
    ticks(2); // "Mouvement": the voice now hangs in its service
    QVERIFY(voice_->Entered.tryAcquire(1, 5000));
    QVERIFY(voice_->Thread != QThread::currentThreadId());
    // The scan goes on meanwhile; each new entry replaces the word waiting.
    ticks(3);
    QCOMPARE(form().Engine.ItemIndex, 4);
    QVERIFY(form().SpeedButtons[4]->isChecked());
    voice_->Hold = false;
    voice_->Gate.release();
    QTRY_COMPARE(calls(), (QStringList{"say Mouvement", "say Gomme"}));
    // And a voice that never answers does not hold the window when it closes.
    voice_->Hold = true;
    form().Timer2Timer();
    QVERIFY(voice_->Entered.tryAcquire(1, 5000));
    applyCues(CueSound::None);
    voice_->Gate.release();
}

void CuesShellTest::noVoiceMeansSilenceAndTheDialogSaysSo()
{
    // No module beside the test program: the real loader finds none.
    applyCues(CueSound::Speech);
    QTRY_VERIFY(form().SpeechUnavailable());
    ticks(3); // silent, and nothing fails
    QCOMPARE(form().Engine.ItemIndex, 2);
    SettingsDialog dialog(&form());
    dialog.setSettings(form().CurrentSettings);
    dialog.setSpeechUnavailable(form().SpeechUnavailable(), form().NoSoundOutput());
    dialog.show();
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("noSpeech"));
    QVERIFY(note && !note->isHidden());
    QVERIFY(note->text().contains("synthèse vocale n'est pas disponible"));
    // A service that answers but cannot speak is the same.
    useFakeVoice();
    voice_->CanSpeak = false;
    form().ApplySettings(Settings{});
    TForm1 other;
    other.CueVoices = form().CueVoices;
    QVERIFY(!other.SpeechUnavailable());
    Settings s;
    s.Cues.Sound = CueSound::Speech;
    other.ApplySettings(s);
    QTRY_VERIFY(other.SpeechUnavailable());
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
    QTest::newRow("clicks heard") << CueSound::Click << false << true << true << "";
    QTest::newRow("speech, no service") << CueSound::Speech << false << true << true << noSpeech;
    QTest::newRow("speech, no service nor device") << CueSound::Speech << false << false << false << noSpeech;
    // The service takes the words, and nothing plays them.
    QTest::newRow("speech, no audio device") << CueSound::Speech << true << false << false << noSound;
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
    voice_->CanSpeak = canSpeak;
    voice_->CanPlay = canPlay;
    voice_->HasOutput = hasOutput;
    applyCues(sound);
    if (note.isEmpty()) {
        QTRY_VERIFY(voice_->Thread); // the voice is made; no word comes after it
        QTest::qWait(100);
        QVERIFY(!form().SpeechUnavailable());
    } else {
        QTRY_VERIFY(form().SpeechUnavailable());
    }
    SettingsDialog dialog(&form());
    dialog.setSettings(form().CurrentSettings);
    dialog.setSpeechUnavailable(form().SpeechUnavailable(), form().NoSoundOutput());
    dialog.show();
    auto* shown = dialog.findChild<QLabel*>(QStringLiteral("noSpeech"));
    QVERIFY(shown);
    QCOMPARE(shown->isHidden() ? QString() : shown->text(), note);
    dialog.findChild<QRadioButton*>(QStringLiteral("sound0"))->setChecked(true);
    QVERIFY(shown->isHidden());
    dialog.findChild<QRadioButton*>(QStringLiteral("sound%1").arg(int(sound)))->setChecked(true);
    QCOMPARE(shown->isHidden(), note.isEmpty());
    // Cues switched off and on again start with a clean slate.
    voice_->CanSpeak = true;
    voice_->CanPlay = true;
    voice_->HasOutput = true;
    applyCues(CueSound::None);
    QVERIFY(!form().SpeechUnavailable());
}

int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    CuesShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cues_shell_test.moc"
