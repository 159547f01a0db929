#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace morvaline::ui {

// Window layouts are in twips: 15 to a pixel at 96 dpi, scaled by the screen's logical dpi.
int Px(int twips);
QRect TwipsRect(int left, int top, int width, int height);
QSize TwipsSize(int width, int height);

// Times New Roman (Liberation Serif on Linux) at a point size.
QFont TimesFont(double points, bool bold = false, bool italic = false);

// Places a child widget at a rectangle given in twips.
void Place(QWidget* widget, int left, int top, int width, int height);

}  // namespace morvaline::ui
