#include "paneltextbox.h"

namespace morvaline::ui {

PanelTextBox::PanelTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setContextMenuPolicy(Qt::NoContextMenu);
    normal_ = palette().color(QPalette::Text);
}

void PanelTextBox::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    setPlainText(text);
}

QColor PanelTextBox::textColor() const {
    return palette().color(QPalette::Text);
}

void PanelTextBox::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

}  // namespace morvaline::ui
