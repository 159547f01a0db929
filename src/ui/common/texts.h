/*
 * Holds every text the guard shows, as inline constants. They cover the window and dialog
 * captions, the panel texts for child and parents, the desktop notifications for each way a
 * session can end, and the texts for asking the parents for more time. Users see them unchanged,
 * so spaces at either end are part of each text.
 */
#pragma once

#include <QString>

// The guard's own words, shown to the child and the parents exactly as they stand.
namespace morvaline::texts {

// Tells the child that play is allowed now; kPlayNotAllowed is its opposite.
inline const QString kPlayAllowed = QStringLiteral("Сейчас можно играть!");
inline const QString kIntervalLabel = QStringLiteral("Время, отведённое для игр: c ");
inline const QString kDurationLabel = QStringLiteral("Ежедневная продолжительность игры: ");
inline const QString kRemainingLabel = QStringLiteral("Неиспользованное на сегодня время: ");
// Tells the child to press Start and that a taskbar button will then show the play time left.
// Clicking that button and switching off pauses play, which can go on later within the allowed
// hours.
inline const QString kChildrensText = QStringLiteral(
    "Для того, чтобы начать играть нажми \"Старт\".      Внизу, на панели задач появится кнопка. "
    "На ней написано, сколько тебе осталось играть. Если хочешь сделать паузу, щёлкни по этой "
    "кнопке и выключи компьютер. В пределах времени, отведённого для игр, ты можешь снова включить "
    "компьютер. ");
inline const QString kParentsHeading = QStringLiteral("     Информация для родителей: ");
// Tells the parents to enter the password and press the "Вход" button to close the program, or to
// choose the settings. Otherwise the computer switches itself off about 3 to 4 minutes after
// start-up, which fits kStartDeadlineSeconds of 200 seconds (3 minutes 20).
inline const QString kParentsText = QStringLiteral(
    "Введите пароль и нажмите \"Вход\", чтобы закрыть эту программу и начать работу с компьютером, "
    "или \"Настройки\", чтобы изменить настройки.  Иначе компьютер выключится сам примерно через "
    "3-4 минуты с момента загрузки WINDOWS. ");
inline const QString kHello = QStringLiteral("     Привет! ");
inline const QString kPlayNotAllowed = QStringLiteral("Cейчас ты не можешь играть!");
// Asks the child to switch off, or the computer will stop within 3 to 4 minutes.
inline const QString kSwitchOffPlease = QStringLiteral(
    "     Пожалуйста, выключи компьютер. Если ты забудешь это сделать, компьютер прекратит работу "
    "через 3-4 минуты. ");
// States the password rule for parents: digits 0 to 9 and Latin letters A to Z, at most 10
// characters.
inline const QString kSettingsHint = QStringLiteral(
    "Сюда надо ввести пароль. Пароль может состоять из цифр от 0 до 9 и латинских букв от A до Z. "
    "Длина пароля - не более 10 символов. ");
// Says that pressing this button now is of no use.
inline const QString kUselessNow = QStringLiteral("Но сейчас жать на эту кнопку бесполезно!  ");
inline const QString kRestartHint = QStringLiteral("Чтобы перезагрузить компьютер нажмите сюда. ");
inline const QString kShutdownHint = QStringLiteral("Чтобы выключить компьютер нажмите сюда. ");
inline const QString kForgotPassword =
    QStringLiteral("Если Вы забыли пароль, прочтите вкладыш к компакт диску. ");
inline const QString kCreditLine = QStringLiteral(" Автор:  Ky Dorn ");
inline const QString kUnknownError = QStringLiteral("Unknown Error");
// Window titles and button captions, named after the widgets that carry them.
inline const QString kForm1Caption = QStringLiteral("   Morvaline");
inline const QString kForm2Caption = QStringLiteral(" Morvaline - Настройки");
inline const QString kForm3Caption = QStringLiteral("Morva Clock");
inline const QString kFrame3Caption = QStringLiteral("Информация");
inline const QString kFraKinderCaption = QStringLiteral("Вход для детей");
inline const QString kStartCaption = QStringLiteral("Старт");
inline const QString kFraFaterCaption = QStringLiteral("Вход для родителей");
inline const QString kLabel2Caption = QStringLiteral("Пароль:");
inline const QString kSettingsCaption = QStringLiteral("Настройки");
inline const QString kEnterCaption = QStringLiteral("Вход");
inline const QString kRestartCaption = QStringLiteral("Перезагрузить Комп.");
inline const QString kShutdownCaption = QStringLiteral("Выключить Комп.");

// Single words for the countdown: now, until switch-off, seconds (abbreviated) and more.
inline const QString kNow = QStringLiteral("сейчас");
inline const QString kUntilOff = QStringLiteral("До выключения:");
inline const QString kSeconds = QStringLiteral("сек.");
inline const QString kStill = QStringLiteral("ещё");
inline const QString kOk = QStringLiteral("Ok");

// Desktop notifications: the warnings a child sees wherever the taskbar is.
inline const QString kThreeMinutesLeft = QStringLiteral("Осталось 3 минуты");
// Bodies of the three-minute, one-minute and ten-second play warnings. Their titles count only
// time, so the logout and lock variants below reuse them and change only the body.
inline const QString kThreeMinutesLeftBody =
    QStringLiteral("Через 3 минуты компьютер выключится. Сохрани игру!");
inline const QString kOneMinuteLeft = QStringLiteral("Осталась 1 минута");
inline const QString kOneMinuteLeftBody =
    QStringLiteral("Через минуту компьютер выключится. Скорее сохрани игру!");
inline const QString kTenSecondsLeft = QStringLiteral("Осталось 10 секунд");
inline const QString kTenSecondsLeftBody = QStringLiteral("Сейчас компьютер выключится.");
// The start deadline's warning: the computer switches off in a minute unless someone presses Start
// or enters the password. Its title names the action, so logout and lock each have their own
// title.
inline const QString kDeadlineNear = QStringLiteral("Компьютер скоро выключится");
inline const QString kDeadlineNearBody = QStringLiteral(
    "Через минуту компьютер выключится, если никто не нажмёт \"Старт\" и не введёт пароль.");

// The same warnings where the parents chose to end the session, or lock the screen, instead of
// switching the computer off; and the lock's own notice.
inline const QString kThreeMinutesLeftLogoutBody =
    QStringLiteral("Через 3 минуты сеанс завершится. Сохрани игру!");
inline const QString kOneMinuteLeftLogoutBody =
    QStringLiteral("Через минуту сеанс завершится. Скорее сохрани игру!");
inline const QString kTenSecondsLeftLogoutBody = QStringLiteral("Сейчас сеанс завершится.");
inline const QString kDeadlineNearLogout = QStringLiteral("Сеанс скоро завершится");
inline const QString kDeadlineNearLogoutBody = QStringLiteral(
    "Через минуту сеанс завершится, если никто не нажмёт \"Старт\" и не введёт пароль.");
inline const QString kThreeMinutesLeftLockBody =
    QStringLiteral("Через 3 минуты экран заблокируется. Сохрани игру!");
inline const QString kOneMinuteLeftLockBody =
    QStringLiteral("Через минуту экран заблокируется. Скорее сохрани игру!");
inline const QString kTenSecondsLeftLockBody = QStringLiteral("Сейчас экран заблокируется.");
inline const QString kDeadlineNearLock = QStringLiteral("Экран скоро заблокируется");
inline const QString kDeadlineNearLockBody = QStringLiteral(
    "Через минуту экран заблокируется, если никто не нажмёт \"Старт\" и не введёт пароль.");
// The lock's notice that time is up; its body says the session ends in %1.
inline const QString kLockedTimeUp = QStringLiteral("Время вышло");
// %1: "5 минут", "1 минуту", "2 минуты".
inline const QString kLockedTimeUpBody = QStringLiteral("Через %1 сеанс завершится. Сохрани игру!");
// The three Russian plural forms of "minute" in the accusative, in this order: one (1, 21), few (2
// to 4, 22) and many (0, 5 to 20, 25), as in "1 минуту", "2 минуты" and "5 минут".
inline const QString kMinuteForms[3] = {QStringLiteral("минуту"), QStringLiteral("минуты"),
                                        QStringLiteral("минут")};

// Asking the parents for more time (the protected install): the action on the play notices and
// the status icon's menu, and what comes of it.
inline const QString kAskForTime = QStringLiteral("Попросить ещё времени");
// Takes the count with the fixed "many" form, which reads right for kAskFromNotice's 15 minutes.
inline const QString kAskMinutes = QStringLiteral("%1 минут");
inline const QString kAsked = QStringLiteral("Просьба отправлена");
inline const QString kAskedBody = QStringLiteral("Ты попросил ещё %1 минут. Жди ответа родителей.");
// The refusal title, followed by its bodies: a request still waits, no more requests today, ask
// later, or asking is not possible now.
inline const QString kAskRefused = QStringLiteral("Просьба не отправлена");
inline const QString kAskWaitingBody = QStringLiteral("Прошлая просьба ещё ждёт ответа.");
inline const QString kAskTooManyBody = QStringLiteral("Сегодня больше просить нельзя.");
inline const QString kAskCoolingBody = QStringLiteral("Попроси позже.");
inline const QString kAskFailedBody = QStringLiteral("Попросить сейчас нельзя.");
// The parents' answer: yes, with the granted minutes in %1, or no.
inline const QString kAnsweredYes = QStringLiteral("Родители разрешили");
inline const QString kAnsweredYesBody = QStringLiteral("Ещё %1 минут. Играй!");
inline const QString kAnsweredNo = QStringLiteral("Родители отказали");
inline const QString kAnsweredNoBody = QStringLiteral("Сейчас больше времени не будет.");

}  // namespace morvaline::texts
