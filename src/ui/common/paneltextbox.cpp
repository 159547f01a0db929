#include "paneltextbox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

namespace morvaline::ui {

namespace {

// Blank space between the frame and the letters, as a text box leaves it.
constexpr int kMargin = 4;

}  // namespace

class PanelTextArea : public QWidget {
public:
    explicit PanelTextArea(PanelTextBox* box) : QWidget(box), box_(box) {}

protected:
    void paintEvent(QPaintEvent*) override { box_->paintViewport(this); }

    // The wheel over the text moves the scroll bar, as it would over the bar itself.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(box_->bar_, event); }

private:
    PanelTextBox* box_;
};

PanelTextBox::PanelTextBox(QWidget* parent)
    : QFrame(parent), area_(new PanelTextArea(this)), bar_(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setEnabled(false);
    connect(bar_, &QScrollBar::valueChanged, area_, qOverload<>(&QWidget::update));
    normal_ = palette().color(QPalette::Text);
    layoutChildren();
}

void PanelTextBox::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    shown_ = text;
    shown_.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Screen readers get the text the box no longer holds in an editable document.
    setAccessibleDescription(shown_);
    // A new text is read from its beginning.
    updateScrollRange();
    bar_->setValue(0);
    area_->update();
}

QColor PanelTextBox::textColor() const {
    return palette().color(QPalette::Text);
}

void PanelTextBox::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
    area_->update();
}

QRect PanelTextBox::textRect() const {
    const int width = std::max(1, area_->width() - 2 * kMargin);
    // Tall enough for any panel text; the viewport clips it, the scroll bar moves it.
    return QRect(kMargin, kMargin - bar_->value(), width, 1 << 20);
}

void PanelTextBox::paintViewport(QWidget* viewport) const {
    QPainter p(viewport);
    p.fillRect(viewport->rect(), palette().base());
    p.setFont(font());
    p.setPen(textColor());
    p.drawText(textRect(), kTextFlags, shown_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(viewport);
        focus.rect = viewport->rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = palette().base().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, viewport);
    }
}

bool PanelTextBox::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            layoutChildren();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            area_->update();
            break;
        default:
            break;
    }
    return QFrame::event(event);
}

void PanelTextBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutChildren();
}

void PanelTextBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            bar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Down:
            bar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            bar_->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            bar_->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            bar_->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Qt::Key_End:
            bar_->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        default:
            QFrame::keyPressEvent(event);
            return;
    }
    event->accept();
}

void PanelTextBox::layoutChildren() {
    const QRect inside = contentsRect();
    const int barWidth =
        std::min(inside.width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_));
    bar_->setGeometry(inside.right() + 1 - barWidth, inside.top(), barWidth, inside.height());
    area_->setGeometry(inside.left(), inside.top(), inside.width() - barWidth, inside.height());
    updateScrollRange();
}

void PanelTextBox::updateScrollRange() {
    const QFontMetrics metrics(font());
    const int textHeight =
        shown_.isEmpty() ? 0 : metrics.boundingRect(textRect(), kTextFlags, shown_).height();
    const int visible = std::max(0, area_->height() - 2 * kMargin);
    bar_->setRange(0, std::max(0, textHeight - visible));
    bar_->setPageStep(std::max(1, visible));
    bar_->setSingleStep(metrics.lineSpacing());
    bar_->setEnabled(bar_->maximum() > 0);
}

}  // namespace morvaline::ui
