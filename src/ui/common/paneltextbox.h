#pragma once

#include <QColor>
#include <QPlainTextEdit>

namespace morvaline::ui {

// A read-only, multi-line text box with a vertical scroll bar: the message panel. It remembers
// the exact text it was given (line breaks included) and can switch its letters to dark red.
// The parent can select and copy the text; screen readers read it as a text box.
class PanelTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    static inline const QColor kDarkRed = QColor(192, 0, 0);

    explicit PanelTextBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor normalTextColor() const { return normal_; }

private:
    QString text_;
    QColor normal_;
};

}  // namespace morvaline::ui
