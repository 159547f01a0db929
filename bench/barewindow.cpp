// The floor our toolkit allows: a bare Qt window whose title shows the time every 100 ms.
//   bench_barewindow           nothing in it
//   bench_barewindow --panel   the guard's message panel in it: the same text box, style, face
//                              and start-up text (the floor for memory)
#include "settings/settingstable.h"
#include "ui/common/guardstyle.h"
#include "ui/common/paneltextbox.h"
#include "ui/common/twips.h"
#include "ui/mainwindow/paneltext.h"

#include <QApplication>
#include <QTime>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool panel = argc > 1 && QByteArray(argv[1]) == "--panel";
    QWidget window;
    window.resize(625, 424);
    if (panel) {
        morvaline::ui::InstallGuardStyle();
        auto* text = new morvaline::ui::PanelTextBox(&window);
        text->setFont(morvaline::ui::TimesFont(12));
        text->setGeometry(16, 40, 401, 369);
        morvaline::AccessResult access;
        access.Allowed = true;
        access.RemainingText = QStringLiteral(" 2h  0m  0s");
        const morvaline::guard::ShownSettings settings{
            QStringLiteral("02.00"), QStringLiteral("07.00"), QStringLiteral("23.55"), true, true};
        text->setText(morvaline::ui::ComposePanelText(access, settings, QStringLiteral("\r\n")));
    }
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
