/*
 * Declares the test object that QTest::qExec runs: its private slots are called in declaration
 * order, and a slot ending in _data supplies the rows of the slot it is named after. init and
 * cleanup surround each row, so form_ and about_ never outlast one.
 */
#pragma once

#include <QObject>

#include <memory>

#include "window/about_dialog.h"
#include "window/main_window.h"

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpState();
    void controlPlaces_data();
    void controlPlaces();
    void toolBarAndStatusBarFollowTheWidth();
    void switchPresses_data();
    void switchPresses();
    void scanButtonClickOnlyMovesTheHighlight();
    void sliderChangesOnlyOnUserAction_data();
    void sliderChangesOnlyOnUserAction();
    void sliderWorkedWithoutMoving_data();
    void sliderWorkedWithoutMoving();
    void scanHighlightShowsWhole_data();
    void scanHighlightShowsWhole();
    void timerBackingRestartsOnlyWhenNeeded_data();
    void timerBackingRestartsOnlyWhenNeeded();
    void greetingFollowsThePointer();
    void longHintOfControlUnderPointer_data();
    void longHintOfControlUnderPointer();
    void longHintOfMenuItems_data();
    void longHintOfMenuItems();
    void failureText_data();
    void failureText();
    void failuresReachTheDefaultHandler();
    void menuShortcuts_data();
    void menuShortcuts();
    void quitGoesThroughTheCloseQuery();
    void drawingThenRepaintKeepsModifiedMark();
    void pictureRepaintsWhatChanged_data();
    void pictureRepaintsWhatChanged();
    void pictureShownPixelForPixel_data();
    void pictureShownPixelForPixel();
    void aboutDialog();

private:
    /* Declared before about_, since members are destroyed in reverse order: even without cleanup
       the dialog would go first, ahead of the window it was built on. */
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<AboutDialog> about_;
};
