// Writes the traffic-light icon as PNG files for installing: morvaline-icons OUTDIR.
#include "ui/common/icon.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : {16, 32}) {
        const QString name = QStringLiteral("morvaline-%1.png").arg(size);
        if (!out.mkpath(QStringLiteral(".")) ||
            !morvaline::ui::TrafficLightImage(size).save(out.filePath(name)))
            return 1;
    }
    return 0;
}
