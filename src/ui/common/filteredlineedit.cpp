#include "filteredlineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>

namespace morvaline::ui {

FilteredLineEdit::FilteredLineEdit(Filter filter, QWidget* parent)
    : QLineEdit(parent), filter_(std::move(filter)) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void FilteredLineEdit::setStarEcho() {
    // The application's style (GuardStyle) shows each character as "*".
    setEchoMode(QLineEdit::Password);
}

void FilteredLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    holdKeyboard(echoMode() == QLineEdit::Password && window()->isActiveWindow());
}

void FilteredLineEdit::focusOutEvent(QFocusEvent* event) {
    // Also when another window is activated: the keyboard goes with it.
    holdKeyboard(false);
    QLineEdit::focusOutEvent(event);
}

void FilteredLineEdit::hideEvent(QHideEvent* event) {
    holdKeyboard(false);
    QLineEdit::hideEvent(event);
}

void FilteredLineEdit::holdKeyboard(bool hold) {
    if (hold == holding_)
        return;
    holding_ = hold;
    // On X11 an active keyboard grab of the window (XGrabKeyboard); elsewhere Qt's own.
    if (hold)
        grabKeyboard();
    else
        releaseKeyboard();
}

bool FilteredLineEdit::discardKey(const QKeyEvent*) const {
    return false;
}

void FilteredLineEdit::keyPressEvent(QKeyEvent* event) {
    if (discardKey(event))
        return;
    if (event->matches(QKeySequence::Paste)) {
        typeText(QGuiApplication::clipboard()->text());
        return;
    }
    const QString text = event->text();
    // Keys without a character (arrows, Delete, Home) are not the filter's business.
    if (text.isEmpty() || event->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (text.size() != 1)
        return;
    const int key = filter_(text.at(0).unicode(), this->text());
    if (key != 0)
        applyKey(key, event);
}

void FilteredLineEdit::applyKey(int key, QKeyEvent* event) {
    if (event && key == event->text().at(0).unicode()) {
        QLineEdit::keyPressEvent(event);
    } else if (key == 8) {
        backspace();
    } else if (key > 26) {
        insert(QString(QChar(key)));
    }
}

void FilteredLineEdit::typeText(const QString& text) {
    for (const QChar c : text) {
        const int key = filter_(c.unicode(), this->text());
        if (key == 8 || key > 26)
            applyKey(key, nullptr);
    }
}

void FilteredLineEdit::mousePressEvent(QMouseEvent* event) {
    // The middle button would paste the X selection past the filter.
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mousePressEvent(event);
}

void FilteredLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
}

}  // namespace morvaline::ui
