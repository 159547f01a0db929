#pragma once

#include <QColor>
#include <QFrame>

class QScrollBar;

namespace morvaline::ui {

// A read-only, multi-line message box with a vertical scroll bar. It remembers the exact text
// it was given (line breaks included) and can switch its letters to dark red.
//
// It lays its text out itself instead of holding a text document: the panel only ever shows
// whole texts, and an editor's machinery would be a large share of the guard's memory all day.
class PanelTextBox : public QFrame {
    Q_OBJECT

public:
    static inline const QColor kDarkRed = QColor(192, 0, 0);

    explicit PanelTextBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor normalTextColor() const { return normal_; }

    // The area the text is drawn in (the box without its frame and scroll bar).
    QWidget* viewport() const { return area_; }
    QScrollBar* verticalScrollBar() const { return bar_; }

    // The text as it is drawn: CR LF and lone CR are line breaks.
    const QString& shownText() const { return shown_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class PanelTextArea;
    static constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    // Where the text is laid out inside the viewport, moved by the scroll bar.
    QRect textRect() const;
    // Draws the text and, with the focus, a focus rectangle into the viewport.
    void paintViewport(QWidget* viewport) const;
    void layoutChildren();
    void updateScrollRange();

    QString text_;
    QString shown_;
    QColor normal_;
    QWidget* area_;
    QScrollBar* bar_;
};

}  // namespace morvaline::ui
