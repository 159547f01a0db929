/*
 * Holds the main window's expected texts and the child's desktop notifications as QString
 * constants, compared exactly. The two start-up panels are built from adjacent literals that the
 * compiler joins, so each figure (15.30 to 18.00, 01.15 a day, the remaining time) stands on its
 * own source line; panel lines are separated by CRLF. The hint constants also appear inside the
 * panels, and the tests compose them into longer hints.
 */
#pragma once

#include <QString>

// The main window's texts as the child and the parents must read them.
namespace morvaline::test {

// The panel when play is allowed now. " 1h  15m  0s" is 4500 seconds: one hour is 3600, and the
// 900 left are 15 minutes; the leading space and doubled spaces belong to the text. Its children's
// paragraph equals kChildrenText and its parents' paragraph equals kParentsText.
inline const QString kVariantA = QString::fromUtf8(
    "Сейчас можно играть!"
    "\r\n"
    "Время, отведённое для игр: c "
    "15.30"
    " до "
    "18.00"
    "\r\n"
    "Ежедневная продолжительность игры: "
    "01.15"
    "\r\n"
    "Неиспользованное на сегодня время: "
    " 1h  15m  0s"
    "\r\n\r\n"
    "Для того, чтобы начать играть нажми \"Старт\".      Внизу, на панели задач появится кнопка. "
    "На ней написано, сколько тебе осталось играть. Если хочешь сделать паузу, щёлкни по этой "
    "кнопке и выключи компьютер. В пределах времени, отведённого для игр, ты можешь снова включить "
    "компьютер. "
    "\r\n\r\n"
    "     Информация для родителей: "
    "\r\n"
    "Введите пароль и нажмите \"Вход\", чтобы закрыть эту программу и начать работу с компьютером, "
    "или \"Настройки\", чтобы изменить настройки.  Иначе компьютер выключится сам примерно через "
    "3-4 минуты с момента загрузки WINDOWS. ");

// The panel when play is not allowed: a greeting, the same figures, then a request to switch the
// computer off in place of the Start instructions.
inline const QString kVariantB = QString::fromUtf8(
    "     Привет! "
    "\r\n"
    "Cейчас ты не можешь играть!"
    "\r\n"
    "Время, отведённое для игр: c "
    "15.30"
    " до "
    "18.00"
    "\r\n"
    "Ежедневная продолжительность игры: "
    "01.15"
    "\r\n"
    "Неиспользованное на сегодня время: "
    " 1h  15m  0s"
    "\r\n\r\n"
    "     Пожалуйста, выключи компьютер. Если ты забудешь это сделать, компьютер прекратит работу "
    "через 3-4 минуты. "
    "\r\n\r\n"
    "     Информация для родителей: "
    "\r\n"
    "Введите пароль и нажмите \"Вход\", чтобы закрыть эту программу и начать работу с компьютером, "
    "или \"Настройки\", чтобы изменить настройки.  Иначе компьютер выключится сам примерно через "
    "3-4 минуты с момента загрузки WINDOWS. ");

inline const QString kChildrenText = QString::fromUtf8(
    "Для того, чтобы начать играть нажми \"Старт\".      Внизу, на панели задач появится кнопка. "
    "На ней написано, сколько тебе осталось играть. Если хочешь сделать паузу, щёлкни по этой "
    "кнопке и выключи компьютер. В пределах времени, отведённого для игр, ты можешь снова включить "
    "компьютер. ");
inline const QString kParentsText = QString::fromUtf8(
    "Введите пароль и нажмите \"Вход\", чтобы закрыть эту программу и начать работу с компьютером, "
    "или \"Настройки\", чтобы изменить настройки.  Иначе компьютер выключится сам примерно через "
    "3-4 минуты с момента загрузки WINDOWS. ");
// The same text as kExpectedHintNeuPassBox in the dialog's texts.
inline const QString kSettingsHint = QString::fromUtf8(
    "Сюда надо ввести пароль. Пароль может состоять из цифр от 0 до 9 и латинских букв от A до Z. "
    "Длина пароля - не более 10 символов. ");
// Appended after three CRLF pairs to the Start hint when play is not allowed.
inline const QString kUseless = QString::fromUtf8("Но сейчас жать на эту кнопку бесполезно!  ");
inline const QString kRestartHint =
    QString::fromUtf8("Чтобы перезагрузить компьютер нажмите сюда. ");
inline const QString kShutdownHint = QString::fromUtf8("Чтобы выключить компьютер нажмите сюда. ");
inline const QString kForgot =
    QString::fromUtf8("Если Вы забыли пароль, прочтите вкладыш к компакт диску. ");
// Shown in the notice window after the system time was changed and set back.
inline const QString kTimeNoticeText = QString::fromUtf8(
    "       ВНИМАНИЕ!  ТЕБЕ ЗАПРЕЩЕНО МЕНЯТЬ СИСТЕМНОЕ ВРЕМЯ!     Время автоматически "
    "восстановлено.  ");

// The desktop notifications, as the child is to read them.
inline const QString kWarnThreeMinutes = QString::fromUtf8("Осталось 3 минуты");
// Each warning is a title and body pair: three minutes, one minute and ten seconds left.
inline const QString kWarnThreeMinutesBody =
    QString::fromUtf8("Через 3 минуты компьютер выключится. Сохрани игру!");
inline const QString kWarnOneMinute = QString::fromUtf8("Осталась 1 минута");
inline const QString kWarnOneMinuteBody =
    QString::fromUtf8("Через минуту компьютер выключится. Скорее сохрани игру!");
inline const QString kWarnTenSeconds = QString::fromUtf8("Осталось 10 секунд");
inline const QString kWarnTenSecondsBody = QString::fromUtf8("Сейчас компьютер выключится.");
// Warns of the shutdown that follows when nobody presses Start or enters the password.
inline const QString kWarnDeadline = QString::fromUtf8("Компьютер скоро выключится");
inline const QString kWarnDeadlineBody = QString::fromUtf8(
    "Через минуту компьютер выключится, если никто не нажмёт \"Старт\" и не введёт пароль.");

}  // namespace morvaline::test
