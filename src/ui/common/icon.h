#pragma once

#include <QIcon>

namespace morvaline::ui {

// The main window's icon: a traffic light, red and yellow lamps dark, green lit;
// drawn at 32 x 32 and 16 x 16.
QIcon TrafficLightIcon();

}  // namespace morvaline::ui
