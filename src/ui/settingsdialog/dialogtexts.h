/*
 * Holds the settings dialog's fixed texts as inline QString constants, so each includer shares one
 * definition. Form2::BuildInfoText joins the kInfoParagraph constants with CRLF into the resting
 * info text, and adds kInfoParagraph4 only on first use. Form2 pairs the kHint constants with
 * controls in its hint table and shows them while the mouse moves over those controls. The kLabel,
 * kFra, kOpt and kCmd constants caption the controls. The fault texts are shown by cmdOk_Click,
 * each followed by kExample or preceded by kPleaseCorrect.
 */
#pragma once

#include <QString>

// The settings dialog's own words, exactly as the parent reads them.
namespace morvaline::texts {

// First paragraph of the info text, always included. The leading spaces indent it in the panel.
inline const QString kInfoParagraph1 = QStringLiteral(
    "     С программой \"Morvaline\" Вы сможете регулировать время, которое проводит за "
    "компьютером Ваш ребёнок, когда Вас нет дома. ");
// Always included. Its sample values use the same HH.MM form the clock boxes take.
inline const QString kInfoParagraph2 = QStringLiteral(
    "     Вы можете задать интервал времени, например с 09.45 (часы.минуты) до 18.00 и "
    "продолжительность игры например 01.15  .");
// Always included. It tells what happens when the allowed interval or duration is exceeded.
inline const QString kInfoParagraph3 = QStringLiteral(
    "     Если ребёнок включит компьютер в другое время, или превысит длительность игры, компьютер "
    "выключится или выгрузит Windows (в зависимости от модели компльютера). В последнем случае "
    "появится надпись \"Питание компьютера можно выключить\". ");
// Added fourth by BuildInfoText only while rules->firstUse() holds, since it tells how to make the
// program start working.
inline const QString kInfoParagraph4 = QStringLiteral(
    "     ЧТОБЫ ПРОГРАММА НАЧАЛА ФУНКЦИОНИРОВАТЬ введите:  Ваш  ПАРОЛЬ и настройки времени. (Если "
    "пароль не задан, после загрузки Windows будет появляться это приглашение.) ");
// Always included. It names the autostart-off option and the OK button by their on-screen
// captions.
inline const QString kInfoParagraph5 = QStringLiteral(
    "     Если Вам надо отключить программу, т.е. она не будет запускаться при загрузке Windows, "
    "установите фложок \"Автостарт Выключить\" и нажмите \"OK\". ");
// Always included. It warns that the old password is still needed after reinstalling.
inline const QString kInfoParagraph6 = QStringLiteral(
    "       ВНИМАНИЕ! ЭТО ВАЖНО! Если Вы деинсталируете эту программу, а потом проинсталируете её "
    "снова, для входа в  \"Morvaline\"  понадобится Ваш старый пароль, котогрым Вы пользовались "
    "ранее! ");
// Appended after two line breaks to each of the three too-short faults in cmdOk_Click, as a sample
// of valid input.
inline const QString kExample = QStringLiteral(
    "Нужно ввести, например, так: 07.01 или 21.35 и т.д.  Нули пропускать нельзя. Часы от минут "
    "отделяются точкой. ");
// Shown in a message box by cmdNeuPass_Click when the two password boxes differ; nothing is stored
// then.
inline const QString kMismatch =
    QStringLiteral("Schreiben Sie der gleiche Passwort in beide Textfelder!");
// Hover hint of ChkReset, the reset-counter check box, which starts checked.
inline const QString kHintReset = QStringLiteral(
    "Если этот флажок установлен, то при запомининии Ваших настроек сегоднчшний счётчик "
    "продолжительности будет сброшен, и ребёнок сможет снова использовать своё время. Если Вы не "
    "хототе сбрасывать сегодняшний счётчик продолжительности, снимите этот флажок. ");
// Hint of cmdNeuPass. It stresses that OK does not store the password, and cmdOk_Click indeed
// never reads the password boxes.
inline const QString kHintNeuPass = QStringLiteral(
    "Нажмите эту кнопку, чтобы компьютер запомнил Ваш пароль. (При нажатии кнопки ОК пароль не "
    "запоминается.) ");
// Hint of Command1, the cancel button.
inline const QString kHintCancel =
    QStringLiteral("Чтобы закрыть программу без изменения настроек, жмите сюда.  ");
// Hint of Frame1, the group around chkNoChTm. Children block mouse propagation, so it shows only
// while the mouse moves over the frame's bare area.
inline const QString kHintClockLock = QStringLiteral(
    "       Если этот флажок установлен, Вы запретите ребёнку менять системное время и дату, (с "
    "целью обмануть компьютер).  ВЫ МОЖЕТЕ  менять  системные время и дату когда программа "
    "отключена,  (после того, как Вы нажали кнопку \"Вход\"), или сейчас, когда включено окно "
    "настроек.");
// Hint of optAutoStartJa.
inline const QString kHintAutoJa = QStringLiteral(
    "Установите этот флажок, чтобы активизировать программу Morvaline при каждом включении "
    "компьютера.");
// Hint of optAutoStartNein. The option caption it quotes must stay equal to kOptNein.
inline const QString kHintAutoNein = QStringLiteral(
    "Установите этот флажок, чтобы программа \"Morvaline\" не запускалась больше. Когда она Вам "
    "опять понадобится, запустите её из меню ПУСК/Программы/Morvaline и установите флажок "
    "\"Автостарт Выключить\". ");
// Hint of txtNeuPass, stating which characters and what length a password may have.
inline const QString kHintNeuPassBox = QStringLiteral(
    "Сюда надо ввести пароль. Пароль может состоять из цифр от 0 до 9 и латинских букв от A до Z. "
    "Длина пароля - не более 10 символов. ");
// Hint of TxtConfPass. It reminds the parent to press cmdNeuPass, which Form2 also colors as a
// reminder on every edit of this box.
inline const QString kHintConfPass = QStringLiteral(
    "Сюда надо ещё раз ввести пароль. Это гарантирует, что Вы случайно не ошибётесь. Не забудьте "
    "потом нажать кнопку \"Запомнить Пароль\", иначе новый пароль НЕ БУДЕТ ЗАПОМНЕН. ");
// Hint of txtHourAb. It points to Backspace because the clock boxes only ever remove their last
// character.
inline const QString kHintFrom = QStringLiteral(
    "Сюда надо ввести время, начиная с которого ребёнку можно включать компьютер. Например с 15.30 "
    "(часы.минуты).  Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
// Hint of txtHourBis, with the same Backspace advice.
inline const QString kHintTo = QStringLiteral(
    "Сюда надо ввести время, до которого ребёнок может играть на компьютере. Например до 18.00 "
    "(часы.минуты). Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
// Hint of txtUhrLong, with the same Backspace advice.
inline const QString kHintDuration = QStringLiteral(
    "Сюда надо ввести скольно времени ребёнку можно провести за компьютером. Например 01.15 "
    "(часы.минуты). Для удаления старого значения используйте клавишу \"BACK SPACE\"! ");
// Hint of cmdOk. It shows only while ctx_.OkHintBlocked is false, so not right after OK was
// pressed.
inline const QString kHintOk = QStringLiteral(
    "Нажмите эту кнопку, чтобы компьютер запомнил установки, сделанные Вами.          (!Для "
    "запоминания пароля - кнопка \"Запомнить Пароль\"!) ");
// Captions of the two password boxes' labels; kCmdNeuPass captions the store button.
inline const QString kLabel2 = QStringLiteral("Новый пароль");
inline const QString kLabel6 = QStringLiteral("Подтверждение пароля");
inline const QString kCmdNeuPass = QStringLiteral("Запомнить пароль");
// Group captions of the interval and duration frames. The trailing space is part of the text.
inline const QString kFraInterval = QStringLiteral("Интервал ");
// Unit caption above the from and to boxes; kLabel1 is the same text above the duration box.
inline const QString kLabel5 = QStringLiteral("   час.  мин.");
inline const QString kLabel3 = QStringLiteral("от");
inline const QString kLabel4 = QStringLiteral("до");
inline const QString kFraDuration = QStringLiteral("Длитеьлность");
inline const QString kLabel1 = QStringLiteral("   час.  мин.");
// Captions beside ChkReset and chkNoChTm, shown as the separate labels Label7 and Label8.
inline const QString kLabel7 = QStringLiteral("сброс счётчика продолжительности");
inline const QString kLabel8 = QStringLiteral("Запретить ребёнку менять дату и время");
// Captions of the two autostart radio buttons, drawn red and green by buildControls.
inline const QString kOptJa = QStringLiteral("Автостарт Включить");
inline const QString kOptNein = QStringLiteral("Автостарт Выключить");
inline const QString kCancel = QStringLiteral("Отмена");
// Texts for the FromTooShort, ToTooShort and DurationTooShort answers, each followed by kExample.
inline const QString kFromTooShort = QStringLiteral(
    "Время в поле \"Интервал\" \"от\" введено неверно. Видимо, пропущена одна из цифр.  ");
inline const QString kToTooShort = QStringLiteral(
    "Время в поле \"Интервал\" \"до\" введено неверно.  Видимо, пропущена одна из цифр. ");
inline const QString kDurationTooShort = QStringLiteral(
    "Время в поле \"Длительность\" введено неверно.  Видимо, пропущена одна из цифр. ");
// Heading placed before kFromAfterTo or kDurationTooLong, with one line break between them.
inline const QString kPleaseCorrect = QStringLiteral("Пожалуйста, исправьте введённые данные:  ");
inline const QString kFromAfterTo = QStringLiteral("Время ОТ не должно быть больше времени ДО ");
// Shown for DurationTooLong, with txtUhrLong marked and focused.
inline const QString kDurationTooLong = QStringLiteral(
    "Продолжительность игры не должна быть больше, чем интервал времени, заданный для игр. ");

// Our own closing paragraph: where to write about problems, opinions and wishes.
inline const QString kInfoParagraph7 = QStringLiteral(
    "       Если у Вас возникли проблемы, есть мнения о программе \"Morvaline\" или пожелания, "
    "напишите нам на странице проекта Morvaline (её адрес указан в файле README). Пожелания "
    "будут вынесены на голосование на странице проекта или учтены в следующей версии. ");
// Said when the settings file could not be written; nothing was stored.
inline const QString kSaveFailed = QStringLiteral(
    "Настройки НЕ сохранены: файл настроек не удалось записать. Проверьте свободное место на "
    "диске и права доступа к папке настроек, затем нажмите кнопку ещё раз. ");

}  // namespace morvaline::texts
