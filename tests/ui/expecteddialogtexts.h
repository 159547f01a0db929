/*
 * Holds, as QString constants, every text the settings dialog must show: information paragraphs,
 * the input example, a hint for each control, control captions and the messages for rejected
 * input. Tests compare widgets with these character for character, so leading, doubled and
 * trailing spaces are part of each value. Each is built with QString::fromUtf8, so the Cyrillic
 * literals are decoded as UTF-8 whatever the locale. As inline variables, each has a single
 * definition however many test files include the header.
 */
#pragma once

#include <QString>

// The settings dialog's texts as the parent must read them.
namespace morvaline::test {

// The six information paragraphs each open with spaces used as indentation and end with a space;
// both belong to the compared value.
inline const QString kExpectedInfoParagraph1 = QString::fromUtf8(
    "     С программой \"Morvaline\" Вы сможете регулировать время, которое проводит за "
    "компьютером Ваш ребёнок, когда Вас нет дома. ");
inline const QString kExpectedInfoParagraph2 = QString::fromUtf8(
    "     Вы можете задать интервал времени, например с 09.45 (часы.минуты) до 18.00 и "
    "продолжительность игры например 01.15  .");
inline const QString kExpectedInfoParagraph3 = QString::fromUtf8(
    "     Если ребёнок включит компьютер в другое время, или превысит длительность игры, компьютер "
    "выключится или выгрузит Windows (в зависимости от модели компльютера). В последнем случае "
    "появится надпись \"Питание компьютера можно выключить\". ");
// This paragraph tells the parent that the program starts working once a password and the time
// settings are entered.
inline const QString kExpectedInfoParagraph4 = QString::fromUtf8(
    "     ЧТОБЫ ПРОГРАММА НАЧАЛА ФУНКЦИОНИРОВАТЬ введите:  Ваш  ПАРОЛЬ и настройки времени. (Если "
    "пароль не задан, после загрузки Windows будет появляться это приглашение.) ");
inline const QString kExpectedInfoParagraph5 = QString::fromUtf8(
    "     Если Вам надо отключить программу, т.е. она не будет запускаться при загрузке Windows, "
    "установите фложок \"Автостарт Выключить\" и нажмите \"OK\". ");
inline const QString kExpectedInfoParagraph6 = QString::fromUtf8(
    "       ВНИМАНИЕ! ЭТО ВАЖНО! Если Вы деинсталируете эту программу, а потом проинсталируете её "
    "снова, для входа в  \"Morvaline\"  понадобится Ваш старый пароль, котогрым Вы пользовались "
    "ранее! ");
// The example gives the form the time fields require: hours and minutes separated by a dot, with
// no zero left out, matching the refusal of inputs such as 15.3 or 1.15 as too short.
inline const QString kExpectedExample = QString::fromUtf8(
    "Нужно ввести, например, так: 07.01 или 21.35 и т.д.  Нули пропускать нельзя. Часы от минут "
    "отделяются точкой. ");
inline const QString kExpectedMismatch =
    QString::fromUtf8("Schreiben Sie der gleiche Passwort in beide Textfelder!");
// Hint for the reset checkbox: when it is set, saving resets today's duration counter, which is
// the RemainingToday refill ApplySettings performs when reset is true.
inline const QString kExpectedHintReset = QString::fromUtf8(
    "Если этот флажок установлен, то при запомининии Ваших настроек сегоднчшний счётчик "
    "продолжительности будет сброшен, и ребёнок сможет снова использовать своё время. Если Вы не "
    "хототе сбрасывать сегодняшний счётчик продолжительности, снимите этот флажок. ");
// The password is kept only by its own button, not by OK, in line with StorePassword being
// separate from ApplySettings.
inline const QString kExpectedHintNeuPass = QString::fromUtf8(
    "Нажмите эту кнопку, чтобы компьютер запомнил Ваш пароль. (При нажатии кнопки ОК пароль не "
    "запоминается.) ");
inline const QString kExpectedHintCancel =
    QString::fromUtf8("Чтобы закрыть программу без изменения настроек, жмите сюда.  ");
inline const QString kExpectedHintClockLock = QString::fromUtf8(
    "       Если этот флажок установлен, Вы запретите ребёнку менять системное время и дату, (с "
    "целью обмануть компьютер).  ВЫ МОЖЕТЕ  менять  системные время и дату когда программа "
    "отключена,  (после того, как Вы нажали кнопку \"Вход\"), или сейчас, когда включено окно "
    "настроек.");
inline const QString kExpectedHintAutoJa = QString::fromUtf8(
    "Установите этот флажок, чтобы активизировать программу Morvaline при каждом включении "
    "компьютера.");
inline const QString kExpectedHintAutoNein = QString::fromUtf8(
    "Установите этот флажок, чтобы программа \"Morvaline\" не запускалась больше. Когда она Вам "
    "опять понадобится, запустите её из меню ПУСК/Программы/Morvaline и установите флажок "
    "\"Автостарт Выключить\". ");
// Digits 0 to 9 and Latin A to Z, at most 10 characters: the rule StorePassword applies. The same
// text is kSettingsHint for the main window.
inline const QString kExpectedHintNeuPassBox = QString::fromUtf8(
    "Сюда надо ввести пароль. Пароль может состоять из цифр от 0 до 9 и латинских букв от A до Z. "
    "Длина пароля - не более 10 символов. ");
inline const QString kExpectedHintConfPass = QString::fromUtf8(
    "Сюда надо ещё раз ввести пароль. Это гарантирует, что Вы случайно не ошибётесь. Не забудьте "
    "потом нажать кнопку \"Запомнить Пароль\", иначе новый пароль НЕ БУДЕТ ЗАПОМНЕН. ");
// The three field hints use 15.30, 18.00 and 01.15 as examples, the same figures the test fixture
// stores.
inline const QString kExpectedHintFrom = QString::fromUtf8(
    "Сюда надо ввести время, начиная с которого ребёнку можно включать компьютер. Например с 15.30 "
    "(часы.минуты).  Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
inline const QString kExpectedHintTo = QString::fromUtf8(
    "Сюда надо ввести время, до которого ребёнок может играть на компьютере. Например до 18.00 "
    "(часы.минуты). Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
inline const QString kExpectedHintDuration = QString::fromUtf8(
    "Сюда надо ввести скольно времени ребёнку можно провести за компьютером. Например 01.15 "
    "(часы.минуты). Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
inline const QString kExpectedHintOk = QString::fromUtf8(
    "Нажмите эту кнопку, чтобы компьютер запомнил установки, сделанные Вами.          (!Для "
    "запоминания пароля - кнопка \"Запомнить Пароль\"!) ");
// Captions are named after the dialog's controls (Label2, Label6, cmdNeuPass and so on), so each
// constant pairs with one widget.
inline const QString kExpectedLabel2 = QString::fromUtf8("Новый пароль");
inline const QString kExpectedLabel6 = QString::fromUtf8("Подтверждение пароля");
inline const QString kExpectedCmdNeuPass = QString::fromUtf8("Запомнить пароль");
inline const QString kExpectedFraInterval = QString::fromUtf8("Интервал ");
// Label5 and Label1 carry the same hours-and-minutes heading.
inline const QString kExpectedLabel5 = QString::fromUtf8("   час.  мин.");
inline const QString kExpectedLabel3 = QString::fromUtf8("от");
inline const QString kExpectedLabel4 = QString::fromUtf8("до");
inline const QString kExpectedFraDuration = QString::fromUtf8("Длитеьлность");
inline const QString kExpectedLabel1 = QString::fromUtf8("   час.  мин.");
inline const QString kExpectedLabel7 = QString::fromUtf8("сброс счётчика продолжительности");
inline const QString kExpectedLabel8 = QString::fromUtf8("Запретить ребёнку менять дату и время");
inline const QString kExpectedOptJa = QString::fromUtf8("Автостарт Включить");
inline const QString kExpectedOptNein = QString::fromUtf8("Автостарт Выключить");
inline const QString kExpectedCancel = QString::fromUtf8("Отмена");
// These three messages answer FromTooShort, ToTooShort and DurationTooShort; besides the field
// named, they differ in their spacing.
inline const QString kExpectedFromTooShort = QString::fromUtf8(
    "Время в поле \"Интервал\" \"от\" введено неверно. Видимо, пропущена одна из цифр.  ");
inline const QString kExpectedToTooShort = QString::fromUtf8(
    "Время в поле \"Интервал\" \"до\" введено неверно.  Видимо, пропущена одна из цифр. ");
inline const QString kExpectedDurationTooShort = QString::fromUtf8(
    "Время в поле \"Длительность\" введено неверно.  Видимо, пропущена одна из цифр. ");
// A request to correct the input, ending in two spaces.
inline const QString kExpectedPleaseCorrect =
    QString::fromUtf8("Пожалуйста, исправьте введённые данные:  ");
// Answers FromNotBeforeTo: the start must not be later than the end.
inline const QString kExpectedFromAfterTo =
    QString::fromUtf8("Время ОТ не должно быть больше времени ДО ");
// Answers DurationTooLong: the duration may not exceed the interval.
inline const QString kExpectedDurationTooLong = QString::fromUtf8(
    "Продолжительность игры не должна быть больше, чем интервал времени, заданный для игр. ");

}  // namespace morvaline::test
