/*
 * Converts twips (1440 to the inch) into pixels at the primary screen's logical DPI, for placing
 * widgets and sizing Times New Roman fonts.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace morvaline::ui {

namespace {
double Dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 DPI is used.
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
}  // namespace

int Px(int twips) {
    // At 96 DPI a twip is 1/15 of a pixel: 1440 twips give 96 pixels, and 100 twips round from
    // 6.67 to 7.
    return static_cast<int>(std::lround(twips * Dpi() / 1440.0));
}

QRect TwipsRect(int left, int top, int width, int height) {
    // Each value is rounded on its own, so the right and bottom edges can be a pixel off the
    // rounded sum.
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

QSize TwipsSize(int width, int height) {
    return QSize(Px(width), Px(height));
}

QFont TimesFont(double points, bool bold, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsRect(left, top, width, height));
}

}  // namespace morvaline::ui
