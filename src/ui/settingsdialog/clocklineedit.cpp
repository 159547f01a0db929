/*
 * A line edit for "HH.MM" clock text whose caret is held at the end. Every focus, press, release,
 * double click or drag with a button puts the caret back at position min(5, length), so typed
 * characters and Backspace act on the end of the text. It overrides the base class's discardKey
 * and applyKey hooks, and the Keys mode decides which non-character keys are dropped.
 */
#include "clocklineedit.h"

#include "timerules/keyfilters.h"

#include <QKeyEvent>

namespace morvaline::ui {

ClockLineEdit::ClockLineEdit(Keys keys, QWidget* parent)
    : FilteredLineEdit(&FilterClockKey, parent), keys_(keys) {}

void ClockLineEdit::caretToEnd() {
    // Capped at 5, the length of "HH.MM". A shorter text puts the caret after its last character:
    // "09." gives position 3.
    setCursorPosition(std::min<int>(5, text().size()));
}

bool ClockLineEdit::discardKey(const QKeyEvent* event) const {
    // A key with text counts as a character, except Delete and the paste shortcut, which may carry
    // text too.
    const bool character = !event->text().isEmpty() && event->key() != Qt::Key_Delete &&
                           !event->matches(QKeySequence::Paste);
    // In CharactersOnly mode every non-character key is discarded. Otherwise only Left, Up and
    // Down are, so Right, Home, End and Delete are not dropped here.
    if (keys_ == Keys::CharactersOnly)
        return !character;
    return !character && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ||
                          event->key() == Qt::Key_Down);
}

void ClockLineEdit::applyKey(int key, QKeyEvent* event) {
    if (key == kBackspace) {
        // The caret is moved to the end first, so Backspace always takes the last character
        // wherever the caret was.
        end(false);
        backspace();
    } else if (key > 26) {
        end(false);
        insert(QString(QChar(key)));
    } else if (event && keys_ == Keys::AllButLeftUpDown) {
        // Enter and the like keep their usual (harmless) meaning in the from-field only.
        QLineEdit::keyPressEvent(event);
    }
}

void ClockLineEdit::focusInEvent(QFocusEvent* event) {
    FilteredLineEdit::focusInEvent(event);
    caretToEnd();
}

void ClockLineEdit::mousePressEvent(QMouseEvent* event) {
    FilteredLineEdit::mousePressEvent(event);
    caretToEnd();
}

void ClockLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    FilteredLineEdit::mouseReleaseEvent(event);
    caretToEnd();
}

void ClockLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    FilteredLineEdit::mouseDoubleClickEvent(event);
    caretToEnd();
}

void ClockLineEdit::mouseMoveEvent(QMouseEvent* event) {
    FilteredLineEdit::mouseMoveEvent(event);
    // Only a drag with a button held moves the caret back; plain hovering leaves it alone.
    if (event->buttons())
        caretToEnd();
}

}  // namespace morvaline::ui
