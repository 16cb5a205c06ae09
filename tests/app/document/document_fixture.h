#pragma once

// A main window whose questions and file dialogs answer from a script, and
// small helpers to look at picture files on disk.

#include "document/message_boxes.h"
#include "document/picture_dialogs.h"
#include "errors.h"
#include "picture_read.h"
#include "platform/app_paths.h"
#include "platform/application.h"
#include "platform/test_seams.h"
#include "window/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(trazolo::Answer)

namespace fixture {

inline const QString kTestData = QStringLiteral(TRAZOLO_TESTDATA);

// What a file dialog was like when it came up.
struct DialogSeen {
    QFileDialog::AcceptMode mode;
    QString directory;
    QStringList proposed;
};

// Scripted answers: each question pops the next answer, each file dialog the
// next path ("" cancels it). Running out fails the test and cancels.
class Script {
public:
    std::deque<trazolo::Answer> answers;
    std::deque<QString> paths;
    QStringList asked;
    std::vector<DialogSeen> dialogs;
    QStringList failures;
    bool ranOut = false;

    void install()
    {
        trazolo::testSeams().confirmation = [this](const QString& text) {
            asked << text;
            if (answers.empty()) {
                ranOut = true;
                return trazolo::Answer::Annuler;
            }
            const trazolo::Answer a = answers.front();
            answers.pop_front();
            return a;
        };
        trazolo::testSeams().pictureDialog = [this](QFileDialog& dialog) {
            dialogs.push_back(
                {dialog.acceptMode(), dialog.directory().absolutePath(), dialog.selectedFiles()});
            if (paths.empty()) {
                ranOut = true;
                return false;
            }
            const QString path = paths.front();
            paths.pop_front();
            if (path.isEmpty())
                return false;
            dialog.selectFile(path);
            return true;
        };
        trazolo::testSeams().failureDisplay = [this](const QString& text) { failures << text; };
    }

    static void uninstall()
    {
        trazolo::testSeams().confirmation = nullptr;
        trazolo::testSeams().pictureDialog = nullptr;
        trazolo::testSeams().failureDisplay = nullptr;
    }
};

// Runs a command as the application's default handler sees it: the message
// of the failure it ends with, "abort" for the silent abort, "" for none.
template <class Command>
QString outcome(Command&& command)
{
    try {
        command();
    } catch (const trazolo::SilentAbort&) {
        return QStringLiteral("abort");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The commands may create the user's pictures folder: keep it in a home of
// the test's own. Pictures are decoded by the program's decoding process,
// found from here by name.
inline void isolateHome()
{
    trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_DECODER));
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_PICTURES_DIR");
}

// Waits until an Open under way has ended; a failure it ended with has gone
// to the failure display.
inline bool settled(MainWindow& form)
{
    return QTest::qWaitFor([&form] { return !form.openPending(); }, 60000);
}

inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Bits per pixel of a bitmap file on disk, 0 if it is none.
inline int bitCountOnDisk(const QString& path)
{
    const QByteArray d = contents(path);
    if (d.size() < 30 || !d.startsWith("BM"))
        return 0;
    auto le = [&d](int at, int n) {
        unsigned v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(d[at + i]);
        return static_cast<int>(v);
    };
    return le(14, 4) == 12 ? le(24, 2) : le(28, 2);
}

inline trazolo::LoadedPicture readBack(const QString& path)
{
    return trazolo::readPictureFile(QFile::encodeName(path).toStdString());
}

inline bool samePixels(const trazolo::Bitmap& a, const trazolo::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// A stroke of the user's: a red line across the picture, setting the mark.
inline void drawSomething(MainWindow& form)
{
    auto& canvas = form.engine.canvas;
    canvas.pen.colour = trazolo::kRed;
    canvas.pen.width = 1;
    canvas.pen.mode = trazolo::PenMode::Copy;
    canvas.moveTo(2, 2);
    canvas.lineTo(40, 30);
}

// A fresh main window in each test, its questions and dialogs answered from a
// script, with a temporary folder of its own. Call setUp() from init() and
// tearDown() from cleanup().
class ScriptedWindow {
protected:
    void setUp()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        script_ = std::make_unique<Script>();
        script_->install();
        form_ = std::make_unique<MainWindow>();
        form_->show();
    }

    void tearDown()
    {
        const bool ranOut = script_->ranOut;
        form_.reset();
        Script::uninstall();
        QVERIFY2(!ranOut, "a question or a dialog came up that the test did not expect");
    }

    QString path(const QString& name) const { return QDir(dir_->path()).filePath(name); }

    // Runs an Open or another command that may start one, to its end: the
    // text of the failure box it ended with, whether the failure came at once
    // or once the file was read; "abort" for the silent abort.
    // The same for a command of `form`, another window than the fixture's.
    template <class Command>
    QString openOutcome(Command&& command)
    {
        return openOutcome(*form_, std::forward<Command>(command));
    }

    template <class Command>
    QString openOutcome(MainWindow& form, Command&& command)
    {
        const int shownBefore = int(script_->failures.size());
        const QString result = outcome(std::forward<Command>(command));
        if (!settled(form))
            return QStringLiteral("still reading");
        if (result.isEmpty() && script_->failures.size() > shownBefore)
            return script_->failures.takeLast();
        return result == "abort" ? result : trazolo::failureText(result);
    }

    std::unique_ptr<Script> script_;
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace fixture
