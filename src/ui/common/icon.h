#pragma once

#include <QIcon>
#include <QImage>

namespace morvaline::ui {

// The main window's icon: a traffic light, red and yellow lamps dark, green lit;
// drawn at 32 x 32 and 16 x 16.
QIcon TrafficLightIcon();

// One size of it, drawn without a display (also for the installed icon files).
QImage TrafficLightImage(int size);

}  // namespace morvaline::ui
