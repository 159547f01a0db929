#include "guardstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QStyleFactory>
#include <QStyleOption>

namespace morvaline::ui {

GuardStyle::GuardStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int GuardStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void GuardStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameGroupBox) {
        painter->save();
        painter->setPen(option->palette.mid().color());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    if (element != PE_IndicatorArrowUp && element != PE_IndicatorArrowDown &&
        element != PE_IndicatorArrowLeft && element != PE_IndicatorArrowRight) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRectF r = option->rect;
    const double side = std::min(r.width(), r.height()) * 0.4;
    const QPointF c = r.center();
    QPolygonF arrow;
    switch (element) {
        case PE_IndicatorArrowUp:
            arrow << QPointF(c.x() - side, c.y() + side / 2)
                  << QPointF(c.x() + side, c.y() + side / 2) << QPointF(c.x(), c.y() - side / 2);
            break;
        case PE_IndicatorArrowDown:
            arrow << QPointF(c.x() - side, c.y() - side / 2)
                  << QPointF(c.x() + side, c.y() - side / 2) << QPointF(c.x(), c.y() + side / 2);
            break;
        case PE_IndicatorArrowLeft:
            arrow << QPointF(c.x() + side / 2, c.y() - side)
                  << QPointF(c.x() + side / 2, c.y() + side) << QPointF(c.x() - side / 2, c.y());
            break;
        default:
            arrow << QPointF(c.x() - side / 2, c.y() - side)
                  << QPointF(c.x() - side / 2, c.y() + side) << QPointF(c.x() + side / 2, c.y());
            break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->state & State_Enabled ? option->palette.buttonText()
                                                    : option->palette.mid());
    painter->drawPolygon(arrow);
    painter->restore();
}

void InstallGuardStyle() {
    QApplication::setStyle(new GuardStyle);
}

}  // namespace morvaline::ui
