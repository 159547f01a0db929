// The message panel's text box: line breaks, wrapping, scrolling, selecting.
#include "ui/common/guardstyle.h"
#include "ui/common/paneltextbox.h"
#include "ui/common/twips.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using morvaline::ui::PanelTextBox;

namespace {

QString Lines(int count, const QString& lineBreak) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Строка %1").arg(i);
    return lines.join(lineBreak);
}

struct Box {
    PanelTextBox box;
    Box() {
        box.setFont(morvaline::ui::TimesFont(12));
        box.resize(400, 300);
        box.show();
    }
    QScrollBar* bar() { return box.verticalScrollBar(); }
};

}  // namespace

class TestPanelTextBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { morvaline::ui::InstallGuardStyle(); }

    void lineBreaks_data() {
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR") << QStringLiteral("\r");
    }
    // Every kind of line end is one line break, and the text is kept as it was given.
    void lineBreaks() {
        QFETCH(QString, lineBreak);
        Box b;
        const QString text = Lines(40, lineBreak);
        b.box.setText(text);
        QCOMPARE(b.box.text(), text);
        QCOMPARE(b.box.document()->blockCount(), 40);
        QCOMPARE(b.box.toPlainText(), Lines(40, QStringLiteral("\n")));
        // 40 lines in a box that shows fewer: the scroll bar covers what is below.
        QVERIFY(b.bar()->maximum() > 0);
        QCOMPARE(b.bar()->maximum() + b.bar()->pageStep(), 40);
    }

    // The parent can select the text and copy it; nothing can be typed into it.
    void selectsButNeverEdits() {
        Box b;
        b.box.setText(QStringLiteral("Сейчас можно играть!\r\nВторая строка"));
        QVERIFY(b.box.isReadOnly());
        b.box.selectAll();
        QCOMPARE(b.box.textCursor().selectedText(),
                 QString::fromUtf8("Сейчас можно играть!\u2029Вторая строка"));
        b.box.setFocus();
        QTest::keyClicks(&b.box, QStringLiteral("xyz"));
        QCOMPARE(b.box.toPlainText(), QString::fromUtf8("Сейчас можно играть!\nВторая строка"));
    }

    // A long paragraph wraps at the box's width; a wider box needs less scrolling, a short text
    // none, with the bar still shown.
    void wrapsAtTheWidth() {
        Box b;
        b.box.setText(QStringList(300, QStringLiteral("слово")).join(QLatin1Char(' ')));
        const int narrow = b.bar()->maximum();
        QVERIFY(narrow > 0);
        b.box.resize(800, 300);
        QVERIFY(b.bar()->maximum() < narrow);
        b.box.setText(QStringLiteral("Сейчас можно играть!"));
        QCOMPARE(b.bar()->maximum(), 0);
        QVERIFY(b.bar()->isVisible());
    }

    // The keyboard (with the focus) and the wheel move the text; a new text starts at the top.
    void scrolls() {
        Box b;
        b.box.setText(Lines(60, QStringLiteral("\r\n")));
        b.box.setFocus();
        QTest::keyClick(&b.box, Qt::Key_Down);
        const int step = b.bar()->singleStep();
        QVERIFY(step > 0);
        QCOMPARE(b.bar()->value(), step);
        QTest::keyClick(&b.box, Qt::Key_PageDown);
        QCOMPARE(b.bar()->value(), step + b.bar()->pageStep());
        QTest::keyClick(&b.box, Qt::Key_End);
        QCOMPARE(b.bar()->value(), b.bar()->maximum());
        QTest::keyClick(&b.box, Qt::Key_Home);
        QCOMPARE(b.bar()->value(), 0);

        const QPoint inside(20, 20);
        QWheelEvent wheel(inside, b.box.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(b.box.viewport(), &wheel);
        QCOMPARE(b.bar()->value(), QApplication::wheelScrollLines() * step);

        b.box.setText(Lines(50, QStringLiteral("\r\n")));
        QCOMPARE(b.bar()->value(), 0);
    }

    // Letters change colour at once (the blink), with the scroll position kept.
    void colourKeepsPosition() {
        Box b;
        b.box.setText(Lines(60, QStringLiteral("\r\n")));
        b.bar()->setValue(b.bar()->maximum());
        b.box.setTextColor(PanelTextBox::kDarkRed);
        QCOMPARE(b.box.textColor(), PanelTextBox::kDarkRed);
        QCOMPARE(b.bar()->value(), b.bar()->maximum());
        QVERIFY(b.box.normalTextColor() != PanelTextBox::kDarkRed);
    }
};

QTEST_MAIN(TestPanelTextBox)
#include "tst_paneltextbox.moc"
