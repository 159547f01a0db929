#pragma once

#include <QColor>
#include <QPlainTextEdit>

namespace morvaline::ui {

// A read-only, multi-line message box with a vertical scroll bar. It remembers the exact text
// it was given (line breaks included) and can switch its letters to dark red.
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
