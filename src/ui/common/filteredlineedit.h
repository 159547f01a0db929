#pragma once

#include <QLineEdit>

#include <functional>

namespace morvaline::ui {

// A one-line box whose every typed character goes through a key filter: given the character
// code and the text before it, the filter returns the code to insert, 0 to swallow the key.
// Pasting goes through the same filter character by character, so the box never holds what
// could not have been typed; input methods and drops are off.
class FilteredLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using Filter = std::function<int(int key, const QString& text)>;

    explicit FilteredLineEdit(Filter filter, QWidget* parent = nullptr);

    // Shows every character as "*".
    void setStarEcho();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // A key without a character (arrows, Home, Delete) or a paste: true drops it.
    virtual bool discardKey(const QKeyEvent* event) const;
    // Puts a character the filter let through into the box (8 is Backspace).
    virtual void applyKey(int key, QKeyEvent* event);

private:
    void typeText(const QString& text);

    Filter filter_;
};

}  // namespace morvaline::ui
