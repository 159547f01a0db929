#include "form4.h"

#include "ui/common/texts.h"
#include "ui/common/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace morvaline::ui {

Form4::Form4(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // No caption. Qt shows the program's name for an empty title; one blank shows nothing.
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(TwipsSize(7980, 1755));

    setObjectName(QStringLiteral("Form4"));
    Command1 = new QPushButton(texts::kOk, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Place(Command1, 3360, 1200, 1215, 495);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(Label1, 360, 240, 7335, 615);

    // The button has the focus when the window opens; Enter or Space closes it.
    Command1->setAutoDefault(true);
    Command1->setFocus();
    setFocusProxy(Command1);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void Form4::SetNotice(const QString& text) {
    Label1->setText(text);
}

}  // namespace morvaline::ui
