// The controls of the main window at their fixed places (pixels at 96 dpi),
// the tool bar and the menu.
#include "pictures.h"
#include "scan_list.h"
#include "widgets/hints.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"
#include "window/main_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace trazolo;

namespace {

// One entry per scan button. The array index gives the button number less one, so the order of the
// entries is part of the data: moving one gives that button another number and object name. The
// size is not stored, since buildScanPanel makes each button 25 by 25.
struct ScanButtonPlace {
    // Relative to scanPanel, not to the window. The last entry, 88, 296, ends at 113, 321, inside
    // the panel's 193 by 345.
    int left;
    int top;
    const char* hint; // UTF-8, "short|long" or short only
};

// scan buttons 1..33 in scanPanel.
constexpr ScanButtonPlace kScanButtonPlaces[kScanButtonCount] = {
    {8, 8, "Mouvement|Déplacement sans tracé"},
    {40, 8, "Crayon|Tracé de lignes "},
    {72, 8, "Remplissage|Remplissage par la couleur sélectionnée de la zone fermée"},
    {104, 8, "Gomme|Effacer sur une largeur de 15 pixels"},
    {8, 40, "Ellipse|Tacer un cercle ou une ellipse"},
    {40, 40, "Rectangle|Tracer un carré ou un rectangle"},
    {72, 40, "Trait large"},
    {104, 40, "Trait très large"},
    {16, 96, "Noir|Palette des couleurs (noir)"},
    {40, 96, "Gris|Palette des couleurs (gris)"},
    {64, 96, "Marron|Palette des couleurs (marron)"},
    {88, 96, "Olive|Palette des couleurs (vert olive)"},
    {16, 120, "Blanc|Palette des couleurs (blanc)"},
    {40, 120, "Argent|Palette des couleurs (gris clair)"},
    {64, 120, "Rouge|Palette des couleurs (rouge)"},
    {88, 120, "Jaune|Palette des couleurs (jaune)"},
    {16, 152, "Vert|Palette des couleurs (vert)"},
    {40, 152, "Teal|Palette des couleurs (vert sarcelle)"},
    {64, 152, "Marine|Palette des couleurs (bleu-marine)"},
    {88, 152, "Violet|Palette des couleurs (violet)"},
    {16, 176, "Vert fluo|Palette des couleurs (vert fluo)"},
    {40, 176, "Bleu clair|Palette des couleurs (bleu clair)"},
    {64, 176, "Bleu|Palette des couleurs (bleu)"},
    {88, 176, "Fuschia|Palette des couleurs (fuschia)"},
    {24, 232, "Haut, gauche|Déplacement vers le haut, à gauche"},
    {56, 232, "Haut|Déplacement vers le haut"},
    {88, 232, "Haut, droite|Déplacement vers le haut à droite"},
    {24, 264, "Gauche|Déplacement horizontal vers la gauche"},
    {56, 264, "Home|retour à la sélection d'outils"},
    {88, 264, "Droite|Déplacement horizontal vers la droite"},
    {24, 296, "Bas, gauche|Déplacement vers le bas, à gauche"},
    {56, 296, "Bas|Déplacement vers le bas"},
    {88, 296, "Bas, droite|Déplacement vers le bas, à droite"},
};

// One slot of the tool bar, button or separator. Separators keep an entry so that the buttons
// after them keep their numbers: the fifth entry is ToolButton5, and no ToolButton4 or ToolButton8
// is created.
struct ToolButtonPlace {
    // Buttons are 57 wide and the places are worked out by hand: the third ends at 114 + 57 = 171,
    // where the separator starts, and the next button follows 8 pixels later at 179. Changing one
    // width means moving every later entry.
    int left;
    const char* caption; // nullptr for a separator
    const char* hint;
    // Picture number for pictures::toolBarImage. Separators hold -1, which is never passed on
    // because buildToolBar skips them first.
    int image;
};

// tool buttons 1..9 in toolBar.
constexpr ToolButtonPlace kToolButtonPlaces[9] = {
    {0, "Ouvrir", "Ouvrir un dessin|Affichage d'un dessin précédemment enregistré", 0},
    {57, "Enregistrer", "Enregistrer un dessin", 1},
    {114, "Imprimer", "Imprimer le dessin affiché", 2},
    {171, nullptr, nullptr, -1},
    {179, "Couper", "Couper|Supprimer le dessin et le copier dans le presse-papiers", 3},
    {236, "Copier", "Copier|Copier le dessin dans le presse-papiers", 4},
    {293, "Coller", "Coller|Afficher l'image contenue dans le presse-papiers", 5},
    {350, nullptr, nullptr, -1},
    {358, "Aide", "Aide au format HTML|Accéder au fichier d'aide (nécessite un navigateur)", 6},
};

// Each control keeps the name the help page and the tests know it by.
template <class W>
W* named(W* widget, const char* name)
{
    // QLatin1String reads one byte per character, so names have to stay plain ASCII, unlike
    // captions and hints, which go through fromUtf8.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Every direct child of the window's background keeps its clicks and mouse
// moves: only the bare background is a switch surface.
template <class W>
W* place(W* widget, int left, int top, int width, int height)
{
    // Coordinates are relative to the widget's parent. Returning W* rather than a base pointer
    // lets the call be nested in named() and still assigned to a member of the concrete type.
    widget->setGeometry(left, top, width, height);
    widget->setAttribute(Qt::WA_NoMousePropagation);
    return widget;
}

// Creates one entry, owned by its menu. Nothing is connected here; the caller keeps the returned
// pointer for that. Caption and hint are UTF-8.
QAction* menuItem(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut, const char* hint)
{
    QAction* action = named(menu->addAction(QString::fromUtf8(caption)), name);
    // An empty QKeySequence, as given for "Enregistrer sous" and "A propos", leaves the entry
    // without a shortcut.
    action->setShortcut(shortcut);
    // Shortcuts work whichever control has the focus, also with the menu closed.
    action->setShortcutContext(Qt::WindowShortcut);
    setHint(action, QString::fromUtf8(hint));
    return action;
}

} // namespace

void MainWindow::buildMenu()
{
    QMenuBar* bar = named(menuBar(), "MenuBar");
    fileMenu = bar->addMenu(QStringLiteral("Fichier"));
    newAction = menuItem(fileMenu, "Nouveau1", "Nouveau", QKeySequence(Qt::CTRL | Qt::Key_N), "");
    fileMenu->addSeparator();
    // A hint that starts with the bar has an empty short part and only a long text.
    openAction = menuItem(fileMenu, "Ouvrir1", "Ouvrir", QKeySequence(Qt::CTRL | Qt::Key_O),
                          "|Afficher une image enregistrée");
    fileMenu->addSeparator();
    saveAction = menuItem(fileMenu, "Enregistrer1", "Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S),
                          "|Enregistrer l'image affichée");
    saveAsAction = menuItem(fileMenu, "Enregistrersous1", "Enregistrer sous", QKeySequence(),
                            "|Enregistrer sous un autre nom l'image affichée");
    fileMenu->addSeparator();
    printAction = menuItem(fileMenu, "Imprimer1", "Imprimer", QKeySequence(Qt::CTRL | Qt::Key_P),
                           "|Imprimer l'image affichée");
    fileMenu->addSeparator();
    quitAction = menuItem(fileMenu, "Quitter1", "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q),
                          "|Quitter l'application");

    editMenu = bar->addMenu(QStringLiteral("Edition"));
    undoAction = menuItem(editMenu, "Annuler1", "Annuler", QKeySequence(Qt::CTRL | Qt::Key_Z),
                          "|Annuler la dernière modification de l'image");
    redoAction = menuItem(editMenu, "Retablir1", "Rétablir", QKeySequence(Qt::CTRL | Qt::Key_Y),
                          "|Rétablir la dernière modification annulée");
    // setShortcuts replaces the whole list, so Ctrl+Y, already set by menuItem, has to be
    // repeated. It stays first because the menu shows the first one beside the caption.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Greyed until there is something to undo or redo.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    editMenu->addSeparator();
    cutAction = menuItem(editMenu, "Couper1", "Couper", QKeySequence(Qt::CTRL | Qt::Key_X),
                         "Supprimer l'image et la copier dans le presse-papiers");
    copyAction = menuItem(editMenu, "Copier1", "Copier", QKeySequence(Qt::CTRL | Qt::Key_C),
                          "Copier l'image dans le presse-papiers");
    pasteAction = menuItem(editMenu, "Coller1", "Coller", QKeySequence(Qt::CTRL | Qt::Key_V),
                           "|Coller l'image contenue dans le presse-papiers");

    helpMenu = bar->addMenu(QStringLiteral("Aide"));
    helpAction = menuItem(helpMenu, "Sommaire1", "Sommaire", QKeySequence(Qt::Key_F1), "");
    helpMenu->addSeparator();
    aboutAction = menuItem(helpMenu, "Apropos1", "A propos", QKeySequence(), "");
}

// Needs clientArea, the bar's parent, so buildControls creates that first.
void MainWindow::buildToolBar()
{
    toolBar = named(place(new ToolBar(clientArea), 0, 0, 792, 41), "ToolBar1");
    for (int i = 0; i < 9; ++i) {
        const ToolButtonPlace& t = kToolButtonPlaces[i];
        if (!t.caption)
            continue;
        auto* button = new QToolButton(toolBar);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(i + 1));
        // Buttons stand inside the etched line along the bar's top edge.
        button->setGeometry(t.left, 2, 57, 36);
        button->setAutoRaise(true);
        // A click on the bar leaves the keyboard focus where it was, for example on a slider.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(QString::fromUtf8(t.caption));
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(pictures::toolBarImage(t.image, false)), QIcon::Normal);
        // An auto-raised tool button uses the Active picture while the mouse is over it, and the
        // Normal one otherwise.
        icon.addPixmap(QPixmap::fromImage(pictures::toolBarImage(t.image, true)), QIcon::Active);
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
        setHint(button, QString::fromUtf8(t.hint));
        // Indexed by button number, from 1. Slots 0, 4 and 8 are not filled here, so a loop over
        // the array has to allow for them.
        toolButtons[static_cast<std::size_t>(i + 1)] = button;
    }
}

void MainWindow::buildScanPanel()
{
    scanPanel =
        named(place(new Panel(clientArea, BevelKind::Raised, BevelKind::None, kButtonFace), 8, 176, 193, 345),
              "Panel1");
    // The group belongs to the window and only refers to the buttons; scanPanel owns them.
    scanButtonGroup = new QButtonGroup(this);
    // Tools, colours and directions share this one group, so checking a button in one block
    // unchecks the one checked in another.
    scanButtonGroup->setExclusive(true);
    for (int n = 1; n <= kScanButtonCount; ++n) {
        const ScanButtonPlace& s = kScanButtonPlaces[n - 1];
        auto* button = new ScanButton(scanPanel, n);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        button->setGeometry(s.left, s.top, 25, 25);
        setHint(button, QString::fromUtf8(s.hint));
        // The id equals the button number, so an id from the group indexes scanButtons directly.
        scanButtonGroup->addButton(button, n);
        scanButtons[static_cast<std::size_t>(n)] = button;
    }
    // Not passed through place(): a click that a child of scanPanel ignores goes up to the panel,
    // which already stops it from reaching the background.
    toolColourLine = named(new Bevel(scanPanel), "Bevel2");
    // Between the tools, which end at 40 + 25 = 65, and the colours, which start at 96. The second
    // line, at 216, likewise parts the colours, ending at 201, from the directions at 232.
    toolColourLine->setGeometry(8, 80, 121, 9);
    colourDirectionLine = named(new Bevel(scanPanel), "Bevel1");
    colourDirectionLine->setGeometry(8, 216, 121, 9);

    selectionsPanel = named(new Panel(scanPanel, BevelKind::Lowered, BevelKind::None, kButtonFace), "Panel2");
    selectionsPanel->setGeometry(136, 8, 49, 313);
    setHint(selectionsPanel,
            QStringLiteral("Sélections|Panneau des sélections : outil, couleur, déplacement"));
    // The indicators stand level with their blocks. The panel starts at 8, so the swatch at 112
    // spans 120 to 153 in scanPanel, beside the colour rows.
    toolIndicator = named(new Indicator(selectionsPanel), "Image5");
    toolIndicator->setGeometry(16, 16, 16, 16);
    swatch = named(new Indicator(selectionsPanel), "Image4");
    swatch->setGeometry(8, 112, 33, 33);
    directionIndicator = named(new Indicator(selectionsPanel), "Image6");
    directionIndicator->setGeometry(17, 264, 16, 16);
}

// Parents come before their children. The engine's picture and marker position are read here, so
// both must be set up beforehand.
void MainWindow::buildControls()
{
    clientArea = named(new ClientArea(this), "Client");
    clientArea->setAutoFillBackground(true);
    setCentralWidget(clientArea);

    buildToolBar();
    targetPanel =
        named(place(new Panel(clientArea, BevelKind::Raised, BevelKind::None, kButtonFace), 208, 48, 577, 33),
              "Panel4");
    targetPanel->setCaption(QStringLiteral("Cible"));
    // Without tracking, Qt reports mouse moves only while a button is held down.
    targetPanel->setMouseTracking(true);
    scanSpeedLabel =
        named(place(new QLabel(QStringLiteral("Vitesse défilement des outils"), clientArea), 16, 56, 132, 13),
              "Label1");
    scanSpeedSlider = named(place(new TrackBar(clientArea, 1, 10, 5, 1, 10), 8, 72, 193, 33), "TrackBar1");
    // 16 pixels larger each way than the 561 by 417 picture. Its bottom edge, 88 + 433 = 521,
    // lines up with that of scanPanel, 176 + 345.
    pictureFrame = named(place(new Panel(clientArea, BevelKind::Lowered, BevelKind::Lowered, kWindowColour),
                               208, 88, 577, 433),
                         "Panel3");
    pictureView = named(new PictureView(pictureFrame, engine.picture), "Image1");
    pictureView->setGeometry(kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight);
    // Created after pictureView because later siblings are stacked on top; in the other order the
    // picture would hide the marker.
    cursorMarker = named(new MarkerView(pictureFrame), "Image3");
    cursorMarker->setGeometry(engine.markerLeft, engine.markerTop, 9, 9);
    drawSpeedLabel = named(
        place(new QLabel(QStringLiteral("Vitesse tracé du dessin"), clientArea), 16, 112, 109, 13), "Label2");
    drawSpeedSlider = named(place(new TrackBar(clientArea, 1, 25, 10, 0, 25), 8, 136, 193, 29), "TrackBar2");
    buildScanPanel();
    statusLine = named(place(new StatusBar(clientArea), 0, 527, 792, 19), "StatusBar1");

    // Both sliders must exist by now. Tab goes from the first to the second, whatever was created
    // between them.
    setTabOrder(scanSpeedSlider, drawSpeedSlider);
}
