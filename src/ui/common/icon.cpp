/*
 * Paints the traffic light with QPainter onto a transparent image, and bundles two sizes of it
 * into one QIcon.
 */
#include "icon.h"

#include <QPainter>
#include <QPixmap>

namespace morvaline::ui {

QImage TrafficLightImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Antialiasing is on only for sizes above 16 pixels.
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    // The drawing is laid out on a 32-unit grid scaled by s: at 16 pixels s is 0.5, so the housing
    // is 7 by 15 pixels.
    const double s = size / 32.0;
    // Housing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(QRectF(9 * s, 1 * s, 14 * s, 30 * s), 3 * s, 3 * s);
    // Lamps, top to bottom: red dark, yellow dark, green lit.
    const QColor lamps[] = {QColor(128, 0, 0), QColor(128, 128, 0), QColor(0, 255, 0)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        // The lamps start at 3, 12.5 and 22 units and are 8 units tall. That leaves 1.5 units
        // between them, and the last ends at 30, inside the housing, which ends at 31.
        p.drawEllipse(QRectF(11 * s, (3 + i * 9.5) * s, 10 * s, 8 * s));
    }
    return image;
}

QIcon TrafficLightIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(TrafficLightImage(32)));
    icon.addPixmap(QPixmap::fromImage(TrafficLightImage(16)));
    return icon;
}

}  // namespace morvaline::ui
