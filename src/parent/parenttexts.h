/*
 * Holds every text the parent's window shows, as inline QString constants grouped by tab: today,
 * the week, the record, guarding, the bus's answers and request watching. Because they are inline,
 * each constant is one object shared by every file that includes it. Texts with %1, %2 or %3 are
 * templates filled with QString::arg. arg replaces the lowest-numbered marker first, so each arg
 * call must follow the numbers in order.
 */
#pragma once

#include <QString>

// The parent's window's own words: Russian, in the voice of the guard's windows.
namespace morvaline::parent::texts {

inline const QString kTitle = QStringLiteral("Morvaline для родителей");
// The window title, with a count of pending requests in %1.
inline const QString kTitleAsked = QStringLiteral("Morvaline для родителей - просьб: %1");
inline const QString kChild = QStringLiteral("Ребёнок:");
inline const QString kRefresh = QStringLiteral("Обновить");
// Points the parent to the guarding tab by the same word that kTabGuard uses, so the two must stay
// the same.
inline const QString kNobodyGuarded =
    QStringLiteral("Пока никто не охраняется. Откройте вкладку \"Охрана\".");

inline const QString kTabToday = QStringLiteral("Сегодня");
inline const QString kTabWeek = QStringLiteral("Неделя");
inline const QString kTabRecord = QStringLiteral("Журнал");
inline const QString kTabGuard = QStringLiteral("Охрана");

// Today.
inline const QString kColChild = QStringLiteral("Ребёнок");
inline const QString kColRule = QStringLiteral("Сегодня");
inline const QString kColLeft = QStringLiteral("Осталось");
inline const QString kColNow = QStringLiteral("Сейчас");
inline const QString kColRequest = QStringLiteral("Просьба");
inline const QString kPlaying = QStringLiteral("играет");
inline const QString kSignedIn = QStringLiteral("за компьютером");
// A dash for a user who is neither playing nor signed in. NowText returns it as its last case.
inline const QString kAway = QStringLiteral("—");
inline const QString kNotGuardingNow = QStringLiteral("охрана выключена");
inline const QString kNoPlay = QStringLiteral("сегодня без игры");
// %1 is the number of minutes the child asks for.
inline const QString kAsksFor = QStringLiteral("просит ещё %1 мин.");
inline const QString kNoRequest = QStringLiteral("Просьб нет.");
// %1 is the child's name, %2 the minutes asked for, and %3 the time of the request.
inline const QString kRequestLine = QStringLiteral("%1 просит ещё %2 мин. (в %3).");
inline const QString kAllow = QStringLiteral("Разрешить");
inline const QString kDeny = QStringLiteral("Отказать");
inline const QString kGrantBox = QStringLiteral("Добавить время на сегодня");
inline const QString kGrant15 = QStringLiteral("+15 мин.");
inline const QString kGrant30 = QStringLiteral("+30 мин.");
inline const QString kGrant60 = QStringLiteral("+1 час");
inline const QString kGrantChosen = QStringLiteral("Добавить");
inline const QString kFree = QStringLiteral("Выпустить из-под охраны до конца сеанса");
// %1 is the minutes added and %2 the time left after adding them.
inline const QString kGranted = QStringLiteral("Добавлено %1 мин. Осталось %2.");
// %1 is the number of sessions let go.
inline const QString kFreed = QStringLiteral("Сеансов отпущено: %1.");
inline const QString kAllowed = QStringLiteral("Просьба исполнена: добавлено %1 мин.");
inline const QString kDenied = QStringLiteral("Ребёнку отказано.");

// The week.
inline const QString kWeekBox = QStringLiteral("Неделя");
inline const QString kOwnDay = QStringLiteral("свой день");
inline const QString kDuration = QStringLiteral("Длительность");
inline const QString kIntervals = QStringLiteral("Интервалы (от - до)");
// Gives two examples of the time format and says zeros may not be left out. This fits the
// five-character minimum that CheckSettingsInput applies.
inline const QString kWeekHint = QStringLiteral(
    "День без отметки \"свой день\" идёт по общим настройкам (ниже). Время вводится так: 07.01 "
    "или 21.35. Нули пропускать нельзя.");
inline const QString kSendWeek = QStringLiteral("Запомнить неделю");
// The end of play and the pauses, sent with the week.
inline const QString kAtZeroBox = QStringLiteral("Когда время кончилось (запоминается с неделей)");
// Label for the choice of what happens when the time runs out. The three options follow.
inline const QString kAtZero = QStringLiteral("Что делать:");
// The three end actions are power off, end the child's session, and lock the screen then end the
// session.
inline const QString kAtZeroPowerOff = QStringLiteral("выключить компьютер");
inline const QString kAtZeroLogout = QStringLiteral("завершить сеанс ребёнка");
inline const QString kAtZeroLock = QStringLiteral("заблокировать экран, потом завершить сеанс");
// Together with kMinutesSuffix, this gives the delay before a locked session is ended.
inline const QString kLockGrace = QStringLiteral("Завершить сеанс через");
inline const QString kMinutesSuffix = QStringLiteral(" мин.");
// The first pause option covers a locked screen or another session being shown; the next covers a
// child who is doing nothing.
inline const QString kPauseWhenLocked =
    QStringLiteral("Пауза, когда экран ребёнка заблокирован или на экране другой сеанс");
inline const QString kPauseWhenIdle = QStringLiteral("Пауза, когда ребёнок ничего не делает");
inline const QString kNever = QStringLiteral("никогда");
inline const QString kDayBox = QStringLiteral("Общие настройки (каждый день без своего правила)");
inline const QString kSendDay = QStringLiteral("Запомнить настройки");
inline const QString kPasswordBox = QStringLiteral("Пароль ребёнка для окна Morvaline");
inline const QString kWeekStored = QStringLiteral("Неделя запомнена.");
inline const QString kWeekRemoved = QStringLiteral(
    "Недели больше нет: каждый день идёт по общим "
    "настройкам.");
inline const QString kDayStored = QStringLiteral("Настройки запомнены.");
inline const QString kPasswordStored = QStringLiteral("Пароль запомнен.");
inline const QString kPasswordsDiffer = QStringLiteral("Введите один и тот же пароль в оба поля.");
// States the password rule: digits 0 to 9 and Latin letters A to Z, at most ten characters.
inline const QString kPasswordEmpty = QStringLiteral(
    "Пароль может состоять из цифр от 0 до 9 и латинских букв от A до Z, не более "
    "10 символов.");
// %1 carries the reason the week file was not accepted.
inline const QString kWeekFault = QStringLiteral("Файл недели не принят: %1");
// A day's fault before anything is sent: the day's name, then what is wrong.
inline const QString kBadDuration =
    QStringLiteral("%1: длительность введена неверно. Видимо, пропущена одна из цифр.");
// %2 names the faulty interval. kIntervalReversed and kIntervalOverlaps take the same two
// arguments in the same order.
inline const QString kBadInterval =
    QStringLiteral("%1: интервал %2 введён неверно. Видимо, пропущена одна из цифр.");
inline const QString kIntervalReversed =
    QStringLiteral("%1: в интервале %2 время ОТ не должно быть больше времени ДО.");
inline const QString kIntervalOverlaps =
    QStringLiteral("%1: интервал %2 должен начинаться после конца предыдущего.");
// This one takes only the day's name, as %1.
inline const QString kNoIntervals =
    QStringLiteral("%1: задайте хотя бы один интервал, когда можно играть.");
// Says the service could not write the settings and that nothing changed.
inline const QString kSaveFailed =
    QStringLiteral("Служба не смогла записать настройки; ничего не изменилось.");

// The record.
inline const QString kPlayed = QStringLiteral("Играл");
inline const QString kGrantedCol = QStringLiteral("Добавлено");
inline const QString kAllowance = QStringLiteral("Норма");
inline const QString kDay = QStringLiteral("День");
inline const QString kEnded = QStringLiteral("Конец");
inline const QString kMinutesAxis = QStringLiteral("минуты");
// Title of the record view: the last four weeks.
inline const QString kRecordTitle = QStringLiteral("Последние четыре недели");

// Guarding.
inline const QString kGuardUser = QStringLiteral("Пользователь компьютера:");
inline const QString kGuardPassword = QStringLiteral("Пароль для окна Morvaline:");
inline const QString kGuardAgain = QStringLiteral("Ещё раз:");
inline const QString kTakeOver = QStringLiteral("взять его прежние настройки (время и интервал)");
inline const QString kGuard = QStringLiteral("Охранять");
inline const QString kUnguard = QStringLiteral("Больше не охранять");
// GuardTab::showUsers fills %1 with the guarded users' names, joined by commas.
inline const QString kGuardedNow = QStringLiteral("Сейчас охраняются: %1");
inline const QString kNoOneGuarded = QStringLiteral("Сейчас никто не охраняется.");
// Says guarding starts at that user's next login, not at once.
inline const QString kGuardHint =
    QStringLiteral("Охрана начнётся со следующего входа этого пользователя в систему.");

// The bus's answers.
inline const QString kNotAuthorised =
    QStringLiteral("Не сделано: пароль администратора не введён или не подошёл.");
// Tells the parent to press the button labelled with kRefresh, so the two texts must stay the
// same.
inline const QString kPasswordNeeded = QStringLiteral(
    "Для этого нужен пароль администратора. Нажмите \"Обновить\", чтобы ввести его.");
// Shown when the caller's own account is one of the guarded children's.
inline const QString kGuardedCaller =
    QStringLiteral("Это учётная запись охраняемого ребёнка: отсюда родительское окно не работает.");
// Says the service is not running, so there is nothing to show or change.
inline const QString kNoService =
    QStringLiteral("Служба Morvaline (morvalined) не запущена: показать и изменить нечего.");
inline const QString kBusy =
    QStringLiteral("Служба занята: слишком много вопросов подряд. Попробуйте ещё раз.");
// ParentLink::refusalText fills %1 with the error reply's own message for any refusal not named
// otherwise.
inline const QString kRefused = QStringLiteral("Служба отказала: %1");
// Shown for the error that ParentLink makes itself when the bus is not connected.
inline const QString kNoBus = QStringLiteral("Нет связи с системной шиной D-Bus.");
// Shown when the session has no polkit agent to ask for the administrator's password. Viewing
// still works, and changes are pointed to a terminal command.
inline const QString kNoAgent = QStringLiteral(
    "В этом сеансе некому спросить пароль администратора (нет агента polkit). Смотреть можно, "
    "а изменить - только командой morvalinectl в терминале, например: morvalinectl grant ИМЯ 30");

// Watching for requests.
inline const QString kWatch =
    QStringLiteral("Сообщать мне о просьбах детей (при каждом моём входе в систему)");
// Shown when writing the autostart entry into the user's autostart folder fails.
inline const QString kWatchFailed =
    QStringLiteral("Не удалось записать файл автозапуска в папку ~/.config/autostart.");
// The summary of a request notification, with the child's name in %1. kAskBody takes the minutes
// in its own %1.
inline const QString kAskSummary = QStringLiteral("%1 просит ещё времени");
inline const QString kAskBody = QStringLiteral("Ещё %1 мин. на сегодня.");
// Notification text for an answer to a request that could not be delivered.
inline const QString kAnswerFailed = QStringLiteral("Ответ не передан");

}  // namespace morvaline::parent::texts
