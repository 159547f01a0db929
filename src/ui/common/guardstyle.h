#pragma once

#include <QProxyStyle>

namespace morvaline::ui {

// The guard's look: Qt's classic "Windows" style, with passwords shown as "*". It draws
// everything with plain lines and polygons, so the program loads no image files or
// image-format plugins and keeps little of the toolkit's drawing code in memory all day.
class GuardStyle : public QProxyStyle {
public:
    GuardStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// Makes it the application's style.
void InstallGuardStyle();

}  // namespace morvaline::ui
