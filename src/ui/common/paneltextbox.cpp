#include "paneltextbox.h"

#include <QScrollBar>

namespace morvaline::ui {

PanelTextBox::PanelTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Selecting with the mouse only: the keys then scroll the text, as in a read-only text box.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    normal_ = palette().color(QPalette::Text);
}

void PanelTextBox::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    // CR LF, LF and a lone CR are each one line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A new text is read from its beginning.
    setPlainText(shown);
    verticalScrollBar()->setValue(0);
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
