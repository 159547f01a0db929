#pragma once

#include <QProxyStyle>

namespace morvaline::ui {

// The guard's look: the Fusion style, with passwords shown as "*" and the scroll bars'
// arrows drawn rather than loaded from image files (which would load every image-format
// plugin into a program that runs all day).
class GuardStyle : public QProxyStyle {
public:
    GuardStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

// Makes it the application's style.
void InstallGuardStyle();

}  // namespace morvaline::ui
