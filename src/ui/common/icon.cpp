#include "icon.h"

#include <QPainter>
#include <QPixmap>

namespace morvaline::ui {

namespace {

QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    const double s = size / 32.0;
    // Housing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(QRectF(9 * s, 1 * s, 14 * s, 30 * s), 3 * s, 3 * s);
    // Lamps, top to bottom: red dark, yellow dark, green lit.
    const QColor lamps[] = {QColor(128, 0, 0), QColor(128, 128, 0), QColor(0, 255, 0)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        p.drawEllipse(QRectF(11 * s, (3 + i * 9.5) * s, 10 * s, 8 * s));
    }
    return pixmap;
}

}  // namespace

QIcon TrafficLightIcon() {
    QIcon icon;
    icon.addPixmap(Draw(32));
    icon.addPixmap(Draw(16));
    return icon;
}

}  // namespace morvaline::ui
