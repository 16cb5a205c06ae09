// The controls of the main window at their fixed places (pixels at 96 dpi),
// the tool bar and the menu.
#include "hints.h"
#include "main_window.h"
#include "pictures.h"
#include "scan_button.h"
#include "scan_list.h"
#include "widgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace trazolo;

namespace {

// Left and Top count from Panel1's corner. The row's position in the table is the button's number:
// row index 4, "Ellipse", becomes button 5 in ScanGroup, SpeedButtons and the glyph lookup. Moving
// a row therefore renumbers buttons, while changing its coordinates only moves one on screen.
struct ScanButtonPlace {
    int Left;
    int Top;
    const char* Hint; // UTF-8, "short|long" or short only
};

// SpeedButton1..33 in Panel1.
constexpr ScanButtonPlace ScanButtonPlaces[ScanButtonCount] = {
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

// A separator has no widget but keeps its row, so the rows after it keep their numbers: "Couper"
// is index 4 and lands in ToolButtons[5]. Buttons are 57 wide and a separator takes 8, hence 171
// followed by 179.
struct ToolButtonPlace {
    int Left;
    const char* Caption; // nullptr for a separator
    const char* Hint;
    // Index handed to pictures::toolBarImage, in the order of its file table: 3 is "cut". The -1
    // of a separator never gets there, since buildToolBar skips rows without a caption.
    int Image;
};

// ToolButton1..9 in ToolBar1.
constexpr ToolButtonPlace ToolButtonPlaces[9] = {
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

// Every direct child of the window's background keeps its clicks and mouse
// moves: only the bare background is a switch surface.
template <class W>
W* place(W* widget, int left, int top, int width, int height)
{
    // The coordinates are relative to the parent the widget was constructed with, so the parent
    // must be given before this call.
    widget->setGeometry(left, top, width, height);
    // Qt passes a mouse event that a widget ignores on to its parent. Without this attribute a
    // press on a plain label would reach Client and count as a press of the left switch.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    return widget;
}

// The menu owns the action it returns. An empty key sequence leaves the item without a shortcut.
// Nothing is connected here: the caller only gets the action to keep.
QAction* menuItem(QMenu* menu, const char* caption, QKeySequence shortcut, const char* hint)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setShortcut(shortcut);
    // Shortcuts work whichever control has the focus, also with the menu closed.
    action->setShortcutContext(Qt::WindowShortcut);
    setHint(action, QString::fromUtf8(hint));
    return action;
}

} // namespace

// Creates the items and keeps each one in its member. It must run before buildSettingsItem, which
// appends to Edition1.
void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    Fichier1 = bar->addMenu(QStringLiteral("Fichier"));
    Nouveau1 = menuItem(Fichier1, "Nouveau", QKeySequence(Qt::CTRL | Qt::Key_N), "");
    Fichier1->addSeparator();
    Ouvrir1 =
        menuItem(Fichier1, "Ouvrir", QKeySequence(Qt::CTRL | Qt::Key_O), "|Afficher une image enregistrée");
    Fichier1->addSeparator();
    Enregistrer1 = menuItem(Fichier1, "Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S),
                            "|Enregistrer l'image affichée");
    Enregistrersous1 = menuItem(Fichier1, "Enregistrer sous", QKeySequence(),
                                "|Enregistrer sous un autre nom l'image affichée");
    Fichier1->addSeparator();
    Imprimer1 =
        menuItem(Fichier1, "Imprimer", QKeySequence(Qt::CTRL | Qt::Key_P), "|Imprimer l'image affichée");
    Fichier1->addSeparator();
    Quitter1 = menuItem(Fichier1, "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q), "|Quitter l'application");

    Edition1 = bar->addMenu(QStringLiteral("Edition"));
    Annuler1 = menuItem(Edition1, "Annuler", QKeySequence(Qt::CTRL | Qt::Key_Z),
                        "|Annuler la dernière modification de l'image");
    Retablir1 = menuItem(Edition1, "Rétablir", QKeySequence(Qt::CTRL | Qt::Key_Y),
                         "|Rétablir la dernière modification annulée");
    // setShortcuts replaces the whole list, so Ctrl+Y is given again beside Ctrl+Shift+Z. It stays
    // first because Qt takes the first entry as the primary shortcut, the one shown in the menu.
    Retablir1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Greyed until there is something to undo or redo.
    Annuler1->setEnabled(false);
    Retablir1->setEnabled(false);
    Edition1->addSeparator();
    Couper1 = menuItem(Edition1, "Couper", QKeySequence(Qt::CTRL | Qt::Key_X),
                       "Supprimer l'image et la copier dans le presse-papiers");
    Copier1 = menuItem(Edition1, "Copier", QKeySequence(Qt::CTRL | Qt::Key_C),
                       "Copier l'image dans le presse-papiers");
    Coller1 = menuItem(Edition1, "Coller", QKeySequence(Qt::CTRL | Qt::Key_V),
                       "|Coller l'image contenue dans le presse-papiers");

    Aide1 = bar->addMenu(QStringLiteral("Aide"));
    Sommaire1 = menuItem(Aide1, "Sommaire", QKeySequence(Qt::Key_F1), "");
    Aide1->addSeparator();
    Apropos1 = menuItem(Aide1, "A propos", QKeySequence(), "");
}

// Needs Client, the parent of the bar. Slots 4 and 8 of ToolButtons, the two separators, are not
// assigned here, so code that walks the array has to allow for them.
void TForm1::buildToolBar()
{
    ToolBar1 = place(new ToolBar(Client), 0, 0, 792, 41);
    for (int i = 0; i < 9; ++i) {
        const ToolButtonPlace& t = ToolButtonPlaces[i];
        // Only the gap in the Left values shows the separator on screen.
        if (!t.Caption)
            continue;
        auto* button = new QToolButton(ToolBar1);
        // Buttons stand inside the etched line along the bar's top edge.
        button->setGeometry(t.Left, 2, 57, 36);
        button->setAutoRaise(true);
        // A click on the bar leaves the keyboard focus where it was, and Tab passes these buttons
        // by.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(QString::fromUtf8(t.Caption));
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(pictures::toolBarImage(t.Image, false)), QIcon::Normal);
        // An auto-raised tool button draws its icon in Active mode while the pointer is over it,
        // which is how the hot picture comes to be shown.
        icon.addPixmap(QPixmap::fromImage(pictures::toolBarImage(t.Image, true)), QIcon::Active);
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
        setHint(button, QString::fromUtf8(t.Hint));
        ToolButtons[static_cast<std::size_t>(i + 1)] = button;
    }
}

// Everything here is placed relative to Panel1, itself at 8, 176 in Client: button 1 at 8, 8
// appears at 16, 184. The children do without place(), because a mouse event they ignore rises to
// Panel1 and stops there.
void TForm1::buildScanPanel()
{
    Panel1 = place(new Panel(Client, BevelKind::Raised, BevelKind::None, BtnFace), 8, 176, 193, 345);
    ScanGroup = new QButtonGroup(this);
    // With an exclusive group, checking one button releases the one checked before, so at most one
    // scan button is down.
    ScanGroup->setExclusive(true);
    for (int n = 1; n <= ScanButtonCount; ++n) {
        const ScanButtonPlace& s = ScanButtonPlaces[n - 1];
        auto* button = new ScanButton(Panel1, n);
        button->setGeometry(s.Left, s.Top, 25, 25);
        setHint(button, QString::fromUtf8(s.Hint));
        // The explicit id makes the group's ids equal the button numbers 1 to 33. Without it Qt
        // would hand out negative ids.
        ScanGroup->addButton(button, n);
        SpeedButtons[static_cast<std::size_t>(n)] = button;
    }
    // The two bevels lie in the gaps between the button groups: the tools end at 65 and the
    // colours start at 96, then the colours end at 201 and the arrows start at 232.
    Bevel2 = new Bevel(Panel1);
    Bevel2->setGeometry(8, 80, 121, 9);
    Bevel1 = new Bevel(Panel1);
    Bevel1->setGeometry(8, 216, 121, 9);

    // Starts at 136, clear of the rightmost buttons, which end at 104 + 25 = 129. Its three
    // indicators stand level with the tool, colour and arrow groups, from top to bottom.
    Panel2 = new Panel(Panel1, BevelKind::Lowered, BevelKind::None, BtnFace);
    Panel2->setGeometry(136, 8, 49, 313);
    setHint(Panel2, QStringLiteral("Sélections|Panneau des sélections : outil, couleur, déplacement"));
    Image5 = new Indicator(Panel2);
    Image5->setGeometry(16, 16, 16, 16);
    Image4 = new Indicator(Panel2);
    Image4->setGeometry(8, 112, 33, 33);
    Image6 = new Indicator(Panel2);
    Image6->setGeometry(17, 264, 16, 16);
}

// Client comes first because the other controls are built inside it. The steps after it follow the
// stacking and tab order, so a new control should be added with both in mind.
void TForm1::buildControls()
{
    Client = new ClientArea(this);
    Client->setAutoFillBackground(true);
    // The window takes ownership of Client and lays it out below the menu bar, so a Top of 0 is
    // the first row under the menu.
    setCentralWidget(Client);

    buildToolBar();
    Panel4 = place(new Panel(Client, BevelKind::Raised, BevelKind::None, BtnFace), 208, 48, 577, 33);
    Panel4->setCaption(QStringLiteral("Cible"));
    // Lets the panel receive mouse moves while no button is held; by default Qt reports them only
    // during a press.
    Panel4->setMouseTracking(true);
    Label1 = place(new QLabel(QStringLiteral("Vitesse défilement des outils"), Client), 16, 56, 132, 13);
    TrackBar1 = place(new TrackBar(Client, 1, 10, 5, 1, 10), 8, 72, 193, 33);
    Panel3 =
        place(new Panel(Client, BevelKind::Lowered, BevelKind::Lowered, WindowColour), 208, 88, 577, 433);
    // Placed relative to Panel3. At 561 x 417 the picture leaves 16 pixels of the panel's 577 x
    // 433 in each direction for the border around it.
    Image1 = new PictureView(Panel3, Engine.Picture);
    Image1->setGeometry(Image1Left, Image1Top, PictureWidth, PictureHeight);
    // Made after Image1 so that it is stacked above the picture; the other way round, the picture
    // would cover the marker. It starts where the engine already has its marker.
    Image3 = new MarkerView(Panel3);
    Image3->setGeometry(Engine.MarkerLeft, Engine.MarkerTop, 9, 9);
    Label2 = place(new QLabel(QStringLiteral("Vitesse tracé du dessin"), Client), 16, 112, 109, 13);
    TrackBar2 = place(new TrackBar(Client, 1, 25, 10, 0, 25), 8, 136, 193, 29);
    buildScanPanel();
    // An ordinary child of Client, not the status bar of QMainWindow. It ends at 527 + 19 = 546,
    // and both Panel1 and Panel3 end at 521, 6 pixels above it.
    StatusBar1 = place(new StatusBar(Client), 0, 527, 792, 19);

    // Tab goes from the first slider straight to the second. Both must exist by now, in the same
    // window.
    setTabOrder(TrackBar1, TrackBar2);
}
