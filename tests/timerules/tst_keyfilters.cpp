/*
 * Tests two key filters. Each takes a key code and the box's current text and returns the key to
 * pass on, 0 to swallow it, or backspace. Type replays a string as key presses into an empty box.
 * The clock filter lets only valid prefixes of a hours.minutes text stand. The password filter
 * raises Latin lower case, keeps capital letters and digits, and stops at ten characters.
 * TypePassword gives the whole typed text only when no key was swallowed.
 */
#include "timerules/keyfilters.h"

#include <QTest>

using namespace morvaline;

namespace {

using Filter = int (*)(int, const QString&);

// Types the keys one by one into an empty box, as the key-press events do; '\b' is Backspace.
QString Type(Filter filter, const QString& keys) {
    // Codes of 26 and below, such as Enter or a swallowed 0, add nothing; kBackspace removes the
    // last character.
    QString text;
    for (const QChar c : keys) {
        const int key = filter(c.unicode(), text);
        if (key == kBackspace)
            text.chop(1);
        else if (key > 26)
            text += QChar(key);
    }
    return text;
}

}  // namespace

class TestKeyFilters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clockTyping_data();
    void clockTyping();
    void clockSingleKey_data();
    void clockSingleKey();
    void passwordTyping_data();
    void passwordTyping();
    void passwordSingleKey_data();
    void passwordSingleKey();
};

// The first digit is 0–2, and after a leading 2 the second is 0–3. The third character must be
// '.', and the tens of minutes 0–5. Nothing is taken after five characters. After a backspace, the
// next key is judged by the new length, so "19", backspace, "3" gives "13".
void TestKeyFilters::clockTyping_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("2 then 4 is swallowed") << "24" << "2";
    QTest::newRow("a full time") << "19.59" << "19.59";
    QTest::newRow("third character must be the dot") << "195" << "19";
    QTest::newRow("sixth character swallowed") << "23.591" << "23.59";
    QTest::newRow("tens of minutes up to 5") << "12.6" << "12.";
    QTest::newRow("first digit up to 2") << "3" << "";
    QTest::newRow("letters swallowed") << "1a2" << "12";
    QTest::newRow("backspace at five, then judged by the new length") << "23.59\b\b45" << "23.45";
    QTest::newRow("backspace back to a leading 2") << "19\b3" << "13";
    // x and ':' are swallowed, and 7 cannot lead the minutes, which leaves "20.09".
    QTest::newRow("only valid prefixes ever stand") << "x2:0.709" << "20.09";
    // clang-format on
}

void TestKeyFilters::clockTyping() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QCOMPARE(Type(FilterClockKey, keys), text);
}

// Enter (13) and Ctrl+V (22) are swallowed after a lone leading 2 and in a full box, but Enter
// passes in an empty box or after "19". Backspace always passes.
void TestKeyFilters::clockSingleKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("enter after a leading 2") << 13 << "2" << 0;
    QTest::newRow("ctrl+v after a leading 2") << 22 << "2" << 0;
    QTest::newRow("enter in an empty box") << 13 << "" << 13;
    QTest::newRow("enter after 19") << 13 << "19" << 13;
    QTest::newRow("enter at five") << 13 << "19.59" << 0;
    QTest::newRow("backspace at five") << 8 << "19.59" << 8;
    QTest::newRow("backspace after a leading 2") << 8 << "2" << 8;
    QTest::newRow("3 after a leading 2") << int('3') << "2" << int('3');
}

void TestKeyFilters::clockSingleKey() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(FilterClockKey(key, text), result);
}

// Lower case a–z is raised, and other letters and punctuation are swallowed; an eleventh character
// is swallowed, but a backspace makes room again.
void TestKeyFilters::passwordTyping_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("lower case raised") << "ab3" << "AB3";
    QTest::newRow("cyrillic swallowed") << QString::fromUtf8("AЖж1") << "A1";
    QTest::newRow("punctuation swallowed") << "A.-_ !B" << "AB";
    QTest::newRow("eleventh swallowed") << "0123456789X" << "0123456789";
    QTest::newRow("backspace at ten") << "0123456789\bZ" << "012345678Z";
    QTest::newRow("whole alphabet") << "xvwyzu" << "XVWYZU";
    // clang-format on
}

void TestKeyFilters::passwordTyping() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QCOMPARE(Type(FilterPasswordKey, keys), text);
    // A whole password typed: what the box holds, or nothing when any key was not taken.
    const std::optional<QString> whole = TypePassword(keys);
    // Rows with a swallowed key or a backspace type more keys than the box keeps, so TypePassword
    // gives no value for them.
    QCOMPARE(whole.has_value(), text.size() == keys.size());
    if (whole)
        QCOMPARE(*whole, text);
}

// Enter passes below ten characters and is swallowed at ten. A 0 key returns 0, and a non-ASCII
// lower-case letter is swallowed rather than raised.
void TestKeyFilters::passwordSingleKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("enter below ten passes") << 13 << "AB" << 13;
    QTest::newRow("enter at ten swallowed") << 13 << "0123456789" << 0;
    QTest::newRow("a becomes A") << int('a') << "" << int('A');
    QTest::newRow("zero stays zero") << 0 << "" << 0;
    QTest::newRow("sharp s swallowed") << 0xDF << "" << 0;
}

void TestKeyFilters::passwordSingleKey() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(FilterPasswordKey(key, text), result);
}

QTEST_GUILESS_MAIN(TestKeyFilters)
#include "tst_keyfilters.moc"
