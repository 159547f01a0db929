// The floor our toolkit allows: a bare Qt window whose title shows the time every 100 ms.
#include <QApplication>
#include <QTime>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(625, 424);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, [&window] {
        window.setWindowTitle(QStringLiteral("   bare        ") +
                              QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    });
    timer.start(100);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();
    return app.exec();
}
