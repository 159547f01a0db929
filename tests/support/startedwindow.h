#pragma once

#include "support/guardfixture.h"
#include "support/windowparts.h"
#include "ui/mainwindow/form1.h"

namespace morvaline::test {

// The main window after a normal start, shown, on a guard fixture (the rules in this process
// or kept by the service, as the run says).
struct StartedWindow {
    GuardFixture fx;
    ui::Form1 form1;

    explicit StartedWindow(const QString& remaining = QStringLiteral("4500"),
                           const QTime& now = QTime(16, 0))
        : fx(remaining, now), form1(*fx.ctx) {
        form1.Form_Load();
        form1.show();
    }
};

}  // namespace morvaline::test
