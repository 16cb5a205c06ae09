#include "test_support.h"

#include "pictures.h"
#include "scan_button.h"
#include "widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

using namespace trazolo;

namespace shelltest {

QWidget* control(TForm1& f, const QString& name)
{
    if (name.startsWith(QLatin1String("SpeedButton")))
        return f.SpeedButtons[name.mid(11).toUInt()];
    if (name.startsWith(QLatin1String("ToolButton")))
        return f.ToolButtons[name.mid(10).toUInt()];
    const std::pair<const char*, QWidget*> named[] = {
        {"Client", f.Client},       {"ToolBar1", f.ToolBar1},   {"Panel4", f.Panel4},
        {"Label1", f.Label1},       {"TrackBar1", f.TrackBar1}, {"Panel3", f.Panel3},
        {"Image1", f.Image1},       {"Image3", f.Image3},       {"Label2", f.Label2},
        {"TrackBar2", f.TrackBar2}, {"Panel1", f.Panel1},       {"Bevel1", f.Bevel1},
        {"Bevel2", f.Bevel2},       {"Panel2", f.Panel2},       {"Image5", f.Image5},
        {"Image4", f.Image4},       {"Image6", f.Image6},       {"StatusBar1", f.StatusBar1},
        {"MenuBar", f.menuBar()},
    };
    for (const auto& [n, w] : named)
        if (name == QLatin1String(n))
            return w;
    return nullptr;
}

QAction* menuAction(TForm1& f, const QString& name)
{
    const std::pair<const char*, QAction*> named[] = {
        {"Nouveau1", f.Nouveau1},         {"Ouvrir1", f.Ouvrir1},
        {"Enregistrer1", f.Enregistrer1}, {"Enregistrersous1", f.Enregistrersous1},
        {"Imprimer1", f.Imprimer1},       {"Quitter1", f.Quitter1},
        {"Annuler1", f.Annuler1},         {"Retablir1", f.Retablir1},
        {"Couper1", f.Couper1},           {"Copier1", f.Copier1},
        {"Coller1", f.Coller1},           {"Sommaire1", f.Sommaire1},
        {"Apropos1", f.Apropos1},
    };
    for (const auto& [n, a] : named)
        if (name == QLatin1String(n))
            return a;
    return nullptr;
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons()
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// What the window system delivers for a click or a double click: the second
// press of a double click arrives as a double-click event.
void click(QWidget* w, QPoint at, Qt::MouseButton button, QPoint releaseAt)
{
    send(w, QEvent::MouseButtonPress, at, button);
    send(w, QEvent::MouseButtonRelease, releaseAt == QPoint(-1, -1) ? at : releaseAt, button);
}

void doubleClick(QWidget* w, QPoint at)
{
    click(w, at);
    send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

QImage upLook(int button)
{
    return pictures::glyph(button).copy(0, 0, 16, 16).convertToFormat(QImage::Format_RGB32);
}

} // namespace shelltest
