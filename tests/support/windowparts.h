/*
 * Gives the window tests direct pointers to the controls, timers and message panel of the main
 * window (Form1) and the settings dialog (Form2), so a test can press buttons, fill fields and
 * read messages without searching the widget tree each time. A Form1Parts or Form2Parts is built
 * from a window that already exists, and each pointer is looked up once in its constructor. The
 * struct deletes nothing, so its pointers stay valid only while that window is alive. Parts()
 * picks the right struct from the window's type.
 */
#pragma once

#include "support/guardfixture.h"
#include "ui/common/filteredlineedit.h"
#include "ui/common/messagepanel.h"
#include "ui/common/paneltextbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/settingsdialog/clocklineedit.h"
#include "ui/settingsdialog/form2.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace morvaline::test {

// A window's message panel: the one among its own children, never a child window's.
inline ui::MessagePanel* PanelOf(const QObject* window) {
    // Searching direct children only keeps a settings dialog parented to the main window from
    // handing its own panel to the main window's lookup, and the other way round.
    auto* panel = window->findChild<ui::MessagePanel*>(QString(), Qt::FindDirectChildrenOnly);
    // A missing panel stops the whole run with the window's object name, rather than returning
    // null for a test to dereference later.
    if (!panel)
        qFatal("no message panel in %s", qPrintable(window->objectName()));
    return panel;
}

// The main window's controls and timers, found by their names.
struct Form1Parts {
    // Every pointer is taken here, once, so a control the window creates after this struct is
    // built is never seen; build the parts after Form_Load if the test needs what loading creates.
    explicit Form1Parts(const ui::Form1& w)
        : Frame1(Part<QFrame>(&w, "Frame1")),
          Frame3(Part<QGroupBox>(&w, "Frame3")),
          Text1(Part<ui::PanelTextBox>(&w, "Text1")),
          FraKinder(Part<QGroupBox>(&w, "FraKinder")),
          cmdStartStop(Part<QPushButton>(&w, "cmdStartStop")),
          FraFater(Part<QGroupBox>(&w, "FraFater")),
          Label2(Part<QLabel>(&w, "Label2")),
          txtPass(Part<ui::FilteredLineEdit>(&w, "txtPass")),
          cmdSetings(Part<QPushButton>(&w, "cmdSetings")),
          cmdEingang(Part<QPushButton>(&w, "cmdEingang")),
          Frame2(Part<QGroupBox>(&w, "Frame2")),
          Command1(Part<QPushButton>(&w, "Command1")),
          Command2(Part<QPushButton>(&w, "Command2")),
          tmrPasReset(Part<QTimer>(&w, "tmrPasReset")),
          tmrShowTime(Part<QTimer>(&w, "tmrShowTime")),
          tmrOff(Part<QTimer>(&w, "tmrOff")),
          panel(PanelOf(&w)) {}

    // The members are raw pointers into the window, in the order the constructor fills them; the
    // struct deletes none of them.
    QFrame* Frame1;
    QGroupBox* Frame3;
    ui::PanelTextBox* Text1;
    QGroupBox* FraKinder;
    QPushButton* cmdStartStop;
    QGroupBox* FraFater;
    QLabel* Label2;
    ui::FilteredLineEdit* txtPass;
    QPushButton* cmdSetings;
    QPushButton* cmdEingang;
    QGroupBox* Frame2;
    QPushButton* Command1;
    QPushButton* Command2;
    QTimer* tmrPasReset;
    QTimer* tmrShowTime;
    QTimer* tmrOff;
    // The main window's own message panel, which is never the settings dialog's, even when the
    // dialog is open.
    ui::MessagePanel* panel;
};

// The settings dialog's controls and timer, found by their names.
struct Form2Parts {
    // Lookups work as in Form1Parts: once, at construction, against a dialog that must already be
    // built and must outlive this struct.
    explicit Form2Parts(const ui::Form2& d)
        : Text1(Part<ui::PanelTextBox>(&d, "Text1")),
          fraPass(Part<QGroupBox>(&d, "fraPass")),
          Label2(Part<QLabel>(&d, "Label2")),
          txtNeuPass(Part<ui::FilteredLineEdit>(&d, "txtNeuPass")),
          Label6(Part<QLabel>(&d, "Label6")),
          TxtConfPass(Part<ui::FilteredLineEdit>(&d, "TxtConfPass")),
          cmdNeuPass(Part<QPushButton>(&d, "cmdNeuPass")),
          fraInterval(Part<QGroupBox>(&d, "fraInterval")),
          Label5(Part<QLabel>(&d, "Label5")),
          Label3(Part<QLabel>(&d, "Label3")),
          txtHourAb(Part<ui::ClockLineEdit>(&d, "txtHourAb")),
          Label4(Part<QLabel>(&d, "Label4")),
          txtHourBis(Part<ui::ClockLineEdit>(&d, "txtHourBis")),
          fraDuration(Part<QGroupBox>(&d, "fraDuration")),
          Label1(Part<QLabel>(&d, "Label1")),
          txtUhrLong(Part<ui::ClockLineEdit>(&d, "txtUhrLong")),
          ChkReset(Part<QCheckBox>(&d, "ChkReset")),
          Label7(Part<QLabel>(&d, "Label7")),
          Frame1(Part<QGroupBox>(&d, "Frame1")),
          chkNoChTm(Part<QCheckBox>(&d, "chkNoChTm")),
          Label8(Part<QLabel>(&d, "Label8")),
          optAutoStartJa(Part<QRadioButton>(&d, "optAutoStartJa")),
          optAutoStartNein(Part<QRadioButton>(&d, "optAutoStartNein")),
          cmdOk(Part<QPushButton>(&d, "cmdOk")),
          Command1(Part<QPushButton>(&d, "Command1")),
          tmrResetColor(Part<QTimer>(&d, "tmrResetColor")),
          panel(PanelOf(&d)) {}

    // Fields are listed in initializer order; keep the two lists in step when a control is added.
    ui::PanelTextBox* Text1;
    QGroupBox* fraPass;
    QLabel* Label2;
    ui::FilteredLineEdit* txtNeuPass;
    QLabel* Label6;
    ui::FilteredLineEdit* TxtConfPass;
    QPushButton* cmdNeuPass;
    QGroupBox* fraInterval;
    QLabel* Label5;
    QLabel* Label3;
    ui::ClockLineEdit* txtHourAb;
    QLabel* Label4;
    ui::ClockLineEdit* txtHourBis;
    QGroupBox* fraDuration;
    QLabel* Label1;
    ui::ClockLineEdit* txtUhrLong;
    QCheckBox* ChkReset;
    QLabel* Label7;
    QGroupBox* Frame1;
    QCheckBox* chkNoChTm;
    QLabel* Label8;
    QRadioButton* optAutoStartJa;
    QRadioButton* optAutoStartNein;
    QPushButton* cmdOk;
    QPushButton* Command1;
    QTimer* tmrResetColor;
    // The dialog's own panel, found with PanelOf, so it is never the main window's.
    ui::MessagePanel* panel;
};

// Overloads chosen by the window's static type, so a test can write auto p = Parts(window) for
// either window.
inline Form1Parts Parts(const ui::Form1& w) {
    return Form1Parts(w);
}
inline Form2Parts Parts(const ui::Form2& d) {
    return Form2Parts(d);
}

}  // namespace morvaline::test
