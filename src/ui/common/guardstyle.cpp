/*
 * Sets the guard's application style: Qt's "Windows" style with its password character replaced.
 */
#include "guardstyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace morvaline::ui {

GuardStyle::GuardStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int GuardStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    // Every other hint goes to the wrapped style unchanged.
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void InstallGuardStyle() {
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(new GuardStyle);
}

}  // namespace morvaline::ui
