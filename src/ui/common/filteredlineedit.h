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

    // Shows every character as "*", and holds the keyboard while it has the focus in the
    // active window: with an active grab, other programs on the display (another user's
    // included) that listen for key presses on the window see none of the password.
    void setStarEcho();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // A key without a character (arrows, Home, Delete) or a paste: true drops it.
    virtual bool discardKey(const QKeyEvent* event) const;
    // Puts a character the filter let through into the box (8 is Backspace).
    virtual void applyKey(int key, QKeyEvent* event);

private:
    void typeText(const QString& text);
    void holdKeyboard(bool hold);

    Filter filter_;
    bool holding_ = false;
};

}  // namespace morvaline::ui
